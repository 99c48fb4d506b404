// The device monitor as the user runs it against the simulated transmitter on the virtual clock:
// Start, the six exchanges of each cycle, the rows given to a log in batches, Pause, Continue,
// Stop, the cycle limits and closing in mid-cycle.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "link/HartUnits.h"
#include "link/SimLinkFixture.h"
#include "monitor/DevMonitorFixture.h"
#include "monitor/MemoryDevMonitorLog.h"
#include "monitor/frmDevMonitor.h"
#include "sim/DeviceCommands.h"
#include "sim/MemoryRecords.h"
#include "support/UserInput.h"
#include "ui/WindowRoutines.h"

namespace {

using devmonitortest::DevMonitorTest;
using devmonitortest::MemoryDevMonitorLog;
using platform::MsgResult;
using testing::ElementsAre;

// The newest row of the sample table is light green, the rows around it light yellow.
const QColor kLightGreen(0x80, 0xFF, 0x80);
const QColor kLightYellow(0xFF, 0xFF, 0xC0);

// One full cycle without a log: the state of the controls after Start, the order of the requests,
// the text of the boxes, and the quiet after Stop.
TEST_F(DevMonitorTest, ACycleIsSixExchangesShownInTheirPatterns) {
    open();
    start();
    EXPECT_FALSE(w->cmdStart->isEnabled());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_FALSE(w->cmbPauseInterval->isEnabled());
    EXPECT_TRUE(w->cmdStop->isEnabled());
    EXPECT_FALSE(w->cmdPauseLog->isEnabled());
    // The flag is -1 while the monitor runs and returns to 0 when the run ends, whether by Stop or
    // by unloading the window.
    EXPECT_EQ(ctx->state().RunningWindows.DevMonitorRunning, -1);
    EXPECT_EQ(w->Label1->text(), "T152");
    EXPECT_EQ(w->LblRecipeName->text(), "PULP    ");
    cycles(1);

    // Six exchanges make a cycle; the seventh entry, command 3 again, already belongs to the next
    // one and proves that nothing follows 12:204. The size check comes first because begin() + 7
    // would otherwise run past the end.
    const auto log = cycleRequests();
    ASSERT_GE(log.size(), 7u);
    EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 7),
                ElementsAre("3", "194", "151 2:32", "151 12:92", "151 12:112", "151 12:204", "3"));
    // The full log also holds what was sent before the cycle. Its length less that of the cycle's
    // requests gives the index of the cycle's first command 3, so + 3 and + 4 are the reads of
    // 12:92 and 12:112.
    const std::size_t first = sim.requests().size() - log.size();
    EXPECT_EQ(sim.requests()[first + 3].length(), 20);
    EXPECT_EQ(sim.requests()[first + 4].length(), 20);

    const QString celsius = HartUnitText(32);
    // Temperatures round to two decimals and currents to three, with trailing zeros dropped:
    // 21.456 gives 21.46 and 12.3456 gives 12.346, while 30 and 5 stay bare.
    EXPECT_EQ(w->txtStemp->text(), "21.46 " + celsius);
    EXPECT_EQ(w->txtEtemp->text(), "30 " + celsius);
    EXPECT_EQ(w->txtIout1->text(), "12.346 mA");
    EXPECT_EQ(w->txtIout2->text(), "5 mA");
    EXPECT_EQ(w->txtSenTempAD->text(), "1234.5 AD");
    EXPECT_EQ(w->txtNkRCV->text(), "0.5");
    // This pattern keeps at least one decimal, so 1000 shows as 1000.0 and 2000.25 stays whole;
    // txtNkAV below uses one that shows 7 without any.
    EXPECT_EQ(w->txtNkD1->text(), "1000.0");
    EXPECT_EQ(w->txtNkD1R->text(), "2000.25");
    EXPECT_EQ(w->txtNkAV->text(), "7");
    EXPECT_EQ(w->txtNkCV->text(), "8.5");
    EXPECT_EQ(w->txtUserTrimmed->text(), "10.0");
    EXPECT_EQ(w->txtNkPV->text(), "12.3");
    EXPECT_EQ(w->txtNkUUV->text(), "12.0");

    testkit::Press(w->cmdStop);
    // Counted directly after the click: ten seconds of virtual time must then add no request, not
    // even the rest of a cycle.
    const std::size_t sent = sim.requests().size();
    clock->runTimersFor(10000);
    EXPECT_EQ(sim.requests().size(), sent);
    EXPECT_FALSE(w->cycling());
    EXPECT_EQ(w->Label1->text(), "T155");
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_EQ(w->Gauge1->value(), 0);
    EXPECT_EQ(ctx->state().RunningWindows.DevMonitorRunning, 0);
}

