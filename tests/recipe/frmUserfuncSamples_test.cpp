// The recipe window's lab samples against the simulated transmitter: the sample view's upload,
// download and delete, the ticked samples as table points, the transmitter's calibration with
// samples (command 207), and the one-reference calibration.

#include <gtest/gtest.h>
#include <QSignalBlocker>
#include <QTest>

#include "link/LanguageTable.h"
#include "program/ProgramContext.h"
#include "recipe/frmUserfunc.h"
#include "sim/Commands.h"
#include "sim/DeviceCommands.h"
#include "sim/MemoryRecords.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

using Lines = std::vector<std::string>;
using platform::MsgResult;
constexpr std::uint32_t kYellow = 0x0000FFFF;
// Blocks of samples lie 320 bytes apart from 1712. A record takes 32 bytes, so record 9 (H2O) of
// recipe 3 starts at 2352 + 9 * 32 = 2640, the address the tests look for in the log.
constexpr int kBlock3 = 1712 + 2 * 320;  // recipe 3's samples: 2352
// Recipe blocks lie 192 bytes apart from 944, so recipe 3 starts at 944 + 384 = 1328. The tests
// add 10 for a read of the recipe's upload, and 24 and 28 for writes that must not happen.
constexpr int kRecipe3 = 944 + 2 * 192;

// The reads (not the writes) of the memory at 3:`address`.
sim::Trigger ReadOf(int address) {
    sim::Trigger t = sim::Trigger::onMemory(3, address);
    // Without the command, the trigger would also hit a write (150) to the same address. A
    // download would then fail at its write, before reaching the upload whose failure is to be
    // tested.
    t.command = 151;
    return t;
}

// Holds the simulator in a base class of its own. Bases are built in the order they are listed and
// destroyed in reverse, so `sim` exists before KalventoTest is built and outlives it, along with
// the link that refers to it.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

// Fixture with recipe 3 and two of its samples in the simulated memory. The constructor does not
// open the window, so a test can still change the firmware date or the records before it calls
// openRecipe3 or openSamples.
class SampleWindow : protected WithSimulator, public testkit::KalventoTest {
protected:
    SampleWindow() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->language().LangIndex = 0;
        // EXPECT_ and not ASSERT_, because gtest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        ctx->state().DecimalMode = "piste";
        // Late enough for the calibration with samples, which needs 20151007 or newer. Tests of
        // older behaviour set another date before they open the window.
        sim.state().setFirmwareDate(20170101);
        sim.state().memory.setByte(3, 524, 28);
        sim::RecipeBlock pulp{.name = "PULP", .unit = 241, .transferFunction = 4, .points = 2};
        // Sets the second of the two points. The first keeps the defaults of RecipeBlock.
        pulp.curve[1] = {100.0f, 10.0f};
        sim::PutRecipe(sim.state().memory, 3, pulp);
        // Recipe 3: H2O with its lab value, sample 1 taken without one.
        putSample(3, 9, {2, 100, 0, 7.0f, 7.5f, 70.0f});
        // The second field is the time in seconds: 3725 = 3600 + 2 * 60 + 5, shown as
        // "1:2:5/01.01.1970". State 1 with lab value 0 is a sample taken but not yet given its lab
        // value.
        putSample(3, 0, {1, 3725, 0, 12.5f, 0.0f, 30.0f});
    }

    // `record` counts from 0: 0 to 8 are samples 1 to 9, and 9 is the H2O sample. The fields are
    // state, time, a number left at 0 here, displayed value, lab value and FU value. It writes
    // straight into the simulated memory, so the request log gets no entry.
    void putSample(int recipe, int record, const sim::SampleBlock& s) {
        sim::PutSample(sim.state().memory, recipe, record, s);
    }
    // Opens the window on recipe 3 of the first loop, uploaded.
    void openRecipe3() {
        ctx->state().SelectedLoop = 1;
        w = ctx->windows().show<frmUserfunc>();
        {
            // Keeps the index change from reaching the window's slots, so the upload comes from
            // the press of cmdRead below and not from the selection.
            const QSignalBlocker quiet(*w->cmbRecipeControl);
            w->cmbRecipeControl->setCurrentIndex(8);
        }
        testkit::Press(w->cmdRead);
        // A fatal assertion returns from this helper alone, not from the test that called it. That
        // return is also why the helper must stay void.
        ASSERT_EQ(w->ShownRecipe, 3);
    }
    // Clears the log between the recipe's upload and the menu choice, so a test that looks at the
    // log next sees just the requests made by opening the sample view.
    void openSamples() {
        openRecipe3();
        sim.clearLog();
        testkit::Choose(w->mnuViewAndEditSamples);
    }
    // The state is the first byte of a record: 1 is taken without a lab value, 2 is with a lab
    // value, 255 is empty.
    int stateOf(int recipe, int record) const {
        return sim.state().memory.byte(3, sim::SampleBase(recipe, record));
    }
    // The lab value is a float 20 bytes into the record: 2352 + 20 = 2372 for sample 1 of recipe
    // 3, and 2640 + 20 = 2660 for its H2O.
    float labOf(int recipe, int record) const {
        return sim.state().memory.f32(3, sim::SampleBase(recipe, record) + 20);
    }
    // Compares whole lines of the form "command block:address", with 151 for a read and 150 for a
    // write. A line cut short would not match.
    bool logged(const std::string& line) const {
        const Lines log = sim.requestLines();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    std::vector<std::string> writes() const {
        Lines out;
        // The blank after 150 belongs to the prefix, so a line of another command that merely
        // starts with these digits is not taken.
        for (const std::string& line : sim.requestLines())
            if (line.rfind("150 ", 0) == 0) out.push_back(line);
        return out;
    }

    // Null until openRecipe3 sets it. Loops that unload the window must go through openSamples
    // again before they use it, because the pointer still refers to the unloaded window.
    frmUserfunc* w = nullptr;
};

