// The user's first path: the simulated transmitter on a pseudo-terminal behind ports/COMn,
// setup.stp naming that port, and the start window's Start button.

#include <gtest/gtest.h>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "link/modCOMM.h"
#include "program/StartupFiles.h"
#include "shell/frmAlku.h"
#include "sim/NkSimProcess.h"
#include "support/kalvento/KalventoTest.h"

namespace {

constexpr int kPort = 7;

class StartOnPseudoTerminal : public testkit::KalventoTest {
protected:
    void startSimulator() {
        QDir().mkpath(dataFolder());
        ASSERT_TRUE(
            nkSim.start({"--data-folder", dataFolder().toStdString(), "--port", std::to_string(kPort)}))
            << nkSim.error();
    }

    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
};

TEST_F(StartOnPseudoTerminal, StartConnectsTheSimulatedTransmitter) {
    startSimulator();
    ASSERT_TRUE(WriteSetupStp(dataFolder(), QString::number(kPort), 0));
    auto* alku = ctx->windows().show<frmAlku>();
    alku->findChild<QPushButton*>("cmdLe_Smart")->click();

    EXPECT_EQ(alku->startStatus().PortStatus, "ok");
    EXPECT_EQ(alku->startStatus().IdentStatus, "ok");
    EXPECT_TRUE(alku->findChild<QPushButton*>("cmdConfiguration")->isVisible());
    EXPECT_TRUE(alku->txtResponse->toPlainText().contains("NKM,  Serial no.  74565. COM7"))
        << alku->txtResponse->toPlainText().toStdString();
    EXPECT_TRUE(ctx->serial().IsMarkedOpen(kPort));
}

}  // namespace