// With no answer at all the boxes must lose their old values, and Stop must still be heard between
// the waits.
TEST_F(DevMonitorTest, ASilentTransmitterMarksEveryBoxAndTheCycleGoesOnUntilStop) {
    open();
    sim.inject(sim::Fault::silent());
    testkit::Press(w->cmdStart);
    cycles(2);
    // Boxes that show a unit are filled with X; the plain number boxes below get a question mark.
    for (QLineEdit* box : {w->txtStemp, w->txtEtemp, w->txtIout1, w->txtIout2, w->txtSenTempAD})
        EXPECT_EQ(box->text(), "XXXXXXXXXX") << box->objectName().toStdString();
    for (QLineEdit* box : {w->txtNkD1, w->txtNkD1R, w->txtNkD2, w->txtNkD2R, w->txtNkAV, w->txtNkCV,
                           w->txtNkFV, w->txtUserTrimmed, w->txtNkPV, w->txtNkUUV})
        EXPECT_EQ(box->text(), "?") << box->objectName().toStdString();
    EXPECT_EQ(w->gaugeColour(), QColor(255, 0, 0));
    EXPECT_EQ(ctx->linkState().WaitMsCount, 200);
    EXPECT_TRUE(w->cycling());

    // A Stop the user gives from the event loop two minutes later.
    ctx->clock().startTimer(120000, w, [this] { testkit::Press(w->cmdStop); });
    // The number is taken before the two minutes pass, so the check below shows that cycles kept
    // being counted while the exchanges failed, up to the Stop.
    const int before = w->cycleNumber();
    runUntil([&] { return !w->cycling(); });
    EXPECT_GE(w->cycleNumber(), before + 2);
    EXPECT_EQ(w->Polling, 0);
}

// A failed step waits 200 ms before the cycle goes on: the next exchange comes that much later.
TEST_F(DevMonitorTest, AFailedStepWaitsTwoHundredMillisecondsBeforeTheNext) {
    open();
    testkit::Press(w->cmdStart);
    // Milliseconds from the last read of 12:204 to the next cycle's command 3.
    const auto gapAfterLastStep = [this] {
        // Emptying the log keeps the cycle end of an earlier measurement out of this one.
        sim.clearLog();
        cycles(1);
        const auto& log = sim.requests();
        // The search runs backwards to find the latest cycle end, and stops at 1 because it also
        // looks at the entry before.
        for (std::size_t i = log.size() - 1; i > 0; --i)
            if (log[i].command() == 3 && log[i - 1].command() == 151 && log[i - 1].address() == 204)
                return log[i].timeMs - log[i - 1].timeMs;
        // ADD_FAILURE does not leave the lambda, so a value is still needed, in the same type as
        // the other return.
        ADD_FAILURE() << "no cycle end in the log";
        return std::int64_t(0);
    };
    // The normal gap is measured first, so that the subtraction below removes the ordinary
    // exchange time and leaves the added wait.
    const std::int64_t good = gapAfterLastStep();
    // A response code is still an answer, so no timeout lengthens the gap as a silent transmitter
    // would.
    sim.inject(sim::Fault::responseCode(2), sim::Trigger::onMemory(12, 204));
    const std::int64_t failed = gapAfterLastStep();
    EXPECT_EQ(w->txtNkUUV->text(), "?");
    EXPECT_EQ(failed - good, 200);
}

