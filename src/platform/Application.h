#pragma once

#include <QApplication>
#include <QHash>
#include <QPointer>
#include <vector>

namespace platform {

// The application object of both programs. It sees every event delivered, and so knows which
// windows have code on the stack: a handler of one of their controls, one of their timer steps,
// a wait inside such a handler (the events that run in the wait come on top). A window deleted
// later (deleteLater, a window that deletes itself on close, a registry unload) while some of
// its code runs is deleted only once the outermost of those calls has returned; closing it
// meanwhile marks that code as resumed on a closed window, so that it sends and asks nothing
// more (RunningWindowClosed).
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    friend bool WindowBusy(const QObject& window);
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
    void leave(const Frame& frame);

    void markClosed(const QObject& window);

    std::vector<Frame> frames_;
    int passes_ = 0;
    QHash<const QObject*, int> depth_;
    // Windows whose deletion waits for their code to return.
    std::vector<QPointer<QObject>> deferred_;
    // Windows closed for good (unloaded), until they are deleted.
    std::vector<QPointer<QObject>> closed_;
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

// A pass of events that runs on top of the code that calls it: the waits and the passes of the
// clock (Clock.h). A window closed in it is closed under that code.
class EventPass {
public:
    EventPass();
    ~EventPass();
    EventPass(const EventPass&) = delete;
    EventPass& operator=(const EventPass&) = delete;

private:
    Application* app_;
};

// Whether code of `window` (or of a control or timer inside it) is on the stack now.
bool WindowBusy(const QObject& window);
// Whether the window that `object` belongs to was closed: unloaded (MarkWindowClosed), or
// waiting to be deleted until its code returns. Null counts as closed.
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
