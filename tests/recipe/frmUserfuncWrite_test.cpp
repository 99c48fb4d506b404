// The recipe window's writes against the simulated transmitter: Download of the shown recipe into
// its record, the unit check before it, and the recipe choice with the upload that follows it.

#include <gtest/gtest.h>
#include <QSignalBlocker>

#include "program/ProgramContext.h"
#include "recipe/SludgeRecipe.h"
#include "recipe/frmUserfunc.h"
#include "sim/Commands.h"
#include "sim/DeviceCommands.h"
#include "sim/MemoryRecords.h"
#include "sim/Simulator.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

using Lines = std::vector<std::string>;
// Records of the first recipes follow each other every 192 bytes from 944. Within a record the
// tests use +0 name, +9 unit, +10 transfer function, +11 point count, +16 upper and +20 lower
// range, +24 offset, +28 gain, then pairs of X at +32 and Y at +36, 8 bytes apart.
constexpr int kRecipe2 = 944 + 192;      // 3:1136
constexpr int kRecipe3 = 944 + 2 * 192;  // 3:1328
// Recipe 6 does not continue that row: 944 + 5 * 192 would be 1904. Its address has to be given
// outright.
constexpr int kRecipe6 = 3696;

// A base rather than a member, so that sim is built before the test base that follows it in
// RecipeWrite and outlives it during destruction.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

class RecipeWrite : protected WithSimulator, public testkit::KalventoTest {
protected:
    // Sets up the ordinary case: firmware new enough for recipe records, the wide units mask 7903
    // and a spline in recipe 3. Tests and the derived fixture override single values, which must
    // happen before the window is opened if its first upload is to see them.
    RecipeWrite() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->state().DecimalMode = "piste";
        sim.state().setFirmwareDate(20170101);
        sim.state().memory.setI16(3, 756, 7903);
        sim::PutRecipe(sim.state().memory, 3, recipetest::SludgeSpline());
    }

    // Opens the window for the first loop showing recipe 3 (list position 8), uploaded.
    frmUserfunc* openRecipe3() {
        ctx->state().SelectedLoop = 1;
        w = ctx->windows().show<frmUserfunc>();
        {
            // The inner block ends the blocker's life before cmdRead is pressed, so the list's
            // signals work normally again during the upload.
            const QSignalBlocker quiet(*w->cmbRecipeControl);
            w->cmbRecipeControl->setCurrentIndex(8);
        }
        testkit::Press(w->cmdRead);
        return w;
    }
    // Sixteen rows: X = i, Y = 10 i (row 5's measured value is not a number), applied.
    void fillSixteen() {
        // Entry 14 is 16 points, as the list starts at two. The handler is called directly because
        // setCurrentIndex alone does not count as a user's choice. Pressing cmdAccept applies the
        // table, and the last point becomes X 15, Y 150.
        w->cmbPoints->setCurrentIndex(14);
        w->cmbPoints_Click();
        w->txtUserPoint->setText("16");
        for (int i = 0; i < 16; ++i) {
            w->txtCons[std::size_t(i)]->setText(QString::number(i));
            w->txtOffset[std::size_t(i)]->setText(QString::number(10 * i));
        }
        testkit::Press(w->cmdAccept);
    }
    // Opens the window for the first loop showing the recipe at list position `position`.
    frmUserfunc* openAt(int position) {
        ctx->state().SelectedLoop = 1;
        w = ctx->windows().show<frmUserfunc>();
        {
            const QSignalBlocker quiet(*w->cmbRecipeControl);
            w->cmbRecipeControl->setCurrentIndex(position);
        }
        testkit::Press(w->cmdRead);
        return w;
    }
    // Recipe 2 as a linear recipe 0..100 with its offset and gain (list position 7).
    frmUserfunc* openLinearRecipe2() {
        // The record is written before openAt(), whose upload then finds a linear recipe and
        // switches the window to the linear view.
        sim::PutRecipe(sim.state().memory, 2, recipetest::LinearRecipe());
        return openAt(7);
    }
    // Takes an address within block 3, whereas f32(), byte() and text() below take an offset into
    // the record of recipe 3.
    std::vector<std::uint8_t> bytesAt(int address, std::size_t n) const {
        return sim.state().memory.bytes(3, address, n);
    }
    float f32(int offset) const { return sim.state().memory.f32(3, kRecipe3 + offset); }
    int byte(int offset) const { return sim.state().memory.byte(3, kRecipe3 + offset); }
    std::string text(int offset, std::size_t n) const {
        const std::vector<std::uint8_t> b = sim.state().memory.bytes(3, kRecipe3 + offset, n);
        return std::string(b.begin(), b.end());
    }

    frmUserfunc* w = nullptr;
};

