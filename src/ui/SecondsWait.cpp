/*
 * Runs a wait as a chain of single timers: each look either finishes or sets the next timer.
 */
#include "ui/SecondsWait.h"

#include "platform/Clock.h"

void SecondsWait::start(const QDateTime& since, int seconds, Calls calls) {
    calls_ = std::move(calls);
    since_ = since;
    seconds_ = seconds;
    waiting_ = true;
    // Even the first look goes through a timer, so done can't run before start has returned.
    schedule(0);
}

void SecondsWait::lookSoon() {
    if (waiting_) schedule(0);
}

void SecondsWait::endNow() {
    if (waiting_) finish(false, clock_.wallClock());
}

void SecondsWait::schedule(std::int64_t ms) {
    // A newer timer or a finish raises the count, which turns callbacks still pending into no-ops.
    const unsigned mine = ++generation_;
    clock_.startTimer(ms, &owner_, [this, mine] {
        if (mine == generation_ && waiting_) look();
    });
}

void SecondsWait::look() {
    if (!calls_.running()) {
        finish(false, clock_.wallClock());
        return;
    }
    const QDateTime now = clock_.wallClock();
    if (calls_.look) calls_.look(now);
    const qint64 elapsed = now.toSecsSinceEpoch() - since_.toSecsSinceEpoch();
    if (elapsed < 0) since_ = now;
    if (elapsed >= seconds_) {
        finish(true, now);
        return;
    }
    // The next tick of the clock's seconds.
    schedule(1000 - now.time().msec());
}

void SecondsWait::finish(bool completed, const QDateTime& now) {
    waiting_ = false;
    ++generation_;
    // The callback is moved out and the state cleared first, so done may start a new wait without
    // having it wiped.
    const auto done = std::move(calls_.done);
    calls_ = {};
    done(completed, now);
}
