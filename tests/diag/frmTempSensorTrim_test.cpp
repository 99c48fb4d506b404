// The temperature sensor trim against the simulated transmitter: the second loop found at load,
// the values monitor started, polled and stopped by the user, and the two trims.

#include <gmock/gmock.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtEndian>

#include "diag/frmTempSensorTrim.h"
#include "link/HartUnits.h"
#include "link/SimLinkFixture.h"
#include "sim/MemoryRecords.h"
#include "support/UserInput.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

using namespace linktest;
using testing::ElementsAre;

namespace {

constexpr int kPin3Type = 814;
// The byte in area 3 that names the signal the second loop follows. It decides both the label and
// where the range comes from: an active recipe for 12, the two floats in memory for 3.
constexpr int kSignal2 = 539;

// The window works in passes driven by timers on the test's clock, so nothing is polled until a
// test runs them through idle() or start(). Tests prepare the transmitter's memory first, then
// open, then start.
class TemperatureTrim : public SimLink {
protected:
    // Text n reads "T<n>".
    TemperatureTrim() { LoadLanguageFile(ctx->language(), programFolder()); }
    // Clears what the load has read, so request counts in the tests begin with the first user
    // action.
    frmTempSensorTrim* open() {
        w = ctx->windows().show<frmTempSensorTrim>();
        sim.clearLog();
        return w;
    }
    // Each turn fires the timers that are due without moving the clock on, which gives the window
    // one pass at a time.
    void idle(int passes = 4) {
        for (int i = 0; i < passes; ++i) clock->runTimersFor(0);
    }
    // Start, its reads before the first round (one per pass), then a few rounds.
    void start() {
        testkit::Press(w->cmdMittaa1);
        // The limit of 100 passes keeps a start that does not finish from hanging the test; the
        // assertion after it then fails. That assertion leaves only this helper, and the calling
        // test carries on.
        for (int i = 0; i < 100 && w->startingReads(); ++i) clock->runTimersFor(0);
        ASSERT_FALSE(w->startingReads());
        idle();
    }
    // Writes the recipe only into the simulated memory, so the window sees it at its next read.
    // Unit 241 is the one the boxes show as "FU", and r counts from 1.
    void setRecipe(int r, float lower, float upper, std::uint8_t transferFunction = 0) {
        sim::RecipeBlock recipe;
        recipe.name = "RECIPE" + std::to_string(r);
        recipe.unit = 241;
        recipe.transferFunction = transferFunction;
        recipe.lowerRange = lower;
        recipe.upperRange = upper;
        sim::PutRecipe(sim.state().memory, r, recipe);
    }
    // The data of each accepted 141: selector and reference.
    std::vector<std::pair<int, float>> temperatureTrims() const {
        std::vector<std::pair<int, float>> out;
        // The float starts at the second byte, so a frame needs five bytes to be read. For
        // example, 01 41 9E 00 00 is selector 1 with reference 19.75.
        for (const sim::LoggedRequest& r : sim.requests())
            if (r.accepted() && r.command() == 141 && r.frame.data.size() >= 5)
                out.emplace_back(r.frame.data[0], qFromBigEndian<float>(r.frame.data.data() + 1));
        return out;
    }
    // The flag is kept in the shared state and not in the window, so it can still be checked after
    // the window has been unloaded. Running is the exact value -1.
    bool running() const { return ctx->state().RunningWindows.TempTrimRunning == -1; }

