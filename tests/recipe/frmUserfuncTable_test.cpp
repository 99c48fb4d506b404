// The recipe window's point table and upload against the simulated transmitter: a recipe read
// from memory (and through the user-curve commands on old firmware), the calculation-mode list,
// measuring a point, the shared user curve and the copy of the recipe in use.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QProgressBar>
#include <QSignalBlocker>

#include "link/LanguageTable.h"
#include "program/ProgramContext.h"
#include "recipe/SludgeRecipe.h"
#include "recipe/frmUserfunc.h"
#include "sim/Commands.h"
#include "sim/MemoryRecords.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiFieldColours.h"
#include "ui/frmWait.h"

namespace {

using Lines = std::vector<std::string>;

// The simulator sits in a base struct because C++ constructs bases in their listed order, before
// any member of the derived class. RecipeTable lists it first, so sim exists before KalventoTest
// is set up and is destroyed after it. As a plain member it would be gone while that base was
// still being torn down.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

class RecipeTable : protected WithSimulator, public testkit::KalventoTest {
protected:
    // The link is made here, before a test can open the window, because opening already talks to
    // the transmitter. A test that needs another firmware date or record for that first upload
    // must set it before open().
    RecipeTable() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->state().DecimalMode = "piste";
    }

    // Recipe 3 as a four-point spline in NTU.
    static sim::RecipeBlock SplineRecipe() {
        // Starts from the shared spline and changes the values the tests look at. The 99s go into
        // index 16, the seventeenth slot, well behind the four points in use: they must not turn
        // up in a row or as the curve's last display value, which the upload test expects to be
        // 256.
        sim::RecipeBlock r = recipetest::SludgeSpline();
        r.lowerRange = 0.0f;
        r.offset = 1.5f;
        r.curve[16] = {99.0f, 99.0f};
        return r;
    }

    // The loop is chosen before the window is shown, since showing it uploads for the chosen loop.
    // w is a plain pointer to a window kept by ctx: after an unload, call open() again before
    // using it.
    frmUserfunc* open(int loop = 1) {
        ctx->state().SelectedLoop = std::int16_t(loop);
        w = ctx->windows().show<frmUserfunc>();
        return w;
    }
    // The recipe choice as the window would show it, without running its handler.
    void choose(int position) {
        const QSignalBlocker quiet(*w->cmbRecipeControl);
        w->cmbRecipeControl->setCurrentIndex(position);
    }
    void chooseMode(int entry) {
        // The mode's own handler uploads a recipe, so running it here would read the transmitter
        // an extra time before the upload under test.
        const QSignalBlocker quiet(*w->cmbCalMode);
        w->cmbCalMode->setCurrentIndex(entry);
    }
    // Uploads recipe 3 of the first loop; the busy gauge's values are recorded.
    void upload(int position = 8) {
        // The order matters. The busy window is loaded and connected before the press so that no
        // gauge step is missed, and the log is cleared last so that it holds the requests of this
        // upload alone. The value is taken from busy->gauge() because the bar's signal carries an
        // int, and a peak of 87.5 would lose its half. The gauge list is not emptied between
        // calls.
        choose(position);
        frmWait* busy = ctx->windows().load<frmWait>();
        QObject::connect(busy->Gauge1, &QProgressBar::valueChanged, [this, busy] { gauge.push_back(busy->gauge()); });
        sim.clearLog();
        testkit::Press(w->cmdRead);
    }
    // Row numbers in these helpers start at 0, while the recipe's points are counted from 1: x(3)
    // is the X of point 4.
    QString x(int r) const { return w->txtCons[std::size_t(r)]->text(); }
    QString y(int r) const { return w->txtOffset[std::size_t(r)]->text(); }
    QString out(int r) const { return w->txtOut[std::size_t(r)]->text(); }

    frmUserfunc* w = nullptr;
    std::vector<double> gauge;
};

