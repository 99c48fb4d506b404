/*
 * Checks how a port list's display texts are read and built. One group parses a port number out of
 * one list text, another turns system port names into entries with a text and a number, and the
 * last formats a number. The entry tests share one set of names and a fake FTDI lookup, so the
 * differences between their results come from the list variant and the device count.
 */
#include <gtest/gtest.h>

#include "ui/PortList.h"

namespace {

struct ItemCase {
    const char* entry;
    double port;
};

class PortFromListItemTest : public testing::TestWithParam<ItemCase> {};

TEST_P(PortFromListItemTest, ReadsTheNumberAfterTheFirstCom) {
    EXPECT_EQ(PortFromListItem(GetParam().entry), GetParam().port) << GetParam().entry;
}

INSTANTIATE_TEST_SUITE_P(Entries, PortFromListItemTest,
                         testing::Values(ItemCase{"Communications Port (COM12)", 12},
                                         ItemCase{"USB Serial Port (COM5) : FT232R USB UART", 5},
                                         // The last character is always left off, digits or not.
                                         ItemCase{"Some port COM12", 1}, ItemCase{"Bluetooth link", 0},
                                         ItemCase{"Port (COMx)", 0}, ItemCase{"COM", 0}, ItemCase{"", 0},
                                         ItemCase{"Port (COM3) COM4)", 3}));

// The virtual and the printer port are there to be dropped: neither turns up in the full lists
// expected below. The four-digit port is there for the digit limit on the stored number.
const QString kNames[] = {
    "Communications Port (COM1)", "Virtual COM Port (COM9)", "Printer Port (LPT1)",
    "USB Serial Port (COM33)",    "USB Serial Port (COM34)", "Linked Port (COM1234)",
};

// Answers for indexes 0 to count - 1 and gives nullopt from count on, so Devices(0) stands for no
// FTDI device.
FtdiDescription Devices(int count) {
    return [count](int index) -> std::optional<QString> {
        if (index >= count) return std::nullopt;
        return QString("FTDI %1").arg(index);
    };
}

std::vector<QString> Texts(const std::vector<PortListEntry>& entries) {
    std::vector<QString> texts;
    for (const PortListEntry& e : entries) texts.push_back(e.text);
    return texts;
}

TEST(PortListEntries, EachListDescribesItsUsbDevicesItsOwnWay) {
    using V = PortListVariant;
    using T = std::vector<QString>;
    // Both USB ports get device 0 here, while CompanionStart below moves on to device 1 for the
    // second port.
    EXPECT_EQ(Texts(PortListEntries(V::SettingsLoad, kNames, Devices(2))),
              (T{"Communications Port (COM1)", "USB Serial Port (COM33) : FTDI 0",
                 "USB Serial Port (COM34) : FTDI 0", "Linked Port (COM1234)"}));
    EXPECT_EQ(Texts(PortListEntries(V::CompanionStart, kNames, Devices(2))),
              (T{"Communications Port (COM1)", "USB Serial Port (COM33) : FTDI 0",
                 "USB Serial Port (COM34) : FTDI 1", "Linked Port (COM1234)"}));
    // The second USB port asks for index 1, which a count of 1 does not have, so its name stays
    // without a description.
    EXPECT_EQ(Texts(PortListEntries(V::CompanionStart, kNames, Devices(1)))[2], "USB Serial Port (COM34)");
    // Without an FTDI device the firmware list leaves USB devices out; the others name them.
    EXPECT_EQ(Texts(PortListEntries(V::FirmwareUpdate, kNames, Devices(0))),
              (T{"Communications Port (COM1)", "Linked Port (COM1234)"}));
    EXPECT_EQ(Texts(PortListEntries(V::SettingsRefresh, kNames, Devices(0)))[1], "USB Serial Port (COM33)");
}

TEST(PortListEntries, RecordAtMostThreeDigitsOfThePortNumber) {
    const std::vector<PortListEntry> entries =
        PortListEntries(PortListVariant::SettingsLoad, kNames, Devices(0));
    std::vector<int> numbers;
    for (const PortListEntry& e : entries) numbers.push_back(e.portNumber);
    // COM1234 is stored as 123, although the entry's text still shows all four digits.
    EXPECT_EQ(numbers, (std::vector<int>{1, 33, 34, 123}));
}

TEST(PortNumberText, IsTheShortestDecimalForm) {
    EXPECT_EQ(PortNumberText(4), "4");
    EXPECT_EQ(PortNumberText(120), "120");
    EXPECT_EQ(PortNumberText(0), "0");
}

}  // namespace
