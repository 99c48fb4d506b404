// The loop test window driven through its controls against the simulated transmitter, the
// step test on the virtual clock.

#include <gmock/gmock.h>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <bit>
#include <cstring>

#include "diag/LoopSteps.h"
#include "diag/frmCurrent.h"
#include "link/SimLinkFixture.h"
#include "support/UserInput.h"
#include "support/kalvento/HeldLink.h"
#include "ui/WindowRoutines.h"

using namespace linktest;
using platform::MsgResult;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The levels of `count` passes of the step test.
std::vector<float> Levels(float min, float max, int count, int passes) {
    LoopSteps steps(min, max, count);
    std::vector<float> levels;
    for (int i = 0; i < passes; ++i) levels.push_back(steps.next());
    return levels;
}

TEST(LoopSteps, RunUpAndDownBetweenMinAndMax) {
    // The step is (20 - 4) / 4 = 4. The first call gives the minimum itself, and an end level is
    // not repeated when the direction turns.
    EXPECT_THAT(Levels(4, 20, 4, 10), ElementsAre(4, 8, 12, 16, 20, 16, 12, 8, 4, 8));
    // With a count of 1 the step is the whole span, so the levels just alternate between the two
    // ends.
    EXPECT_THAT(Levels(4, 20, 1, 5), ElementsAre(4, 20, 4, 20, 4));
    // One step is 1 / 16 = 0.0625. In 33 passes the level climbs to index 16 and is back at the
    // minimum at index 32, so index 32 - i mirrors index i.
    const std::vector<float> fine = Levels(20, 21, 16, 33);
    for (int i = 0; i <= 16; ++i) {
        EXPECT_FLOAT_EQ(fine[std::size_t(i)], 20 + 0.0625f * float(i));
        EXPECT_FLOAT_EQ(fine[std::size_t(32 - i)], 20 + 0.0625f * float(i));
    }
}

TEST(LoopSteps, EveryLevelTheListsOfferStaysWithinMinAndMax) {
    // A full run up and down takes 2 * count passes, so 4 * count + 3 covers two runs and the
    // start of a third. Steps such as 1 / 3 have no exact float, and rounding must not carry a
    // level past either end.
    for (int max = 5; max <= 21; ++max)
        for (int min = 4; min <= max - 1; ++min)
            for (int count = 1; count <= 16; ++count)
                for (float level : Levels(float(min), float(max), count, 4 * count + 3)) {
                    ASSERT_GE(level, float(min)) << max << " " << min << " " << count;
                    ASSERT_LE(level, float(max)) << max << " " << min << " " << count;
                }
}

// Tests call open(), work the controls through w, move the virtual clock on and then read sent(),
// which decodes the simulator's request log. w is valid only between open() and the unloading of
// the window; whoever closes it by another way than close() leaves w stale until it is set again.
class LoopTestWindow : public SimLink {
protected:
    LoopTestWindow() { LoadLanguageFile(ctx->language(), programFolder()); }
    // The window leaves fixed-current mode while the port is still open.
    ~LoopTestWindow() override {
        // A test may have closed the window already, through its button or the busy check, so this
        // closes it only if it is still loaded.
        if (ctx->windows().isLoaded("frmCurrent")) close();
    }
    frmCurrent* open() {
        w = ctx->windows().show<frmCurrent>();
        // The log starts empty after the window is shown, so sent() covers only what happens from
        // here on.
        sim.clearLog();
        return w;
    }
    // The currents of the accepted 40s, with the time each was sent.
    std::vector<float> sent() const {
        std::vector<float> currents;
        for (const sim::LoggedRequest& r : sim.requests())
            if (r.accepted() && r.command() == 40 && r.frame.data.size() >= 4) {
                std::uint32_t bits = 0;
                // The current travels as a 4-byte float with the highest byte first: 41 48 00 00
                // becomes 0x41480000, which is 12.5.
                for (int i = 0; i < 4; ++i) bits = (bits << 8) | r.frame.data[std::size_t(i)];
                currents.push_back(std::bit_cast<float>(bits));
            }
        return currents;
    }
    std::vector<std::int64_t> sentAt() const {
        std::vector<std::int64_t> times;
        for (const sim::LoggedRequest& r : sim.requests())
            if (r.accepted() && r.command() == 40) times.push_back(r.timeMs);
        return times;
    }
    void pick(QComboBox* box, const QString& entry) {
        box->setCurrentIndex(box->findText(entry));
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted
        // by hand. The index is set first because the window's handler reads the new entry.
        emit box->activated(box->currentIndex());
    }
    void start() {
        // The answer must be queued before the press, as the confirmation comes up while the press
        // is being handled.
        dialogs->expectMessage("T111", MsgResult::Ok);
        testkit::Press(w->cmdStart);
    }
    void close() {
        ctx->windows().unload("frmCurrent");
        w = nullptr;
    }
    // -1 while the window counts as running, which includes a paused or stopped test whose loop is
    // still fixed, and 0 otherwise.
    std::int16_t running() const { return ctx->state().RunningWindows.CurrentRunning; }