TEST_F(RecipeWrite, DownloadWritesTheEditedRecipeIntoTheShownRecipesRecord) {
    openRecipe3();
    ASSERT_EQ(w->ShownRecipe, 3);
    // The table is filled and applied first; name, offset and gain are typed afterwards and still
    // belong to the download.
    fillSixteen();
    w->txtRecipeName->setText("MUD");
    w->txtRecipeOffset->setText("0.5");
    w->txtRecipeGain->setText("1.25");
    sim.clearLog();
    w->cmdWriteTr_Click();

    EXPECT_EQ(text(0, 8), "MUD     ");
    EXPECT_EQ(f32(24), 0.5f);
    EXPECT_EQ(f32(28), 1.25f);
    EXPECT_EQ(byte(10), 5);  // spline
    EXPECT_EQ(byte(11), 16);
    EXPECT_EQ(byte(9), 241);  // NTU, as uploaded
    EXPECT_EQ(f32(32), 0.0f);
    // The sixteenth point has index 15: X at 32 + 8 * 15 = 152 and Y at 36 + 8 * 15 = 156.
    EXPECT_EQ(f32(152), 15.0f);
    EXPECT_EQ(f32(156), 150.0f);
    const Lines log = sim.requestLines();
    EXPECT_EQ(log.front(), "151 12:0");  // the firmware date first
    EXPECT_EQ(log[1], "150 3:1328");
    // 3:1344 is the upper range value, 1328 + 16. A download of this recipe leaves the range
    // alone.
    EXPECT_EQ(std::count(log.begin(), log.end(), "150 3:1344"), 0);  // no range values
    EXPECT_EQ(w->txtNote->text(), "Ok...");
    // The written recipe is the one in use; Download waits for the next Apply.
    EXPECT_EQ(w->CurrentCalibPoints, 16);
    EXPECT_EQ(w->CurrentCalibY[15], 150.0f);
    EXPECT_FALSE(w->cmdWriteTr->isEnabled());
    EXPECT_TRUE(w->cmbRecipeControl->isEnabled());
    EXPECT_TRUE(w->cmdClose->isEnabled());
}

TEST_F(RecipeWrite, AGainOfZeroIsRefusedWithItsBoxAndNothingIsSent) {
    openRecipe3();
    w->txtRecipeGain->setText("0");
    dialogs->expectMessage("");
    sim.clearLog();
    w->cmdWriteTr_Click();
    // The log is completely empty, so the gain is checked even before the firmware date is read,
    // the first request of an accepted download.
    EXPECT_TRUE(sim.requestLines().empty());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].icon, platform::MsgIcon::Critical);
}

TEST_F(RecipeWrite, AUnitWithoutACodeRefusesTheDownloadBeforeAnyWrite) {
    // On this narrower mask a typed text cannot go out as a custom unit, in contrast to the wide
    // mask of the next test. With index -1 the placeholder carries the unit's text. The unit is
    // checked before the first write, so only command 150 is ruled out in the log; reads may
    // occur.
    sim.state().memory.setI16(3, 756, 223);
    openRecipe3();
    w->cmbUnits->setCurrentIndex(-1);
    w->cmbUnits->setPlaceholderText("xyz");
    dialogs->expectMessage("Unit not available");
    sim.clearLog();
    w->cmdWriteTr_Click();
    for (const std::string& line : sim.requestLines()) EXPECT_NE(line.substr(0, 3), "150") << line;
    EXPECT_EQ(w->txtNote->text(), "NA!");
    EXPECT_EQ(text(0, 6), "SLUDGE");
}

TEST_F(RecipeWrite, ATypedUnitOnTheWideMaskGoesAsCustomWithItsText) {
    openRecipe3();
    w->cmbUnits->setCurrentIndex(-1);
    w->cmbUnits->setPlaceholderText("ntu2");
    w->cmdWriteTr_Click();
    // 247 is the custom code in the record, while the text itself is kept separately by the
    // transmitter, in upper case and padded, hence the trimming.
    EXPECT_EQ(byte(9), 247);
    EXPECT_EQ(QString::fromStdString(sim.state().customUnit).trimmed(), "NTU2");
}

TEST_F(RecipeWrite, OlderFirmwareRepairsTheMaskAndWritesFtu) {
    sim.state().setFirmwareDate(20160615);
    // The repair replaces 3807 by 735. The difference, 3072, is the two bits 1024 and 2048. The
    // unit then falls back to FTU, code 240, instead of the NTU that was uploaded.
    sim.state().memory.setI16(3, 756, 3807);
    openRecipe3();
    dialogs->expectMessage("Unknown unit selection");
    w->cmdWriteTr_Click();
    EXPECT_EQ(sim.state().memory.i16(3, 756), 735);
    EXPECT_EQ(byte(9), 240);
}

