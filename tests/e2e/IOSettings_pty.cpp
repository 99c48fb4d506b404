// A user with integrated I/O: the simulated transmitter's program on a pseudo-terminal, the start
// window's Start, the pin-selection window from the start window, pin 2 made the second loop and
// downloaded.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <string>

#include "e2e/StartedOnPseudoTerminal.h"
#include "io/frmIOsetting.h"
#include "link/HgsFormat.h"
#include "shell/frmAlku.h"

namespace {

constexpr int kPort = 7;

using PinSelectionOnPseudoTerminal = e2etest::StartedOnPseudoTerminal;

TEST_F(PinSelectionOnPseudoTerminal, Pin2BecomesTheSecondLoopInTheTransmitter) {
    auto* alku = start(kPort);
    ASSERT_NE(alku, nullptr);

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
    EXPECT_EQ(read(786, HgsFormat::Byte), "3");
    EXPECT_EQ(read(814, HgsFormat::Byte), "3");
}

}  // namespace