    frmCurrent* w = nullptr;
};

TEST_F(LoopTestWindow, OpensWithTheDefaultsAndSendsNothing) {
    open();
    EXPECT_EQ(w->cmbE_Level->currentText(), "20");
    EXPECT_EQ(w->cmbS_Level->currentText(), "4");
    EXPECT_EQ(w->cmbStepCount->currentText(), "4");
    EXPECT_EQ(w->cmbStepTime->currentText(), "2");
    EXPECT_EQ(w->cmbE_Level->count(), 17);
    EXPECT_EQ(w->cmbE_Level->itemText(0), "21");
    EXPECT_EQ(w->cmbS_Level->itemText(16), "4");
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_FALSE(w->cmdPause->isEnabled());
    EXPECT_FALSE(w->cmdSetNormal->isEnabled());
    EXPECT_TRUE(w->lblFixedWar->isHidden());
    EXPECT_EQ(w->windowTitle(), "T95");
    EXPECT_EQ(dialogs->beeps, 0);
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(LoopTestWindow, StepTestSendsEachLevelOneStepTimeApart) {
    open();
    pick(w->cmbStepTime, "1");
    start();
    EXPECT_EQ(running(), -1);
    EXPECT_FALSE(w->lblFixedWar->isHidden());
    EXPECT_FALSE(w->cmdStart->isEnabled());
    // Levels go out at about 0, 1000, 2000, 3000, 4000 and 5000 ms, which makes six; the sixth is
    // already on the way down.
    clock->runTimersFor(5000);
    EXPECT_THAT(sent(), ElementsAre(4, 8, 12, 16, 20, 16));
    const std::vector<std::int64_t> at = sentAt();
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], 1000, 100) << i << " " << at[i];
    EXPECT_EQ(w->lblStepOut->text(), "16.000");

    close();
    // The closing 0 is command 40's way of leaving fixed-current mode, not another level.
    EXPECT_THAT(sent(), ElementsAre(4, 8, 12, 16, 20, 16, 0));
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(clock->pendingTimers(), 0);  // the closed window's wait is dropped
    clock->runTimersFor(10000);
    EXPECT_EQ(sent().size(), 7u);
}

TEST_F(LoopTestWindow, PauseHoldsTheLevelAndContinueSendsTheNextAtOnce) {
    open();
    start();
    // The default step time is 2 seconds, so 4 goes out at 0 ms and 8 at 2000 ms, and the pause
    // falls 500 ms into the second step.
    clock->runTimersFor(2500);
    ASSERT_THAT(sent(), ElementsAre(4, 8));
    testkit::Press(w->cmdPause);
    EXPECT_TRUE(w->cmdCont->isEnabled());
    EXPECT_EQ(running(), -1);
    clock->runTimersFor(10000);
    EXPECT_THAT(sent(), ElementsAre(4, 8));

    testkit::Press(w->cmdCont);
    EXPECT_THAT(sent(), ElementsAre(4, 8, 12));
    // The new step's time counts from the Continue.
    clock->runTimersFor(1000);
    EXPECT_EQ(sent().size(), 3u);
    // This completes the 2 seconds since Continue, and 16 falls due.
    clock->runTimersFor(1000);
    EXPECT_THAT(sent(), ElementsAre(4, 8, 12, 16));
}

TEST_F(LoopTestWindow, StopSendsNothingAndLeavesTheLoopFixedUntilClose) {
    open();
    start();
    clock->runTimersFor(2500);
    testkit::Press(w->cmdStop);
    // The loop stays fixed, so the busy check still offers to end the window.
    EXPECT_EQ(running(), -1);
    EXPECT_TRUE(w->cmdStart->isEnabled());
    // Stop ends only the stepping, so the user still needs a way back to normal mode without
    // closing the window.
    EXPECT_TRUE(w->cmdSetNormal->isEnabled());
    EXPECT_FALSE(w->lblFixedWar->isHidden());
    clock->runTimersFor(10000);
    EXPECT_THAT(sent(), ElementsAre(4, 8));
    close();
    EXPECT_THAT(sent(), ElementsAre(4, 8, 0));
}

