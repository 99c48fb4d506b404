#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// Time as the programs see it: a monotonic millisecond tick, the wall-clock date and time,
// a sleep, and a chance for pending window events to run. Tests use VirtualClock so that
// the fixed pauses of the link cost nothing and dates are fixed.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMs() const = 0;
    virtual QDateTime wallClock() const = 0;
    virtual void sleepMs(std::int64_t ms) = 0;
    // Lets pending window events run once, without user input: the link's pass inside an
    // exchange. The input it meets waits until the program next takes input: its event loop, a
    // wait, the pass before a timer's step, or a box about to open (TakeHeldInput).
    virtual void runPendingEvents() = 0;
    // Lets pending window events run once, user input included but no timer's step: the turn a
    // sequence that the user may end gives the input between two attempts of an exchange.
    virtual void runPendingInput() = 0;
    // Keeps window events running, user input included, for `ms` milliseconds: the windows stay
    // alive through the wait. Ends early when the program is asked to quit.
    virtual void runEventsFor(std::int64_t ms) = 0;
    // Runs `action` once from the event loop, `ms` milliseconds from now, as code of `owner`'s
    // window, unless `owner` is gone or its window unloaded by then. Pending input runs first, so
    // a window that schedules each step of a cycle with it takes Stop, Close and a box's buttons
    // between two exchanges; a timer that falls due inside an exchange's pass of events waits
    // until that exchange ended. The polling windows schedule their steps and waits with it.
    virtual void startTimer(std::int64_t ms, QObject* owner, std::function<void()> action) = 0;
};

class SystemClock : public Clock {
public:
    std::int64_t nowMs() const override;
    QDateTime wallClock() const override;
    void sleepMs(std::int64_t ms) override;
    void runPendingEvents() override;
    void runPendingInput() override;
    void runEventsFor(std::int64_t ms) override;
    void startTimer(std::int64_t ms, QObject* owner, std::function<void()> action) override;

private:
    // Depth of the exchanges' passes of events that are running now: a timer's step waits for
    // their end.
    int exchangePasses_ = 0;
};

// Runs the input that exchanges held back since input last ran, if any, as a pass of events on
// top of the code that calls it (no timer's step runs in it). A box or menu calls it before it
// opens: that input was made before the box and meant for the windows under it, which the box
// would block.
void TakeHeldInput();

// A clock that only moves when told to: a sleep advances it at once.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0)));
    std::int64_t nowMs() const override { return now_; }
    QDateTime wallClock() const override { return start_.addMSecs(now_); }
    void sleepMs(std::int64_t ms) override;
    // Passes of events as the system clock's are, without events of their own to deliver.
    void runPendingEvents() override;
    // A test acts as the user in `duringInputTurn`.
    void runPendingInput() override;
    // Delivers the posted window events, user input included, then lets the time pass. A test
    // acts as the user in `duringWait`, which runs first at each such wait.
    void runEventsFor(std::int64_t ms) override;
    void advance(std::int64_t ms) { sleepMs(ms); }
    // Timers run only here, never inside a sleep: as the event loop would, in the order they
    // fall due, the time moving to each one's moment, for `ms` milliseconds from now. Each step
    // runs as code of its owner's window after a pass of input, unless that pass closed it.
    void startTimer(std::int64_t ms, QObject* owner, std::function<void()> action) override;
    void runTimersFor(std::int64_t ms);
    // Timers that are waiting and whose owner exists and was not unloaded.
    int pendingTimers() const;
    int eventRuns() const { return eventRuns_; }
    int eventWaits() const { return eventWaits_; }
    std::function<void()> duringWait;
    std::function<void()> duringInputTurn;

private:
    QDateTime start_;
    std::int64_t now_ = 0;
    int eventRuns_ = 0;
    int eventWaits_ = 0;
    struct Timer {
        std::int64_t due;
        std::int64_t order;
        QPointer<QObject> owner;
        std::function<void()> action;
    };
    std::vector<Timer> timers_;
    std::int64_t timerOrder_ = 0;
};

}  // namespace platform
