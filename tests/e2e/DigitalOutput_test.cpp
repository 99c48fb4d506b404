// A user with integrated I/O: the start window's Start, the pin-selection window, then pin 1's
// digital output made a high-limit output with its limits and delays typed and downloaded.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "e2e/StartedTransmitter.h"
#include "io/frmDigOutput.h"
#include "link/HgsFormat.h"
#include "support/UserInput.h"

namespace {

constexpr int kPort = 8;
constexpr int kPin1 = 758;

using DigitalOutput = e2etest::StartedInProcess;

TEST_F(DigitalOutput, Pin1BecomesAHighLimitOutput) {
    auto* pins = openPinSelection(start(kPort));
    ASSERT_NE(pins, nullptr);
    ASSERT_EQ(pins->cmbPin1->currentIndex(), 2);  // the simulator's pin 1 is a digital output
    testkit::Press(pins->cmdSetPar1);
    auto* output = ctx->windows().find<frmDigOutput>();
    ASSERT_NE(output, nullptr);
    ASSERT_TRUE(output->isVisible());
    ASSERT_EQ(output->LblNote->text(), "Values read from the connected transmitter");

    output->cmbSelectDOut1->setCurrentIndex(1);
    emit output->cmbSelectDOut1->activated(1);
    output->cmbSource1->setCurrentIndex(3);
    emit output->cmbSource1->activated(3);
    output->txtNkIO1HiLimit->setText("75.5");
    output->txtNkIO1LoLimit->setText("12");
    output->txtNkIO1DeadBand->setText("2");
    output->txtNkIO1OnDelay->setText("7");
    output->txtNkIO1OffDelay->setText("9");
    output->txtRelayOverfeedTime->setText("600");
    testkit::Press(output->cmdDownload);
    EXPECT_EQ(output->LblNote->text(), "Values downloaded to the connected transmitter...");

    EXPECT_EQ(read(kPin1 + 1, HgsFormat::Byte), "1");
    EXPECT_EQ(read(kPin1 + 3, HgsFormat::Byte), "3");
    EXPECT_EQ(read(kPin1 + 4, HgsFormat::Float), "75.5");
    EXPECT_EQ(read(kPin1 + 8, HgsFormat::Float), "12");
    EXPECT_EQ(read(kPin1 + 12, HgsFormat::Float), "2");
    EXPECT_EQ(read(kPin1 + 16, HgsFormat::Int16), "7");
    EXPECT_EQ(read(kPin1 + 18, HgsFormat::Int16), "9");
    EXPECT_EQ(read(kPin1 + 20, HgsFormat::Int16), "600");
}

}  // namespace