TEST_F(SampleWindow, UploadShowsTheShownRecipesSamplesAndADownloadWritesTheLabValue) {
    // The earliest date in these tests with which the view uses recipe 3's own samples. One day
    // earlier, 20130610, it falls back to recipe 1's block.
    sim.state().setFirmwareDate(20130611);
    openSamples();
    EXPECT_FALSE(w->freSampleView->isHidden());
    EXPECT_EQ(w->freSampleView->title(), "T1073 T1078 3.");
    EXPECT_TRUE(logged("151 3:2640"));  // recipe 3's H2O state
    // Row 0 of the value boxes is H2O and row k is sample k. The tick boxes have H2O apart in
    // chkSampleH2O, so chkSample[k - 1] belongs to row k: txtLabValue[1] and chkSample[0] are both
    // sample 1.
    EXPECT_EQ(w->txtLabValue[0]->text(), "7.5");
    EXPECT_EQ(w->lblFUValue[0]->text(), "70");
    EXPECT_EQ(w->lblDisplayValue[0]->text(), "7");
    EXPECT_TRUE(w->chkSampleH2O->isEnabled());
    EXPECT_EQ(w->lblRunTimeValue[1]->text(), "1:2:5/01.01.1970");
    EXPECT_EQ(w->txtLabValue[1]->text(), "---");
    // Sample 1 has an FU value but no lab value, so it cannot yet give a table point and its tick
    // stays locked.
    EXPECT_FALSE(w->chkSample[0]->isEnabled());
    EXPECT_EQ(w->lblDisplayValue[2]->text(), "---");  // empty sample
    EXPECT_FALSE(w->txtLabValue[2]->isEnabled());
    EXPECT_EQ(w->txtNote->text(), "Ok...");
    // Firmware before 20151007: no calibration with samples, a note with the firmware date.
    EXPECT_TRUE(w->freRecipeCalWithSamples->isHidden());
    EXPECT_EQ(w->lblFirmwareNotification[1]->text(), "T113120130611");
    // The calibration controls are locked while the view is shown.
    EXPECT_FALSE(w->cmdAccept->isEnabled());
    EXPECT_FALSE(w->cmbRecipeControl->isEnabled());

    // A typed lab value makes the sample usable and is downloaded with state 2.
    w->txtLabValue[1]->setText("4.25");
    EXPECT_TRUE(w->chkSample[0]->isEnabled());
    ASSERT_TRUE(w->cmdWriteSampleHistoryToTransmitter->isEnabled());
    sim.clearLog();
    testkit::Press(w->cmdWriteSampleHistoryToTransmitter);
    EXPECT_EQ(stateOf(3, 0), 2);
    // 4.25 has an exact float representation, so the comparison needs no tolerance after the way
    // through text and memory.
    EXPECT_EQ(labOf(3, 0), 4.25f);
    EXPECT_EQ(stateOf(3, 9), 2);  // H2O kept with its lab value
    EXPECT_EQ(labOf(3, 9), 7.5f);
    // The download leaves an empty sample empty: it does not turn the "---" of its row into a
    // value.
    EXPECT_EQ(stateOf(3, 1), 255);
    EXPECT_EQ(sim.state().memory.byte(13, 12), 1);
    const Lines log = sim.requestLines();
    // The write to 13:12 divides the log. Sample data must come before it and the new upload after
    // it, so the two searches below each cover one side of `mark`.
    const auto mark = std::find(log.begin(), log.end(), "150 13:12");
    ASSERT_NE(mark, log.end());
    EXPECT_EQ(log.front(), "150 3:2640");
    // The search ends at `mark` and returns it when nothing is found, so a lab value written after
    // 13:12 would fail here too.
    EXPECT_NE(std::find(log.begin(), mark, "150 3:2372"), mark);     // sample 1's lab value
    EXPECT_NE(std::find(mark, log.end(), "151 3:2640"), log.end());  // then uploaded again
    EXPECT_EQ(w->txtLabValue[1]->text(), "4.25");
    EXPECT_EQ(w->txtNote->text(), "Ok...");
}

TEST_F(SampleWindow, OlderFirmwareUsesRecipe1sBlockAndWithoutFuValuesTheTickStaysOff) {
    putSample(1, 9, {2, 10, 0, 5.0f, 6.5f, 50.0f});
    struct Case {
        std::int32_t date;
        const char* fu;
        bool fuRead;
    };
    // Both dates use recipe 1's block, but differ in the FU value at 2000 + 24 = 2024: 20130610
    // reads it, 20130513 does not. Without it the tick stays locked although the lab value 6.5 is
    // there, since a table point needs both numbers.
    for (const Case& c : {Case{20130610, "50", true}, Case{20130513, "---", false}}) {
        SCOPED_TRACE(c.date);
        sim.state().setFirmwareDate(c.date);
        openSamples();
        EXPECT_TRUE(logged("151 3:2000"));  // 1712 + 288
        EXPECT_FALSE(logged("151 3:2640"));
        // openRecipe3 has just asserted recipe 3, so it is the opening of the sample view that
        // switches to recipe 1.
        EXPECT_EQ(w->ShownRecipe, 1);
        EXPECT_TRUE(w->freSampleView->title().endsWith(" 1."));
        EXPECT_EQ(w->txtLabValue[0]->text(), "6.5");
        EXPECT_EQ(w->lblFUValue[0]->text(), c.fu);
        EXPECT_EQ(logged("151 3:2024"), c.fuRead);
        EXPECT_EQ(w->chkSampleH2O->isEnabled(), c.fuRead);
        // The next pass needs a new window, opened under its own firmware date and without values
        // left from this one.
        ctx->windows().unload("frmUserfunc");
    }
}