TEST_F(RecipeWrite, AFailedPointWriteEndsWithANoteNamingItAndKeepsTheOldCopy) {
    openRecipe3();
    fillSixteen();
    const float before = w->CurrentCalibY[1];
    // The point number counts from 0 here: 1328 + 36 + 8 = 1372 is the Y of the second row, and
    // the note calls it "Y of point 1".
    constexpr int pointY1 = kRecipe3 + 36 + 8;
    // The request carries the address low byte first: 1372 is 0x055C, sent as 0x5C, 0x05. Only
    // this one write is refused; the others reach the simulator's memory. The lambda needs no
    // capture because pointY1 is a constant whose value alone is used.
    sim.setHandler(150, [](sim::TransmitterState& s, const sim::Request& r) {
        if ((r.data[2] | (r.data[3] << 8)) == pointY1) return sim::Reply{sim::rc::kInvalidSelection, {}};
        return sim::writeMemory(s, r);
    });
    w->cmdWriteTr_Click();
    EXPECT_TRUE(w->txtNote->text().contains("Y of point 1")) << w->txtNote->text().toStdString();
    // The copy in use is replaced only after a complete download. Here it keeps the old Y although
    // most of the new points are already in the transmitter.
    EXPECT_EQ(w->CurrentCalibY[1], before);
    EXPECT_EQ(f32(156), 150.0f);  // the rest went on
}

TEST_F(RecipeWrite, ChoosingAFixedRecipeSetsTheControlRefreshesAndUploadsIt) {
    openRecipe3();
    sim.clearLog();
    w->cmbRecipeControl->setCurrentIndex(3);
    w->cmbRecipeControl_Click();
    const Lines log = sim.requestLines();
    ASSERT_GE(log.size(), 4u);
    // The control byte is written first and the active recipe at 12:182 is read after it, so the
    // upload that follows works with the new recipe number and not the previous one.
    EXPECT_EQ((Lines{log[0], log[1], log[2], log[3]}), (Lines{"150 3:531", "142", "143", "151 12:182"}));
    EXPECT_EQ(sim.state().memory.byte(3, 531), 2);
    EXPECT_TRUE(w->windowTitle().endsWith("2"));
    EXPECT_EQ(w->ShownRecipe, 2);
    EXPECT_EQ(w->txtNote->text(), "");  // the upload clears the refresh note
}

TEST_F(RecipeWrite, ShowingARecipeWritesNoControlAndTheSecondLoopSetsItsOwn) {
    openRecipe3();
    sim.clearLog();
    // Position 8 merely shows recipe 3, so the handler uploads it without touching the control
    // byte at 3:531.
    w->cmbRecipeControl_Click();
    const Lines log = sim.requestLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "150 3:531"), 0);
    EXPECT_EQ(w->ShownRecipe, 3);

    ctx->windows().unload("frmUserfunc");
    // The second loop has its control byte at 3:914. It starts at 5 so that the 6 written by the
    // choice can be told apart.
    sim.state().memory.setByte(3, 914, 5);
    ctx->state().SelectedLoop = 2;
    w = ctx->windows().show<frmUserfunc>();
    w->cmbRecipeControl->setCurrentIndex(1);
    w->cmbRecipeControl_Click();
    EXPECT_EQ(sim.state().memory.byte(3, 914), 6);
    EXPECT_EQ(w->ActiveRecipe, 6);
    EXPECT_EQ(w->ShownRecipe, 6);
}

TEST_F(RecipeWrite, TheLinearModeWritesItsCodeIntoRecipeOneAndTheTableModeIntoTheShownRecipe) {
    openRecipe3();
    // Recipe 1 gets a curve code beforehand, so that the 0 found afterwards must have been written
    // by the change to the linear mode.
    sim.state().memory.setByte(3, 944 + 10, 4);
    w->cmbCalMode->setCurrentIndex(0);
    w->ChangeToLinearTF();
    EXPECT_EQ(sim.state().memory.byte(3, 944 + 10), 0);
    EXPECT_EQ(byte(10), 5);  // recipe 3 keeps its spline
    EXPECT_EQ(w->ShownRecipe, 1);

    w->cmbRecipeControl->setCurrentIndex(8);
    w->cmbCalMode->setCurrentIndex(2);
    w->cmbLinFunc->setCurrentIndex(0);
    // The same trick the other way round: the code of recipe 3 is cleared to 0, and entry 0 of the
    // function list has to bring it to 4.
    sim.state().memory.setByte(3, kRecipe3 + 10, 0);
    w->ActivateUSERTransferFunction();
    EXPECT_EQ(byte(10), 4);
    EXPECT_EQ(w->ShownRecipe, 3);
}

TEST_F(RecipeWrite, TheDisplayModeIsWrittenOnOkOnly) {
    openRecipe3();
    dialogs->expectMessage("Display mode 3: PV1 (4sec) + PV2 (10sec)?").expectMessage("Ok!");
    w->mnuDisplayMode2List_Click(3);
    EXPECT_EQ(sim.state().memory.byte(3, 929), 3);
    EXPECT_EQ(dialogs->messages().back().title, "Display mode: 3");
    // The value is put back to 0, since a leftover 3 from the first half would look the same as a
    // write after Cancel.
    sim.state().memory.setByte(3, 929, 0);
    dialogs->expectMessage("Display mode", platform::MsgResult::Cancel).expectMessage("Cancel");
    w->mnuDisplayMode2List_Click(3);
    EXPECT_EQ(sim.state().memory.byte(3, 929), 0);
}

