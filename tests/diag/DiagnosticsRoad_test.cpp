// From the start window to the diagnostics windows, as a user goes, against the simulated
// transmitter.

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "diag/frmDiag.h"
#include "diag/frmDiagnostics.h"
#include "diag/frmErrors.h"
#include "diag/frmTempSensorTrim.h"
#include "diag/frmTrbdTrim.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "support/UserInput.h"

namespace {

// Walks from the start window into the diagnostics windows by pressing the real buttons. Each test
// hands connect() a transmitter profile; it goes into the simulator, the start window is shown and
// cmdLe_Smart is pressed, after which cmdDiagnostic must be visible. The tests press on from there
// and look up each new window in the window registry, so a null result means that the press opened
// nothing. The port stays open through the test and is closed in the destructor, which runs before
// the base class takes down the context.
class DiagnosticsRoad : public starttest::StartFixture {
protected:
    frmAlku* connect(sim::TransmitterState transmitter) {
        sim.useProfile(std::move(transmitter));
        auto* alku = ctx->windows().show<frmAlku>();
        testkit::Press(alku->cmdLe_Smart);
        EXPECT_TRUE(alku->cmdDiagnostic->isVisible());
        return alku;
    }
    ~DiagnosticsRoad() override { ctx->serial().CommClose(starttest::kPort); }
};

TEST_F(DiagnosticsRoad, AnNkTransmitterLeadsThroughTheMenuToEveryBuiltWindow) {
    frmAlku* alku = connect(sim::Profile::nk());
    // Bit 9 has its source at address 213, where 1 stands for the CPU, so flag and memory together
    // must give "CPU-EEPROM read error". Both are set before the status window reads them.
    sim.state().statusFlags[11][9] = 1;
    sim.state().memory.setByte(12, 213, 1);
    testkit::Press(alku->cmdDiagnostic);
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());

    testkit::Press(menu->cmdDeviceStatus);
    auto* status = ctx->windows().find<frmDiag>();
    ASSERT_NE(status, nullptr);
    testkit::Press(status->cmdReadErrors);
    EXPECT_EQ(status->txtAlarm[9]->text(), "CPU-EEPROM read error");

    testkit::Press(menu->cmdHartMonitor);
    auto* errors = ctx->windows().find<frmErrors>();
    ASSERT_NE(errors, nullptr);
    ASSERT_TRUE(errors->isVisible());
    EXPECT_NE(errors->findChild<QLineEdit*>("txtTotal")->text(), "0");
    testkit::Press(menu->cmdClose);
    EXPECT_FALSE(ctx->windows().isLoaded("frmDiagnostics"));
    testkit::Press(errors->cmdClose);
    // The old menu pointer is no longer valid once the menu is unloaded, so the menu that returns
    // is looked up afresh.
    EXPECT_TRUE(ctx->windows().find<frmDiagnostics>()->isVisible());
}

TEST_F(DiagnosticsRoad, TheTrimWindowsOpenFromTheMenuAndTheServiceButton) {
    sim::TransmitterState nk = sim::Profile::nk();
    nk.memory.setByte(3, 943, 1);  // an application type with the turbidity functions
    frmAlku* alku = connect(std::move(nk));
    testkit::Press(alku->cmdDiagnostic);
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->cmdTurbidityTrim->isEnabled());
    testkit::Press(menu->cmdTurbidityTrim);
    auto* turbidity = ctx->windows().find<frmTrbdTrim>();
    ASSERT_NE(turbidity, nullptr);
    EXPECT_TRUE(turbidity->isVisible());
    EXPECT_EQ(turbidity->LblUserGain->text(), "1");
    testkit::Press(turbidity->cmdClose);

    testkit::Press(menu->cmdTempTrim);
    auto* temperature = ctx->windows().find<frmTempSensorTrim>();
    ASSERT_NE(temperature, nullptr);
    EXPECT_TRUE(temperature->isVisible());
    testkit::Press(temperature->cmdClose);

    // The second way to the turbidity trim starts at the start window itself, with no menu press
    // in between.
    testkit::Press(alku->findChild<QPushButton*>("testTrim"));
    EXPECT_TRUE(ctx->windows().isLoaded("frmTrbdTrim"));
}

TEST_F(DiagnosticsRoad, AnotherMakersTransmitterGoesToTheLoopTest) {
    // A plain form stands in under the name the start window opens, so the route is tested without
    // the real loop test. It must be registered before the press.
    ctx->windows().registerForm("frmCurrent", [] { return new platform::Form; });
    testkit::Press(connect(sim::Profile::otherMaker())->cmdDiagnostic);
    EXPECT_TRUE(ctx->windows().isLoaded("frmCurrent"));
    EXPECT_FALSE(ctx->windows().isLoaded("frmDiagnostics"));
}

}  // namespace