TEST_F(RecipeTable, UploadReadsTheRecipeRecordFromMemoryAndAppliesIt) {
    sim::PutRecipe(sim.state().memory, 3, SplineRecipe());
    // The byte at 12:182 holds the number of the active recipe. It is 3 before the window opens,
    // and upload() then asks for recipe 3 by its own list position, 8.
    sim.state().memory.setByte(12, 182, 3);
    open();
    upload();
    // Firmware date, active recipe and units mask come first, then the record of recipe 3 at 944 +
    // 2 * 192 = 1328: unit (+9), name (+0), transfer function (+10), point count (+11), range
    // block (+16) and the point blocks from +32. A point takes 8 bytes and a block 16, so 3:1360
    // brings points 1 and 2, 3:1376 points 3 and 4, and 3:1488 begins with point 17.
    EXPECT_EQ(sim.requestLines(),
              (Lines{"151 12:0", "151 12:182", "151 3:756", "151 3:1337", "151 3:1328", "151 3:1338", "151 3:1339",
                     "151 3:1344", "151 3:1360", "151 3:1376", "151 3:1392", "151 3:1408", "151 3:1424", "151 3:1440",
                     "151 3:1456", "151 3:1472", "151 3:1488"}));
    EXPECT_EQ(w->ShownRecipe, 3);
    // Transfer function code 5 is the spline. It leads to "Spline" in the function list and to
    // mode entry 2, the table view, below.
    EXPECT_EQ(w->ShownRecipeTF, 5);
    EXPECT_EQ(w->txtRecipeName->text(), "SLUDGE  ");
    EXPECT_EQ(w->cmbUnits->currentText(), "NTU");
    EXPECT_EQ(w->txtUserUnit->text(), "NTU");
    EXPECT_EQ(w->cmbLinFunc->currentText(), "Spline");
    EXPECT_EQ(w->cmbCalMode->currentIndex(), 2);
    EXPECT_EQ(w->SkipCalModeClick, 0);
    EXPECT_EQ(w->txtUserPoint->text(), "4");
    EXPECT_EQ(w->cmbPoints->currentText(), "4");
    EXPECT_EQ((QStringList{x(0), x(3), y(3)}), (QStringList{"10", "40", "256"}));
    // Row index 4 is the first one past the count of four. It stays empty although the point
    // blocks up to 3:1488 were read.
    EXPECT_TRUE(x(4).isEmpty());
    // Applied: the outputs are rounded and Download is offered.
    EXPECT_EQ((QStringList{out(0), out(1), out(2), out(3)}), (QStringList{"4", "4.062", "4.188", "20"}));
    EXPECT_TRUE(w->cmdWriteTr->isEnabled());
    EXPECT_TRUE(w->cmdClose->isEnabled());
    EXPECT_EQ(w->TablePointCount, 4);
    EXPECT_EQ((QStringList{w->txtRecipeURV->text(), w->txtRecipeOffset->text(), w->txtRecipeGain->text()}),
              (QStringList{"500", "1.5", "2"}));
    EXPECT_EQ(w->CurrentCalibPoints, 4);
    EXPECT_EQ(w->CurrentCalibY[3], 256.0f);
    EXPECT_EQ(w->CurrentCalibOffset, 1.5f);
    EXPECT_EQ(ctx->live().UserCalibration.CurveLastDisplay, 256.0f);
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_EQ(w->SortDirection, 1.0f);
    EXPECT_TRUE(w->txtNote->text().isEmpty());
    EXPECT_EQ(w->windowTitle(), "PV1 Recipe 3");
    ASSERT_FALSE(gauge.empty());
    EXPECT_EQ(*std::max_element(gauge.begin(), gauge.end()), 87.5);
    EXPECT_FALSE(ctx->windows().find<frmWait>()->isVisible());
}

TEST_F(RecipeTable, APointCountOutsideTwoToSixteenShowsTwoRows) {
    // The values lie just outside both ends of the valid range, plus zero. A count that was read
    // but makes no sense still shows two rows, unlike a count that could not be read, which shows
    // none. Entry 0 of cmbPoints stands for two points. The window is unloaded each round so that
    // no rows are left over from the one before.
    for (int count : {0, 1, 17}) {
        sim::RecipeBlock r = SplineRecipe();
        r.points = std::uint8_t(count);
        sim::PutRecipe(sim.state().memory, 3, r);
        open();
        upload();
        EXPECT_EQ(w->txtUserPoint->text(), "2") << count;
        EXPECT_EQ(w->cmbPoints->currentIndex(), 0);
        EXPECT_EQ(x(1), "20");
        EXPECT_TRUE(x(2).isEmpty());
        ctx->windows().unload("frmUserfunc");
    }
}