    frmTempSensorTrim* w = nullptr;
};

TEST_F(TemperatureTrim, WithoutASecondLoopTheMonitorStillAsksForItEveryPass) {
    sim.state().memory.setByte(3, kPin3Type, 1);
    sim.state().loop2.present = false;
    open();
    EXPECT_EQ(w->windowTitle(), "T653");
    EXPECT_EQ(w->lblRange2->text(), " ( No second loop )");
    for (QLineEdit* b : {w->txtLowRC[1], w->txtUppRC[1], w->txtPunitC[1]}) EXPECT_EQ(b->text(), "-");

    start();
    ASSERT_TRUE(running());
    // One request per round would not do: at least two show that the missing loop is asked for
    // again and not given up after the first try.
    EXPECT_GE(sim.requestsFor(194), 2);
    // Both commands belong to the same round, so their counts may differ by one when the passes
    // stop in the middle of it.
    EXPECT_LE(std::abs(sim.requestsFor(3) - sim.requestsFor(194)), 1);
    EXPECT_EQ(w->txtCurrent[1]->text(), "XXXXXXXXXX");
    EXPECT_EQ(w->txtPercentOfRange[1]->text(), "XXXXXXXXXX");
    EXPECT_EQ(w->txtCurrent[0]->text(), "12 mA");
    testkit::Press(w->cmdStop);
}

TEST_F(TemperatureTrim, ASecondLoopOnPv2ShowsTheActivePv2RecipesRange) {
    sim.state().memory.setByte(3, kSignal2, 12);
    // Address 914 gives the number of the recipe whose range is shown for this signal, here 6.
    sim.state().memory.setByte(3, 914, 6);
    setRecipe(6, 2.5f, 750.0f);
    open();
    EXPECT_EQ(w->lblRange2->text(), "T1148");
    EXPECT_EQ(w->MonitorRecipe, 6);
    EXPECT_EQ(w->txtLowRC[1]->text(), "2.5");
    EXPECT_EQ(w->txtUppRC[1]->text(), "750");
    EXPECT_EQ(w->txtPunitC[1]->text(), "FU");
    // The first seven characters are compared, exactly the length of "RECIPE6", so whatever may
    // follow the name does not matter.
    EXPECT_EQ(w->MonitorRecipes[6].RecipeName.left(7), "RECIPE6");
    // The range is also put into the shared live data, not just into the boxes.
    EXPECT_FLOAT_EQ(ctx->live().Loop2Settings.UpperRangeValue2, 750.0f);
}

TEST_F(TemperatureTrim, LoadStatesOfPin3) {
    sim.state().memory.setByte(3, kPin3Type, 7);
    open();
    EXPECT_EQ(w->lblRange2->text(), "????");
    // The pin type is read when the window loads, so the second state needs a window loaded anew.
    ctx->windows().unload("frmTempSensorTrim");
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, kPin3Type));
    open();
    EXPECT_EQ(w->lblRange2->text(), "???");
}

TEST_F(TemperatureTrim, ASecondLoopOnAnotherSignalShowsTheRangeInMemory) {
    sim.state().memory.setByte(3, kSignal2, 3);
    // The lower limit is at the higher address, 550, and the upper one at 546.
    sim.state().memory.setF32(3, 550, 4.0f);
    sim.state().memory.setF32(3, 546, 20.0f);
    open();
    EXPECT_EQ(w->lblRange2->text(), "T681");
    EXPECT_EQ(w->txtLowRC[1]->text(), "4");
    EXPECT_EQ(w->txtUppRC[1]->text(), "20");
}

// The recipe range, the measurement and the current are chosen so that the possible ways of
// computing the percentage give different results.
struct PercentCase {
    const char* name;
    std::int16_t outputFunction;
    float lower, upper, pv, current;
    const char* want;
};

class LoopOnePercent : public TemperatureTrim, public testing::WithParamInterface<PercentCase> {};

TEST_P(LoopOnePercent, FollowsTheTransferFunctionAndTheRangeBoxes) {
    const PercentCase& c = GetParam();
    setRecipe(1, c.lower, c.upper);
    sim.state().dynamic.pv = c.pv;
    sim.state().dynamic.loopCurrent = c.current;
    // The transfer function is taken from the shared live data. The recipe itself keeps the
    // default 0 in all cases, so it is this value that selects the formula.
    ctx->live().PrimaryOutputInfo.TransferFunctionCode = c.outputFunction;
    open();
    start();
    EXPECT_EQ(w->txtPercentOfRange[0]->text(), c.want);
    testkit::Press(w->cmdStop);
}

