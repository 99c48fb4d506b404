// The user's first path: the simulated transmitter on a pseudo-terminal behind ports/COMn,
// setup.stp naming that port, and the start window's Start button.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "configwin/frmUniConfig.h"
#include "diag/frmDiag.h"
#include "diag/frmDiagnostics.h"
#include "e2e/StartedTransmitter.h"
#include "monitor/frmRecorder.h"
#include "support/UserInput.h"

namespace {

constexpr int kPort = 7;

using StartOnPseudoTerminal = e2etest::StartedOnPseudoTerminal;

TEST_F(StartOnPseudoTerminal, StartConnectsTheSimulatedTransmitter) {
    frmAlku* alku = start(kPort);
    ASSERT_NE(alku, nullptr);
    EXPECT_EQ(alku->startStatus().PortStatus, "ok");
    EXPECT_EQ(alku->startStatus().IdentStatus, "ok");
    EXPECT_TRUE(alku->findChild<QPushButton*>("cmdConfiguration")->isVisible());
    EXPECT_TRUE(alku->txtResponse->toPlainText().contains("NKM,  Serial no.  74565. COM7"))
        << alku->txtResponse->toPlainText().toStdString();
    EXPECT_TRUE(ctx->serial().IsMarkedOpen(kPort));
}

// Start, then Recorder: the recorder window reads the transmitter's settings over the real port.
TEST_F(StartOnPseudoTerminal, TheRecorderOpensWithTheTransmittersSettings) {
    frmAlku* alku = start(kPort);
    ASSERT_NE(alku, nullptr);
    ASSERT_TRUE(alku->findChild<QPushButton*>("cmdRecorder")->isVisible());
    testkit::Press(alku->findChild<QPushButton*>("cmdRecorder"));

    auto* w = ctx->windows().find<frmRecorder>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_EQ(w->txtTag->text(), "NK-SIM  ");
    EXPECT_EQ(w->txtPunit->text(), "FU");
    EXPECT_EQ(w->txtURange->text(), "100");  // recipe 1, linear
    EXPECT_EQ(w->txtLRange->text(), "0");
    EXPECT_EQ(w->cmbTimeScale->currentText(), "1 sec.");
    EXPECT_EQ(ctx->recorder().CurrentRecipe, 1);
}

// The start window's "BC" button opens the basic configuration window, which uploads from the
// transmitter; a tag written with W is what the transmitter answers when read again.
TEST_F(StartOnPseudoTerminal, BasicConfigurationWindowWritesTheTag) {
    frmAlku* alku = start(kPort);
    ASSERT_NE(alku, nullptr);

    testkit::Press(alku->findChild<QPushButton*>("Command2"));
    auto* basic = ctx->windows().find<frmUniConfig>();
    ASSERT_NE(basic, nullptr);
    EXPECT_TRUE(basic->isVisible());
    EXPECT_EQ(basic->txtTag->text(), "NK-SIM  ");
    EXPECT_EQ(basic->txtDamping->text(), " 2");
    EXPECT_EQ(basic->lblCap[33]->text(), " 4000.00");

    basic->txtTag->setText("pty-7");
    testkit::Press(basic->findChild<QPushButton*>("cmdWriteTDD"));
    basic->txtTag->clear();
    testkit::Press(basic->findChild<QPushButton*>("cmdReadTDD"));
    EXPECT_EQ(basic->txtTag->text(), "PTY-7   ");
}

// From the start window through the diagnostics menu to the device status window.
TEST_F(StartOnPseudoTerminal, TheDiagnosticsButtonLeadsToTheDeviceStatus) {
    frmAlku* alku = start(kPort);
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->findChild<QPushButton*>("cmdDiagnostic"));
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    testkit::Press(menu->cmdDeviceStatus);
    auto* status = ctx->windows().find<frmDiag>();
    ASSERT_NE(status, nullptr);
    testkit::Press(status->cmdReadStatus);
    EXPECT_EQ(status->Text1[9]->text(), "No errors");
    testkit::Press(menu->cmdHartMonitor);
    EXPECT_TRUE(ctx->windows().find("frmErrors")->isVisible());
    ctx->serial().CommClose(kPort);
}

}  // namespace
