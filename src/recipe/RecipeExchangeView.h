#pragma once

#include <QString>

// The recipe values whose boxes show that they were written.
enum class RecipeValue { Name, Offset, Gain, LowerRange, UpperRange, Unit };

// What the recipe window shows between the exchanges of a recipe read or write: its note line,
// the busy window's gauge and arrows, and the boxes of the values written. The window implements
// it; every step does nothing by default, so a test gives only what it looks at.
class RecipeExchangeView {
public:
    virtual ~RecipeExchangeView() = default;
    // The note line's text, replaced or continued.
    virtual void note(const QString&) {}
    virtual void appendNote(const QString&) {}
    // The busy window shown again, both arrows hidden.
    virtual void showBusy() {}
    virtual void gauge(double) {}
    virtual void sendArrow(bool) {}
    virtual void receiveArrow(bool) {}
    // Repaints the busy window at once.
    virtual void refresh() {}
    // A value went into the transmitter: its box says so.
    virtual void written(RecipeValue) {}
};
