#include "platform/Clock.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/Application.h"
#include "platform/UserAction.h"

namespace platform {

namespace {

// The exchanges' passes of events run so far: a pass of input whose handling held the link shows
// as a change of it.
int exchangePassesRun = 0;

// Input that a pass without input meets stays with the window system: Qt's X11 queue sets it
// aside in a list of its own and looks there again only once its dispatcher was woken up. No
// wake-up follows the exchange, so that input would wait for the next event from the display (a
// mouse move). One record for the process, as the window system's queue is one.
struct HeldInput {
    bool held = false;
    QPointer<QAbstractEventDispatcher> watched;
};

HeldInput& Held() {
    static HeldInput held;
    return held;
}

// A pass without input ran in the window thread: from now on, whenever an event loop is about to
// wait (the main loop, a box's, a wait's), the dispatcher is woken first, so that the loop takes
// the held input at once.
void InputMayBeHeld() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || QThread::currentThread() != QCoreApplication::instance()->thread()) return;
    HeldInput& h = Held();
    h.held = true;
    if (h.watched == dispatcher) return;
    h.watched = dispatcher;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [dispatcher] {
        if (std::exchange(Held().held, false)) dispatcher->wakeUp();
    });
}

// One pass with input and without timers. With the glib dispatcher the window system's events are
// looked at only after a wake-up, and with the flags of the pass that runs then: so the dispatcher
// is woken before the pass.
void TakeInput() {
    if (!QCoreApplication::instance()) return;
    Held().held = false;
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    const EventPass pass(Application::PassKind::Input);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers);
}

}  // namespace

void TakeHeldInput() {
    if (Held().held) TakeInput();
}

std::int64_t SystemClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime SystemClock::wallClock() const {
    return QDateTime::currentDateTime();
}

void SystemClock::sleepMs(std::int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SystemClock::runPendingEvents() {
    if (!QCoreApplication::instance()) return;
    ++exchangePasses_;
    ++exchangePassesRun;
    {
        const EventPass pass(Application::PassKind::Exchange);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    --exchangePasses_;
    InputMayBeHeld();
}

void SystemClock::runPendingInput() {
    ++exchangePasses_;
    TakeInput();
    --exchangePasses_;
}

void SystemClock::runEventsFor(std::int64_t ms) {
    if (!QCoreApplication::instance()) {
        sleepMs(ms);
        return;
    }
    // A loop of its own, ended by a timer: the windows repaint and take input all through the
    // wait, and the program's quit ends it at once.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(std::chrono::milliseconds(std::max<std::int64_t>(ms, 0)));
    const EventPass pass(Application::PassKind::Wait);
    loop.exec();
}

void SystemClock::startTimer(std::int64_t ms, QObject* owner, std::function<void()> action) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, owner,
                     [this, timer, guard = QPointer<QObject>(owner), action = std::move(action)]() mutable {
                         timer->deleteLater();
                         // Inside an exchange the input waits, and so does the step: it comes
                         // once the exchange has ended.
                         if (exchangePasses_ > 0) {
                             if (!WindowClosed(guard)) startTimer(0, guard, std::move(action));
                             return;
                         }
                         const std::function<void()> run = std::move(action);
                         // Input first; again after input whose handling held the link (a save's
                         // read-out): what the user did meanwhile waited too, and goes first.
                         for (int before = -1; before != exchangePassesRun;) {
                             before = exchangePassesRun;
                             TakeInput();
                         }
                         // A Close taken in that pass has unloaded the window: its step is over.
                         if (!WindowClosed(guard)) run();
                     });
    timer->start(std::chrono::milliseconds(std::max<std::int64_t>(ms, 0)));
}

VirtualClock::VirtualClock(QDateTime start) : start_(std::move(start)) {}

void VirtualClock::runPendingEvents() {
    const EventPass pass(Application::PassKind::Exchange);
    ++eventRuns_;
}

void VirtualClock::runPendingInput() {
    const EventPass pass(Application::PassKind::Input);
    ++eventRuns_;
    if (duringInputTurn) duringInputTurn();
}

void VirtualClock::runEventsFor(std::int64_t ms) {
    const EventPass pass(Application::PassKind::Wait);
    ++eventWaits_;
    if (duringWait) duringWait();
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    sleepMs(ms);
}

void VirtualClock::startTimer(std::int64_t ms, QObject* owner, std::function<void()> action) {
    timers_.push_back({now_ + std::max<std::int64_t>(ms, 0), timerOrder_++, owner, std::move(action)});
}

void VirtualClock::runTimersFor(std::int64_t ms) {
    // Each timer step is an action of its own, as each event the loop delivers is.
    const ActionAside aside;
    const std::int64_t end = now_ + std::max<std::int64_t>(ms, 0);
    for (;;) {
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::erase_if(timers_, [](const Timer& t) { return WindowClosed(t.owner); });
        const auto next =
            std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == timers_.end() || next->due > end) break;
        now_ = std::max(now_, next->due);
        const std::function<void()> action = std::move(next->action);
        const QPointer<QObject> owner = next->owner;
        timers_.erase(next);
        const WindowCode code(owner);
        {
            const EventPass input(Application::PassKind::Input);
            if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        if (WindowClosed(owner)) continue;
        const NewAction step;
        action();
    }
    now_ = std::max(now_, end);
}

int VirtualClock::pendingTimers() const {
    return int(
        std::count_if(timers_.begin(), timers_.end(), [](const Timer& t) { return !WindowClosed(t.owner); }));
}

void VirtualClock::sleepMs(std::int64_t ms) {
    if (ms > 0) now_ += ms;
}

}  // namespace platform