// With function 4 the percentage comes from the current: (12 - 4) / 16 is 50 %, where the
// measurement would give 80 %. With 0 it comes from the range: (12.5 - 10) / (20 - 10) is 25 %,
// where 7 mA would give 18.75 %. Equal limits leave nothing to divide by, so question marks are
// shown.
INSTANTIATE_TEST_SUITE_P(Diag, LoopOnePercent,
                         testing::Values(PercentCase{"CurveAtTwelveMilliamps", 4, 0, 100, 80, 12, "50.00 %"},
                                         PercentCase{"LinearQuarter", 0, 0, 100, 25, 7, "25.00 %"},
                                         PercentCase{"LinearOffset", 0, 10, 20, 12.5f, 7, "25.00 %"},
                                         PercentCase{"EqualRange", 0, 40, 40, 25, 7, "??????????"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemperatureTrim, TheMonitorShowsTheValuesWithTheirUnits) {
    setRecipe(1, 0, 100);
    sim.state().dynamic.pv = 12.5f;
    open();
    start();
    const QString celsius = HartUnitText(32);
    EXPECT_EQ(w->txtLowRC[0]->text(), "0");
    EXPECT_EQ(w->txtUppRC[0]->text(), "100");
    EXPECT_EQ(w->txtPunitC[0]->text(), "FU");
    EXPECT_EQ(w->txtPrV[0]->text(), "12.5 FU");
    EXPECT_EQ(w->txtSV[0]->text(), "24.5 " + celsius);
    EXPECT_EQ(w->txtFOV->text(), "28 " + celsius);
    EXPECT_EQ(w->txtCurrent[1]->text(), "8 mA");
    // The second loop's 8 mA is (8 - 4) / 16 = 25 %, written without the two decimals that the
    // first loop's percentage has.
    EXPECT_EQ(w->txtPercentOfRange[1]->text(), "25 %");
    EXPECT_EQ(w->txtStatus->text(), "OK");
    testkit::Press(w->cmdStop);
    EXPECT_FALSE(running());
    EXPECT_TRUE(w->cmdMittaa1->isEnabled());
    EXPECT_FALSE(w->cmdStop->isEnabled());
    // Passes are run after Stop to show that no round is left waiting in the timers.
    sim.clearLog();
    idle();
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(TemperatureTrim, TheSecondLoopsLabelAndValueFollowItsSignal) {
    const QString celsius = HartUnitText(32);
    const std::tuple<int, const char*, QString> cases[] = {
        {1, "T1147", "50 "},  // PV with the second output's unit (none for the PV code here)
        {2, "T685", "50.00 %"},
        {3, "T681", "8 mA"},
        {4, "T682", "24.5 " + celsius},
    };
    for (const auto& [signal, label, value] : cases) {
        sim.state().memory.setByte(3, kSignal2, std::uint8_t(signal));
        setRecipe(1, 0, 100);
        open();
        start();
        EXPECT_EQ(w->lblRange2->text(), label) << signal;
        // Only the beginning is compared, because for signal 1 the case fixes just the number and
        // the blank after it.
        EXPECT_TRUE(w->txtPrV[1]->text().startsWith(value))
            << signal << " " << w->txtPrV[1]->text().toStdString();
        // Unloading lets the next case's open() read its own signal byte.
        ctx->windows().unload("frmTempSensorTrim");
    }
}

TEST_F(TemperatureTrim, AFailedActiveRecipeReadEndsTheStart) {
    open();
    // Injected after the load, so it is the start that fails. Address 182 in area 12 holds the
    // number of the active recipe, which the start needs before its first round.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(12, 182));
    testkit::Press(w->cmdMittaa1);
    // The passes are run directly here, as start() is meant for a monitor that reaches its rounds.
    idle();
    EXPECT_EQ(w->txtStatus->text(), "HART ERROR!");
    EXPECT_FALSE(running());
    EXPECT_EQ(w->MonitorRunning, 0);
    EXPECT_TRUE(w->cmdMittaa1->isEnabled());
    EXPECT_FALSE(w->cmdStop->isEnabled());
    EXPECT_EQ(sim.requestsFor(3), 0);
}

TEST_F(TemperatureTrim, ARecipeNumberBeyondTheTableUsesTheFirstSlot) {
    sim.state().memory.setByte(12, 182, 200);
    open();
    start();
    // The number is kept as read, 200, while the recipe's data go to slot 0 of the table, so no
    // element outside it is touched.
    EXPECT_EQ(w->MonitorRecipe, 200);
    EXPECT_EQ(w->MonitorRecipes[0].RecipeName.left(7), "RECIPE1");
    EXPECT_EQ(w->txtUppRC[0]->text(), "100");
    testkit::Press(w->cmdStop);
}

TEST_F(TemperatureTrim, ACurveRecipeShowsItsFirstAndLastPointAndItsCustomUnit) {
    sim::RecipeBlock recipe;
    recipe.name = "CURVE";
    recipe.unit = 247;  // custom
    recipe.transferFunction = 4;
    // Five points make curve[4] the last one. The boxes show the second value of the first and
    // last points, 3.5 and 875, and not the recipe's upper range of 1000.
    recipe.points = 5;
    recipe.upperRange = 1000;
    recipe.curve[0] = {0, 3.5f};
    recipe.curve[4] = {100, 875};
    sim::PutRecipe(sim.state().memory, 1, recipe);
    sim.state().customUnit = "MG/L";
    open();
    start();
    EXPECT_EQ(w->txtLowRC[0]->text(), "3.5");
    EXPECT_EQ(w->txtUppRC[0]->text(), "875");
    EXPECT_EQ(w->txtPunitC[0]->text().trimmed(), "MG/L");
    testkit::Press(w->cmdStop);
}

TEST_F(TemperatureTrim, ATypedReferenceThatIsNoNumberSendsNothing) {
    open();
    w->txtTempSen->setText("abc");
    testkit::Press(w->cmdTempSen);
    EXPECT_EQ(w->txtTempSen->text(), "?");
    EXPECT_EQ(BackColor(*w->txtTempSen), FieldColour::ColorBusy);
    EXPECT_EQ(w->txtStatus->text(), "Reference temperature value?:");
    // An empty box counts as no number too and is not taken as 0.
    w->txtTempHou->setText("");
    testkit::Press(w->cmdTempHou);
    EXPECT_EQ(w->txtTempHou->text(), "?");
    EXPECT_EQ(sim.requestsFor(141), 0);
}

TEST_F(TemperatureTrim, TheTrimsStopTheMonitorAndSendTheirSelectorAndReference) {
    open();
    start();
    ASSERT_TRUE(running());
    w->txtTempSen->setText("21.5");
    testkit::Press(w->cmdTempSen);
    EXPECT_FALSE(running());
    EXPECT_TRUE(w->cmdMittaa1->isEnabled());
    EXPECT_FALSE(w->cmdStop->isEnabled());
    EXPECT_EQ(w->txtStatus->text(), "Trim action ready, check values, click 'Start' button.");
    // The old readings are cleared, since they were taken before the trim.
    for (QLineEdit* b :
         {w->txtPrV[0], w->txtSV[0], w->txtPercentOfRange[0], w->txtCurrent[0], w->txtGrams[0], w->txtFOV})
        EXPECT_EQ(b->text(), "") << b->objectName().toStdString();
    // This also drops the sensor trim from the log, so only the housing trim with selector 3 is
    // found further down. That the first one arrived is seen from the simulated value of 21.5.
    sim.clearLog();
    idle();
    EXPECT_TRUE(sim.requests().empty()) << "the monitor stays stopped";

    w->txtTempHou->setText("-3.25");
    testkit::Press(w->cmdTempHou);
    EXPECT_THAT(temperatureTrims(), ElementsAre(std::pair{3, -3.25f}));
    EXPECT_FLOAT_EQ(sim.state().dynamic.sv, 21.5f);
    EXPECT_FLOAT_EQ(sim.state().dynamic.qv, -3.25f);

    // A monitor stopped by a trim can be started again and then shows the trimmed temperature.
    start();
    EXPECT_EQ(w->txtSV[0]->text(), "21.5 " + HartUnitText(32));
    testkit::Press(w->cmdStop);
}

TEST_F(TemperatureTrim, ACommaLocaleTakesACommaReference) {
    // With this locale the comma is the decimal separator, so "19,75" is sent as 19.75 with the
    // sensor's selector 1.
    ctx->services().locale = platform::Locale::comma();
    open();
    w->txtTempSen->setText("19,75");
    testkit::Press(w->cmdTempSen);
    EXPECT_THAT(temperatureTrims(), ElementsAre(std::pair{1, 19.75f}));
}

TEST_F(TemperatureTrim, ARefusedTrimShowsItsBoxAndAborts) {
    sim.state().setWriteProtected(true);
    open();
    dialogs->expectMessage("Error! Transmitter is set to write protect-mode ");
    w->txtTempSen->setText("20");
    testkit::Press(w->cmdTempSen);
    dialogs->expectMessage("Error! Transmitter is set to write protect-mode ");
    w->txtTempHou->setText("20");
    testkit::Press(w->cmdTempHou);
    // Both queued boxes must have appeared by now, one per trim; the titles below tell them apart.
    dialogs->verifyDone();
    ASSERT_EQ(dialogs->messages().size(), 2u);
    EXPECT_EQ(dialogs->messages()[0].title, "Kalvento Sensor temperature trim, Function aborted");
    EXPECT_EQ(dialogs->messages()[1].title, "Kalvento Housing temperature trim, Function aborted");
    EXPECT_EQ(w->txtStatus->text(), "Function aborted");
}

TEST_F(TemperatureTrim, ClosingDuringTheMonitorStopsIt) {
    open();
    start();
    testkit::Press(w->cmdClose);
    EXPECT_FALSE(ctx->windows().isLoaded("frmTempSensorTrim"));
    EXPECT_FALSE(running());
    // The log is cleared after the close, so any request found now would come from a pass that
    // outlived the window.
    sim.clearLog();
    idle();
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(TemperatureTrim, AnotherWindowsBusyCheckStopsTheMonitor) {
    open();
    start();
    dialogs->expectMessage("T1085", platform::MsgResult::Yes);
    // The user answers Yes, so the monitor's window is unloaded and the call returns false.
    EXPECT_FALSE(AskStopRunningWindows(*ctx));
    dialogs->verifyDone();
    EXPECT_FALSE(ctx->windows().isLoaded("frmTempSensorTrim"));
    EXPECT_FALSE(running());
}

}  // namespace