TEST_F(RecipeTable, AFailedCountReadFillsNoRows) {
    sim::PutRecipe(sim.state().memory, 3, SplineRecipe());
    open();
    // 3:1339 is the count byte of recipe 3, 1328 + 11. The fault is set after open() so that it
    // meets the upload under test.
    sim.inject(sim::Fault::responseCode(5), sim::Trigger::onMemory(3, 1339));
    upload();
    EXPECT_TRUE(x(0).isEmpty());
    EXPECT_EQ(w->txtNote->text(), "The point count of the recipe could not be read: no points are shown.");
    EXPECT_FALSE(w->cmdWriteTr->isEnabled());
}

// An upload whose range or point blocks cannot be read shows nothing of the recipe: no zeros for
// offset and gain, no rows, not the curve of the recipe uploaded before, and nothing to apply.
TEST_F(RecipeTable, AFailedUploadShowsTheRecipeAsNotRead) {
    sim::PutRecipe(sim.state().memory, 3, SplineRecipe());
    open();
    for (int block : {1344, 1376}) {  // the range block, then the block of points 3 and 4
        SCOPED_TRACE(block);
        // A good upload comes first in each round, so there is a curve, a filled table and an
        // enabled Apply for the failed one to take away. The two assertions make sure of that;
        // without them the checks for emptiness would pass on a window that never showed anything.
        upload();
        ASSERT_TRUE(w->cmdAccept->isEnabled());
        ASSERT_GT(w->plotPicture.items().size(), 1u);
        const int fault = sim.inject(sim::Fault::responseCode(5), sim::Trigger::onMemory(3, block));
        upload();
        // The fault must go before the next round, whose first upload has to succeed.
        sim.removeFault(fault);
        EXPECT_EQ(w->txtNote->text(),
                  "The recipe could not be read from the transmitter: nothing of it is shown.");
        for (QLineEdit* box : {w->txtRecipeOffset, w->txtRecipeGain, w->txtRecipeURV, w->txtLowerRange})
            EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
        EXPECT_TRUE(x(0).isEmpty());
        EXPECT_EQ(w->plotPicture.items().size(), 1u);  // cleared
        EXPECT_EQ(w->CurrentCalibPoints, 0);
        for (QWidget* c : std::initializer_list<QWidget*>{w->cmdAccept, w->cmdWriteTr, w->cmdTest})
            EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
        EXPECT_FALSE(w->mnuApply->isEnabled());
        EXPECT_TRUE(w->cmdClose->isEnabled());
    }
}

TEST_F(RecipeTable, UnitsComeFromTheMaskAndTheCustomUnitFromItsOwnText) {
    sim::RecipeBlock r = SplineRecipe();
    // Code 247 marks the custom unit. Its name is not in the recipe record but is fetched with
    // command 176, once for both unit lists, and arrives padded to eight characters.
    r.unit = 247;
    sim::PutRecipe(sim.state().memory, 3, r);
    sim.state().customUnit = "KG/M3";
    open();
    upload();
    EXPECT_EQ(w->cmbUnits->count(), 12);
    EXPECT_EQ(w->cmbUnits->currentText(), "KG/M3   ");
    EXPECT_EQ(w->cmbUnits_Linear->currentText(), "KG/M3   ");
    EXPECT_EQ(w->txtUserUnit->text(), "KG/M3");  // Apply's form: trimmed, upper case
    EXPECT_EQ(sim.requestsFor(176), 1);

    // A mask without NTU and with G/L: NTU is not offered, nothing is selected.
    sim.state().memory.setI16(3, 756, std::int16_t(0x1001));
    // 241 is NTU. The mask 0x1001 has two bits set, 0 and 12, so each list shrinks to two entries.
    // A unit that is not among them leaves the index at -1 and the unit text empty rather than
    // showing a neighbouring unit.
    r.unit = 241;
    sim::PutRecipe(sim.state().memory, 3, r);
    upload();
    EXPECT_EQ(w->cmbUnits->count(), 2);
    EXPECT_EQ(w->cmbUnits->itemText(1), "G/L");
    EXPECT_EQ(w->cmbUnits->currentIndex(), -1);
    EXPECT_EQ(w->cmbUnits_Linear->count(), 2);
    EXPECT_TRUE(w->txtUserUnit->text().isEmpty());
}

