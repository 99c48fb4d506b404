#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

#include "link/HartResult.h"

class ProgramContext;
struct RtcRecord;

// The system settings without the window: the entries of its lists, how the LED current shows,
// the real-time clock record and the memory values it reads and writes.

// The LED current levels of the level list, in percent, by entry.
inline constexpr std::array<std::int16_t, 5> kLedLevels{30, 40, 50, 60, 70};
inline constexpr int kDefaultLedLevel = 2;  // "DEFAULT"

QStringList LedLevelEntries();
QStringList BurstEntries();
QStringList BurstOptionEntries();   // memory byte 3:370 = entry + 1; "OFF" last
QStringList PollAddressEntries();   // "0: Normal mode", 1 to 15 multi-drop addresses, "?"
QStringList WriteProtectEntries();  // "OFF", "ON", "?"
inline constexpr int kPollAddressUnknown = 16;
inline constexpr int kWriteProtectUnknown = 2;
inline constexpr int kBurstOptionOff = 3;

// The model family: the first two characters of the order code, "XX" when command 139 failed.
QString ModelFamily(HartResult orderCodeRead, const QString& orderCode);

// How the LED current shows after a read: an NK transmitter holding one of the five levels
// shows the level list (entry `level`); any other value or family shows the text field. Only
// the NK family may write it.
struct LedCurrentShow {
    bool byList = false;
    int level = -1;
    bool writable = false;
};
LedCurrentShow LedCurrentShowFor(const QString& family, std::int16_t percent);

// The clock as command 203 sets it: enabled, the year in a low and a high byte, then month, day,
// hour, minute and second.
RtcRecord RtcRecordOf(const QDateTime& time);
int RtcYear(const RtcRecord& rtc);

// Memory values; none when the read failed.
std::optional<int> ReadWriteProtectByte(ProgramContext& ctx);  // 3:241
std::optional<int> ReadBurstOptionByte(ProgramContext& ctx);   // 3:370
// The LED current (3:526) rounded to whole percent, halves to even; none when the read failed or
// the value is no 16-bit percent.
std::optional<std::int16_t> ReadLedCurrentPercent(ProgramContext& ctx);
HartResult WriteRtcEnable(ProgramContext& ctx, bool enabled);  // 3:532
