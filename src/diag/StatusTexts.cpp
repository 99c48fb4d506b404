/*
 * Holds the fixed texts for the status flags and the factory reset list, and the rules that pick
 * among them; nothing here talks to the device. A flag's bit number is the index into its word's
 * table. For an EEPROM flag the caller first asks for the source address, reads that byte itself
 * and passes it back in, and the text then gets its prefix.
 */
#include "diag/StatusTexts.h"

namespace {

// Bits 9 to 11 take their prefix from the source byte; their base texts stand here.
constexpr const char* kErrorTexts[16] = {
    "Primary variable error",
    "Sensor Temp error",
    "Electronic Temp error",
    "Primary variable out of limits",
    "Output current saturated",
    "AD-converter error (bit 5)",
    "EW1, bit 6",
    "EW1, bit 7",
    "AD-converter start up error (bit 8)",
    "EEPROM read error",
    "EEPROM write error",
    "EEPROM cal.values error",
    "HART-error",
    "Internal error",
    "Overfeed timeout",
    "Configuration changed",
};

// The position in the table is the bit number, so entries must not be moved or dropped. Bits 9 to
// 11 hold only the base text here too.
constexpr const char* kAlarmTexts[16] = {
    "Sensor value out of limits",
    "Sensor temp. error",
    "Electronic temp. error",
    "PV value out of range",
    "Output current out of range",
    "AD StartUp Error (bit 5)",
    "PV value out of range",
    "AW1, bit 7",
    "AD StartUp Error (bit 8)",
    "EEPROM read error",
    "EEPROM write error",
    "EEPROM cal.values error",
    "HART- data error",
    "AW1, bit 13",
    "AW1, bit14",
    "Configuration changed",
};

// The inner runs of blanks line the texts up under their short codes: keep them as they are.
constexpr std::array<DeviceStatusRow, kDeviceStatusRows> kDeviceStatusTable{{
    {0, 3, "CPUEE ER   CPU EEPROM error"},
    {1, 4, "ADSEN ER   AD-pressure error"},
    {2, 5, "AD TS ER   AD-sensor temperature error"},
    {3, 6, "AD TH ER   AD-electronics temperature error"},
    {4, 7, "ELD R ER   Electronics diff-el transmitter don't get reference"},
    {5, 0, "SCI ERR    Error in character receiving"},
    {6, 1, "AD ERR     AD converter error"},
    {7, 2, "HA FR ER   HART frame error"},
    {8, 8, "HA DA ER   Error in HART data"},
    {9, 10, "ADCEE ER  AD EEPROM error"},
}};

// The last firmware whose factory reset also sets the tag back.
constexpr std::int32_t kLastFirmwareResettingTag = 20130514;

}  // namespace

// A result of -1 also tells FlagText that the bit takes no prefix, so a new address here changes
// the text as well.
int FlagSourceAddress(int bit) {
    switch (bit) {
        case 9:
            return 213;
        case 10:
            return 215;
        case 11:
            return 214;
        default:
            return -1;
    }
}

// The values add up: 1 is CPU, 2 is ADC and 8 is I/O, so 11 = 1 + 2 + 8 names all three. The whole
// value must match, so 0, 4 or 5 gives no prefix.
QString SourcePrefix(int source) {
    switch (source) {
        case 1:
            return "CPU-";
        case 2:
            return "ADC-";
        case 3:
            return "CPU and ADC-";
        case 8:
            return "I/O-";
        case 9:
            return "CPU and I/O-";
        case 10:
            return "ADC and I/O-";
        case 11:
            return "CPU, ADC and I/O-";
        default:
            return {};
    }
}

QString FlagText(FlagWord word, int bit, int source) {
    // Keeps a bit outside 0 to 15 from reading past the 16 entries.
    if (bit < 0 || bit > 15) return {};
    const QString text = (word == FlagWord::Error ? kErrorTexts : kAlarmTexts)[bit];
    return FlagSourceAddress(bit) < 0 ? text : SourcePrefix(source) + text;
}

// The reference points to a constant table that lasts as long as the program, so callers may keep
// it.
const std::array<DeviceStatusRow, kDeviceStatusRows>& DeviceStatusRows() {
    return kDeviceStatusTable;
}

QStringList FactoryResetItems(std::int32_t firmwareDate) {
    const QString dashes(34, '-');
    QStringList items{dashes, "- Recipes and calibrations", "- I/O settings", "- Sensor trim",
                      "- HART Polling Address (0)", "- HART Burst Mode (OFF)", "- PV Unit (%)",
                      "- Led current % (50%)", "- Alarm current (3.7 mA)", "- Write protect (OFF)",
                      // The factory password is not shown in the clear.
                      "- Device password (factory default)", "- Language (English)", "- Date (1-1-2007)"};
    // The date is a number in year, month, day order, so a plain comparison follows the calendar:
    // 20130514 still lists the tag, 20130515 does not.
    if (firmwareDate <= kLastFirmwareResettingTag) items << "- Tag (--------)";
    items << "- Descriptor (NK-SERIES)"
          << "- Message (SMART TRANSMITTER)" << dashes;
    return items;
}
