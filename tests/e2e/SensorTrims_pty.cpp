// A user trims the turbidity sensor and the sensor temperature of the simulated transmitter's
// program on a pseudo-terminal: the start window's Start, the service button to the turbidity
// trim with its whole wizard, then the diagnostics menu to the temperature trim.

#include <gtest/gtest.h>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "TestPaths.h"
#include "diag/frmDiagnostics.h"
#include "diag/frmTempSensorTrim.h"
#include "diag/frmTrbdTrim.h"
#include "link/HgsFormat.h"
#include "link/clsComm.h"
#include "program/StartupFiles.h"
#include "shell/frmAlku.h"
#include "sim/NkSimProcess.h"
#include "support/kalvento/KalventoTest.h"

namespace {

// Runs nk-sim as a separate process and clicks through Kalvento's windows against it, so each trim
// travels over a real serial link and back. Both tests begin with startCommunication(), which must
// succeed before any window has a transmitter to talk to. The turbidity test then compares the
// window's labels with values read from transmitter memory, while the temperature test waits for
// the trimmed value in the monitor's text field.
constexpr int kPort = 9;

class SensorTrimsOnPseudoTerminal : public testkit::KalventoTest {
protected:
    QString read(std::int16_t area, int address, std::int16_t format) {
        std::int32_t at = address;
        QString value;
        EXPECT_EQ(ctx->comm().haHGSData(0, area, at, value, format), 0);
        return value;
    }
    // The folder has to exist before nk-sim gets it as its data folder and before setup.stp is
    // written there, and nk-sim has to run before the click. Failures are EXPECTs because ASSERT
    // needs a function returning void, so the caller continues after one.
    frmAlku* startCommunication() {
        QDir().mkpath(dataFolder());
        EXPECT_TRUE(
            nkSim.start({"--data-folder", dataFolder().toStdString(), "--port", std::to_string(kPort)}))
            << nkSim.error();
        EXPECT_TRUE(WriteSetupStp(dataFolder(), QString::number(kPort), 0));
        auto* alku = ctx->windows().show<frmAlku>();
        alku->findChild<QPushButton*>("cmdLe_Smart")->click();
        EXPECT_EQ(alku->startStatus().IdentStatus, "ok");
        return alku;
    }

    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
};

TEST_F(SensorTrimsOnPseudoTerminal, TheTurbidityWizardLeavesANewOffsetAndGain) {
    frmAlku* alku = startCommunication();
    alku->findChild<QPushButton*>("testTrim")->click();
    auto* trim = ctx->windows().find<frmTrbdTrim>();
    ASSERT_NE(trim, nullptr);
    ASSERT_TRUE(trim->isVisible());
    EXPECT_EQ(trim->LblUserOffset->text(), "0");
    EXPECT_EQ(trim->LblUserGain->text(), "1");

    trim->cmdStartTrim->click();
    trim->cmdOk->click();
    trim->cmdOk->click();
    clock->runTimersFor(0);
    EXPECT_EQ(trim->txtMeasValue->text(), "30.0");  // the simulator's live value in clear water
    trim->cmdOk->click();
    // The live value is 30.0 where zero is wanted, so the offset becomes 0 - 30 = -30.
    EXPECT_EQ(trim->LblUserOffset->text(), "-30");
    for (int i = 0; i < 4; ++i) trim->cmdOk->click();  // the span trim, at the value the zero trim left
    EXPECT_EQ(trim->txtNote->toPlainText(), trim->TrimTexts[11]);

    EXPECT_EQ(read(1, 362, HgsFormat::Float), "-30");
    EXPECT_EQ(read(1, 358, HgsFormat::Float), trim->LblUserGain->text());
    // Without this check, a span trim that changed nothing would pass, since label and memory
    // would both still hold 1.
    EXPECT_NE(trim->LblUserGain->text(), "1");
}

TEST_F(SensorTrimsOnPseudoTerminal, TheSensorTemperatureTrimReachesTheMonitor) {
    frmAlku* alku = startCommunication();
    alku->findChild<QPushButton*>("cmdDiagnostic")->click();
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    menu->cmdTempTrim->click();
    auto* trim = ctx->windows().find<frmTempSensorTrim>();
    ASSERT_NE(trim, nullptr);
    ASSERT_TRUE(trim->isVisible());

    trim->txtTempSen->setText("22.75");
    trim->cmdTempSen->click();
    EXPECT_EQ(trim->txtStatus->text(), "Trim action ready, check values, click 'Start' button.");
    trim->cmdMittaa1->click();
    // Stops early once the value arrives. The check below also wants the space, so 22.751 would
    // end the loop yet fail.
    for (int i = 0; i < 3 && !trim->txtSV[0]->text().startsWith("22.75"); ++i)
        clock->runTimersFor(0);
    EXPECT_TRUE(trim->txtSV[0]->text().startsWith("22.75 ")) << trim->txtSV[0]->text().toStdString();
    trim->cmdStop->click();
}

}  // namespace
