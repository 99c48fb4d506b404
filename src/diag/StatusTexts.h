#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The texts of the device status window: one per error, alarm and device-status flag, the
// prefixes that name where an EEPROM fault lies, and the list of what a factory reset restores.

enum class FlagWord { Error, Alarm };

// The memory address (area 12) of the source byte of an EEPROM flag bit (9, 10, 11); -1 for
// the other bits.
int FlagSourceAddress(int bit);
// "CPU-", "ADC-", ... for a source byte; empty for a value that names no source.
QString SourcePrefix(int source);
// The text of a set flag; bits 9 to 11 carry the prefix of their source byte, joined without
// a blank.
QString FlagText(FlagWord word, int bit, int source = 0);

// One shown byte of the command-144 answer: the field it fills and its text.
struct DeviceStatusRow {
    int byte;
    int field;
    const char* text;
};
inline constexpr int kDeviceStatusRows = 10;
const std::array<DeviceStatusRow, kDeviceStatusRows>& DeviceStatusRows();

// What a factory reset sets back, as the window lists it for a firmware date.
QStringList FactoryResetItems(std::int32_t firmwareDate);
