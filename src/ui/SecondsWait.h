#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

namespace platform {
class Clock;
}

// The wait of a polling window between two cycles, on the Clock seam's timers, never a spin:
// the window's events (user input included) run while it waits. It looks first once the events
// pending at its start have run, then at every tick of the wall clock's seconds, and is over
// when the whole seconds since `since` reach `seconds` (a clock set back starts the count
// again). At each look `running()` false ends it early, and `look(now)` lets the window show
// the time. `done(completed, now)` then runs once. Nothing runs once `owner` is gone.
class SecondsWait {
public:
    struct Calls {
        std::function<bool()> running;
        std::function<void(const QDateTime& now)> look;
        std::function<void(bool completed, const QDateTime& now)> done;
    };

    SecondsWait(platform::Clock& clock, QObject& owner) : clock_(clock), owner_(owner) {}

    void start(const QDateTime& since, int seconds, Calls calls);
    bool waiting() const { return waiting_; }
    // The next look comes at once, from the event loop: a flag the wait reads has changed.
    void lookSoon();
    // Ends the wait here and now, as `running()` false would.
    void endNow();

private:
    void schedule(std::int64_t ms);
    void look();
    void finish(bool completed, const QDateTime& now);

    platform::Clock& clock_;
    QObject& owner_;
    Calls calls_;
    QDateTime since_;
    int seconds_ = 0;
    bool waiting_ = false;
    // Counts the timers set; a timer that is not the newest one does nothing.
    unsigned generation_ = 0;
};
