#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/WindowRegistry.h"

class QAction;
class QObject;
class QWidget;

// Keeps a window still while one of its handlers waits with the window events running
// (WaitSeconds): its controls take no input and its frame does not close it until the hold
// ends, so no second action starts and the window does not go while the handler needs it.
// The controls named in `keep` (buttons or menu entries) stay as they are: the start window
// keeps its Exit.
class HoldWindow {
public:
    explicit HoldWindow(platform::Form& window, std::initializer_list<QObject*> keep = {});
    ~HoldWindow();
    HoldWindow(const HoldWindow&) = delete;
    HoldWindow& operator=(const HoldWindow&) = delete;

private:
    void holdChildren(QWidget& parent, const std::vector<QObject*>& keep);

    QPointer<platform::Form> window_;
    bool wasHeld_ = false;
    bool windowDisabled_ = false;
    std::vector<QPointer<QWidget>> widgets_;
    std::vector<QPointer<QAction>> actions_;
};

class ProgramContext;
class UnwrittenWrites;

// A sequence of writes into the transmitter that `window`'s handler runs (a download, a
// write-all, a range write, the sample history's download or delete), for as long as it lives.
// A close of the window meanwhile (its Close, its frame, another window's close-all) is taken
// when the writes end: the busy window says so until then, and the window goes at the end. When
// the end left writes undone (a lost link), a box tells which, since the window with its status
// line goes. Declare it before anything that the handler's end still uses of the window.
class WriteSequence {
public:
    // `what` names the writes for a box: "the recipe download".
    WriteSequence(ProgramContext& ctx, platform::Form& window, QString what);
    ~WriteSequence();
    WriteSequence(const WriteSequence&) = delete;
    WriteSequence& operator=(const WriteSequence&) = delete;

    // What the end says was not written (empty: all was).
    void notWritten(const QString& text) { notWritten_ = text; }
    // "Not written: …." for the writes that did not go in, when any did not.
    void notWritten(const UnwrittenWrites& writes);

private:
    void sayClosePutOff();

    ProgramContext& ctx_;
    QPointer<platform::Form> window_;
    QString what_;
    QMetaObject::Connection said_;
    QString notWritten_;
    // The busy window was shown only to say that the close waits.
    bool busyShownForNote_ = false;
};

// What the busy window says while a window's close waits for its writes.
QString ClosesAfterWritesText();

// For an action that closes windows or the port (the start window's Cancel, a new start): with
// writes in flight it is put off and runs from the event loop, as code of `owner`, once the last
// write sequence has ended (true); with none it is the caller's to run now (false).
bool PutOffUntilWritesEnd(ProgramContext& ctx, QObject& owner, std::function<void()> action);

// The program's Exit with writes in flight: a box names each sequence that the end cuts short,
// before the program ends.
void SayWritesCutByExit(ProgramContext& ctx);
