// A user with integrated I/O: the start window's Start, the pin-selection window from the start
// window, pin 2 made the second loop and downloaded.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>

#include "e2e/StartedTransmitter.h"
#include "link/HgsFormat.h"
#include "support/UserInput.h"

namespace {

constexpr int kPort = 7;

using PinSelection = e2etest::StartedInProcess;

TEST_F(PinSelection, Pin2BecomesTheSecondLoopInTheTransmitter) {
    auto* pins = openPinSelection(start(kPort));
    ASSERT_NE(pins, nullptr);
    ASSERT_TRUE(pins->isVisible());
    ASSERT_FALSE(pins->LblNote->text().startsWith("Error")) << pins->LblNote->text().toStdString();

    EXPECT_EQ(pins->cmbPin2->currentIndex(), 1);  // the simulator starts with a digital input there
    pins->cmbPin2->setCurrentIndex(3);
    emit pins->cmbPin2->activated(3);
    EXPECT_EQ(pins->cmbPin3->currentIndex(), 3);
    testkit::Press(pins->cmdDownload);
    EXPECT_EQ(pins->LblNote->text(), "Ok...");
    EXPECT_EQ(read(786, HgsFormat::Byte), "3");
    EXPECT_EQ(read(814, HgsFormat::Byte), "3");
}

}  // namespace
