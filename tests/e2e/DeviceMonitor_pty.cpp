// A user watches the signal chain: the simulated transmitter's program on a pseudo-terminal, the
// start window's Start, the diagnostics menu, the device status window's monitor button, then
// Start, a few cycles and Stop.

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>

#include "diag/frmDiag.h"
#include "diag/frmDiagnostics.h"
#include "e2e/StartedOnPseudoTerminal.h"
#include "link/modCOMM.h"
#include "monitor/frmDevMonitor.h"

namespace {

constexpr int kPort = 14;

using DeviceMonitorOnPseudoTerminal = e2etest::StartedOnPseudoTerminal;

TEST_F(DeviceMonitorOnPseudoTerminal, RunsCyclesUntilStopAndShowsTheTransmittersValues) {
    frmAlku* alku = start(kPort);
    ASSERT_NE(alku, nullptr);
    alku->findChild<QPushButton*>("cmdDiagnostic")->click();
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    // The simulated transmitter's application type has no turbidity functions, so the menu's
    // monitor button is off; the device status window opens the monitor all the same.
    EXPECT_FALSE(menu->cmdMeasMonitor->isEnabled());
    menu->cmdDeviceStatus->click();
    auto* status = ctx->windows().find<frmDiag>();
    ASSERT_NE(status, nullptr);
    status->cmdDevMonitor->click();
    auto* w = ctx->windows().find<frmDevMonitor>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());

    w->cmdStart->click();
    for (int i = 0; i < 200 && w->cycleNumber() < 3; ++i) clock->runTimersFor(100);
    EXPECT_GE(w->cycleNumber(), 3);
    for (QLineEdit* box : {w->txtStemp, w->txtEtemp, w->txtIout1, w->txtIout2, w->txtSenTempAD, w->txtNkD1,
                           w->txtNkPV, w->txtNkUUV}) {
        EXPECT_FALSE(box->text().isEmpty()) << box->objectName().toStdString();
        EXPECT_NE(box->text(), "XXXXXXXXXX") << box->objectName().toStdString();
        EXPECT_NE(box->text(), "?") << box->objectName().toStdString();
    }
    EXPECT_TRUE(w->txtIout1->text().endsWith(" mA"));

    w->cmdStop->click();
    clock->runTimersFor(5000);
    EXPECT_FALSE(w->cycling());
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_EQ(ctx->state().RunningWindows.DevMonitorRunning, 0);
    ctx->windows().unloadAll();
    ctx->serial().CommClose(kPort);
}

}  // namespace