// Two batches of ten rows with a pause between them. The row that fills a batch sets the pause and
// empties the note, so the next batch needs a note of its own.
TEST_F(DevMonitorTest, RowsComeInBatchesThatPauseAndEmptyTheNote) {
    open();
    MemoryDevMonitorLog* log = giveLog();
    // The argument is a position in the list, not a row count: 2 stands for 10 rows, and 6 for 100
    // in the last test.
    chooseBatch(2);
    EXPECT_EQ(w->PauseRows, 10);
    w->txtNote->setText("batch A");
    testkit::Press(w->cmdStart);
    EXPECT_TRUE(w->cmdPauseLog->isEnabled());
    EXPECT_EQ(w->Label1->text(), "T151 /records/LINE-7.txt  ...");
    runUntil([&] { return log->rows.size() == 10; });
    // 255 means paused; 0 means rows are being written.
    EXPECT_EQ(w->LogPaused, 255);
    EXPECT_EQ(w->txtNote->text(), "");
    EXPECT_TRUE(w->cmdContinueLog->isEnabled());
    EXPECT_TRUE(w->cmbPauseInterval->isEnabled());
    EXPECT_FALSE(w->cmdPauseLog->isEnabled());
    EXPECT_EQ(w->Label1->text(), "T153/records/LINE-7.txt  ...");
    cycles(3);
    EXPECT_EQ(log->rows.size(), 10u);  // paused cycles read, but write nothing

    w->txtNote->setText("batch B");
    testkit::Press(w->cmdContinueLog);
    runUntil([&] { return log->rows.size() == 20; });
    EXPECT_EQ(w->LogPaused, 255);
    // The count runs on across the pause instead of starting again with the batch.
    EXPECT_EQ(w->txtCount->text(), "20");
    // Rows 9 and 10 are the two sides of the pause: the tenth row still has the old note, so the
    // box is emptied after that row is taken.
    EXPECT_EQ(log->rows[9].Note, "batch A");
    EXPECT_EQ(log->rows[10].Note, "batch B");
    const DevMonitorRow& row = log->rows[0];
    EXPECT_FLOAT_EQ(row.D1R, 2000.25f);
    EXPECT_FLOAT_EQ(row.SensorTempAd, 1234.5f);
    EXPECT_FLOAT_EQ(row.PV, 12.3f);
    // FT is optional because a row is written even when its read of 12:204 failed, and the field
    // is then left empty.
    EXPECT_EQ(row.FT, std::optional<float>(12));
    EXPECT_FLOAT_EQ(row.QVValue, 30);
    EXPECT_FLOAT_EQ(row.Loop2Current, 5);
}

// Rows beyond the twentieth scroll the table; a new run fills it from the top again without
// clearing it.
TEST_F(DevMonitorTest, TheTableShowsTheLastTwentyRowsNewestHighlightedAtTheBottom) {
    open();
    MemoryDevMonitorLog* log = giveLog();
    w->txtNote->setText("  a note longer than twelve");
    testkit::Press(w->cmdStart);
    runUntil([&] { return log->rows.size() == 25; });
    for (int i = 0; i < 20; ++i) EXPECT_EQ(w->lblSampleCount[std::size_t(i)]->text(), QString::number(6 + i));
    // Leading blanks go first, then the note is cut to twelve characters for the table.
    EXPECT_EQ(w->lblSampleNote[19]->text(), "a note longe");
    EXPECT_EQ(w->lblPrv[19]->text(), "12.3");
    EXPECT_EQ(w->rowColour(19), kLightGreen);
    EXPECT_EQ(w->rowColour(0), kLightYellow);
    EXPECT_EQ(w->LogPaused, 0);  // no batch size: no pause

    // Stop asks while rows are written; Cancel changes nothing.
    dialogs->expectMessage("T1033", MsgResult::Cancel);
    // The box is answered inside the click, so its answer has to be queued before the button is
    // pressed.
    testkit::Press(w->cmdStop);
    dialogs->verifyDone();
    EXPECT_EQ(dialogs->messages().back().title, "Kalvento,T533");
    EXPECT_TRUE(w->cycling());
    EXPECT_EQ(w->Polling, -1);
    const std::size_t rows = log->rows.size();
    cycles(1);
    EXPECT_GT(log->rows.size(), rows);

    // OK closes the log. A new Start counts from 1 in the first row again; the other rows stay
    // until overwritten.
    dialogs->expectMessage("T1033", MsgResult::Ok);
    testkit::Press(w->cmdStop);
    dialogs->verifyDone();
    EXPECT_FALSE(log->isOpen());
    EXPECT_EQ(w->Logging, 0);
    EXPECT_EQ(w->Label1->text(), "T154/records/LINE-7.txt");
    // The log is closed by the click itself, but the run is given the event loop to come to its
    // end before a new Start.
    runUntil([&] { return !w->cycling(); });
    EXPECT_EQ(w->stamps().RecTime[0], 0.0);

    // Kept from the first run to show that the new run's first row leaves the second line alone.
    const QString second = w->lblSampleCount[1]->text();
    log = giveLog();
    testkit::Press(w->cmdStart);
    runUntil([&] { return log->rows.size() == 1; });
    EXPECT_EQ(w->lblSampleCount[0]->text(), "1");
    EXPECT_EQ(w->lblSampleCount[1]->text(), second);
    EXPECT_EQ(w->rowColour(0), kLightGreen);
    EXPECT_EQ(w->rowColour(1), kLightYellow);
}