TEST_F(SampleWindow, NoSampleIsWrittenWhoseStateWasNotRead) {
    // The opening's upload is declined: nothing is known of the samples.
    openRecipe3();
    // With this set, the upload first asks T1082. Answering No opens the view without reading a
    // single sample.
    ctx->state().RunningWindows.RecorderRunning = -1;
    dialogs->expectMessage("T1082", MsgResult::No);
    testkit::Choose(w->mnuViewAndEditSamples);
    EXPECT_FALSE(w->freSampleView->isHidden());
    EXPECT_FALSE(w->cmdWriteSampleHistoryToTransmitter->isEnabled());
    ctx->state().RunningWindows.RecorderRunning = 0;
    sim.clearLog();
    // Called directly because the button is disabled. The handler itself must hold back rows whose
    // state is unknown, or it would overwrite samples the window has never seen.
    w->cmdWriteSampleHistoryToTransmitter_Click();
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(stateOf(3, 9), 2);
    EXPECT_EQ(stateOf(3, 0), 1);

    // An upload that could not read the H2O state leaves that row alone.
    const int fault = sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, kBlock3 + 288));
    // The fault covers only address 2640, so the H2O row fails while the other rows are read.
    testkit::Press(w->cmdReadSampleHistoryFromTransmitter);
    sim.removeFault(fault);
    EXPECT_FALSE(w->cmdWriteSampleHistoryToTransmitter->isEnabled());
    EXPECT_EQ(w->SampleH2OTaken, SampleFlag::Unknown);
    // Unknown is kept apart from the states that were read. That lets the download below write
    // sample 1 and still pass over H2O.
    EXPECT_EQ(w->SampleTaken[0], SampleFlag::Taken);
    sim.clearLog();
    w->cmdWriteSampleHistoryToTransmitter_Click();
    EXPECT_FALSE(logged("150 3:2640"));
    EXPECT_FALSE(logged("150 3:2660"));
    EXPECT_TRUE(logged("150 3:2352"));
    EXPECT_EQ(stateOf(3, 9), 2);
    EXPECT_EQ(labOf(3, 9), 7.5f);
}

// A write-protected transmitter refuses every write: the window says so, and the typed lab value
// stays in its box (no upload puts the transmitter's values over it).
TEST_F(SampleWindow, ARefusedDownloadSaysSoAndKeepsTheTypedValues) {
    openSamples();
    w->txtLabValue[1]->setText("4.25");
    sim.state().setWriteProtected(true);
    sim.clearLog();
    dialogs->expectMessage("Write protect is set");
    // A single box is expected although all ten rows are refused. The rows themselves are named in
    // the note.
    testkit::Press(w->cmdWriteSampleHistoryToTransmitter);
    EXPECT_EQ(dialogs->messages().back().title, "Note");
    EXPECT_EQ(w->txtNote->text(), "Not written: samples H2O, 1, 2, 3, 4, 5, 6, 7, 8, 9 (result 72).");
    EXPECT_EQ(w->txtLabValue[1]->text(), "4.25");
    EXPECT_EQ(stateOf(3, 0), 1);
    // The write to 13:12 follows a successful download only. Here it is left out, and so is the
    // upload, which would replace the typed 4.25 with "---".
    EXPECT_FALSE(logged("150 13:12"));
    EXPECT_FALSE(logged("151 3:2640"));
    EXPECT_TRUE(w->cmdWriteSampleHistoryToTransmitter->isEnabled());
}

