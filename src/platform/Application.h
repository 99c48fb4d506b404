#pragma once

#include <QApplication>
#include <QPointer>
#include <functional>
#include <vector>

namespace platform {

// The application object of both programs. It sees every event delivered, and so knows when
// code of the program runs: a handler, a timer step, a load or unload step, and the waits,
// nested dialogs and menus inside them (the events that run there come on top). No window is
// freed while any of that code is on the stack: a window deleted later (deleteLater, a window
// that deletes itself on close, a registry unload) meanwhile is deleted only once the program
// is back in its main loop with nothing of its own running, so that code which resumes after a
// wait finds every window it held unloaded, never freed. Closing a window marks its own code
// that ran under the close as resumed on a closed window, so that it sends and asks nothing more
// (RunningWindowClosed).
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // What a pass of events is, as far as the code under it goes.
    enum class PassKind {
        Exchange,  // the link's pass inside an exchange, without input
        Input,     // a turn of input, between two attempts or before a timer's step
        Wait,      // a wait with events running
        Dialog,    // a nested dialog or menu
    };
    // Runs `hook` at the start of every pass of events (EventPass): the sweeps of the tests act
    // there as the user or another window's code would.
    void onEventPass(std::function<void(PassKind)> hook) { passHook_ = std::move(hook); }

private:
    friend bool WindowClosed(const QObject* object);
    friend bool RunningWindowClosed();
    friend void MarkWindowClosed(QObject& window);
    friend QObject* RunningWindow(const QObject* except);

    friend class WindowCode;
    friend class EventPass;

    // One event's delivery, or a load or unload step: the windows whose code it is (the receiver
    // and its ancestors that are windows or registry windows), innermost first.
    struct Frame {
        std::vector<QPointer<QObject>> windows;
        std::vector<const QObject*> keys;
        // The passes of events that were running when it began: one begun since then runs
        // on top of it, and what closes its window there comes from outside it.
        int passes = 0;
        // The window was closed in a pass of events that ran on top of this delivery.
        bool closedUnder = false;
    };
    static Application* instance();
    bool codeRunning() const { return !frames_.empty() || passes_ > 0; }
    // Once nothing of the program runs any more, deletes the windows kept meanwhile as soon as
    // control is back in the main loop.
    void releaseWhenIdle();
    void deleteDeferred();
    void markClosed(const QObject& window);

    std::vector<Frame> frames_;
    int passes_ = 0;
    // Windows whose deletion waits until nothing of the program runs.
    std::vector<QPointer<QObject>> deferred_;
    // Windows closed for good (unloaded), until they are deleted.
    std::vector<QPointer<QObject>> closed_;
    std::function<void(PassKind)> passHook_;
    const QEvent::Type releaseEvent_;
    bool releasePosted_ = false;
};

// Marks a scope as code of the window that `object` belongs to, as an event delivered to it
// would be: the registry's load and unload steps, a virtual clock's timer steps.
class WindowCode {
public:
    explicit WindowCode(QObject* object);
    ~WindowCode();
    WindowCode(const WindowCode&) = delete;
    WindowCode& operator=(const WindowCode&) = delete;

private:
    Application* app_;
};

// A pass of events that runs on top of the code that calls it: the waits, the passes of the
// clock (Clock.h), the nested dialogs and menus. A window closed in it is closed under that code.
class EventPass {
public:
    explicit EventPass(Application::PassKind kind);
    ~EventPass();
    EventPass(const EventPass&) = delete;
    EventPass& operator=(const EventPass&) = delete;

private:
    Application* app_;
};

// Whether the window that `object` belongs to was closed: unloaded (MarkWindowClosed), or
// closed by its frame and waiting to be deleted. Null counts as closed.
bool WindowClosed(const QObject* object);
// Whether the code running now is a handler or step of a window that was closed while it ran
// (in a wait of its own, or in the pass of input before a timer step): it sends and asks
// nothing more.
bool RunningWindowClosed();
// Called when `window` is closed for good (the registry's unload): it counts as closed from
// now on, and its code on the stack under a pass of events (a wait, the pass before a timer
// step) is marked as resumed on a closed window; code that closes its own window knows it.
void MarkWindowClosed(QObject& window);
// The innermost window whose code runs now (a handler, a step, a load or unload step), other than
// `except`; null when none.
QObject* RunningWindow(const QObject* except = nullptr);

}  // namespace platform