// Starting just below a limit avoids running thousands of cycles. With a log, cycles 32759 and
// 32760 write the two rows and 32761 ends the run; without one, 31999 and 32000 pass and 32001
// ends it.
TEST_F(DevMonitorTest, TheCycleLimitsEndTheRunAndSaySo) {
    struct Case {
        bool withLog;
        std::int32_t startAfter;
        const char* box;
        std::int32_t lastCycle;
        std::size_t rows;
    };
    for (const Case& c :
         {Case{true, 32758, "row count", 32761, 2}, Case{false, 31998, "Max. point 32000", 32001, 0}}) {
        open();
        MemoryDevMonitorLog* log = c.withLog ? giveLog() : nullptr;
        dialogs->expectMessage(c.box);
        w->StartAfterCycles(c.startAfter);
        runUntil([&] { return !w->cycling(); });
        dialogs->verifyDone();
        EXPECT_EQ(dialogs->messages().back().title, "Kalvento");
        EXPECT_EQ(w->cycleNumber(), c.lastCycle);
        EXPECT_EQ(w->Polling, 0);
        EXPECT_TRUE(w->cmdStart->isEnabled());
        EXPECT_EQ(w->Label1->text(), "T155");
        if (log) {
            EXPECT_EQ(log->rows.size(), c.rows);
            EXPECT_FALSE(log->isOpen());
        }
        // The next case has its own limit and log, so it begins with a newly opened window.
        ctx->windows().unload("frmDevMonitor");
    }
}

// The failure costs the log, not the readings: one box, the log closed, and the cycle continues as
// if none had been given.
TEST_F(DevMonitorTest, ARowThatCannotBeWrittenEndsLoggingButNotTheCycle) {
    open();
    MemoryDevMonitorLog* log = giveLog();
    log->failWrites = true;
    dialogs->expectMessage("could not be written");
    testkit::Press(w->cmdStart);
    // Two cycles for a single expected box: the second must not try the closed log again.
    cycles(2);
    dialogs->verifyDone();
    EXPECT_FALSE(log->isOpen());
    EXPECT_EQ(w->Logging, 0);
    EXPECT_TRUE(w->cycling());
    EXPECT_EQ(w->Label1->text(), "T152");
    // A row that did not reach the log is not shown in the table either.
    EXPECT_EQ(w->lblSampleCount[0]->text(), "-");
}

// The window is unloaded while its own request is being answered, the hardest moment for the steps
// still to come.
TEST_F(DevMonitorTest, ClosingDuringAnExchangeSendsNothingAfterIt) {
    open();
    // The handler unloads first and then gives the normal answer, so a good reply arrives for a
    // window that is gone.
    sim.setHandler(194, [this](sim::TransmitterState& s, const sim::Request& r) {
        ctx->windows().unload("frmDevMonitor");
        return sim::readSecondLoop(s, r);
    });
    testkit::Press(w->cmdStart);
    clock->runTimersFor(60000);
    // The four remaining exchanges of the cycle must not go out, even with a minute of virtual
    // time to do so.
    EXPECT_THAT(cycleRequests(), ElementsAre("3", "194"));
    EXPECT_FALSE(ctx->windows().isLoaded("frmDevMonitor"));
    EXPECT_EQ(ctx->state().RunningWindows.DevMonitorRunning, 0);
}

// The settings read before the first cycle are steps of the cycle: Stop or Close given after its
// first read ends the run there, with nothing more sent and no cycle begun.
TEST_F(DevMonitorTest, StopOrCloseDuringTheSettingsReadEndsTheRunBeforeItsFirstCycle) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "Close" : "Stop");
        open();
        // Drops the requests made on opening, so the counts below start with the settings read.
        sim.clearLog();
        testkit::Press(w->cmdStart);
        EXPECT_TRUE(sim.requestLines().empty()) << "read inside the click";
        // Zero time runs just the step already due, which stops the test exactly between the first
        // settings read and the second.
        clock->runTimersFor(0);
        ASSERT_EQ(sim.requestLines().size(), 1u);
        ASSERT_TRUE(w->openingReads());
        if (close)
            ctx->windows().unload("frmDevMonitor");
        else
            testkit::Press(w->cmdStop);
        clock->runTimersFor(60000);
        EXPECT_EQ(sim.requestLines().size(), 1u);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the hourglass stayed";
        EXPECT_EQ(ctx->state().RunningWindows.DevMonitorRunning, 0);
        // After Close there is no window left to ask, so the checks on its controls are for Stop
        // alone.
        if (close) {
            EXPECT_FALSE(ctx->windows().isLoaded("frmDevMonitor"));
            continue;
        }
        EXPECT_FALSE(w->openingReads());
        EXPECT_FALSE(w->cycling());
        EXPECT_EQ(w->cycleNumber(), 0);
        EXPECT_TRUE(w->cmdStart->isEnabled());
    }
}

