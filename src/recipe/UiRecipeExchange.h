#pragma once

#include <QLineEdit>
#include <functional>
#include <utility>

#include "platform/WindowRegistry.h"
#include "recipe/RecipeExchangeView.h"
#include "ui/UiControls.h"
#include "ui/frmWait.h"

// A recipe exchange shown on the recipe window's note line and the busy window; `written` marks
// the box of a value written, as the action that writes it wants.
class UiRecipeExchange : public RecipeExchangeView {
public:
    UiRecipeExchange(platform::WindowRegistry& windows, QLineEdit& note,
                     std::function<void(RecipeValue)> written = {})
        : windows_(windows), note_(note), written_(std::move(written)) {}

    void note(const QString& text) override { note_.setText(text); }
    void appendNote(const QString& text) override { note_.setText(note_.text() + text); }
    void showBusy() override { ShowBusyWindow(windows_); }
    void gauge(double percent) override { wait()->setGauge(percent); }
    void sendArrow(bool visible) override { wait()->setSendArrow(visible); }
    void receiveArrow(bool visible) override { wait()->setReceiveArrow(visible); }
    void refresh() override { wait()->refresh(); }
    void written(RecipeValue value) override {
        if (written_) written_(value);
    }

private:
    frmWait* wait() { return windows_.load<frmWait>(); }

    platform::WindowRegistry& windows_;
    QLineEdit& note_;
    std::function<void(RecipeValue)> written_;
};