TEST_F(LoopTestWindow, CloseMidStepAndCloseWithoutATestBothLeaveFixedMode) {
    open();
    start();
    // 900 ms is inside the first 2-second step, so only 4 has gone out when the window closes.
    clock->runTimersFor(900);
    testkit::Press(w->cmdClose);
    EXPECT_EQ(ctx->windows().find<frmCurrent>(), nullptr);
    clock->runTimersFor(5000);
    EXPECT_THAT(sent(), ElementsAre(4, 0));

    open();
    close();
    // The window sends its 0 on closing even when it fixed no current. The second open() cleared
    // the log, so the earlier requests do not show here.
    EXPECT_THAT(sent(), ElementsAre(0));
}

TEST_F(LoopTestWindow, ANewStepTimeAppliesToTheRunningWait) {
    open();
    pick(w->cmbStepTime, "10");
    start();
    clock->runTimersFor(3000);
    pick(w->cmbStepTime, "1");
    // The new time counts from the start of the step. After 3 seconds a 1-second step is overdue,
    // so 8 goes out at once; counted from the pick, it would need another 900 ms.
    clock->runTimersFor(100);
    EXPECT_THAT(sent(), ElementsAre(4, 8));
}

// A step falls due while another window's exchange holds the link: its level is refused, not
// sent. A new step time or a Pause and Continue during that wait drops no level: the refused one
// goes first, and the label never shows a level that was not sent.
TEST_F(LoopTestWindow, ALevelRefusedWhileTheLinkIsHeldGoesFirstAfterANewStepTimeOrAPause) {
    for (const bool pause : {false, true}) {
        SCOPED_TRACE(pause ? "pause and continue" : "new step time");
        open();
        pick(w->cmbStepTime, "1");
        start();
        ASSERT_THAT(sent(), ElementsAre(4));
        // The timer has to be set before the exchange, which does not return until its 1500 ms are
        // over. Level 8 falls due at 1000 ms and is refused, and at 1200 ms this runs inside the
        // same exchange, with the label still at 4.
        clock->startTimer(1200, w, [&] {
            EXPECT_EQ(w->lblStepOut->text(), "4.000");
            if (pause) {
                testkit::Press(w->cmdPause);
                testkit::Press(w->cmdCont);
            } else {
                pick(w->cmbStepTime, "2");
            }
        });
        testkit::ExchangeHoldingTheLink(*ctx, *clock, 1500);
        EXPECT_THAT(sent(), ElementsAre(4));
        // No time needs to pass: the refused level is due as soon as the link is free.
        clock->runTimersFor(0);
        EXPECT_THAT(sent(), ElementsAre(4, 8));
        EXPECT_EQ(w->lblStepOut->text(), "8.000");
        clock->runTimersFor(2100);
        const std::vector<float> levels = sent();
        EXPECT_GE(levels.size(), 3u);
        // The step time differs between the two passes, and so does the number of levels sent by
        // now. The expected sequence is therefore built to the length that was found.
        EXPECT_EQ(levels, Levels(4, 20, 4, int(levels.size()))) << "no level skipped";
        close();
        sim.clearLog();
    }
}

// The texts typed into the maximum and minimum boxes, and the name of the box that must be marked
// for them.
struct RefusedLevels {
    const char* max;
    const char* min;
    const char* markedBox;
};

TEST_F(LoopTestWindow, StartRefusesLevelsThatAreNoNumberOrTooClose) {
    // The maximum is marked when it is no number or not at least 1 above the minimum: 12.5 over 12
    // leaves only 0.5. The minimum is marked when it is itself no number.
    for (const RefusedLevels& c : {RefusedLevels{"4", "20", "cmbE_Level"}, RefusedLevels{"abc", "4", "cmbE_Level"},
                                   RefusedLevels{"20", "", "cmbS_Level"}, RefusedLevels{"12.5", "12", "cmbE_Level"}}) {
        open();
        w->cmbE_Level->setEditText(c.max);
        w->cmbS_Level->setEditText(c.min);
        // No answer is queued for the confirmation, because the levels are refused before the
        // question is asked.
        testkit::Press(w->cmdStart);
        auto* marked = w->findChild<QComboBox*>(c.markedBox);
        EXPECT_EQ(marked->currentText(), "?") << c.max << " " << c.min;
        EXPECT_THAT(marked->styleSheet().toStdString(), testing::HasSubstr("red"));
        EXPECT_EQ(w->lblFixedWar->text(), "T113");
        EXPECT_TRUE(w->lblFixedWar->isHidden());
        EXPECT_EQ(running(), 0);
        clock->runTimersFor(5000);
        EXPECT_THAT(sent(), IsEmpty());
        close();
    }
}

