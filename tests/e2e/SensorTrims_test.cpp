// A user trims the turbidity sensor and the sensor temperature of a connected transmitter: the
// start window's Start, the service button to the turbidity trim with its whole wizard, then the
// diagnostics menu to the temperature trim.

#include <gtest/gtest.h>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "diag/frmDiagnostics.h"
#include "diag/frmTempSensorTrim.h"
#include "diag/frmTrbdTrim.h"
#include "e2e/StartedTransmitter.h"
#include "link/HgsFormat.h"
#include "support/UserInput.h"

namespace {

constexpr int kPort = 9;

using SensorTrims = e2etest::StartedInProcess;

TEST_F(SensorTrims, TheTurbidityWizardLeavesANewOffsetAndGain) {
    frmAlku* alku = start(kPort);
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->findChild<QPushButton*>("testTrim"));
    auto* trim = ctx->windows().find<frmTrbdTrim>();
    ASSERT_NE(trim, nullptr);
    ASSERT_TRUE(trim->isVisible());
    EXPECT_EQ(trim->LblUserOffset->text(), "0");
    EXPECT_EQ(trim->LblUserGain->text(), "1");

    testkit::Press(trim->cmdStartTrim);
    testkit::Press(trim->cmdOk);
    testkit::Press(trim->cmdOk);
    clock->runTimersFor(0);
    EXPECT_EQ(trim->txtMeasValue->text(), "30.0");  // the simulator's live value in clear water
    testkit::Press(trim->cmdOk);
    EXPECT_EQ(trim->LblUserOffset->text(), "-30");
    for (int i = 0; i < 4; ++i) testkit::Press(trim->cmdOk);  // the span trim, at the value the zero trim left
    EXPECT_EQ(trim->txtNote->toPlainText(), trim->TrimTexts[11]);

    EXPECT_EQ(read(362, HgsFormat::Float, 1), "-30");
    EXPECT_EQ(read(358, HgsFormat::Float, 1), trim->LblUserGain->text());
    EXPECT_NE(trim->LblUserGain->text(), "1");
}

TEST_F(SensorTrims, TheSensorTemperatureTrimReachesTheMonitor) {
    frmAlku* alku = start(kPort);
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->findChild<QPushButton*>("cmdDiagnostic"));
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    testkit::Press(menu->cmdTempTrim);
    auto* trim = ctx->windows().find<frmTempSensorTrim>();
    ASSERT_NE(trim, nullptr);
    ASSERT_TRUE(trim->isVisible());

    trim->txtTempSen->setText("22.75");
    testkit::Press(trim->cmdTempSen);
    EXPECT_EQ(trim->txtStatus->text(), "Trim action ready, check values, click 'Start' button.");
    testkit::Press(trim->cmdMittaa1);
    // The reads before the first round, one per pass, then the round.
    for (int i = 0; i < 30 && !trim->txtSV[0]->text().startsWith("22.75"); ++i) clock->runTimersFor(0);
    EXPECT_TRUE(trim->txtSV[0]->text().startsWith("22.75 ")) << trim->txtSV[0]->text().toStdString();
    testkit::Press(trim->cmdStop);
}

}  // namespace
