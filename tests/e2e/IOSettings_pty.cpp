// A user with integrated I/O: the simulated transmitter's program on a pseudo-terminal, the start
// window's Start, the pin-selection window from the start window, pin 2 made the second loop and
// downloaded.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <string>

#include "TestPaths.h"
#include "io/frmIOsetting.h"
#include "link/HgsFormat.h"
#include "link/clsComm.h"
#include "program/StartupFiles.h"
#include "shell/frmAlku.h"
#include "sim/NkSimProcess.h"
#include "support/kalvento/KalventoTest.h"

namespace {

constexpr int kPort = 7;

class PinSelectionOnPseudoTerminal : public testkit::KalventoTest {
protected:
    QString readByte(int address) {
        std::int32_t at = address;
        QString value;
        EXPECT_EQ(ctx->comm().haHGSData(0, 3, at, value, HgsFormat::Byte), 0);
        return value;
    }

    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
};

TEST_F(PinSelectionOnPseudoTerminal, Pin2BecomesTheSecondLoopInTheTransmitter) {
    QDir().mkpath(dataFolder());
    ASSERT_TRUE(nkSim.start({"--data-folder", dataFolder().toStdString(), "--port", std::to_string(kPort)}))
        << nkSim.error();
    ASSERT_TRUE(WriteSetupStp(dataFolder(), QString::number(kPort), 0));
    auto* alku = ctx->windows().show<frmAlku>();
    alku->findChild<QPushButton*>("cmdLe_Smart")->click();
    ASSERT_EQ(alku->startStatus().IdentStatus, "ok");

    alku->findChild<QPushButton*>("cmdTestIOSettings")->click();
    auto* pins = ctx->windows().find<frmIOsetting>();
    ASSERT_NE(pins, nullptr);
    ASSERT_TRUE(pins->isVisible());
    ASSERT_FALSE(pins->LblNote->text().startsWith("Error")) << pins->LblNote->text().toStdString();

    EXPECT_EQ(pins->cmbPin2->currentIndex(), 1);  // the simulator starts with a digital input there
    pins->cmbPin2->setCurrentIndex(3);
    emit pins->cmbPin2->activated(3);
    EXPECT_EQ(pins->cmbPin3->currentIndex(), 3);
    pins->cmdDownload->click();
    EXPECT_EQ(pins->LblNote->text(), "Ok...");
    EXPECT_EQ(readByte(786), "3");
    EXPECT_EQ(readByte(814), "3");
}

}  // namespace