// Rows the upload could not read show "---" like empty samples: the note names them instead of
// "Ok...", and Download waits for a complete upload.
TEST_F(SampleWindow, AnUploadThatCouldNotReadSaysWhichRows) {
    const std::string all = "samples H2O, 1, 2, 3, 4, 5, 6, 7, 8, 9";
    // One kind of failure, with the note it must give and the number of requests for state bytes,
    // which shows how far the upload went.
    struct Case {
        const char* name;
        sim::Fault fault;
        sim::Trigger trigger;
        std::string note;
        // A refusal is an answer and is not repeated: ten rows give 10 requests. Silence is tried
        // three times per exchange, and the link is lost after three exchanges: 3 * 3 = 9. With
        // only H2O's lab value silent, each state is still read once, which gives 10.
        int stateReads;  // requests for the state bytes
    };
    const Case cases[] = {
        {"every read refused", sim::Fault::responseCode(3), sim::Trigger::onCommand(151),
         "The sample history could not be read: " + all + " (result 3).", 10},
        // Three silent exchanges lose the link; the other rows are not tried.
        {"silent", sim::Fault::silent(), sim::Trigger::always(),
         LostLinkText().toStdString() + " The sample history could not be read: " + all + " (result 1002).",
         9},
        {"H2O's lab value", sim::Fault::silent(), ReadOf(kBlock3 + 308),
         "The sample history could not be read: samples H2O (result 1002).", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openSamples();
        // The opening's upload must have succeeded, so that the note and the locked download
        // checked below come from the second one.
        ASSERT_EQ(w->txtNote->text(), "Ok...");
        const int fault = sim.inject(c.fault, c.trigger);
        sim.clearLog();
        testkit::Press(w->cmdReadSampleHistoryFromTransmitter);
        sim.removeFault(fault);
        EXPECT_EQ(w->txtNote->text().toStdString(), c.note);
        EXPECT_EQ(BackColor(*w->txtNote), kYellow);
        EXPECT_FALSE(w->cmdWriteSampleHistoryToTransmitter->isEnabled());
        // Holds in the third case too, where the state byte was read and only the lab value
        // failed: a row counts as known when all of it was read.
        EXPECT_EQ(w->SampleH2OTaken, SampleFlag::Unknown);
        // Adds 1 for each logged line that equals the state address of one of the ten records.
        // Repeated attempts are separate lines and count again.
        int stateReads = 0;
        for (const std::string& line : sim.requestLines())
            for (int record = 0; record < 10; ++record)
                stateReads += line == "151 3:" + std::to_string(sim::SampleBase(3, record));
        EXPECT_EQ(stateReads, c.stateReads);
        ctx->windows().unload("frmUserfunc");
    }
}

// The upload that follows a download shows what the transmitter holds; when it cannot read, its
// note stays instead of "Ok...".
TEST_F(SampleWindow, TheUploadAfterADownloadKeepsItsFailure) {
    openSamples();
    w->txtLabValue[1]->setText("4.25");
    // Set after openSamples so that the opening succeeds. It stays in place to the end of the
    // test, and because it covers reads only, the download can still write sample 1's state to the
    // same address.
    sim.inject(sim::Fault::responseCode(3), ReadOf(kBlock3));
    testkit::Press(w->cmdWriteSampleHistoryToTransmitter);
    EXPECT_EQ(stateOf(3, 0), 2);
    EXPECT_EQ(w->txtNote->text(), "The sample history could not be read: samples 1 (result 3).");
}

// Every write refused: a delete says which samples it could not empty, after the upload shows
// them still there; write protection has its box first.
TEST_F(SampleWindow, ARefusedDeleteSaysWhichSamplesAreKept) {
    struct Case {
        std::uint8_t code;
        const char* box;
        const char* note;
    };
    // Code 7 is write protection: it brings a box of its own and appears as result 72 in the note.
    // Code 3 has no box and keeps its number.
    for (const Case& c : {Case{7, "Write protect is set: 'ON'", "Not deleted: samples 1 (result 72)."},
                          Case{3, nullptr, "Not deleted: samples 1 (result 3)."}}) {
        SCOPED_TRACE(c.note);
        openSamples();
        // Replaces the simulator's answer to each write. The real handler is put back right after
        // the press, before the next pass opens its window.
        sim.setHandler(150, [code = c.code](sim::TransmitterState&, const sim::Request&) {
            return sim::Reply{code, {}};
        });
        // Entry 1 is sample 1. Entry 10 stands for samples 1 to 9, and entry 11 for these and H2O.
        w->cmbDeleteSample->setCurrentIndex(1);
        dialogs->expectMessage("T1044", MsgResult::Yes);
        if (c.box) dialogs->expectMessage(c.box);
        sim.clearLog();
        testkit::Press(w->cmdDeleteSample);
        sim.setHandler(150, sim::writeMemory);
        dialogs->verifyDone();
        EXPECT_EQ(w->txtNote->text(), c.note);
        EXPECT_EQ(BackColor(*w->txtNote), kYellow);
        EXPECT_EQ(stateOf(3, 0), 1);
        EXPECT_TRUE(logged("151 3:2352"));  // uploaded again: the sample is still there
        EXPECT_EQ(w->lblRunTimeValue[1]->text(), "1:2:5/01.01.1970");
        EXPECT_TRUE(w->cmdDeleteSample->isEnabled());
        ctx->windows().unload("frmUserfunc");
    }
}

// On a link lost to three silent exchanges, the download and the delete send nothing more and
// say so; the download keeps the typed values.
TEST_F(SampleWindow, ALostLinkStopsTheDownloadAndTheDeleteAfterThreeSilentExchanges) {
    // One window handler per pass. Both work through the ten rows and must give up at the same
    // point.
    for (const bool download : {true, false}) {
        SCOPED_TRACE(download ? "download" : "delete");
        openSamples();
        w->txtLabValue[1]->setText("4.25");
        // All ten samples are chosen, so a delete that carried on after the lost link would send
        // far more than nine requests.
        w->cmbDeleteSample->setCurrentIndex(11);
        if (!download) dialogs->expectMessage("T1044", MsgResult::Yes);
        // Without a trigger the fault silences each request, whatever its command or address.
        const int fault = sim.inject(sim::Fault::silent());
        sim.clearLog();
        testkit::Press((download ? w->cmdWriteSampleHistoryToTransmitter : w->cmdDeleteSample));
        sim.removeFault(fault);
        EXPECT_EQ(sim.requestLines().size(), 3u * 3u);  // three exchanges of three attempts
        EXPECT_TRUE(
            w->txtNote->text().startsWith(LostLinkText() + (download ? " Not written: " : " Not deleted: ")))
            << w->txtNote->text().toStdString();
        if (download) {
            EXPECT_EQ(w->txtLabValue[1]->text(), "4.25");
        }
        EXPECT_EQ(stateOf(3, 9), 2);
        ctx->windows().unload("frmUserfunc");
    }
}

TEST_F(SampleWindow, DeleteEmptiesTheChosenSamples) {
    for (int entry : {10, 11}) {
        SCOPED_TRACE(entry);
        // Filled again in each pass, since the pass before has emptied these records. Sample 1
        // keeps state 1 from the fixture in the first pass and is already empty in the second.
        for (int k = 1; k < 9; ++k) putSample(3, k, {1, k, 0, 1.0f, 0.0f, 1.0f});
        putSample(3, 9, {2, 100, 0, 7.0f, 7.5f, 70.0f});
        openSamples();
        w->cmbDeleteSample->setCurrentIndex(entry);
        dialogs->expectMessage("T1044", MsgResult::Yes);
        sim.clearLog();
        testkit::Press(w->cmdDeleteSample);
        for (int k = 0; k < 9; ++k) EXPECT_EQ(stateOf(3, k), 255) << k;
        EXPECT_EQ(stateOf(3, 9), entry == 11 ? 255 : 2);
        const Lines written = writes();
        ASSERT_FALSE(written.empty());
        // H2O goes first when it is included, as in the download. Otherwise the first write is
        // sample 1's state at 2352.
        EXPECT_EQ(written.front(), entry == 11 ? "150 3:2640" : "150 3:2352");
        // The write to 13:12 comes last, after the samples have been emptied.
        EXPECT_EQ(written.back(), "150 13:12");
        EXPECT_EQ(w->txtNote->text(), "-");
        ctx->windows().unload("frmUserfunc");
    }
}

TEST_F(SampleWindow, DeleteWithoutAChoiceOrOnNoWritesNothing) {
    openSamples();
    sim.clearLog();
    testkit::Press(w->cmdDeleteSample);  // no entry chosen: no question
    // An entry is chosen now, so the question appears, and No must leave the memory untouched.
    w->cmbDeleteSample->setCurrentIndex(0);
    dialogs->expectMessage("T1044", MsgResult::No);
    testkit::Press(w->cmdDeleteSample);
    EXPECT_TRUE(writes().empty());
    EXPECT_TRUE(w->cmdDeleteSample->isEnabled());
}

TEST_F(SampleWindow, TickedSamplesBecomeTablePointsInRowOrder) {
    putSample(3, 2, {2, 1, 0, 9.0f, 9.5f, 40.25f});  // sample 3
    struct Case {
        bool h2o;
        int count;
        QStringList x, y;
    };
    // The FU value becomes x and the lab value y. H2O is the first row of the view, but its 70
    // ends up behind sample 3's 40.25 because of the sorting.
    const Case cases[] = {{false, 2, {"40.25"}, {"9.5"}}, {true, 2, {"40.25", "70"}, {"9.5", "7.5"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h2o);
        openSamples();
        w->chkSample[2]->setChecked(true);
        if (c.h2o) w->chkSampleH2O->setChecked(true);
        testkit::Press(w->cmdUseCheckedParameters);
        // The list of point counts starts at 2, so index 0 means two points. A single ticked
        // sample still gives a table of two, with the second row left empty.
        EXPECT_EQ(w->cmbPoints->currentIndex(), c.count - 2);
        EXPECT_TRUE(w->freSampleView->isHidden());
        EXPECT_FALSE(w->fra2_16->isHidden());
        EXPECT_TRUE(w->cmdAccept->isEnabled());
        // Apply sorts the rows by the measured value.
        QStringList x, y;
        // Stops at the first empty x box. With one ticked sample this also proves that the
        // recipe's earlier second point is gone from the table.
        for (int r = 0; r < 16 && !w->txtCons[std::size_t(r)]->text().isEmpty(); ++r) {
            x << w->txtCons[std::size_t(r)]->text();
            y << w->txtOffset[std::size_t(r)]->text();
        }
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_FALSE(w->chkSample[2]->isChecked());
        // The points go into the window's boxes only. Nothing reaches the transmitter until the
        // user writes the recipe.
        EXPECT_TRUE(writes().empty());
        ctx->windows().unload("frmUserfunc");
    }
}

TEST_F(SampleWindow, UseCheckedWithoutATickKeepsTheViewAndTheTable) {
    openSamples();
    // Kept for comparison: a press without a tick must not clear or rebuild the table.
    const QString x0 = w->txtCons[0]->text();
    testkit::Press(w->cmdUseCheckedParameters);
    EXPECT_EQ(w->txtNote->text(), "No samples selected!");
    EXPECT_FALSE(w->freSampleView->isHidden());
    EXPECT_EQ(w->txtCons[0]->text(), x0);
}

TEST_F(SampleWindow, LabValueClickEmptiesThePlaceholderAndMarksOnlyThatBox) {
    openSamples();
    testkit::MouseClick(w->txtLabValue[1], Qt::LeftButton);
    EXPECT_EQ(w->txtLabValue[1]->text(), "");
    EXPECT_EQ(BackColor(*w->txtLabValue[1]), kYellow);
    EXPECT_EQ(BackColor(*w->txtLabValue[0]), FieldColour::White);
}

TEST_F(SampleWindow, ReturnClosesTheViewAndUploadsTheRecipe) {
    openSamples();
    sim.clearLog();
    testkit::Press(w->cmdReturn);
    EXPECT_TRUE(w->freSampleView->isHidden());
    EXPECT_TRUE(w->cmbRecipeControl->isEnabled());
    EXPECT_TRUE(logged("151 3:" + std::to_string(kRecipe3 + 10)));
}

// ---- calibration with samples ---------------------------------------------------------------

class SampleCalibration : public SampleWindow {
protected:
    // The base constructor has already stored H2O with a lab value. Samples 1 and 4 get theirs
    // before openSamples, because the upload on opening fills the choice lists.
    SampleCalibration() {
        putSample(3, 0, {2, 3725, 0, 12.0f, 13.0f, 30.0f});  // sample 1
        putSample(3, 3, {2, 10, 0, 20.0f, 21.5f, 40.0f});    // sample 4
        openSamples();
    }
    // Chooses list entry `entry` for calibration point k (0 or 1) and ticks it.
    void choose(int k, const QString& entry) {
        const int at = w->cmbRecipeCalSample[std::size_t(k)]->findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        // Ticked first, as the list is disabled until its box is ticked. The entry is found by its
        // text because list positions skip samples without a lab value: "Sample 4" is at position
        // 2.
        w->chkRecipeCalSample[std::size_t(k)]->setChecked(true);
        w->cmbRecipeCalSample[std::size_t(k)]->setCurrentIndex(at);
    }
    // Returns the data bytes of the accepted 207 requests, in the order sent. The second byte is 1
    // for the start and 2 for a fetch. Then come the recipe and the two sample records, with 255
    // where there is no second sample.
    std::vector<std::vector<std::uint8_t>> calRequests() const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const sim::LoggedRequest& r : sim.requests())
            if (r.accepted() && r.command() == 207) out.push_back(r.frame.data);
        return out;
    }
};