TEST_F(RecipeTable, NamesShowControlBytesAsBlanks) {
    sim::RecipeBlock r = SplineRecipe();
    // The length 8 is given because the text contains a zero byte, at which a plain C string would
    // end. The literal is split after \x07 because a hex escape takes in as many hex digits as
    // follow, and the C of "CD" is one.
    r.name = std::string("AB\0\x07" "CD\r\n", 8);
    sim::PutRecipe(sim.state().memory, 3, r);
    open();
    upload();
    EXPECT_EQ(w->txtRecipeName->text(), "AB  CD  ");
}

TEST_F(RecipeTable, OtherTransferFunctionsUploadAsCurvesAndOldSplinesRunLowToHigh) {
    sim::RecipeBlock r = SplineRecipe();
    r.transferFunction = 244;
    sim::PutRecipe(sim.state().memory, 3, r);
    open();
    {
        // The list is put on entry 1 beforehand and must still stand there after an upload with
        // code 244.
        const QSignalBlocker quiet(*w->cmbLinFunc);
        w->cmbLinFunc->setCurrentIndex(1);
    }
    upload();
    EXPECT_EQ(w->cmbLinFunc->currentIndex(), 1);
    EXPECT_EQ(w->cmbCalMode->currentIndex(), 2);
    EXPECT_EQ(w->txtUserPoint->text(), "4");

    // Falling X: from 20120410 "High to Low"; before that a spline keeps "Low To High" only.
    r.transferFunction = 5;
    // X runs 40, 30, 20, 10. The new firmware keeps that order, so the first row shows 40 and the
    // direction is -1.
    for (int i = 0; i < 4; ++i) r.curve[std::size_t(i)][0] = float(40 - 10 * i);
    sim::PutRecipe(sim.state().memory, 3, r);
    upload();
    EXPECT_TRUE(w->Option1[1]->isChecked());
    EXPECT_EQ(w->SortDirection, -1.0f);
    EXPECT_EQ(x(0), "40");
    EXPECT_EQ(w->Label27[4]->text(), "4.0");

    // One day before the limit of 20120410. The same falling points now appear in rising order, so
    // the first row shows 10, and the "High to Low" choice is disabled.
    sim.state().setFirmwareDate(20120409);
    r.transferFunction = 245;
    sim::PutRecipe(sim.state().memory, 3, r);
    upload();
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_FALSE(w->Option1[1]->isEnabled());
    EXPECT_EQ(x(0), "10");
}

TEST_F(RecipeTable, AChoiceThatNamesNoRecipeReadsNoRecord) {
    sim::PutRecipe(sim.state().memory, 3, SplineRecipe());
    open();
    // Recipe 7 is reported as active, but it is not one of the first loop's recipes. The upload
    // stops after the three opening reads, and the note takes its number from 12:182.
    sim.state().memory.setByte(12, 182, 7);
    upload(3);  // a "use the active recipe" position, with no PV recipe active
    EXPECT_EQ(sim.requestLines(), (Lines{"151 12:0", "151 12:182", "151 3:756"}));
    EXPECT_EQ(w->txtNote->text(), "No recipe to show: the transmitter reports recipe 7 as active.");
    EXPECT_EQ(BackColor(*w->txtNote), FieldColour::ColorBusy);
    EXPECT_FALSE(w->cmdWriteTr->isEnabled());
    EXPECT_TRUE(x(0).isEmpty());
}

TEST_F(RecipeTable, ALinearRecipeSelectsTheLinearModeOnce) {
    // Recipe 1 of the profile is linear, 0 to 100.
    open();
    // List position 6 shows recipe 1, as 8 shows recipe 3.
    upload(6);
    // Opening the window uploaded the active recipe and chose the linear mode already, so this
    // upload finds the mode chosen and reads the recipe once.
    EXPECT_EQ(sim.requestsFor(151) > 0, true);
    // An upload reads the units mask once, so counting these lines counts uploads. Choosing the
    // linear mode from within an upload could start a second one, and the count would then be 2.
    int unitMaskReads = 0;
    for (const std::string& line : sim.requestLines()) unitMaskReads += line == "151 3:756";
    EXPECT_EQ(unitMaskReads, 1);
    EXPECT_EQ(w->cmbCalMode->currentIndex(), 0);
    EXPECT_EQ(w->txtUpperRange->text(), "100");
    EXPECT_EQ(w->txtRecipeGain_Linear->text(), "1");
    EXPECT_TRUE(w->txtUserPoint->text().isEmpty());
    EXPECT_TRUE(w->cmdAccept->isHidden());
    EXPECT_FALSE(w->fraWithOutSample->isHidden());
    EXPECT_FALSE(w->freLinearTFRecipeOffsetGain->isHidden());
    EXPECT_FALSE(w->mnuDisplayMode2->menuAction()->isEnabled());
    // Measurement type 6: the linear unit list shows FU and is fixed.
    EXPECT_EQ(w->cmbUnits_Linear->currentText(), "FU");
    EXPECT_FALSE(w->cmbUnits_Linear->isEnabled());
    EXPECT_TRUE(w->cmdClose->isEnabled());
}

