// The recipe window's writes against the simulated transmitter: Download of the shown recipe into
// its record, the unit check before it, and the recipe choice with the upload that follows it.

#include <gtest/gtest.h>
#include <QSignalBlocker>

#include "program/ProgramContext.h"
#include "recipe/frmUserfunc.h"
#include "sim/Commands.h"
#include "sim/DeviceCommands.h"
#include "sim/MemoryRecords.h"
#include "sim/Simulator.h"
#include "support/ScriptedDialogs.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int kRecipe3 = 944 + 2 * 192;  // 3:1328

struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

class RecipeWrite : protected WithSimulator, public testkit::KalventoTest {
protected:
    RecipeWrite() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->state().DecimalMode = "piste";
        sim.state().setFirmwareDate(20170101);
        sim.state().memory.setI16(3, 756, 7903);
        sim::RecipeBlock r;
        r.name = "SLUDGE";
        r.unit = 241;
        r.transferFunction = 5;
        r.points = 4;
        r.upperRange = 500.0f;
        r.gain = 2.0f;
        r.curve[0] = {10.0f, 0.0f};
        r.curve[1] = {20.0f, 1.0f};
        r.curve[2] = {30.0f, 3.0f};
        r.curve[3] = {40.0f, 256.0f};
        sim::PutRecipe(sim.state().memory, 3, r);
    }

    // Opens the window for the first loop showing recipe 3 (list position 8), uploaded.
    frmUserfunc* openRecipe3() {
        ctx->state().SelectedLoop = 1;
        w = ctx->windows().show<frmUserfunc>();
        {
            const QSignalBlocker quiet(*w->cmbRecipeControl);
            w->cmbRecipeControl->setCurrentIndex(8);
        }
        w->cmdRead->click();
        return w;
    }
    // Sixteen rows: X = i, Y = 10 i (row 5's measured value is not a number), applied.
    void fillSixteen() {
        w->cmbPoints->setCurrentIndex(14);
        w->cmbPoints_Click();
        w->txtUserPoint->setText("16");
        for (int i = 0; i < 16; ++i) {
            w->txtCons[std::size_t(i)]->setText(QString::number(i));
            w->txtOffset[std::size_t(i)]->setText(QString::number(10 * i));
        }
        w->cmdAccept->click();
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
    fillSixteen();
    w->txtRecipeName->setText("MUD");
    w->txtRecipeOffset->setText("0.5");
    w->txtRecipeGain->setText("1.25");
    sim.clearLog();
    w->cmdWriteTr_Click();

    EXPECT_EQ(text(0, 8), "MUD     ");
    EXPECT_EQ(f32(24), 0.5f);
    EXPECT_EQ(f32(28), 1.25f);
    EXPECT_EQ(byte(10), 5);   // spline
    EXPECT_EQ(byte(11), 16);
    EXPECT_EQ(byte(9), 241);  // NTU, as uploaded
    EXPECT_EQ(f32(32), 0.0f);
    EXPECT_EQ(f32(152), 15.0f);
    EXPECT_EQ(f32(156), 150.0f);
    const Lines log = sim.requestLines();
    EXPECT_EQ(log.front(), "151 12:0");  // the firmware date first
    EXPECT_EQ(log[1], "150 3:1328");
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
    EXPECT_TRUE(sim.requestLines().empty());
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].icon, platform::MsgIcon::Critical);
}

TEST_F(RecipeWrite, AUnitWithoutACodeRefusesTheDownloadBeforeAnyWrite) {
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
    EXPECT_EQ(byte(9), 247);
    EXPECT_EQ(QString::fromStdString(sim.state().customUnit).trimmed(), "NTU2");
}

TEST_F(RecipeWrite, OlderFirmwareRepairsTheMaskAndWritesFtu) {
    sim.state().setFirmwareDate(20160615);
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
    const int pointY1 = kRecipe3 + 36 + 8;
    sim.setHandler(150, [pointY1](sim::TransmitterState& s, const sim::Request& r) {
        if ((r.data[2] | (r.data[3] << 8)) == pointY1) return sim::Reply{sim::rc::kInvalidSelection, {}};
        return sim::writeMemory(s, r);
    });
    w->cmdWriteTr_Click();
    EXPECT_TRUE(w->txtNote->text().contains("Y of point 1")) << w->txtNote->text().toStdString();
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
    EXPECT_EQ((Lines{log[0], log[1], log[2], log[3]}), (Lines{"150 3:531", "142", "143", "151 12:182"}));
    EXPECT_EQ(sim.state().memory.byte(3, 531), 2);
    EXPECT_TRUE(w->windowTitle().endsWith("2"));
    EXPECT_EQ(w->ShownRecipe, 2);
    EXPECT_EQ(w->txtNote->text(), "");  // the upload clears the refresh note
}

TEST_F(RecipeWrite, ShowingARecipeWritesNoControlAndTheSecondLoopSetsItsOwn) {
    openRecipe3();
    sim.clearLog();
    w->cmbRecipeControl_Click();
    const Lines log = sim.requestLines();
    EXPECT_EQ(std::count(log.begin(), log.end(), "150 3:531"), 0);
    EXPECT_EQ(w->ShownRecipe, 3);

    ctx->windows().unload("frmUserfunc");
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
    sim.state().memory.setByte(3, 944 + 10, 4);
    w->cmbCalMode->setCurrentIndex(0);
    w->ChangeToLinearTF();
    EXPECT_EQ(sim.state().memory.byte(3, 944 + 10), 0);
    EXPECT_EQ(byte(10), 5);  // recipe 3 keeps its spline
    EXPECT_EQ(w->ShownRecipe, 1);

    w->cmbRecipeControl->setCurrentIndex(8);
    w->cmbCalMode->setCurrentIndex(2);
    w->cmbLinFunc->setCurrentIndex(0);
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
    sim.state().memory.setByte(3, 929, 0);
    dialogs->expectMessage("Display mode", platform::MsgResult::Cancel).expectMessage("Cancel");
    w->mnuDisplayMode2List_Click(3);
    EXPECT_EQ(sim.state().memory.byte(3, 929), 0);
}

}  // namespace
