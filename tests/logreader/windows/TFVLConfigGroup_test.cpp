// The log page's configuration group against the simulated transmitter: what it shows of the
// device's logging configuration, the edits, Write and Read, and the writes the link refuses.

#include "logreader/windows/TFVLConfigGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

#include "logreader/windows/ConfigPageFixture.h"
#include "logreader/windows/TFVLItemsDialog.h"

namespace {

using configtest::ConfigPage;

constexpr int kConfig = 868;

// The device's configuration: 750 data pages, the mode, the interval (short) or the three
// intervals (long), and the logged slots (long) or the item mask (short).
void SetDeviceConfig(sim::MemoryImage& m, int mode, int interval, std::uint32_t mask = 0) {
    m.setI16(3, kConfig + 0, 250);
    m.setI16(3, kConfig + 2, 750);
    m.setByte(3, kConfig + 5, std::uint8_t(mode));
    m.setByte(3, kConfig + 6, std::uint8_t(interval));
    m.setI32(3, kConfig + 8, std::int32_t(mask));
}

class ShortConfigPage : public ConfigPage {};

TEST_F(ShortConfigPage, EditAndWriteTheShortConfiguration) {
    SetDeviceConfig(memory(), 0, 0);
    Connect();
    EXPECT_TRUE(control<QRadioButton>(12003).isChecked());
    EXPECT_FALSE(control<QRadioButton>(12006).isEnabled()) << "Trigger is never offered";
    EXPECT_EQ(control<QLineEdit>(12008).text(), "0 hours 0 minutes");
    EXPECT_EQ(control<QCheckBox>(12100).text(), "PV");
    EXPECT_EQ(control<QCheckBox>(12111).text(), "DI/DO");
    EXPECT_TRUE(control<QCheckBox>(12112).isHidden());

    click(12100);  // PV
    click(12101);  // mA
    EXPECT_FALSE(MarkedModified()) << "ticking an item leaves the caption";
    click(12004);  // Cyclic
    EXPECT_TRUE(MarkedModified());
    QComboBox& interval = control<QComboBox>(12007);
    interval.setCurrentIndex(3);
    emit interval.activated(3);  // "10 s"
    EXPECT_EQ(interval.currentText(), "10 s");
    EXPECT_EQ(control<QLineEdit>(12008).text(), "44 days 10 hours");

    click(12301);
    EXPECT_TRUE(MarkedModified()) << "until the device has taken the write";
    Settle();
    EXPECT_FALSE(MarkedModified());
    EXPECT_EQ(memory().byte(3, 873), 1);
    EXPECT_EQ(memory().byte(3, 874), 3);
    EXPECT_EQ(memory().i32(3, 876), 0x2400) << "bits 10 (PV) and 13 (mA) of type 126";
    EXPECT_EQ(memory().i16(3, 870), 750) << "the memory sizes are not written";

    // The device's own configuration comes back with Read, and the mark goes.
    memory().setI32(3, 876, 1 << 11);  // %-range
    click(12003);
    EXPECT_TRUE(MarkedModified());
    click(12300);
    EXPECT_FALSE(MarkedModified());
    Settle();
    EXPECT_TRUE(control<QRadioButton>(12004).isChecked());
    EXPECT_FALSE(control<QCheckBox>(12100).isChecked());
    EXPECT_TRUE(control<QCheckBox>(12102).isChecked());
}

TEST_F(ShortConfigPage, TabsShowTheAdvancedItemsAndTheEventCategories) {
    Connect();
    QTabBar& tabs = control<QTabBar>(12002);
    tabs.setCurrentIndex(1);
    EXPECT_EQ(control<QCheckBox>(12100).text(), "D1i");
    EXPECT_EQ(control<QCheckBox>(12102).text(), "D3");
    EXPECT_FALSE(control<QCheckBox>(12102).isEnabled()) << "D3..D5R: not with the short configuration";
    EXPECT_TRUE(control<QCheckBox>(12100).isEnabled());
    EXPECT_TRUE(control<QCheckBox>(12200).isHidden());
    tabs.setCurrentIndex(2);
    EXPECT_TRUE(control<QCheckBox>(12100).isHidden());
    EXPECT_FALSE(control<QCheckBox>(12200).isHidden());
    EXPECT_EQ(control<QCheckBox>(12205).text(), "Diagnos");
    EXPECT_TRUE(control<QCheckBox>(12200).isChecked());
    EXPECT_FALSE(control<QCheckBox>(12206).isChecked()) << "type 126 logs no digital I/O events";
    EXPECT_FALSE(control<QCheckBox>(12200).isEnabled());
    // While a word is pending, the tab cannot change.
    Link().CommandWord = word::kReadConfig;
    tabs.setCurrentIndex(0);
    EXPECT_EQ(tabs.currentIndex(), 2);
}

TEST_F(ShortConfigPage, ASubSecondIntervalShowsNoSelection) {
    SetDeviceConfig(memory(), 1, 16);  // 200 ms
    Connect();
    EXPECT_EQ(control<QComboBox>(12007).currentIndex(), -1);
}

// A write the link refuses: nothing reaches the device, the user is told, and the edits stay
// marked as not written.
TEST_F(ShortConfigPage, ARefusedWriteKeepsTheMark) {
    struct Case {
        int mode, interval;
        const char* message;
    };
    const Case cases[] = {
        {3, 3, "Configuration not written"},
        {1, 16, "Storage intervals shorter than 1 s not supported"},
    };
    SetDeviceConfig(memory(), 0, 0);
    Connect();
    for (const Case& k : cases) {
        group().SetConfigByte(cfg::kStorageMode, std::uint8_t(k.mode));
        group().SetConfigByte(cfg::kStorageInterval, std::uint8_t(k.interval));
        click(12301);
        dialogs->expectMessage(k.message);
        Settle();
        Settle();
        dialogs->verifyDone();
        EXPECT_TRUE(MarkedModified()) << k.message;
        EXPECT_EQ(memory().byte(3, 873), 0);
        EXPECT_EQ(memory().byte(3, 874), 0);
    }
}

// A read that fails leaves what the group showed; the caption keeps it marked as not the
// device's configuration, so that Write is not taken for writing back what was read.
TEST_F(ShortConfigPage, AFailedReadKeepsTheMark) {
    SetDeviceConfig(memory(), 0, 0);
    Connect();
    click(12004);  // Cyclic
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, kConfig));
    click(12300);
    EXPECT_FALSE(MarkedModified());
    dialogs->expectMessage("Logging configuration not read");
    Settle();
    Settle();
    dialogs->verifyDone();
    EXPECT_EQ(dialogs->messages().back().title, "Error");
    EXPECT_TRUE(MarkedModified());
    EXPECT_TRUE(control<QRadioButton>(12004).isChecked()) << "the edit stays";
}