TEST_F(RecipeWrite, AConsistencyRecipeGetsItsRangeOnlyFromFirmwareAfter20121114) {
    sim.state().memory.setByte(3, 524, 28);
    sim.state().memory.setI16(3, 756, 735);  // a mask these firmwares hold
    // The two dates are neighbours on either side of the limit. The older one has to come first:
    // its round expects the record's original 500 and 0, and the newer round overwrites them with
    // 400 and 12.5. The record is set up once, in the constructor.
    for (const auto& [date, written] : {std::pair{20121114, false}, std::pair{20121115, true}}) {
        SCOPED_TRACE(date);
        sim.state().setFirmwareDate(date);
        openRecipe3();
        w->txtRecipeURV->setText("400");
        w->txtRecipeLRV->setText("12.5");
        sim.clearLog();
        w->cmdWriteTr_Click();
        const Lines log = sim.requestLines();
        EXPECT_EQ(std::count(log.begin(), log.end(), "150 3:1344"), written ? 1 : 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "150 3:1348"), written ? 1 : 0);
        EXPECT_EQ(f32(16), written ? 400.0f : 500.0f);
        EXPECT_EQ(f32(20), written ? 12.5f : 0.0f);
        ctx->windows().unload("frmUserfunc");
    }
}

TEST_F(RecipeWrite, DownloadRefusesAnOffsetThatIsNoNumberBeforeAnyWrite) {
    openRecipe3();
    w->txtRecipeOffset->setText("1.2.3");
    sim.clearLog();
    w->cmdWriteTr_Click();
    // The refused box is marked with "?" in place of its text. The check runs ahead of the first
    // write, so the name in the record, which is written first, is still the old one.
    EXPECT_EQ(w->txtRecipeOffset->text(), "?");
    for (const std::string& line : sim.requestLines()) EXPECT_NE(line.substr(0, 3), "150") << line;
    EXPECT_EQ(text(0, 6), "SLUDGE");
}

TEST_F(RecipeWrite, ATypedUnitOfTheSecondLoopGoesWithItsTextToTheSecondLoopsUnitField) {
    // The second loop has no recipe by default in these tests, so a small one with two points is
    // put into recipe 6, and 3:914 is set to 5 before the window opens.
    sim::RecipeBlock r;
    r.transferFunction = 4;
    r.points = 2;
    r.curve[0] = {0.0f, 0.0f};
    r.curve[1] = {10.0f, 100.0f};
    sim::PutRecipe(sim.state().memory, 6, r);
    sim.state().memory.setByte(3, 914, 5);
    ctx->state().SelectedLoop = 2;
    w = ctx->windows().show<frmUserfunc>();
    {
        const QSignalBlocker quiet(*w->cmbRecipeControl);
        w->cmbRecipeControl->setCurrentIndex(3);  // show recipe 6
    }
    testkit::Press(w->cmdRead);
    ASSERT_EQ(w->ShownRecipe, 6);
    w->cmbUnits->setCurrentIndex(-1);
    w->cmbUnits->setPlaceholderText("ntu2");
    sim.clearLog();
    w->cmdWriteTr_Click();
    // The record of recipe 6 gets the custom code at 3696 + 9.
    EXPECT_EQ(sim.state().memory.byte(3, kRecipe6 + 9), 247);
    // The text goes to 3:718 by memory write: four characters and a closing zero byte. Command 177
    // would have changed the first loop's text.
    const std::vector<std::uint8_t> unit = bytesAt(718, 5);
    EXPECT_EQ(std::string(unit.begin(), unit.begin() + 4), "NTU2");
    EXPECT_EQ(unit[4], 0);
    EXPECT_EQ(sim.requestsFor(177), 0);  // the first loop's custom text stays
    EXPECT_EQ(w->txtNote->text(), "Ok...");
}

// Firmware before the recipe records: the window shows the transmitter's user curve, and
// Download sends it back through the curve commands.
class OlderFirmwareDownload : public RecipeWrite {
protected:
    // The base constructor has already set a 2017 date; it is replaced here before the window is
    // shown, so that the first upload goes by the curve commands. The points are (1, 10), (2, 20)
    // and (3, 30), in NTU (241).
    OlderFirmwareDownload() {
        sim.state().setFirmwareDate(20100111);
        sim.state().memory.setI16(3, 756, 735);
        sim.state().setCurvePoints(3);
        for (int p = 1; p <= 3; ++p) sim.state().setCurvePoint(p, float(p), 10.0f * float(p));
        sim.state().output.transferFunction = 4;
        sim.state().output.rangeUnit = 241;
        ctx->state().SelectedLoop = 1;
        w = ctx->windows().show<frmUserfunc>();
    }
};