TEST_F(SampleCalibration, TheListsOfferTheSamplesWithLabValues) {
    QStringList entries;
    for (int i = 0; i < w->cmbRecipeCalSample[0]->count(); ++i)
        entries << w->cmbRecipeCalSample[0]->itemText(i);
    EXPECT_EQ(entries, (QStringList{"SampleH2O", "Sample 1", "Sample 4"}));
    EXPECT_EQ(w->cmbRecipeCalSample[1]->count(), 3);
    EXPECT_EQ(w->cmbRecipeCalSample[0]->currentText(), "T1104");
    EXPECT_FALSE(w->cmbRecipeCalSample[0]->isEnabled());  // until its box is ticked
    w->chkRecipeCalSample[0]->setChecked(true);
    EXPECT_TRUE(w->cmbRecipeCalSample[0]->isEnabled());
}

TEST_F(SampleCalibration, OneSampleStartsThenFetchesAndTheResultGoesIntoTheBoxesUnwritten) {
    choose(0, "Sample 4");
    dialogs->expectMessage("T112421.5NTU T1125", MsgResult::Yes);
    sim.clearLog();
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    EXPECT_EQ(w->txtNote->text(), "Calculating...");
    EXPECT_FALSE(w->cmdReturn->isEnabled());
    EXPECT_TRUE(w->cmdCalibrateRecipeWithSamples->isEnabled());
    // The start goes out during the press. The fetch waits for a timer, which the test clock has
    // not run yet.
    ASSERT_EQ(calRequests().size(), 1u);
    // The simulated transmitter's result for one sample: lab - display, gain 1.
    dialogs->expectMessage("T11133T11181.5T11171", MsgResult::Ok);
    dialogs->expectMessage("T1119", MsgResult::Ok);
    // Both answers must be set up before this call, since the fetch and its boxes happen while the
    // timers run.
    clock->runTimersFor(2000);
    using B = std::vector<std::uint8_t>;
    // Sample 4 is record 3. The result is 21.5 - 20 = 1.5 with gain 1.
    EXPECT_EQ(calRequests(), (std::vector<B>{B{1, 1, 3, 3, 255}, B{1, 2, 3, 3, 255}}));
    EXPECT_TRUE(w->freSampleView->isHidden());
    EXPECT_EQ(w->txtRecipeOffset->text(), "1.5");
    EXPECT_EQ(w->txtRecipeGain->text(), "1");
    EXPECT_EQ(BackColor(*w->txtRecipeOffset), kYellow);
    EXPECT_EQ(w->txtNote->text(), "T1132");
    // Offset and gain have their places at 1328 + 24 = 1352 and 1328 + 28 = 1356. They stay
    // unwritten: the yellow boxes show values that are not yet in the transmitter.
    EXPECT_FALSE(logged("150 3:" + std::to_string(kRecipe3 + 24)));
    EXPECT_FALSE(logged("150 3:" + std::to_string(kRecipe3 + 28)));
}