class LongConfigPage : public ConfigPage {
protected:
    LongConfigPage() : ConfigPage(sim::Profile::logging(126, 2, 20161214)) {}
};

TEST_F(LongConfigPage, ItemBoxesShowTheConfigurationButAreEditedInTheDetails) {
    SetDeviceConfig(memory(), 1, 0);
    for (int s = 0; s < 24; ++s) memory().setByte(3, kConfig + 12 + s, 255);
    memory().setByte(3, kConfig + 12, 11);
    memory().setByte(3, kConfig + 13, 19);
    memory().setByte(3, kConfig + 36, 0b11110101);  // slots 0 and 1 medium
    memory().setByte(3, kConfig + 43, 5);           // medium 1 min
    Connect();
    EXPECT_TRUE(control<QCheckBox>(12100).isChecked());
    EXPECT_TRUE(control<QCheckBox>(12101).isChecked());
    EXPECT_FALSE(control<QCheckBox>(12102).isChecked());
    for (int b : {12100, 12101, 12102}) EXPECT_FALSE(control<QCheckBox>(b).isEnabled());
    EXPECT_EQ(control<QComboBox>(12007).currentText(), "1 min") << "the medium interval";
    EXPECT_TRUE(control<QPushButton>(14031).isEnabled());
}

}  // namespace