TEST_F(OlderFirmwareDownload, SendsPointsTransferFunctionAndUnitByTheCurveCommands) {
    ASSERT_EQ(w->txtUserPoint->text(), "3");
    w->txtOffset[1]->setText("25");
    w->cmbLinFunc->setCurrentIndex(1);  // spline
    testkit::Press(w->cmdAccept);
    sim.clearLog();
    w->cmdWriteTr_Click();
    // The date is read to choose the way, then 166 sends the count, 143 one point each, 47 the
    // transfer function and 44 the unit.
    EXPECT_EQ(sim.requestLines(), (Lines{"151 12:0", "166", "143", "143", "143", "47", "44"}));
    // The curve commands wrote the active recipe's record.
    const int record = sim::RecipeBase(sim.state().memory.byte(12, 182));
    EXPECT_EQ(sim.state().memory.byte(3, record + 11), 3);
    // Row index 1 is the second point, so its Y lies at 36 + 8 in the record.
    EXPECT_EQ(sim.state().memory.f32(3, record + 36 + 8), 25.0f);
    // By command the spline has code 245, where a recipe record holds 5.
    EXPECT_EQ(sim.state().output.transferFunction, 245);
    EXPECT_EQ(sim.state().output.rangeUnit, 241);
    EXPECT_EQ(BackColor(*w->cmbUnits), FieldColour::ColorWritten);
    EXPECT_EQ(w->CurrentCalibY[1], 25.0f);  // the written curve is the one in use
}

TEST_F(OlderFirmwareDownload, AUnitWithoutACommandCodeIsRefusedAndWriteProtectionEndsTheUnitTries) {
    // "%Cs" is offered by the list but has no code for command 44.
    w->cmbUnits->setCurrentIndex(w->cmbUnits->findText("%Cs"));
    dialogs->expectMessage("Unit not available");
    sim.clearLog();
    w->cmdWriteTr_Click();
    // The unit is looked up after the date and before the count, so nothing of the curve has been
    // sent when the box appears.
    EXPECT_EQ(sim.requestLines(), (Lines{"151 12:0"}));
    EXPECT_EQ(w->txtNote->text(), "NA!");

    w->cmbUnits->setCurrentIndex(w->cmbUnits->findText("NTU"));
    const float before = w->CurrentCalibY[1];
    w->txtOffset[1]->setText("25");
    testkit::Press(w->cmdAccept);
    // Only the unit command is refused. The count and points sent before it are accepted, yet the
    // download counts as incomplete and the copy in use keeps its old Y.
    sim.setHandler(44, [](sim::TransmitterState&, const sim::Request&) {
        return sim::Reply{sim::rc::kWriteProtected, {}};
    });
    dialogs->expectMessage("Write protect is set: 'ON'");
    sim.clearLog();
    w->cmdWriteTr_Click();
    const Lines log = sim.requestLines();
    EXPECT_EQ((Lines(log.end() - 2, log.end())), (Lines{"44", "15"}));  // one try, then the read-back
    EXPECT_EQ(w->txtNote->text(), "Download incomplete: writing the unit (result 72) failed.");
    EXPECT_EQ(w->CurrentCalibY[1], before);
}

// Older firmware's upload by the curve commands stops at a lost link and says so.
TEST_F(OlderFirmwareDownload, TheUploadStopsAtALostLinkAndSaysSo) {
    // The fault has no trigger, so no request is answered. A complete run for three points takes
    // ten exchanges; going on after the loss would cost three attempts for each of them.
    sim.inject(sim::Fault::silent());
    sim.clearLog();
    testkit::Press(w->cmdRead);
    EXPECT_EQ(sim.requestLines().size(), 3u * 3u);  // three exchanges of three attempts
    EXPECT_EQ(w->txtNote->text(), LostLinkText() + " The recipe was not read completely.");
    EXPECT_FALSE(w->cmdWriteTr->isEnabled());
}