TEST_F(SampleCalibration, TwoSamplesSendBothRecordsAndCancelKeepsEverything) {
    choose(0, "SampleH2O");
    choose(1, "Sample 1");
    dialogs->expectMessage("T11247.5NTU T112713NTU T1128", MsgResult::Yes);
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    dialogs->expectMessage("T1113", MsgResult::Ok);
    dialogs->expectMessage("T1119", MsgResult::Cancel);
    const QString offset = w->txtRecipeOffset->text();
    clock->runTimersFor(2000);
    using B = std::vector<std::uint8_t>;
    // H2O is record 9 and sample 1 is record 0, sent in the order of the two boxes. The fetch
    // repeats the selection of the start.
    EXPECT_EQ(calRequests(), (std::vector<B>{B{1, 1, 3, 9, 0}, B{1, 2, 3, 9, 0}}));
    EXPECT_FALSE(w->freSampleView->isHidden());
    EXPECT_EQ(w->txtRecipeOffset->text(), offset);
    EXPECT_TRUE(w->cmdReturn->isEnabled());
}

TEST_F(SampleCalibration, ChoicesThatSendNothing) {
    // The same entry twice: the second box is unticked.
    choose(0, "Sample 1");
    choose(1, "Sample 1");
    dialogs->expectMessage("T1111");
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    EXPECT_FALSE(w->chkRecipeCalSample[1]->isChecked());
    // Only the second box.
    w->chkRecipeCalSample[0]->setChecked(false);
    // Ticks the second box again, which the refused duplicate above had unticked.
    choose(1, "Sample 4");
    dialogs->expectMessage("T1120");
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    EXPECT_EQ(w->txtNote->text(), "!!");
    // The first box without a choice, the second unticked with one.
    w->cmbRecipeCalSample[0]->setCurrentIndex(-1);
    w->chkRecipeCalSample[0]->setChecked(true);
    w->chkRecipeCalSample[1]->setChecked(false);
    // No box is expected here: a ticked first point without a choice ends quietly.
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    // The positions are compared even when the second box is unticked.
    choose(0, "Sample 4");
    dialogs->expectMessage("T1111");
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    // Declined confirmation.
    w->cmbRecipeCalSample[1]->setCurrentIndex(-1);
    dialogs->expectMessage("T1124", MsgResult::No);
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    EXPECT_EQ(w->txtNote->text(), "Function aborted!");
    EXPECT_TRUE(calRequests().empty());
    EXPECT_TRUE(w->cmdReturn->isEnabled());
}