// A transmitter silent from the start: the settings read ends after the three exchanges that
// lost the link and says so; the cycle goes on, marking its boxes, until Stop.
TEST_F(DevMonitorTest, ALinkLostDuringTheSettingsReadIsShownAndTheCycleGoesOn) {
    open();
    sim.inject(sim::Fault::silent());
    sim.clearLog();
    start();
    // Three reads of three attempts each; none of the later settings reads went out.
    const auto log = sim.requestLines();
    const std::string fw = "151 12:0", type = "151 3:524";
    // Nine entries are needed before the first nine are compared; the cycle's own requests may
    // follow them.
    ASSERT_GE(log.size(), 9u);
    EXPECT_THAT(std::vector<std::string>(log.begin(), log.begin() + 9),
                ElementsAre(fw, fw, fw, type, type, type, fw, fw, fw));
    for (const char* later : {"151 3:539", "151 3:526", "151 12:182"})
        EXPECT_THAT(log, testing::Not(testing::Contains(later)));
    EXPECT_TRUE(w->Label1->text().startsWith(LostLinkText())) << w->Label1->text().toStdString();
    cycles(1);
    EXPECT_TRUE(w->cycling());
    EXPECT_EQ(w->txtIout2->text(), "XXXXXXXXXX");
}

// The monitor stamps its own cycles: a recording in the recorder's store survives it.
TEST_F(DevMonitorTest, TheRecordersStoreIsLeftAsItWas) {
    SampleStore& store = ctx->samples();
    store.RecTime[0] = 46000.25;
    store.RecTime[40] = 46000.5;
    store.RecLastIndex = 40;
    // Copied after the seeding and compared after the unload, so closing the window is covered as
    // well as the cycles.
    const std::vector<double> before = store.RecTime;
    open();
    testkit::Press(w->cmdStart);
    cycles(3);
    // Without a stamp of the monitor's own, an untouched store would prove nothing.
    EXPECT_NE(w->stamps().RecTime[1], 0.0);
    testkit::Press(w->cmdStop);
    ctx->windows().unload("frmDevMonitor");
    EXPECT_EQ(store.RecTime, before);
    EXPECT_EQ(store.RecLastIndex, 40);
}

// Separators are replaced as they are typed; text from the clipboard goes in unchanged.
TEST_F(DevMonitorTest, TheNoteAndTitleBoxesTurnSeparatorsIntoUnderscores) {
    open();
    for (QLineEdit* box : {w->txtNote, w->txtTitle}) {
        testkit::KeyClicks(box, "a.b,c");
        EXPECT_EQ(box->text(), "a_b_c");
        QApplication::clipboard()->setText("x.y,z");
        testkit::KeyClick(box, Qt::Key_V, Qt::ControlModifier);
        // The box now holds the clipboard's text alone, with its dot and comma kept.
        EXPECT_EQ(box->text(), "x.y,z");
    }
}

// The batch size lasts as long as the window: a new opening goes back to 0, no pause.
TEST_F(DevMonitorTest, TheBatchListStartsAtNoPauseOnEveryOpening) {
    open();
    EXPECT_EQ(w->cmbPauseInterval->count(), 7);
    EXPECT_EQ(w->cmbPauseInterval->itemText(6), "T1097");
    chooseBatch(6);
    EXPECT_EQ(w->PauseRows, 100);
    ctx->windows().unload("frmDevMonitor");
    open();
    EXPECT_EQ(w->PauseRows, 0);
    // Still seven entries: a second opening must not add the list to itself.
    EXPECT_EQ(w->cmbPauseInterval->count(), 7);
    EXPECT_EQ(w->windowTitle(), "T114");
}

}  // namespace