TEST_F(RecipeTable, OldFirmwareUploadsThroughTheUserCurveCommands) {
    sim.state().setFirmwareDate(20100111);
    sim.state().output.transferFunction = 4;
    sim.state().output.rangeUnit = 242;
    sim.state().output.upperRange = 250.0f;
    sim.state().setCurvePoints(3);
    sim.state().setCurvePoint(1, 1, 10);
    sim.state().setCurvePoint(2, 2, 20);
    sim.state().setCurvePoint(3, 3, 50);
    open();
    // Mode entry 2 is the table view, into which the curve points are filled.
    chooseMode(2);
    upload();
    // This firmware date leads away from the recipe record: after the three opening reads come
    // commands 15 and 165, the name at 3:944 and the recipe control at 3:531. Command 142 then
    // reads one curve point at a time, so it appears three times for three points.
    EXPECT_EQ(sim.requestLines(), (Lines{"151 12:0", "151 12:182", "151 3:756", "15", "165", "151 3:944", "151 3:531",
                                         "142", "142", "142"}));
    EXPECT_EQ(w->txtRecipeName->text(), "RECIPE1  No.:1");
    EXPECT_EQ(w->cmbUnits->currentText(), "FNU");
    EXPECT_EQ(w->txtUpperRange->text(), "250");
    // Y runs 10, 20, 50, so the second output is 4 + 16 * (20 - 10) / (50 - 10) = 8.
    EXPECT_EQ((QStringList{x(0), y(2), out(1), out(2)}), (QStringList{"1", "50", "8", "20"}));
    EXPECT_EQ(w->cmbRecipeControl->currentIndex(), 0);  // 3:531 = 128
    EXPECT_EQ(w->CurrentCalibPoints, 3);
    // Not applied on this road.
    EXPECT_EQ(w->TablePointCount, 0);

    // A point the transmitter does not answer stays empty.
    sim.inject(sim::Fault::responseCode(2), sim::Trigger::onCommand(142).nth(2));
    dialogs->expectMessage("Error number: 13, Type mismatch.");  // the copy meets the empty row
    upload();
    EXPECT_EQ(x(0), "1");
    EXPECT_TRUE(x(1).isEmpty() && y(1).isEmpty());
    EXPECT_EQ(x(2), "3");
}

TEST_F(RecipeTable, OneReferenceIsRefusedOnConsistencyTransmitters) {
    sim::PutRecipe(sim.state().memory, 3, SplineRecipe());
    sim.state().setFirmwareDate(20121115);
    // Value 28 at 3:524 makes this a consistency transmitter.
    sim.state().memory.setByte(3, 524, 28);
    open();
    choose(8);
    dialogs->expectMessage("Option not available with consistency transmitters!");
    // Qt emits activated for a choice made by the user but not for setCurrentIndex, so the tests
    // emit it themselves after moving the list.
    w->cmbCalMode->setCurrentIndex(1);
    emit w->cmbCalMode->activated(1);
    EXPECT_EQ(w->cmbCalMode->currentIndex(), 2);
    EXPECT_FALSE(w->fra2_16->isHidden());
    EXPECT_TRUE(w->fra1_Sample->isHidden());
    // The table mode uploads the shown recipe.
    EXPECT_EQ(w->txtUserPoint->text(), "4");
    EXPECT_EQ(out(3), "20");

    // Elsewhere the one-reference view opens with three points.
    sim.state().memory.setByte(3, 524, 6);
    ctx->windows().unload("frmUserfunc");
    open();
    emit w->cmbCalMode->activated(1);
    w->cmbCalMode->setCurrentIndex(1);
    emit w->cmbCalMode->activated(1);
    EXPECT_FALSE(w->fra1_Sample->isHidden());
    EXPECT_EQ(w->cmbPoints->currentText(), "3");
    EXPECT_FALSE(w->cmbPoints->isEnabled());
    EXPECT_TRUE(w->cmdAccept->isHidden());
}