TEST_F(SampleCalibration, OnlyAFinishedCalculationGivesValues) {
    // The answers to the fetches, used in order, each with status, offset and gain. Being a
    // reference, an assignment to it changes the simulator itself.
    auto& script = sim.state().recipeCal.scriptedFetches;
    choose(0, "Sample 4");
    // Not finished, then finished: the values of the finished answer.
    script = {{1, 9.0f, 9.0f}, {2, 0.5f, 1.25f}};
    dialogs->expectMessage("T1124", MsgResult::Yes);
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    dialogs->expectMessage("T11133T11180.5T11171.25", MsgResult::Ok);
    dialogs->expectMessage("T1119", MsgResult::Ok);
    clock->runTimersFor(10000);
    // One start and two fetches. The 9 and 9 of the unfinished answer must appear neither in the
    // box nor in the fields.
    EXPECT_EQ(calRequests().size(), 3u);
    EXPECT_EQ(w->txtRecipeOffset->text(), "0.5");
    EXPECT_EQ(w->txtRecipeGain->text(), "1.25");
}

TEST_F(SampleCalibration, ACalculationThatNeverFinishesOffersNothing) {
    choose(0, "Sample 4");
    // Status 0 also counts as unfinished. Ten answers are more than the six fetches made, so the
    // script cannot run out before the window gives up.
    sim.state().recipeCal.scriptedFetches.assign(10, {0, 9.0f, 9.0f});
    dialogs->expectMessage("T1124", MsgResult::Yes);
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    clock->runTimersFor(30000);
    EXPECT_EQ(calRequests().size(), 7u);  // the start and six fetches
    EXPECT_EQ(w->txtNote->text(), "Calculation not finished");
    EXPECT_FALSE(w->freSampleView->isHidden());
    EXPECT_TRUE(w->cmdReturn->isEnabled());
}

TEST_F(SampleCalibration, RefusalsAndLinkErrorsShowTheirBox) {
    struct Case {
        const char* name;
        std::vector<sim::RecipeCalibration::Answer> fetches;
        bool invalidSelection;
        const char* box;
    };
    const Case cases[] = {
        {"status 5", {{5}}, false, "T11215: Error, (sampleidx2>9 or (sampleidx2!=255))"},
        {"status 12", {{12}}, false, "T112112: "},
        {"response code 2", {}, true, "T1121INVALID_SELECTION"},
    };
    // The passes share one window: after a failure the view stays open and its controls are
    // unlocked, so the next pass can choose again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        choose(0, "Sample 4");
        sim.state().recipeCal.scriptedFetches.assign(c.fetches.begin(), c.fetches.end());
        // The fault hits command 207 itself, so the start is already refused and no scripted
        // answer is needed. 0 stands for no fault to remove.
        const int fault = c.invalidSelection ? sim.inject(207, sim::Fault::responseCode(2)) : 0;
        dialogs->expectMessage("T1124", MsgResult::Yes);
        dialogs->expectMessage(c.box);
        testkit::Press(w->cmdCalibrateRecipeWithSamples);
        clock->runTimersFor(2000);
        if (fault) sim.removeFault(fault);
        // Compares the whole text, because expectMessage also accepts a part, as with "T1124"
        // above for a longer question.
        EXPECT_EQ(dialogs->messages().back().text, c.box);
        EXPECT_EQ(w->txtNote->text(), "!!");
        EXPECT_TRUE(w->cmdReturn->isEnabled());
        EXPECT_FALSE(w->freSampleView->isHidden());
    }
}

TEST_F(SampleCalibration, TheTransmitterChecksTheSamples) {
    // Sample 1 without a lab value: the transmitter refuses with status 7.
    putSample(3, 0, {1, 3725, 0, 12.0f, 0.0f, 30.0f});
    // The window was opened before the record changed, so its list still offers Sample 1 with the
    // earlier lab value. The check must therefore come from the transmitter.
    choose(0, "Sample 1");
    dialogs->expectMessage("T1124", MsgResult::Yes);
    dialogs->expectMessage("T11217: Error, (sampleidx1, Lab Value Missing)");
    testkit::Press(w->cmdCalibrateRecipeWithSamples);
    // The start alone brings the refusal. No timer has run, and no fetch is sent.
    EXPECT_EQ(calRequests().size(), 1u);
}

