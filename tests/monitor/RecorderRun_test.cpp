// Recording against the simulated transmitter on the virtual clock: the user presses Start,
// Pause, Continue, Stop and Close while the clock's timers run the sampling.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "common/OleDate.h"
#include "monitor/RecorderFixture.h"
#include "monitor/frmRecorder.h"
#include "sim/DeviceCommands.h"
#include "support/UserInput.h"
#include "support/kalvento/HeldLink.h"
#include "ui/WindowRoutines.h"

namespace {

using testing::Each;
using testing::Eq;

// Process value 10, 11, 12, ...; loop current 8, 8.5, ...; sensor temperature 20, 20.5, ...
const std::deque<sim::MonitorValues> kRamp =
    sim::MonitorRamp({10, 8, 1, 5, 20, 30}, {1, 0.5f, 0, 0, 0.5f, 0}, 200);

// The accessors look things up through ctx at each call and keep nothing, so they stay usable
// after the window has unloaded. Tests step the run in two ways: nextSample() stops at the next
// stored row, while samplesFor() runs a fixed time whether or not anything is stored.
class Recording : public recordertest::RecorderSim {
protected:
    Recording() {
        ctx->state().IOVariant = 1;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    }
    // The window, opened on the stroke of a second: an exchange takes less than a second, so
    // each sample follows the one before by the interval.
    frmRecorder* open() {
        // The script has to be in place before the window is shown and Start is pressed, so that
        // the first poll answers with the first step of the ramp. Clearing the log afterwards
        // drops the requests made by opening the window, and the counts in the tests begin with
        // the recording.
        sim.state().monitorScript = kRamp;
        frmRecorder* w = ctx->windows().show<frmRecorder>();
        sim.clearLog();
        // At 250 ms past the second this advances 750 ms; exactly on a second it advances a full
        // 1000 ms, which still ends on a whole second.
        clock->advance(1000 - clock->wallClock().time().msec());
        return w;
    }
    frmRecorder* window() const { return ctx->windows().find<frmRecorder>(); }
    const SampleStore& store() const { return ctx->samples(); }
    const RecSamples& samples() const { return ctx->samples().RecSamples; }
    QDateTime stamp(int i) const { return DateTimeOfOleDate(store().RecTime[std::size_t(i)]); }