class Measuring : public RecipeTable {
protected:
    // The measure button `button` is clicked again from the simulator's `n`-th read of 12:124,
    // as a user would click while the loop runs.
    void clickFromRead(int n, int button) {
        // Wraps the simulator's handler for command 151: it counts the matching reads and then
        // answers through the standard handler, so the window sees normal values. The size check
        // comes first because shorter requests have no byte 2 or 3 to look at. The click is
        // queued, so it runs from the event loop after the read has been answered; a direct call
        // would enter the window's handler in the middle of its own read.
        sim.setHandler(151, [this, n, button](sim::TransmitterState& s, const sim::Request& r) {
            if (r.data.size() >= 4 && r.data[0] == 12 && r.data[2] == 124 && ++reads == n)
                QMetaObject::invokeMethod(w->cmdMeasure[std::size_t(button)], &QPushButton::click,
                                          Qt::QueuedConnection);
            return sim::CommandTable().at(151)(s, r);
        });
    }
    // Measuring is -1 while the loop runs, but the loop has wound up only when Apply is enabled
    // again, so both are waited for. The limit of 100 steps turns an endless loop into a failed
    // check instead of a hanging test.
    void runUntilStopped() {
        for (int i = 0; i < 100 && (w->Measuring == -1 || !w->cmdAccept->isEnabled()); ++i)
            clock->runTimersFor(1);
    }
    int reads = 0;
};

TEST_F(Measuring, TheLiveValueGoesIntoTheRowUntilTheNextClick) {
    // Widened to double, 12.3f is 12.3000001907..., so the row shows "12.3" only if the value is
    // formatted as a single.
    sim.state().memory.setF32(12, 124, 12.3f);  // a single whose digits run on
    open();
    // The loop fills row 0 but the click goes to the button of row 5: a click on another row's
    // button ends the loop too. It is queued during read 3, and the count of exactly 3 further
    // down shows that no fourth read follows.
    clickFromRead(3, 5);
    testkit::Press(w->cmdMeasure[0]);
    EXPECT_EQ(w->Measuring, -1);
    EXPECT_EQ(x(0), "12.3");
    EXPECT_EQ(BackColor(*w->txtCons[0]), FieldColour::ColorBusy);
    EXPECT_EQ(w->txtNote->text(), "Reading value... ");
    EXPECT_FALSE(w->cmdAccept->isEnabled());
    runUntilStopped();
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(w->Measuring, 0);
    EXPECT_TRUE(w->cmdAccept->isEnabled());
    EXPECT_FALSE(w->cmdWriteTr->isEnabled());
    EXPECT_TRUE(w->txtNote->text().isEmpty());
    EXPECT_EQ(BackColor(*w->txtNote), FieldColour::ButtonFace);
}

TEST_F(Measuring, AFailedReadShowsAQuestionMarkAndCloseEndsTheLoop) {
    open();
    sim.inject(sim::Fault::responseCode(5), sim::Trigger::onMemory(12, 124));
    testkit::Press(w->cmdMeasure[2]);
    EXPECT_EQ(x(2), "?");
    EXPECT_EQ(w->txtNote->text(), "Error on reading value... ");
    testkit::Choose(w->mnuExit);
    EXPECT_FALSE(ctx->windows().isLoaded("frmUserfunc"));
    sim.clearLog();
    // The window is gone and w must not be used any more. Running the clock on proves that no
    // timer of the loop outlived it.
    clock->runTimersFor(5000);
    EXPECT_TRUE(sim.requestLines().empty());
}

