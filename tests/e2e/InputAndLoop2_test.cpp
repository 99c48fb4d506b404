// A user with integrated I/O: the start window's Start, the pin-selection window, then pin 2's
// digital input given a function and pin 3's second current loop a source, range and damping, each
// downloaded.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "e2e/StartedTransmitter.h"
#include "io/frmDigInput.h"
#include "io/frmIout2.h"
#include "link/HgsFormat.h"
#include "support/UserInput.h"

namespace {

constexpr int kPort = 9;

using InputAndLoop2 = e2etest::StartedInProcess;

TEST_F(InputAndLoop2, AnInputFunctionAndTheSecondLoopReachTheTransmitter) {
    auto* pins = openPinSelection(start(kPort));
    ASSERT_NE(pins, nullptr);
    ASSERT_EQ(pins->cmbPin2->currentIndex(), 1);  // the simulator's pin 2 is a digital input
    ASSERT_EQ(pins->cmbPin3->currentIndex(), 3);  // and pin 3 the second loop

    testkit::Press(pins->cmdSetPar2);
    auto* input = ctx->windows().find<frmDigInput>();
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->isVisible());
    ASSERT_FALSE(input->LblNote->text().startsWith("Error")) << input->LblNote->text().toStdString();
    input->cmbDI1->setCurrentIndex(1);  // function 7
    testkit::Press(input->OptionSwitchMode[1]);
    testkit::Press(input->cmdDownload);
    EXPECT_EQ(input->LblNote->text(), "");
    EXPECT_EQ(read(787, HgsFormat::Byte), "7");
    EXPECT_EQ(read(788, HgsFormat::Byte), "1");
    testkit::Press(input->cmdClose);

    testkit::Press(pins->cmdSetPar3);
    auto* loop = ctx->windows().find<frmIout2>();
    ASSERT_NE(loop, nullptr);
    ASSERT_TRUE(loop->isVisible());
    loop->cmbSource->setCurrentIndex(3);  // the loop current
    emit loop->cmbSource->activated(3);
    loop->txtLRV2->setText("4");
    loop->txtURV2->setText("20");
    loop->txtDamping->setText("2,5");
    testkit::Press(loop->cmdDownload);
    EXPECT_EQ(loop->LblNote->text(), "Ok...");
    EXPECT_EQ(read(539, HgsFormat::Byte), "3");
    EXPECT_EQ(read(550, HgsFormat::Float), "4");
    EXPECT_EQ(read(546, HgsFormat::Float), "20");
    EXPECT_EQ(read(542, HgsFormat::Float), "2.5");
}

}  // namespace
