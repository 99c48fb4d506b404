/*
 * Exercises the routines the windows share: asking to stop running windows, waiting with events
 * alive, reporting a runtime error, showing transfer progress, filtering typed keys and holding a
 * window's controls. Most tests work through one program context, whose state, language texts and
 * window registry the routines read and change. Message box answers are queued before the call
 * that asks for them. The busy window and the hold are scoped objects, so their tests check the
 * state both inside the scope and after it.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiKeyFilter.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

using platform::MsgResult;

// A stand-in polling window: its unload step clears its running flag, as the real ones do.
class PollingProbe : public platform::Form {
public:
    explicit PollingProbe(std::int16_t& flag) : flag_(flag) {}
    void Form_Unload(bool&) override { flag_ = 0; }

private:
    // Refers to the flag in the program's state, so clearing it on unload is visible to the
    // routine that asked.
    std::int16_t& flag_;
};

class ShellRoutinesTest : public testkit::KalventoTest {
protected:
    ShellRoutinesTest() {
        ctx->language().LangText[1081] = "Stop the device monitor?";
        ctx->language().LangText[1082] = "Stop the recorder?";
        // The factories below capture the state's own object through this reference, so they stay
        // valid after the constructor returns.
        RunningWindows& r = ctx->state().RunningWindows;
        ctx->windows().registerForm("frmDevMonitor", [&r] { return new PollingProbe(r.DevMonitorRunning); });
        ctx->windows().registerForm("frmRecorder", [&r] { return new PollingProbe(r.RecorderRunning); });
    }
    // Shows the window and marks it as running with -1; the member pointer picks which window's
    // flag is set.
    void run(const char* form, std::int16_t RunningWindows::*flag) {
        ctx->windows().show(form);
        ctx->state().RunningWindows.*flag = -1;
    }
};

TEST_F(ShellRoutinesTest, NothingRunningAsksNothing) {
    EXPECT_FALSE(AskStopRunningWindows(*ctx));
}

TEST_F(ShellRoutinesTest, OneYesIsEnoughToGoOn) {
    run("frmDevMonitor", &RunningWindows::DevMonitorRunning);
    run("frmRecorder", &RunningWindows::RecorderRunning);
    // The monitor is kept and the recorder stopped. The result is still false, which lets the
    // caller go on although one window is running.
    dialogs->expectMessage("Stop the device monitor?", MsgResult::No)
        .expectMessage("Stop the recorder?", MsgResult::Yes);
    EXPECT_FALSE(AskStopRunningWindows(*ctx));
    EXPECT_TRUE(ctx->windows().isLoaded("frmDevMonitor"));
    EXPECT_FALSE(ctx->windows().isLoaded("frmRecorder"));
    // Zero shows that the window's unload step ran, since that is where the probe clears its flag.
    EXPECT_EQ(ctx->state().RunningWindows.RecorderRunning, 0);
    EXPECT_EQ(dialogs->messages()[0].title, "Kalvento, Stop HART communication?");
    EXPECT_EQ(dialogs->messages()[0].buttons, platform::MsgButtons::YesNo);
}

TEST_F(ShellRoutinesTest, KeepingTheOnlyRunningWindowStopsTheCaller) {
    run("frmRecorder", &RunningWindows::RecorderRunning);
    dialogs->expectMessage("Stop the recorder?", MsgResult::No);
    EXPECT_TRUE(AskStopRunningWindows(*ctx));
    EXPECT_TRUE(ctx->windows().isLoaded("frmRecorder"));
}

TEST_F(ShellRoutinesTest, WaitSecondsKeepsEventsRunningAndCountsPastMidnight) {
    platform::VirtualClock late(QDateTime(QDate(2026, 5, 1), QTime(23, 59, 59, 500)));
    ctx->services().clock = std::make_unique<platform::VirtualClock>(late);
    // Fetched after the replacement, because the clock that was there before is destroyed by it.
    auto& clock = static_cast<platform::VirtualClock&>(ctx->clock());
    ctx->state().DelaySecs = 1;
    WaitSeconds(*ctx);
    // One second from 23:59:59.5 would be 00:00:00.5; the wait goes on to the next whole second,
    // so it lasts 1.5 s in a single event wait, and the date moves on with it.
    EXPECT_EQ(clock.wallClock(), QDateTime(QDate(2026, 5, 2), QTime(0, 0, 1)));
    EXPECT_EQ(clock.eventWaits(), 1);
    ctx->state().DelaySecs = 2;
    WaitSeconds(*ctx);
    // This wait starts on a whole second, so it takes exactly the two seconds asked for.
    EXPECT_EQ(clock.wallClock(), QDateTime(QDate(2026, 5, 2), QTime(0, 0, 3)));

    // Once the program is ending there is nothing left to wait for.
    ctx->exitProgram = [] {};
    ctx->endProgram();
    WaitSeconds(*ctx);
    EXPECT_EQ(clock.wallClock(), QDateTime(QDate(2026, 5, 2), QTime(0, 0, 3)));
    // Still the two waits from before: the call after the program's end added none.
    EXPECT_EQ(clock.eventWaits(), 2);
}

// The real clock's wait is an event loop: a timer due within it fires, and a quit ends it early.
TEST_F(ShellRoutinesTest, TheSystemClocksWaitRunsTimersAndEndsOnQuit) {
    platform::SystemClock clock;
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    clock.runEventsFor(50);
    EXPECT_TRUE(fired);
    QTimer::singleShot(10, [] { QCoreApplication::exit(0); });
    const std::int64_t start = clock.nowMs();
    clock.runEventsFor(5000);
    // The quit comes after about 10 ms. The wide limit leaves room for a slow machine and still
    // tells an early end from the full 5000 ms.
    EXPECT_LT(clock.nowMs() - start, 4000);
}

TEST_F(ShellRoutinesTest, ARuntimeErrorUnloadsTheBusyWindowAndShowsTheAdvice) {
    // Stands for a transfer that fails halfway: the busy window is still up when the error is
    // reported and has to be gone afterwards.
    ctx->windows().show("frmWait");
    dialogs->expectMessage(
        "Kalvento, Oops... Error: 13 Type mismatch. Check that the transmitter is powered and running. If "
        "the "
        "problem persists, please close all Kalvento application windows and start again.");
    ShowRuntimeError(*ctx, 13, "Type mismatch");
    EXPECT_FALSE(ctx->windows().isLoaded("frmWait"));
    EXPECT_EQ(dialogs->messages().back().title, "Kalvento, Runtime Error");
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Critical);
}

TEST_F(ShellRoutinesTest, TheBusyWindowStepsItsGaugeAndBlinksTheArrow) {
    {
        // Seventy-two steps make up the whole gauge, so step 1 is 100 / 72 = 1.389 percent and
        // step 2 is 2.778.
        BusyTransfer busy(ctx->windows(), 72);
        auto* w = ctx->windows().find<frmWait>();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        busy.step(1, BusyTransfer::Direction::Read);
        EXPECT_NEAR(w->gauge(), 1.389, 0.001);
        EXPECT_EQ(w->Gauge1->value(), 1);
        EXPECT_TRUE(w->txtPCR->isVisibleTo(w));
        busy.step(2, BusyTransfer::Direction::Read);
        EXPECT_NEAR(w->gauge(), 2.778, 0.001);
        // The bar shows the rounded percentage, so 2.778 gives 3 where cutting off the decimals
        // would give 2.
        EXPECT_EQ(w->Gauge1->value(), 3);
        // The read arrow was visible after step 1 and is hidden after step 2, which is the blink.
        // The write arrow stays hidden too while the direction is Read.
        EXPECT_FALSE(w->txtPCR->isVisibleTo(w));
        EXPECT_FALSE(w->txtPCW->isVisibleTo(w));
        busy.step(72, BusyTransfer::Direction::Write);
        EXPECT_EQ(w->gauge(), 100.0);
    }
    auto* w = ctx->windows().find<frmWait>();
    ASSERT_NE(w, nullptr);  // hidden, not unloaded
    EXPECT_FALSE(w->isVisible());
    // The same window is used again by the next transfer, so the gauge has to be back at zero when
    // the scope ends.
    EXPECT_EQ(w->gauge(), 0.0);
}

// Typed characters and what a field of each rule shows, in a point and a comma locale.
struct KeyCase {
    KeyRule rule;
    const char* decimalMode;
    const char* typed;
    const char* shown;
};

// Takes the parameter from WithParamInterface because ShellRoutinesTest already brings in
// testing::Test; TestWithParam would add a second copy of that base.
class KeyFilterTyping : public ShellRoutinesTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFilterTyping, ShowsWhatTheRuleLetsThrough) {
    const KeyCase& c = GetParam();
    ctx->state().DecimalMode = c.decimalMode;
    QLineEdit field;
    InstallKeyFilter(field, c.rule, ctx->state());
    testkit::KeyClicks(&field, c.typed);
    EXPECT_EQ(field.text(), c.shown);
}

// "pilkku" gives a decimal comma, while "piste" and an empty mode give a point. CheckNumKey and
// CheckNumKeyClear turn the typed separator into that one and drop letters. CheckIntKey drops the
// separator, so "12.5" becomes "125". CheckLimitKey keeps the point and drops the comma even in
// comma mode. CheckNoteKey lets letters and spaces through but writes both separators as
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, KeyFilterTyping,
                         testing::Values(KeyCase{KeyRule::CheckNumKey, "pilkku", "-1.5", "-1,5"},
                                         KeyCase{KeyRule::CheckNumKey, "piste", "2,5a", "2.5"},
                                         KeyCase{KeyRule::CheckNumKey, "", "2,5", "2.5"},
                                         KeyCase{KeyRule::CheckIntKey, "pilkku", "12.5", "125"},
                                         KeyCase{KeyRule::CheckLimitKey, "pilkku", "1.5,0", "1.50"},
                                         KeyCase{KeyRule::CheckNumKeyClear, "pilkku", "3.7x", "3,7"},
                                         KeyCase{KeyRule::CheckNoteKey, "piste", "a.b,c 1", "a_b_c 1"}));

TEST_F(ShellRoutinesTest, APasteReplacesTheFieldUnderThePasteGuard) {
    // Starts at a value that is neither 255 nor 0, so both writes to the marker can be seen.
    int marker = 7;
    QLineEdit field;
    field.setText("123");
    InstallKeyFilter(field, KeyRule::CheckNumKeyClear, ctx->state(), {}, &marker);
    testkit::KeyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(marker, 255);
    // The clipboard's content is not set here, so the check is that the old text no longer leads
    // the field, not what replaced it.
    EXPECT_FALSE(field.text().startsWith("123"));
    testkit::KeyClick(&field, Qt::Key_5);
    // The next ordinary key takes the paste guard off again.
    EXPECT_EQ(marker, 0);
}

}  // namespace

namespace {

// A window too tall for the screen scrolls; while a handler holds it, its kept Stop and the
// scroll bars that bring Stop into sight stay usable, the other controls wait.
TEST(HoldWindowTest, AScrolledWindowKeepsItsScrollBarsAndItsStop) {
    platform::Form window;
    window.resize(400, 1200);
    auto* start = new QPushButton("Start", &window);
    start->setGeometry(10, 10, 80, 25);
    auto* stop = new QPushButton("Stop", &window);
    stop->setGeometry(10, 1150, 80, 25);
    window.show();
    // The test creates no scroll area itself; the form wraps its controls in one, so it has to be
    // looked up.
    auto* scroll = window.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    {
        // Holds the window for as long as this object lives. Controls in the list stay enabled,
        // and Start is usable again once the scope closes.
        const HoldWindow hold(window, {stop});
        EXPECT_FALSE(start->isEnabled());
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_TRUE(scroll->verticalScrollBar()->isEnabled());
    }
    EXPECT_TRUE(start->isEnabled());
}

}  // namespace