TEST_F(LoopTestWindow, CancelledStartSendsNothing) {
    open();
    // Two boxes follow one another: the question, answered with Cancel, and then the notice that
    // the command was dropped.
    dialogs->expectMessage("T111", MsgResult::Cancel).expectMessage("Command aborted");
    testkit::Press(w->cmdStart);
    clock->runTimersFor(5000);
    EXPECT_THAT(sent(), IsEmpty());
    EXPECT_TRUE(w->cmdStart->isEnabled());
}

TEST_F(LoopTestWindow, LevelRuleRaisesTheMaximumWithABeepPerMove) {
    open();
    pick(w->cmbS_Level, "5");
    // The maximum must be at least 1 above the minimum, so 5 over 5 moves up one entry to 6, with
    // one beep.
    pick(w->cmbE_Level, "5");
    EXPECT_EQ(w->cmbE_Level->currentText(), "6");
    EXPECT_EQ(w->cmbS_Level->currentText(), "5");
    EXPECT_EQ(dialogs->beeps, 1);

    pick(w->cmbS_Level, "8");
    EXPECT_EQ(w->cmbE_Level->currentText(), "9");
    // Going from 6 to 9 takes three moves, so three beeps join the first one.
    EXPECT_EQ(dialogs->beeps, 4);

    // A typed minimum of three characters becomes 4 at the next click of the maximum.
    w->cmbS_Level->setEditText("4.5");
    pick(w->cmbE_Level, "10");
    EXPECT_EQ(w->cmbS_Level->currentText(), "4");
    EXPECT_EQ(dialogs->beeps, 4);

    // No entry above 21: one beep and the rule stops.
    w->cmbS_Level->setEditText("20.5");
    // pick() puts the list entry back over the typed text, so the rule sees 20 and raises the
    // maximum to 21, its highest entry.
    pick(w->cmbS_Level, "20");
    w->cmbS_Level->setEditText("25");
    pick(w->cmbS_Level, "20");
    EXPECT_EQ(w->cmbE_Level->currentText(), "21");
    const int before = dialogs->beeps;
    w->cmbS_Level->setEditText("29");
    // Emitted without pick(), which would replace the typed 29 by a list entry before the handler
    // reads it.
    emit w->cmbS_Level->activated(0);
    EXPECT_EQ(dialogs->beeps, before + 1);
    EXPECT_EQ(w->cmbE_Level->currentText(), "21");
    EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(LoopTestWindow, FixedCurrentAndNormalMode) {
    open();
    // Empty: the confirmation, then nothing.
    dialogs->expectMessage("T111");
    testkit::Press(w->cmdFixedCur);
    EXPECT_THAT(sent(), IsEmpty());
    EXPECT_TRUE(w->lblFixedWar->isHidden());
    EXPECT_EQ(dialogs->messages().back().title, "T112");

    w->txtFixedCur->setText("12.5");
    dialogs->expectMessage("T111");
    testkit::Press(w->cmdFixedCur);
    EXPECT_THAT(sent(), ElementsAre(12.5f));
    EXPECT_EQ(sim.state().fixedCurrent, 12.5f);
    EXPECT_FALSE(w->lblFixedWar->isHidden());
    EXPECT_THAT(w->Shape1->styleSheet().toStdString(), testing::HasSubstr("red"));
    EXPECT_FALSE(w->cmdStart->isEnabled());
    EXPECT_TRUE(w->cmdSetNormal->isEnabled());
    EXPECT_EQ(running(), -1);

    testkit::Press(w->cmdSetNormal);
    EXPECT_THAT(sent(), ElementsAre(12.5f, 0));
    EXPECT_EQ(sim.state().fixedCurrent, 0.0f);
    EXPECT_TRUE(w->lblFixedWar->isHidden());
    EXPECT_THAT(w->Shape1->styleSheet().toStdString(), testing::HasSubstr("#C0FFFF"));
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_EQ(running(), 0);

    // "0" is sent as it is, with the fixed-current marks shown.
    w->txtFixedCur->setText("0");
    dialogs->expectMessage("T111");
    testkit::Press(w->cmdFixedCur);
    EXPECT_THAT(sent(), ElementsAre(12.5f, 0, 0));
    // The value sent is the same as for normal mode, but the window goes by the command the user
    // gave and marks the loop as fixed.
    EXPECT_FALSE(w->lblFixedWar->isHidden());

    // No number: normal mode.
    // A pasted text: any key press enables the button, also one the number rule drops.
    w->txtFixedCur->setText("abc");
    testkit::KeyClick(w->txtFixedCur, Qt::Key_X);
    EXPECT_EQ(w->txtFixedCur->text(), "abc");
    dialogs->expectMessage("T111");
    testkit::Press(w->cmdFixedCur);
    EXPECT_THAT(sent(), ElementsAre(12.5f, 0, 0, 0));
    EXPECT_TRUE(w->lblFixedWar->isHidden());
    EXPECT_TRUE(w->txtFixedCur->text().isEmpty());

    w->txtFixedCur->setText("7");
    // End leaves the 7 as it is, yet counts as the key press that enables the button.
    testkit::KeyClick(w->txtFixedCur, Qt::Key_End);
    dialogs->expectMessage("T111", MsgResult::Cancel).expectMessage("Command aborted");
    testkit::Press(w->cmdFixedCur);
    // The count is still that of the four earlier requests, so the cancelled 7 was not sent.
    EXPECT_EQ(sent().size(), 4u);
}

// Leaving fixed mode is done only when the transmitter answered: a refused 0, or a port that is no
// longer open, keeps the marks, Set normal mode and the running flag, and a box says why.
TEST_F(LoopTestWindow, ALeaveTheTransmitterDidNotAnswerKeepsTheLoopMarkedFixed) {
    const auto expectStillFixed = [this] {
        EXPECT_FALSE(w->lblFixedWar->isHidden());
        EXPECT_THAT(w->Shape1->styleSheet().toStdString(), testing::HasSubstr("red"));
        EXPECT_TRUE(w->cmdSetNormal->isEnabled());
        EXPECT_EQ(running(), -1);
    };
    open();
    w->txtFixedCur->setText("12");
    dialogs->expectMessage("T111");
    testkit::Press(w->cmdFixedCur);
    const int fault = sim.inject(40, sim::Fault::silent());
    // Only the fixed part of the text is expected; the error number that follows it is left open.
    dialogs->expectMessage("Loop 1 did not return to normal mode (Error no. ");
    testkit::Press(w->cmdSetNormal);
    expectStillFixed();
    // With the fault gone, the next failure can come only from the closed port.
    sim.removeFault(fault);

    ctx->serial().CommClose(kPort);
    dialogs->expectMessage("may still be held at a fixed current");
    testkit::Press(w->cmdSetNormal);
    expectStillFixed();
    // The simulator still holds 12, so the marks in the window agree with the real state of the
    // loop.
    EXPECT_EQ(sim.state().fixedCurrent, 12.0f);

    // Closing goes on after the box.
    dialogs->expectMessage("may still be held at a fixed current");
    close();
    EXPECT_EQ(ctx->windows().find<frmCurrent>(), nullptr);
    // The flag belongs to the window and is cleared with it, even though the 0 did not get
    // through.
    EXPECT_EQ(running(), 0);
}

// A window that fixed nothing has nothing to report when its 0 gets no answer.
TEST_F(LoopTestWindow, ClosingWithoutAFixedCurrentNeedsNoAnswer) {
    open();
    ctx->serial().CommClose(kPort);
    close();
    EXPECT_TRUE(dialogs->messages().empty());
}

// The busy check of another window sees a fixed current set by hand, and Yes ends it.
TEST_F(LoopTestWindow, TheBusyCheckSeesAFixedCurrentAndYesReturnsTheLoop) {
    open();
    w->txtFixedCur->setText("12");
    dialogs->expectMessage("T111");
    testkit::Press(w->cmdFixedCur);
    dialogs->expectMessage("T1089", MsgResult::No);
    // True tells the caller that a window is still running: after No the current stays at 12.
    // After Yes the check unloads the window, whose closing 0 releases the loop, and returns
    // false.
    EXPECT_TRUE(AskStopRunningWindows(*ctx));
    EXPECT_EQ(sim.state().fixedCurrent, 12.0f);
    dialogs->expectMessage("T1089", MsgResult::Yes);
    EXPECT_FALSE(AskStopRunningWindows(*ctx));
    EXPECT_FALSE(ctx->windows().isLoaded("frmCurrent"));
    EXPECT_EQ(sim.state().fixedCurrent, 0.0f);
    // The busy check unloaded the window without close(), so the pointer is cleared by hand.
    w = nullptr;
}

}  // namespace