// ---- one reference value --------------------------------------------------------------------

class OneReferenceWindow : public SampleWindow {
protected:
    OneReferenceWindow() {
        // Replaces the 28 set by the base fixture, and does so before the window is opened.
        sim.state().memory.setByte(3, 524, 6);
        openRecipe3();
        w->cmbCalMode->setCurrentIndex(1);
        w->cmbCalMode_Click();
        EXPECT_FALSE(w->fra1_Sample->isHidden());
    }
    // Fills the reference, the lower and upper deviation in percent, and the display value at the
    // reference. Nothing is calculated until cmdReady is pressed.
    void enter(const QString& r, const QString& m, const QString& p, const QString& d) {
        w->txtReference->setText(r);
        w->txtMinusPro->setText(m);
        w->txtPlusPro->setText(p);
        w->txtMidDisplay->setText(d);
    }
};

TEST_F(OneReferenceWindow, ReadyBuildsThreePointsAroundTheReference) {
    enter("1000", "-10", "20", "50");
    testkit::Press(w->cmdReady);
    EXPECT_EQ(w->txtMinusAD->text(), "900");
    EXPECT_EQ(w->txtPlusDisplay->text(), "70");
    // The deviations scale the reference, but are added to the display value: 1000 - 10 % = 900
    // and 50 - 10 = 40, 1000 + 20 % = 1200 and 50 + 20 = 70. The output runs from 4 to 20 over
    // that span, so the middle is 4 + 16 * 10 / 30 = 9.333.
    const std::array<const char*, 3> x{"900", "1000", "1200"}, y{"40", "50", "70"}, out{"4", "9.333", "20"};
    for (std::size_t r = 0; r < 3; ++r) {
        EXPECT_EQ(w->txtCons[r]->text(), x[r]) << r;
        EXPECT_EQ(w->txtOffset[r]->text(), y[r]) << r;
        EXPECT_EQ(w->txtOut[r]->text(), out[r]) << r;
    }
    EXPECT_EQ(w->txtRecipeOffset->text(), "0");
    EXPECT_EQ(w->txtRecipeGain->text(), "1");
    EXPECT_TRUE(w->cmdWriteTr->isEnabled());
}

TEST_F(OneReferenceWindow, TheReferenceLimitsAndAMissingValue) {
    const std::pair<const char*, bool> limits[] = {
        {"10000", true}, {"10000.01", false}, {"0", false}, {"50", true}};
    for (const auto& [reference, accepted] : limits) {
        SCOPED_TRACE(reference);
        // Emptied in each pass, so a filled box afterwards shows that this reference was accepted
        // and not an earlier one.
        w->txtMinusAD->clear();
        enter(reference, "-10", "20", "50");
        if (!accepted) dialogs->expectMessage("Reference FU-value out of limits (100 to 10000). ");
        testkit::Press(w->cmdReady);
        dialogs->verifyDone();
        EXPECT_EQ(w->txtMinusAD->text().isEmpty(), !accepted);
    }
    // A marker text: it survives only if the missing display value stops the calculation before
    // any result is written.
    w->txtMinusAD->setText("keep");
    enter("1000", "-10", "20", "");
    testkit::Press(w->cmdReady);
    EXPECT_EQ(w->txtMidDisplay->text(), "?");
    EXPECT_EQ(BackColor(*w->txtMidDisplay), kYellow);
    EXPECT_EQ(w->txtMinusAD->text(), "keep");
}

TEST_F(OneReferenceWindow, TheMeasurementReadsTheLiveValueUntilStopped) {
    sim.state().memory.setF32(12, 124, 1234.567f);
    sim.clearLog();
    testkit::Press(w->cmdMeasReference);
    EXPECT_EQ(w->cmdMeasReference->text(), "Stop ");
    clock->runTimersFor(5000);
    EXPECT_EQ(w->txtReference->text(), "1234.567");
    EXPECT_EQ(w->txtNote->text(), "Reading value... ");
    EXPECT_FALSE(w->cmdAccept->isEnabled());
    const Lines log = sim.requestLines();
    EXPECT_EQ(log.front(), "15");
    // More than one read shows that the value is fetched again and again, not just once at the
    // start.
    EXPECT_GT(std::count(log.begin(), log.end(), "151 12:124"), 1);
    testkit::Press(w->cmdMeasReference);
    // Lets a timer still pending from the measurement run out before the button and the note are
    // checked.
    clock->runTimersFor(1000);
    EXPECT_EQ(w->cmdMeasReference->text(), "Start ");
    EXPECT_EQ(w->txtNote->text(), "");
    // Cleared after the stop has settled, so a single further request in the next second would
    // show that the reading goes on.
    sim.clearLog();
    clock->runTimersFor(1000);
    EXPECT_TRUE(sim.requestLines().empty());
}

TEST_F(OneReferenceWindow, StartTwiceLeavesStartAndAnEmptyNote) {
    testkit::Press(w->cmdMeasReference);
    // Pressed before any timer has run, so the stop comes ahead of the first reading.
    testkit::Press(w->cmdMeasReference);
    EXPECT_EQ(w->cmdMeasReference->text(), "Start ");
    EXPECT_EQ(w->txtNote->text(), "");
    // A timer left over from the first press must not put the reading note back.
    clock->runTimersFor(1000);
    EXPECT_EQ(w->txtNote->text(), "");
}

}  // namespace
