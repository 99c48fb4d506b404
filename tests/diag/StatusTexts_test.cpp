// The flag texts and their EEPROM source prefixes, and the factory-reset list.

#include <gtest/gtest.h>

#include "diag/StatusTexts.h"

namespace {

// Checks the functions that turn flag bits and a firmware number into display text.
// FlagSourceAddress tells where the source of a bit is kept, and the value found there goes into
// FlagText, which puts the matching prefix before the flag's own text. The device status rows and
// the reset list are fixed wording, compared character by character.
TEST(StatusTexts, EverySourceValueGivesItsPrefixJoinedWithoutABlank) {
    const struct {
        int source;
        const char* text;
    } cases[] = {
        {1, "CPU-EEPROM read error"},
        {2, "ADC-EEPROM read error"},
        {3, "CPU and ADC-EEPROM read error"},
        {8, "I/O-EEPROM read error"},
        {9, "CPU and I/O-EEPROM read error"},
        {10, "ADC and I/O-EEPROM read error"},
        {11, "CPU, ADC and I/O-EEPROM read error"},
        {0, "EEPROM read error"},
        {4, "EEPROM read error"},
        {255, "EEPROM read error"},
    };
    // The sources add up: 1 is CPU, 2 is ADC and 8 is I/O, so 11 = 1 + 2 + 8 names all three.
    // Values outside these sums, 4 and 255 included, give the bare text.
    for (const auto& c : cases) EXPECT_EQ(FlagText(FlagWord::Error, 9, c.source), c.text) << c.source;
}

TEST(StatusTexts, OnlyTheThreeEepromFlagsTakeAPrefix) {
    EXPECT_EQ(FlagSourceAddress(9), 213);
    EXPECT_EQ(FlagSourceAddress(10), 215);
    EXPECT_EQ(FlagSourceAddress(11), 214);
    EXPECT_EQ(FlagText(FlagWord::Alarm, 11, 2), "ADC-EEPROM cal.values error");
    // -1 says that the bit has no source to read.
    for (int bit : {0, 8, 12, 15}) EXPECT_EQ(FlagSourceAddress(bit), -1) << bit;
    // A source passed with a bit that takes no prefix is ignored.
    EXPECT_EQ(FlagText(FlagWord::Error, 12, 9), "HART-error");
    // Two alarm bits share a text.
    EXPECT_EQ(FlagText(FlagWord::Alarm, 3), "PV value out of range");
    EXPECT_EQ(FlagText(FlagWord::Alarm, 6), "PV value out of range");
    EXPECT_EQ(FlagText(FlagWord::Alarm, 14), "AW1, bit14");
}

TEST(StatusTexts, TheDeviceStatusTextsKeepTheirInnerBlanks) {
    const auto& rows = DeviceStatusRows();
    EXPECT_STREQ(rows[5].text, "SCI ERR    Error in character receiving");
    EXPECT_STREQ(rows[6].text, "AD ERR     AD converter error");
    EXPECT_STREQ(rows[9].text, "ADCEE ER  AD EEPROM error");
    EXPECT_STREQ(rows[0].text, "CPUEE ER   CPU EEPROM error");
}

TEST(StatusTexts, TheTagIsResetUpToFirmware20130514) {
    const QStringList old = FactoryResetItems(20130514);
    EXPECT_TRUE(old.contains("- Tag (--------)"));
    EXPECT_FALSE(FactoryResetItems(20130515).contains("- Tag (--------)"));
    EXPECT_EQ(old.first(), QString(34, '-'));
    EXPECT_EQ(old.last(), QString(34, '-'));
    // The position matters too: the tag comes directly after the date.
    EXPECT_EQ(old.indexOf("- Tag (--------)"), old.indexOf("- Date (1-1-2007)") + 1);
    EXPECT_TRUE(old.contains("- Device password (factory default)"));
}

}  // namespace
