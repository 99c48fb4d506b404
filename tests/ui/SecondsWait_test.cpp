/*
 * Drives a virtual clock's timers by hand, and then a wait that runs on them and counts whole
 * seconds of the wall clock. Time moves when a test sleeps or runs timers, so the expected moments
 * are exact. The fixture records what the wait reports through its three callbacks: whether to
 * keep running, each look at the clock, and the end with its completed flag.
 */
#include "ui/SecondsWait.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/Clock.h"

namespace {

const QDateTime kTen(QDate(2026, 1, 15), QTime(10, 0, 0));

TEST(VirtualClockTimers, RunInTheOrderTheyFallDueAndNeverInsideASleep) {
    platform::VirtualClock clock(kTen);
    QObject owner;
    std::vector<int> ran;
    clock.startTimer(300, &owner, [&] { ran.push_back(300); });
    clock.startTimer(100, &owner, [&] {
        ran.push_back(100);
        clock.startTimer(0, &owner, [&] { ran.push_back(101); });
    });
    // Due at the same moment as the timer before it, so this one shows that ties run in the order
    // they were set.
    clock.startTimer(100, &owner, [&] { ran.push_back(102); });
    clock.sleepMs(1000);  // a link's pause runs no timer
    EXPECT_TRUE(ran.empty());
    clock.runTimersFor(0);
    // All were overdue: the one set while they ran is due last, at the time it was set.
    EXPECT_EQ(ran, (std::vector<int>{100, 102, 300, 101}));
    ran.clear();
    clock.startTimer(200, &owner, [&] { ran.push_back(200); });
    clock.startTimer(100, &owner, [&] {
        ran.push_back(100);
        clock.startTimer(0, &owner, [&] { ran.push_back(101); });
    });
    // Nothing is overdue here: the first timer runs at 100 ms, so the zero timer it sets is due at
    // 100 ms too and comes before the one at 200 ms.
    clock.runTimersFor(200);
    EXPECT_EQ(ran, (std::vector<int>{100, 101, 200}));

    auto gone = std::make_unique<QObject>();
    clock.startTimer(50, gone.get(), [&] { ran.push_back(-1); });
    EXPECT_EQ(clock.pendingTimers(), 1);
    gone.reset();
    EXPECT_EQ(clock.pendingTimers(), 0);
    const std::int64_t before = clock.nowMs();
    clock.runTimersFor(500);
    // The three entries left from the run above; the timer of the destroyed owner added no -1.
    EXPECT_EQ(ran.size(), 3u);
    EXPECT_EQ(clock.nowMs(), before + 500);
}

class WholeSeconds : public testing::Test {
protected:
    void start(const QDateTime& since, int seconds) {
        wait.start(since, seconds,
                   {[this] { return running; }, [this](const QDateTime& now) { looks.push_back(now); },
                    [this](bool completed, const QDateTime& now) { ended.emplace_back(completed, now); }});
    }
    // Starts 400 ms into a second, so that looks aligned to whole seconds differ from looks a full
    // second apart. The clock and the owner must be declared before the wait, which is built from
    // them.
    platform::VirtualClock clock{kTen.addMSecs(400)};
    QObject owner;
    SecondsWait wait{clock, owner};
    bool running = true;
    std::vector<QDateTime> looks;
    std::vector<std::pair<bool, QDateTime>> ended;
};

TEST_F(WholeSeconds, EndsWhenTheClocksSecondsHaveMovedOnByTheInterval) {
    start(kTen, 2);
    EXPECT_TRUE(looks.empty());  // the first look waits for the event loop
    clock.runTimersFor(5000);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_TRUE(ended[0].first);
    EXPECT_EQ(ended[0].second, kTen.addSecs(2));
    // The first look comes at once at 0.4 s, the next ones on the whole seconds. Two seconds from
    // 10:00:00 are therefore over at 10:00:02, after 1.6 s of running.
    EXPECT_EQ(looks, (std::vector<QDateTime>{kTen.addMSecs(400), kTen.addSecs(1), kTen.addSecs(2)}));
    EXPECT_FALSE(wait.waiting());
}

TEST_F(WholeSeconds, AFlagEndsItAtTheNextLookAndLookSoonBringsThatForward) {
    start(kTen, 60);
    clock.runTimersFor(1000);
    running = false;
    wait.lookSoon();
    clock.runTimersFor(0);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].first);
    // The time stands at 1.4 s, between two whole seconds; without lookSoon the cleared flag would
    // go unseen until the look at 2 s.
    EXPECT_EQ(ended[0].second, kTen.addMSecs(1400));
    clock.runTimersFor(5000);
    EXPECT_EQ(ended.size(), 1u);
}

TEST_F(WholeSeconds, AClockSetBackStartsTheCountAgain) {
    start(kTen.addSecs(3600), 2);  // the clock now reads an hour before the last sample
    clock.runTimersFor(1000);
    EXPECT_TRUE(ended.empty());
    clock.runTimersFor(2000);
    ASSERT_EQ(ended.size(), 1u);
    // The first look at 10:00:00.4 becomes the new start of the count, so two seconds end at
    // 10:00:02 and not an hour later.
    EXPECT_EQ(ended[0].second, kTen.addSecs(2));
}

TEST_F(WholeSeconds, EndNowFinishesUncompleted) {
    start(kTen, 5);
    wait.endNow();
    // The end is reported inside endNow itself, before any timer has run. The first look, still
    // pending then, must not come later.
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].first);
    clock.runTimersFor(10000);
    EXPECT_TRUE(looks.empty());
}

}  // namespace
