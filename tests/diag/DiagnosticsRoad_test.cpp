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

namespace {

class DiagnosticsRoad : public starttest::StartFixture {
protected:
    frmAlku* connect(sim::TransmitterState transmitter) {
        sim.useProfile(std::move(transmitter));
        auto* alku = ctx->windows().show<frmAlku>();
        alku->cmdLe_Smart->click();
        EXPECT_TRUE(alku->cmdDiagnostic->isVisible());
        return alku;
    }
    ~DiagnosticsRoad() override { ctx->serial().CommClose(starttest::kPort); }
};

TEST_F(DiagnosticsRoad, AnNkTransmitterLeadsThroughTheMenuToEveryBuiltWindow) {
    frmAlku* alku = connect(sim::Profile::nk());
    sim.state().statusFlags[11][9] = 1;
    sim.state().memory.setByte(12, 213, 1);
    alku->cmdDiagnostic->click();
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());

    menu->cmdDeviceStatus->click();
    auto* status = ctx->windows().find<frmDiag>();
    ASSERT_NE(status, nullptr);
    status->cmdReadErrors->click();
    EXPECT_EQ(status->txtAlarm[9]->text(), "CPU-EEPROM read error");

    menu->cmdHartMonitor->click();
    auto* errors = ctx->windows().find<frmErrors>();
    ASSERT_NE(errors, nullptr);
    ASSERT_TRUE(errors->isVisible());
    EXPECT_NE(errors->findChild<QLineEdit*>("txtTotal")->text(), "0");
    menu->cmdClose->click();
    EXPECT_FALSE(ctx->windows().isLoaded("frmDiagnostics"));
    errors->cmdClose->click();
    EXPECT_TRUE(ctx->windows().find<frmDiagnostics>()->isVisible());
}

TEST_F(DiagnosticsRoad, TheTrimWindowsOpenFromTheMenuAndTheServiceButton) {
    sim::TransmitterState nk = sim::Profile::nk();
    nk.memory.setByte(3, 943, 1);  // an application type with the turbidity functions
    frmAlku* alku = connect(std::move(nk));
    alku->cmdDiagnostic->click();
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->cmdTurbidityTrim->isEnabled());
    menu->cmdTurbidityTrim->click();
    auto* turbidity = ctx->windows().find<frmTrbdTrim>();
    ASSERT_NE(turbidity, nullptr);
    EXPECT_TRUE(turbidity->isVisible());
    EXPECT_EQ(turbidity->LblUserGain->text(), "1");
    turbidity->cmdClose->click();

    menu->cmdTempTrim->click();
    auto* temperature = ctx->windows().find<frmTempSensorTrim>();
    ASSERT_NE(temperature, nullptr);
    EXPECT_TRUE(temperature->isVisible());
    temperature->cmdClose->click();

    alku->findChild<QPushButton*>("testTrim")->click();
    EXPECT_TRUE(ctx->windows().isLoaded("frmTrbdTrim"));
}

TEST_F(DiagnosticsRoad, AnotherMakersTransmitterGoesToTheLoopTest) {
    ctx->windows().registerForm("frmCurrent", [] { return new platform::Form; });
    connect(sim::Profile::otherMaker())->cmdDiagnostic->click();
    EXPECT_TRUE(ctx->windows().isLoaded("frmCurrent"));
    EXPECT_FALSE(ctx->windows().isLoaded("frmDiagnostics"));
}

}  // namespace