// A unit the transmitter refuses is named at the end of the download and of the range write
// instead of "Ok"; write protection has its box.
TEST_F(RecipeWrite, ARefusedUnitIsNamedAtTheEndOfBothDownloads) {
    // range chooses between the two buttons: false downloads the table of recipe 3, true writes
    // the range of the linear recipe 2. Both are tried with an ordinary refusal, code 3, and with
    // write protection, code 72, which also raises a box.
    struct Case {
        bool range;
        std::uint8_t code;
        const char* note;
    };
    const Case cases[] = {
        {false, 3, "Download incomplete: writing the unit (result 3) failed."},
        {false, sim::rc::kWriteProtected, "Download incomplete: writing the unit (result 72) failed."},
        {true, 3, "Not written: the unit (result 3)."},
        {true, sim::rc::kWriteProtected, "Not written: the unit (result 72)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // A consistency transmitter's linear view writes its unit with the range.
        sim.state().memory.setByte(3, 524, c.range ? 28 : 0);
        // 1136 + 9 = 1145 for the linear recipe, 1328 + 9 = 1337 for the spline.
        const int unit = c.range ? kRecipe2 + 9 : kRecipe3 + 9;
        if (c.range) {
            openLinearRecipe2();
            ASSERT_TRUE(w->cmbUnits_Linear->isEnabled());
            w->txtLowerRange->setText("5");
            w->txtUpperRange->setText("95");
        } else {
            openRecipe3();
        }
        const int before = sim.state().memory.byte(3, unit);
        sim::Trigger unitWrite = sim::Trigger::onMemory(3, unit);
        // The trigger is narrowed to writes. Otherwise a read of the unit byte would fail as well
        // and the note might speak of something else.
        unitWrite.command = 150;
        const int fault = sim.inject(sim::Fault::responseCode(c.code), unitWrite);
        if (c.code == sim::rc::kWriteProtected) dialogs->expectMessage("Write protect is set: 'ON'");
        if (c.range)
            testkit::Press(w->cmdWriteRange);
        else
            w->cmdWriteTr_Click();
        sim.removeFault(fault);
        // Checked inside the loop, so that a box that failed to appear is reported for its own
        // case and not met by the next one.
        dialogs->verifyDone();
        EXPECT_EQ(w->txtNote->text(), c.note);
        EXPECT_EQ(sim.state().memory.byte(3, unit), before);
        ctx->windows().unload("frmUserfunc");
    }
}

// ---- the single writes ------------------------------------------------------------------

TEST_F(RecipeWrite, TheNameGoesAsEightCodePageBytesAndIsReadBack) {
    openAt(7);
    ASSERT_EQ(w->ShownRecipe, 2);
    const struct {
        QString typed;
        std::vector<std::uint8_t> bytes;
        QString shown;
    } cases[]{
        {"AB", {0x41, 0x42, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}, "AB      "},
        // No code for the Greek letter: "?"; the euro sign has one; the rest is cut at eight.
        {QString::fromUtf8("\u03A9\u20ACabcdefghij"),
         {'?', 0x80, 'a', 'b', 'c', 'd', 'e', 'f'},
         QString::fromUtf8("?\u20ACabcdef")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        w->txtRecipeName->setText(c.typed);
        sim.clearLog();
        testkit::Press(w->cmdWriteRecipeName);
        EXPECT_EQ(bytesAt(kRecipe2, 8), c.bytes);
        // One write and one read of the same address: the box shows what the transmitter returned,
        // which is why the padding and the "?" appear in it.
        EXPECT_EQ(sim.requestLines(), (Lines{"150 3:1136", "151 3:1136"}));
        EXPECT_EQ(w->txtRecipeName->text(), c.shown);
        EXPECT_EQ(BackColor(*w->txtRecipeName), FieldColour::White);
    }
}

TEST_F(RecipeWrite, OffsetAndGainGoIntoTheShownRecipeAndOnlyAsNumbers) {
    openAt(7);
    w->txtRecipeOffset->setText("0.25");
    w->txtRecipeGain->setText("1.5");
    sim.clearLog();
    testkit::Press(w->cmdWOG);
    // 1136 + 24 = 1160 is the offset and 1136 + 28 = 1164 the gain of recipe 2.
    EXPECT_EQ(sim.requestLines(), (Lines{"150 3:1160", "150 3:1164"}));
    EXPECT_EQ(sim.state().memory.f32(3, 1160), 0.25f);
    EXPECT_EQ(sim.state().memory.f32(3, 1164), 1.5f);
    EXPECT_EQ(w->CurrentCalibOffset, 0.25f);
    EXPECT_EQ(w->CurrentCalibGain, 1.5f);

    // An empty text, a lone sign and letters before a digit are no numbers. The box is set to "?",
    // which is itself no number, so each round types its text anew.
    for (const QString& offset : {QString(), QString("-"), QString("x1")}) {
        w->txtRecipeOffset->setText(offset);
        sim.clearLog();
        testkit::Press(w->cmdWOG);
        EXPECT_EQ(w->txtRecipeOffset->text(), "?");
        EXPECT_TRUE(sim.requestLines().empty());
    }
    w->txtRecipeOffset->setText("0");
    w->txtRecipeGain->setText("0");
    dialogs->expectMessage("");
    testkit::Press(w->cmdWOG);
    EXPECT_TRUE(sim.requestLines().empty());
}

TEST_F(RecipeWrite, TheRangeIsCheckedBeforeAnythingIsWritten) {
    openLinearRecipe2();
    // In the first case the offset box is empty while its frame is hidden: the value is still
    // required, but no box is marked, hence the null pointer. In the other two the faulty box
    // itself turns to "?".
    const struct {
        const char* what;
        QString lower, offset;
        bool frameShown;
        QLineEdit* marked;
    } cases[]{
        {"empty offset, frame hidden", "1", "", false, nullptr},
        {"letters as lower range", "abc", "0", true, w->txtLowerRange},
        {"letters as offset, frame shown", "1", "o", true, w->txtRecipeOffset_Linear},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        w->txtLowerRange->setText(c.lower);
        w->txtUpperRange->setText("90");
        w->txtRecipeOffset_Linear->setText(c.offset);
        w->txtRecipeGain_Linear->setText("1");
        w->freLinearTFRecipeOffsetGain->setVisible(c.frameShown);
        sim.clearLog();
        testkit::Press(w->cmdWriteRange);
        EXPECT_EQ(w->txtNote->text(), "!!");
        EXPECT_EQ(BackColor(*w->txtNote), FieldColour::ColorResponseIdle);
        if (c.marked) {
            EXPECT_EQ(c.marked->text(), "?");
        }
        EXPECT_TRUE(sim.requestLines().empty());
    }
}

TEST_F(RecipeWrite, TheRangeGoesLowerFirstAndARefusedValueDoesNotStopTheNext) {
    openLinearRecipe2();
    // Offset and gain are part of the range write while this frame is shown, which the four
    // expected writes rely on.
    ASSERT_FALSE(w->freLinearTFRecipeOffsetGain->isHidden());
    w->txtLowerRange->setText("5");
    w->txtUpperRange->setText("95");
    w->txtRecipeOffset_Linear->setText("0.5");
    w->txtRecipeGain_Linear->setText("2");
    constexpr int lower = kRecipe2 + 20;
    // The lower value, at 1136 + 20 = 1156, is refused; the upper one at 1152 and the rest pass
    // through to memory.
    sim.setHandler(150, [](sim::TransmitterState& s, const sim::Request& r) {
        if ((r.data[2] | (r.data[3] << 8)) == lower) return sim::Reply{sim::rc::kWriteProtected, {}};
        return sim::writeMemory(s, r);
    });
    dialogs->expectMessage("No access to transmitter. Write protect is set = ON");
    sim.clearLog();
    testkit::Press(w->cmdWriteRange);
    Lines writes;
    for (const std::string& line : sim.requestLines())
        if (line.substr(0, 3) == "150") writes.push_back(line);
    // An assertion, because the next line indexes into the list and must not run on a shorter one.
    ASSERT_GE(writes.size(), 4u);
    EXPECT_EQ((Lines{writes[0], writes[1]}), (Lines{"150 3:1156", "150 3:1152"}));
    EXPECT_EQ(sim.state().memory.f32(3, kRecipe2 + 16), 95.0f);
    EXPECT_EQ(sim.state().memory.f32(3, kRecipe2 + 24), 0.5f);
    EXPECT_EQ(sim.state().memory.f32(3, kRecipe2 + 28), 2.0f);
    // The other offset and gain boxes agree with what was written.
    EXPECT_EQ((std::array{w->txtRecipeOffset->text(), w->txtRecipeGain->text()}),
              (std::array<QString, 2>{"0.5", "2"}));
    EXPECT_EQ(BackColor(*w->txtUpperRange), FieldColour::ColorWritten);
    // The colour follows each value's own result: the refused box stays white while the accepted
    // one is marked as written.
    EXPECT_EQ(BackColor(*w->txtLowerRange), FieldColour::White);
    EXPECT_EQ(w->txtNote->text(), "Not written: the lower range value (result 72).");

    // The gain is the last value: its refusal ends the action with the same summary.
    constexpr int gain = kRecipe2 + 28;
    sim.setHandler(150, [](sim::TransmitterState& s, const sim::Request& r) {
        if ((r.data[2] | (r.data[3] << 8)) == gain) return sim::Reply{sim::rc::kWriteProtected, {}};
        return sim::writeMemory(s, r);
    });
    w->txtRecipeGain_Linear->setText("3");
    dialogs->expectMessage("No access to transmitter. Write protect is set = ON");
    testkit::Press(w->cmdWriteRange);
    EXPECT_EQ(sim.state().memory.f32(3, kRecipe2 + 28), 2.0f);
    EXPECT_EQ(w->txtNote->text(), "Not written: the gain (result 72).");
}

// The range write of a consistency transmitter whose older firmware cannot hold its units mask:
// the repair box names FTU, and FTU is the unit the write takes.
TEST_F(RecipeWrite, TheRangeWriteAfterTheMaskRepairWritesTheDefaultUnit) {
    sim.state().memory.setByte(3, 524, 28);  // consistency
    sim.state().setFirmwareDate(20150101);
    sim.state().memory.setI16(3, 756, 0x0FFF);
    openLinearRecipe2();
    ASSERT_TRUE(w->cmbUnits_Linear->isEnabledTo(w));
    w->txtLowerRange->setText("5");
    w->txtUpperRange->setText("95");
    w->txtRecipeOffset_Linear->setText("0");
    w->txtRecipeGain_Linear->setText("1");
    // An unrelated code is planted after the upload, so that the 240 found at the end can only
    // come from this range write.
    sim.state().memory.setByte(3, kRecipe2 + 9, 57);
    dialogs->expectMessage("Unknown unit selection (NkUnitsMask), unit swithed to default unit (FTU).");
    testkit::Press(w->cmdWriteRange);
    dialogs->verifyDone();
    EXPECT_EQ(sim.state().memory.i16(3, 756), 735);
    EXPECT_EQ(w->cmbUnits_Linear->currentText(), "FTU");
    EXPECT_EQ(sim.state().memory.byte(3, kRecipe2 + 9), 240);
    EXPECT_EQ(sim.state().memory.f32(3, kRecipe2 + 16), 95.0f);
    EXPECT_FALSE(w->txtNote->text().contains("unit")) << w->txtNote->text().toStdString();
}

TEST_F(RecipeWrite, ACurveRecipeOfTheMakersTransmitterKeepsItsRange) {
    openRecipe3();  // a spline
    // The output is reported as a curve, which has no range values to take. All four boxes hold
    // valid numbers, so their checks are not what keeps the log empty.
    ctx->live().PrimaryOutputInfo.TransferFunctionCode = 5;
    w->txtLowerRange->setText("1");
    w->txtUpperRange->setText("2");
    w->txtRecipeOffset_Linear->setText("0");
    w->txtRecipeGain_Linear->setText("1");
    sim.clearLog();
    testkit::Press(w->cmdWriteRange);
    EXPECT_EQ(w->txtNote->text(), "Downloading range values to the transmitter...");
    EXPECT_TRUE(sim.requestLines().empty());
}

TEST_F(RecipeWrite, OlderFirmwareSendsTheRangeByCommandsAndTellsWhyItWasRefused) {
    openLinearRecipe2();
    // The date changes after the window was opened, in the simulator and in the context's copy, so
    // the recipe is uploaded the newer way and the range is sent the older way.
    sim.state().setFirmwareDate(20091222);
    ctx->memoryValues().FirmwareDate = 20091222;
    w->txtLowerRange->setText("5");
    w->txtUpperRange->setText("6");
    sim.setHandler(35, [](sim::TransmitterState&, const sim::Request&) { return sim::Reply{14, {}}; });
    dialogs->expectMessage("Span Too Low");
    sim.clearLog();
    testkit::Press(w->cmdWriteRange);
    // Transfer function, unit, then range. The first two are already in force when command 35 is
    // refused with 14, as the checks for 0 and 240 show: a refused range does not take them back.
    EXPECT_EQ(sim.requestLines(), (Lines{"47", "44", "35"}));
    EXPECT_EQ(dialogs->messages().back().title, "Note");
    EXPECT_EQ(sim.state().output.transferFunction, 0);
    EXPECT_EQ(sim.state().output.rangeUnit, 240);

    // Puts the simulator's standard handler back, so the second attempt, 5 to 60, is accepted.
    sim.setHandler(35, sim::CommandTable().at(35));
    w->txtUpperRange->setText("60");
    testkit::Press(w->cmdWriteRange);
    EXPECT_EQ(sim.state().output.upperRange, 60.0f);
    EXPECT_EQ(sim.state().output.lowerRange, 5.0f);
    EXPECT_EQ(w->txtNote->text(), "Ok");
}

TEST_F(RecipeWrite, EveryWriterRefusesWhenTheChoiceNamesNoRecipe) {
    sim.state().memory.setByte(12, 182, 7);  // no recipe of the first loop
    openAt(1);                               // "the active recipe"
    // The boxes get valid values so that a refusal can come only from the recipe choice and not
    // from an earlier check of the texts.
    w->txtRecipeName->setText("X");
    w->txtRecipeOffset->setText("0");
    w->txtRecipeGain->setText("1");
    for (QLineEdit* box :
         {w->txtLowerRange, w->txtUpperRange, w->txtRecipeOffset_Linear, w->txtRecipeGain_Linear})
        box->setText("1");
    w->cmbCalMode->setCurrentIndex(2);
    // The writers share one rule: with no recipe there is no record address, so they must stop
    // before sending a write. A new writer of this window belongs in this list.
    const std::pair<const char*, std::function<void()>> writers[]{
        {"download", [this] { w->cmdWriteTr_Click(); }},
        {"offset and gain", [this] { testkit::Press(w->cmdWOG); }},
        {"name", [this] { testkit::Press(w->cmdWriteRecipeName); }},
        {"range", [this] { testkit::Press(w->cmdWriteRange); }},
        {"transfer function", [this] { w->ActivateUSERTransferFunction(); }},
    };
    for (const auto& [what, run] : writers) {
        SCOPED_TRACE(what);
        // Emptied in each round, so that the note checked below was set by this writer and not by
        // the one before.
        w->txtNote->clear();
        sim.clearLog();
        run();
        for (const std::string& line : sim.requestLines()) EXPECT_NE(line.substr(0, 3), "150") << line;
        EXPECT_TRUE(w->txtNote->text().startsWith("Nothing written: no recipe is chosen"))
            << w->txtNote->text().toStdString();
    }
}

}  // namespace