    // Runs the clock until the next sample is stored (appended, or the newest one overwritten).
    void nextSample() {
        // The index alone would miss a paused recording, which rewrites the same row; the stamp in
        // the pair changes in that case too.
        const auto key = [this] {
            return std::pair(store().RecLastIndex, store().RecTime[store().RecLastIndex]);
        };
        const auto before = key();
        // Steps of 100 ms up to 10 s of virtual time, enough for the 5 s interval as well as the 1
        // s one. Stopping at the first change means that one call never runs past several samples
        // at these intervals.
        for (int i = 0; i < 100 && key() == before; ++i) clock->runTimersFor(100);
        // A failed ASSERT returns from this helper but not from the calling test, which goes on
        // with its own checks.
        ASSERT_NE(key(), before) << "no sample was stored";
    }
    void samplesFor(std::int64_t ms) { clock->runTimersFor(ms); }
};

TEST_F(Recording, StoresOneSampleASecondWithTheTransmittersValues) {
    frmRecorder* w = open();
    testkit::Press(w->cmdStart);
    EXPECT_FALSE(w->cmdStart->isEnabled());
    EXPECT_TRUE(w->cmdStop->isEnabled());
    EXPECT_FALSE(w->mnuSave->isEnabled());
    EXPECT_FALSE(w->cmbTimeScale->isEnabled());
    EXPECT_FALSE(w->Option1[0]->isEnabled());
    EXPECT_EQ(ctx->state().RunningWindows.RecorderRunning, -1);
    EXPECT_EQ(ctx->recorder().LoggingActive, -1);
    samplesFor(6000);

    const int last = store().RecLastIndex;
    EXPECT_EQ(last, 6);
    // Start itself makes the first exchange, so six seconds give seven requests and the rows 0 to
    // 6. The next check proves that sampling sends no other command in between.
    EXPECT_EQ(sim.requestsFor(198), last + 1);
    EXPECT_THAT(requestLog(), Each(Eq("198")));
    for (int i = 0; i <= last; ++i) {
        const auto at = std::size_t(i);
        EXPECT_FLOAT_EQ(samples().L1Value[at], 10.0f + float(i)) << i;
        EXPECT_FLOAT_EQ(samples().L1_mA[at], 8.0f + 0.5f * float(i)) << i;
        EXPECT_FLOAT_EQ(samples().L2_mA[at], 5.0f) << i;
        EXPECT_FLOAT_EQ(samples().SenTemp[at], 20.0f + 0.5f * float(i)) << i;
        EXPECT_FLOAT_EQ(samples().EleTemp[at], 30.0f) << i;
        EXPECT_EQ(samples().RspInx[at], 3) << i;
        // The run began on a whole second and the interval is one second, so a stamp with
        // milliseconds would mean that the sampling had drifted.
        EXPECT_EQ(stamp(i).time().msec(), 0);
        if (i > 0) {
            EXPECT_EQ(stamp(i - 1).secsTo(stamp(i)), 1) << i;
        }
    }
    // The slot behind the newest row keeps a zero stamp, so the stamps themselves show where the
    // recording ends.
    EXPECT_EQ(store().RecTime[std::size_t(last) + 1], 0.0);
    // The value display shows the newest sample with the loop-1 span's decimals (5..75).
    EXPECT_EQ(w->txtPreVal->text(), QString("%1.000").arg(10 + last).rightJustified(8));
    EXPECT_EQ(w->txtIout->text(), QString::number(8 + 0.5 * last, 'f', 2) + " mA");
    // The ramp rises, so the minima still belong to row 0 while the other boxes have moved on to
    // the newest row.
    EXPECT_EQ(w->txtPmin->text(), "  10.000");
    EXPECT_EQ(w->txtTmin->text(), "20.0");
    EXPECT_EQ(w->txtNowTime->text(), stamp(last).toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(w->txtStartTime->text(), stamp(0).toString("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(w->lblLogFile->text(), "T1101");
    // The recipe box names the active recipe from the first sample on.
    EXPECT_TRUE(w->txtRecipe->text().endsWith(" No.: 3")) << w->txtRecipe->text().toStdString();

    testkit::Press(w->cmdStop);
    const int requests = sim.requestsFor(198);
    // Five more seconds would bring five more polls if a timer had survived Stop; the unchanged
    // request count and index show that none did.
    samplesFor(5000);
    EXPECT_EQ(sim.requestsFor(198), requests);
    EXPECT_FALSE(w->recording());
    EXPECT_EQ(store().RecLastIndex, last);
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_FALSE(w->cmdStop->isEnabled());
    EXPECT_TRUE(w->mnuSave->isEnabled());
    EXPECT_TRUE(w->mnuOpen->isEnabled());
    EXPECT_TRUE(w->cmbTimeScale->isEnabled());
    EXPECT_EQ(w->lblLogFile->text(), "Stop...");
    EXPECT_EQ(w->statusColour(), QColor(224, 224, 224));
    EXPECT_EQ(w->lampColour(), QColor(Qt::red));
    EXPECT_EQ(ctx->state().RunningWindows.RecorderRunning, 0);
    EXPECT_EQ(ctx->recorder().LoggingActive, 0);
}

TEST_F(Recording, TheIntervalListSetsTheTimeBetweenSamples) {
    frmRecorder* w = open();
    w->cmbTimeScale->setCurrentIndex(2);  // 5 s
    testkit::Press(w->cmdStart);
    // Row 0 is stored by Start, so three further samples end at index 3.
    for (int i = 0; i < 3; ++i) nextSample();
    EXPECT_EQ(store().RecLastIndex, 3);
    EXPECT_EQ(stamp(2).secsTo(stamp(3)), 5);
}

TEST_F(Recording, PauseOverwritesTheNewestSampleAndContinueAppendsAgain) {
    frmRecorder* w = open();
    testkit::Press(w->cmdStart);
    nextSample();
    const QColor lamp = w->lampColour();
    nextSample();
    EXPECT_NE(w->lampColour(), lamp);  // the lamp blinks while appending
    // Rows 0, 1 and 2 exist by now, so k is 2 and row k holds the ramp value 12.
    const int k = store().RecLastIndex;

    testkit::Press(w->cmdPauseLog);
    EXPECT_EQ(w->lblLogFile->text(), "Pause...");
    EXPECT_TRUE(w->cmdContinueLog->isEnabled());
    EXPECT_TRUE(w->cmdPauseLog->isEnabled());
    EXPECT_EQ(ctx->recorder().LoggingActive, 0);
    // Value and stamp are copied here because the paused samples write over this very row. Two of
    // them take it from 12 to 14 and move its stamp on by two seconds.
    const float value = samples().L1Value[std::size_t(k)];
    const QDateTime when = stamp(k);
    nextSample();
    nextSample();
    EXPECT_EQ(store().RecLastIndex, k);
    EXPECT_FLOAT_EQ(samples().L1Value[std::size_t(k)], value + 2);
    EXPECT_EQ(when.secsTo(stamp(k)), 2);
    EXPECT_EQ(w->lampColour(), QColor(Qt::red));
    EXPECT_EQ(w->lblLogFile->text(), "Pause...");  // a good sample leaves the pause note

    // The typed 300 is above the upper bound of 250, so Continue has to correct both the box and
    // the stored limit.
    w->txtSenTempHi->setText("300");  // limits edited while paused apply at Continue
    testkit::Press(w->cmdContinueLog);
    EXPECT_EQ(w->txtSenTempHi->text(), "250");
    EXPECT_FLOAT_EQ(ctx->recorder().RecScale.SenTempHi, 250);
    EXPECT_EQ(w->lblLogFile->text(), "T607");
    EXPECT_FALSE(w->cmdContinueLog->isEnabled());
    nextSample();
    // The first sample after Continue goes behind row k instead of into it. Row k carries the
    // stamp of the last paused sample, so the distance is the normal one second.
    EXPECT_EQ(store().RecLastIndex, k + 1);
    EXPECT_EQ(stamp(k).secsTo(stamp(k + 1)), 1);
}

// A Pause that arrives during the very first exchange: the sample goes to index 0.
TEST_F(Recording, APauseBeforeTheFirstSampleStoresItAtIndexZero) {
    frmRecorder* w = open();
    bool pause = true;
    // The handler presses Pause from inside the exchange that Start is still waiting for, which a
    // press between two samples could not reproduce. The flag limits it to the first poll; later
    // polls just get their values.
    sim.setHandler(198, [&](sim::TransmitterState& s, const sim::Request& r) {
        if (pause) testkit::Press(w->cmdPauseLog);
        pause = false;
        return sim::readMonitorValues(s, r);
    });
    testkit::Press(w->cmdStart);
    // Pausing normally rewrites the newest row, but here no row exists yet. The sample must land
    // on index 0 and not on an index before the store's beginning.
    EXPECT_EQ(store().RecLastIndex, 0);
    EXPECT_EQ(ctx->recorder().NewestIndex, 0);
    EXPECT_FLOAT_EQ(samples().L1Value[0], 10);
    EXPECT_NE(store().RecTime[0], 0.0);
    // With row 0 in place the pause behaves as usual: the next ramp value, 11, replaces 10 and the
    // index stays.
    nextSample();
    EXPECT_EQ(store().RecLastIndex, 0);
    EXPECT_FLOAT_EQ(samples().L1Value[0], 11);
}

TEST_F(Recording, ASilentTransmitterStoresTheLastGoodValuesAgain) {
    frmRecorder* w = open();
    testkit::Press(w->cmdStart);
    nextSample();
    // Row 1 is the last one read before the fault, so its value, 11, is what the failed polls must
    // repeat.
    const float good = samples().L1Value[1];
    const int id = sim.inject(sim::Fault::silent(), sim::Trigger::onCommand(198));
    for (int i = 2; i <= 3; ++i) {
        // Counted afresh in each round, so that both failed samples are shown to go through the
        // whole series of retries.
        const int before = sim.requestsFor(198);
        nextSample();
        EXPECT_EQ(store().RecLastIndex, i);
        EXPECT_EQ(sim.requestsFor(198) - before, 9);  // three tries of three attempts
        EXPECT_EQ(w->lblLogFile->text(), "HART ERROR!");
        EXPECT_EQ(w->statusColour(), QColor(255, 0, 0));
        EXPECT_FLOAT_EQ(samples().L1Value[std::size_t(i)], good);
        // The values are repeated but the stamp is new, so a failed poll still adds a row of its
        // own at its own time.
        EXPECT_GT(stamp(i), stamp(i - 1));
    }
    sim.removeFault(id);
    // The recording was never stopped by the errors: once the fault is gone the next poll stores a
    // fresh value in row 4 and clears the error text and colour.
    nextSample();
    EXPECT_GT(samples().L1Value[4], good);
    EXPECT_EQ(w->lblLogFile->text(), "T1101");
    EXPECT_EQ(w->statusColour(), QColor(255, 255, 255));
    EXPECT_TRUE(w->recording());
}

// Another window's exchange holds the link (its read-error box open) while samples fall due:
// their polls are refused without sending anything, so no row is stored and no error shown; the
// poll runs once the link is free.
TEST_F(Recording, APollRefusedWhileTheLinkIsHeldStoresNoRowAndRunsAfterwards) {
    frmRecorder* w = open();
    testkit::Press(w->cmdStart);
    nextSample();
    const int last = store().RecLastIndex;
    const int polls = sim.requestsFor(198);
    // Five seconds cover several due samples at the one-second interval. The exchange itself must
    // succeed, and neither the row count nor the number of polls may move meanwhile.
    EXPECT_EQ(testkit::ExchangeHoldingTheLink(*ctx, *clock, 5000), hart::SUCCESS);
    EXPECT_EQ(store().RecLastIndex, last);
    EXPECT_EQ(sim.requestsFor(198), polls);
    EXPECT_NE(w->lblLogFile->text(), "HART ERROR!");
    EXPECT_TRUE(w->recording());

    nextSample();
    // The polls missed during the hold are not made up for: the next stored sample adds one row
    // and takes one request.
    EXPECT_EQ(store().RecLastIndex, last + 1);
    EXPECT_EQ(sim.requestsFor(198), polls + 1);
    EXPECT_GT(samples().L1Value[std::size_t(last + 1)], samples().L1Value[std::size_t(last)]);
    EXPECT_EQ(w->lblLogFile->text(), "T1101");
}

// The date decides whether the window follows a recipe change at all and which range it then
// shows. The two texts are compared with the boxes and, converted to float, with the scale limits;
// the case that does not follow never reads them.
struct FirmwareCase {
    std::int32_t date;
    bool follows;
    const char *urv, *lrv;  // recipe 2's range: its record's, or from 20121115 its curve's
};

class RecipeFollowing : public Recording, public testing::WithParamInterface<FirmwareCase> {};

// The transmitter changes its active recipe from 3 to 2 in mid-run.
TEST_P(RecipeFollowing, FollowsTheActiveRecipeFromItsFirmwareOn) {
    const FirmwareCase& c = GetParam();
    const bool follows = c.follows;
    sim.state().setFirmwareDate(c.date);
    // Recipe 2 gets two distinct ranges, 40 and 2 in its record and 900 and 100 at the ends of its
    // curve, so the texts in the boxes tell which of them was taken.
    putRecipe(2, curve(5, recordertest::kNtu, 40, 2, 900, 100));
    frmRecorder* w = open();
    w->Option1[1]->setChecked(true);
    testkit::Press(w->Option1[1]);  // reads the four PV recipes' rows
    testkit::Press(w->cmdStart);
    nextSample();
    nextSample();
    const QString recipe3 = w->txtRecipe->text();
    // A copy, because the extremes in ctx go on changing; x further down is a reference and shows
    // their latest state.
    const RecorderExtremes before = ctx->recorder().Extremes;
    sim.state().memory.setByte(12, 182, 2);
    nextSample();
    // Rows 0 to 2 were stored before the change, so row 3 is the first with the new recipe number.
    // It is stored for each firmware date, including the one whose display does not follow.
    EXPECT_EQ(samples().RspInx[3], 2);
    nextSample();
    const RecorderExtremes& x = ctx->recorder().Extremes;
    if (follows) {
        EXPECT_TRUE(w->txtRecipe->text().startsWith("CURVE"));
        EXPECT_TRUE(w->txtRecipe->text().endsWith(" No.: 2"));
        EXPECT_EQ(w->txtPunit->text(), "NTU");
        EXPECT_EQ(w->txtLoop1Unit->text(), "NTU");
        EXPECT_EQ(w->txtURange->text(), c.urv);
        EXPECT_EQ(w->txtLRange->text(), c.lrv);
        EXPECT_EQ(w->txtLoop1URV->text(), c.urv);
        EXPECT_EQ(w->txtLoop1LRV->text(), c.lrv);
        EXPECT_FLOAT_EQ(ctx->recorder().RecScale.Loop1URV, QString(c.urv).toFloat());
        EXPECT_FLOAT_EQ(ctx->recorder().RecScale.Loop1LRV, QString(c.lrv).toFloat());
        // The process-value extremes started again with the sample after the change.
        EXPECT_FLOAT_EQ(x.PvMin, samples().L1Value[4]);
        EXPECT_EQ(w->txtPminTime->text(), stamp(4).toString("yyyy-MM-dd HH:mm:ss"));
    } else {
        EXPECT_EQ(w->txtRecipe->text(), "-");
        EXPECT_EQ(w->txtPunit->text(), "FU");
        EXPECT_EQ(w->txtURange->text(), "75");
        EXPECT_FLOAT_EQ(ctx->recorder().RecScale.Loop1URV, 75);
        // Without following, the minimum is still the one from before the change, 10 from row 0,
        // whereas a restart would have given 14 from row 4.
        EXPECT_FLOAT_EQ(x.PvMin, before.PvMin);
    }
    EXPECT_NE(recipe3, "");
    // The temperature extremes kept running.
    EXPECT_FLOAT_EQ(x.TempMin, before.TempMin);
    EXPECT_FLOAT_EQ(x.TempMax, samples().SenTemp[4]);
}

// The dates 20100111 and 20100112 lie on the two sides of the day from which the window follows
// the recipe. The 20121115 case expects the record's range, the 20100112 case the curve's end
// points.
INSTANTIATE_TEST_SUITE_P(FirmwareDates, RecipeFollowing,
                         testing::Values(FirmwareCase{20121115, true, "40", "2"},
                                         FirmwareCase{20100112, true, "900", "100"},
                                         FirmwareCase{20100111, false, "", ""}));

// A recipe byte without a row changes nothing shown and is stored as 0.
TEST_F(Recording, ARecipeByteWithoutARowIsStoredAsZero) {
    frmRecorder* w = open();
    testkit::Press(w->cmdStart);
    const QString recipe = w->txtRecipe->text();
    sim.state().memory.setByte(12, 182, 9);
    nextSample();
    // The recorder keeps the number 9 as it was read, and just the stored row replaces it by 0.
    // The name and range on the screen still belong to the recipe shown before.
    EXPECT_EQ(ctx->recorder().CurrentRecipe, 9);
    EXPECT_EQ(samples().RspInx[1], 0);
    EXPECT_EQ(w->txtRecipe->text(), recipe);
    EXPECT_EQ(w->txtURange->text(), "75");
}

TEST_F(Recording, TheFullStoreStopsTheRecordingWithAMessage) {
    frmRecorder* w = open();
    // The expectation is set before the run, since the box opens from within the timers while the
    // loop below is running.
    dialogs->expectMessage("T1100 (");
    // Starting five rows before the last index fills the store in six samples, 32755 to 32760, and
    // so the value in the last row is 10 + 5 = 15.
    w->StartAtIndex(32755);
    for (int i = 0; i < 100 && w->recording(); ++i) clock->runTimersFor(100);
    EXPECT_FALSE(w->recording());
    EXPECT_EQ(store().RecLastIndex, 32760);
    EXPECT_EQ(sim.requestsFor(198), 6);
    EXPECT_FLOAT_EQ(samples().L1Value[32760], 15);
    // The stamp behind the last usable row exists and stays zero, so even a full store has its end
    // mark.
    EXPECT_EQ(store().RecTime[32761], 0.0);
    // An ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(dialogs->messages().empty());
    const auto& box = dialogs->messages().back();
    EXPECT_EQ(box.title, "Kalvento, Recorder");
    EXPECT_EQ(box.icon, platform::MsgIcon::Information);
    EXPECT_TRUE(box.text.endsWith(")"));
    EXPECT_TRUE(w->mnuSave->isEnabled());
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_EQ(w->HScrSelaa->maximum(), 6532);
    EXPECT_EQ(w->HScrSelaa->value(), 6532);
}

TEST_F(Recording, StopSetsTheHistoryScrollBarByTheStoresLength) {
    frmRecorder* w = open();
    w->StartAtIndex(499);
    testkit::Press(w->cmdStop);
    EXPECT_EQ(w->HScrSelaa->maximum(), 80);
    EXPECT_EQ(w->HScrSelaa->value(), 80);
    // The second run has two rows, one from Start and one from nextSample. The bar must come down
    // from 80 to 2, so its range follows the new run and not the index 499 reached before.
    testkit::Press(w->cmdStart);
    nextSample();
    testkit::Press(w->cmdStop);
    EXPECT_EQ(w->HScrSelaa->maximum(), 2);
    EXPECT_EQ(w->HScrSelaa->value(), 0);
}

TEST_F(Recording, CloseWhileRecordingUnloadsAtTheNextCheck) {
    frmRecorder* w = open();
    testkit::Press(w->cmdStart);
    nextSample();
    const int requests = sim.requestsFor(198);
    // Read before closing, because the unload resets the index; that it is above 0 here gives the
    // final check for 0 its meaning.
    const int last = store().RecLastIndex;
    testkit::Press(w->cmdAlku);
    // Close does not unload at once while a recording runs. The window is still loaded after the
    // press and goes away when the timers next run, without another request being sent.
    EXPECT_TRUE(ctx->windows().isLoaded("frmRecorder"));
    samplesFor(3000);
    // From here on the checks go through ctx and sim, as w points to a window that is no longer
    // loaded.
    EXPECT_FALSE(ctx->windows().isLoaded("frmRecorder"));
    EXPECT_EQ(sim.requestsFor(198), requests);
    EXPECT_EQ(ctx->state().RunningWindows.RecorderRunning, 0);
    EXPECT_EQ(ctx->recorder().CloseMarker, 4);
    EXPECT_GT(last, 0);
    EXPECT_EQ(store().RecLastIndex, 0);  // the unload forgets the stamps and the length
}

// Another window's busy check answered Yes during an exchange: that cycle stores nothing more.
TEST_F(Recording, AnotherWindowsBusyCheckEndsTheRecording) {
    frmRecorder* w = open();
    testkit::Press(w->cmdStart);
    nextSample();
    bool ask = true;
    dialogs->expectMessage("T1082", platform::MsgResult::Yes);
    // The question is asked while the recorder's own poll is under way, so the window is told to
    // end in the middle of its cycle. The flag asks once, matching the single expected message.
    sim.setHandler(198, [&](sim::TransmitterState& s, const sim::Request& r) {
        if (ask) {
            // The answer is Yes, yet the call returns false while the recorder is still inside its
            // exchange.
            EXPECT_FALSE(AskStopRunningWindows(*ctx));
        }
        ask = false;
        return sim::readMonitorValues(s, r);
    });
    const int requests = sim.requestsFor(198);
    // One poll falls due in this time and its request is counted; the recording ends with it.
    samplesFor(1500);
    EXPECT_EQ(sim.requestsFor(198), requests + 1);
    EXPECT_FALSE(ctx->windows().isLoaded("frmRecorder"));
    EXPECT_EQ(ctx->state().RunningWindows.RecorderRunning, 0);
    samplesFor(5000);
    EXPECT_EQ(sim.requestsFor(198), requests + 1);
    // No timer may outlive the window, or it would fire for a recorder that has been unloaded.
    EXPECT_EQ(clock->pendingTimers(), 0);
}

}  // namespace