TEST_F(RecipeTable, ModeKindAndRowControls) {
    open();
    // Point count: rows in use, outputs "4" and "20".
    w->cmbPoints->setCurrentIndex(3);
    // Entry 0 stands for two points, so entry 3 gives 5: rows 0 to 4 are in use and row 5 is
    // hidden and greyed.
    emit w->cmbPoints->activated(3);
    EXPECT_EQ(ctx->live().UserCalibration.CalibCurvePoints, 5);
    EXPECT_FALSE(w->cmdMeasure[4]->isHidden());
    EXPECT_TRUE(w->cmdMeasure[5]->isHidden());
    EXPECT_EQ(out(4), "20");
    EXPECT_EQ(BackColor(*w->txtCons[5]), 0x00C0C0C0u);
    EXPECT_TRUE(w->cmdAccept->isEnabled());
    // Deleting a row empties both values; emptying one value empties its partner.
    w->txtCons[1]->setText("3");
    w->txtOffset[1]->setText("4");
    testkit::Press(w->cmdDel[1]);
    EXPECT_TRUE(x(1).isEmpty() && y(1).isEmpty());
    w->txtCons[2]->setText("3");
    w->txtOffset[2]->setText("4");
    w->txtOffset[2]->clear();
    EXPECT_TRUE(x(2).isEmpty());
    // Old firmware: a spline runs "Low To High" only.
    sim.state().setFirmwareDate(20120409);
    // The date is set in the simulator and in the context's copy, so the handlers meet the old
    // date whichever of the two they go by.
    ctx->memoryValues().FirmwareDate = 20120409;
    testkit::Press(w->Option1[1]);
    EXPECT_EQ(w->SortDirection, -1.0f);
    w->cmbLinFunc->setCurrentIndex(1);
    emit w->cmbLinFunc->activated(1);
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_EQ(w->SortDirection, 1.0f);
    EXPECT_FALSE(w->Option1[1]->isEnabled());
    // Entry 0 is not the spline, so the falling direction is offered again on the same old
    // firmware.
    w->cmbLinFunc->setCurrentIndex(0);
    emit w->cmbLinFunc->activated(0);
    EXPECT_TRUE(w->Option1[1]->isEnabled());
}

TEST_F(RecipeTable, OfflineTheWindowShowsTheSharedUserCurve) {
    ctx->state().OfflineMode = 1;
    UserCalibration& cal = ctx->live().UserCalibration;
    cal.CalibCurvePoints = 3;
    // The shared curve is one flat array: X values from index 0, Y values from index 17. Point p
    // therefore has its Y at p + 17.
    const float ys[] = {0.0f, 1.0f, 7.0f};
    for (int p = 0; p < 3; ++p) {
        cal.CalibCurve[std::size_t(p)] = float(p + 1);
        cal.CalibCurve[std::size_t(p + 17)] = ys[p];
    }
    open();
    EXPECT_EQ(w->txtUserPoint->text(), "3");
    EXPECT_EQ((QStringList{x(0), x(2), y(1)}), (QStringList{"1", "3", "1"}));
    // 4 + 16 * (1 - 0) / (7 - 0) = 6.285714.
    EXPECT_EQ(out(1), "6.285714");  // single precision, not rounded to three decimals
    EXPECT_EQ(out(2), "20");
    EXPECT_EQ(ctx->live().UserCalibration.CurveLastDisplay, 7.0f);

    // A count out of range is corrected to 2 in the shared curve as well as on the screen.
    cal.CalibCurvePoints = 40;
    w->Userdisp();
    EXPECT_EQ(w->txtUserPoint->text(), "2");
    EXPECT_EQ(cal.CalibCurvePoints, 2);
}

TEST_F(RecipeTable, TheCopyOfTheRecipeInUseRefusesWhatItCannotRead) {
    open();
    w->txtRecipeOffset->setText("0.5");
    w->txtRecipeGain->setText("2");
    // The offset is taken over before the count is read, so it is already 0.5 when the empty count
    // box raises error 13.
    w->txtUserPoint->clear();
    dialogs->expectMessage("Error number: 13, Type mismatch.");
    w->CopyCurrentCalibParameters();
    EXPECT_EQ(w->CurrentCalibOffset, 0.5f);
    EXPECT_EQ(w->CurrentCalibPoints, 1);

    // The rows hold valid numbers, so the count of 17 is what fails: there are 16 rows. The X copy
    // stays at 0 although row 0 now says 1, so a failed run does not replace the points in use.
    for (int r = 0; r < 16; ++r) w->txtCons[std::size_t(r)]->setText("1");
    w->txtUserPoint->setText("17");
    dialogs->expectMessage("Error number: 9, Subscript out of range.");
    w->CopyCurrentCalibParameters();
    EXPECT_EQ(w->CurrentCalibPoints, 1);
    EXPECT_EQ(w->CurrentCalibX[0], 0.0f);
}

}  // namespace
