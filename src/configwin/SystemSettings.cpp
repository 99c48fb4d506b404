/*
 * Supplies the system settings window with its list entries, the choice of how the LED current
 * shows, the clock record, and small reads and writes of transmitter memory. Memory values arrive
 * as text and are converted here, and a failed read comes back as an empty optional.
 */
#include "configwin/SystemSettings.h"

#include "common/NumberText.h"
#include "image/DeviceExchange.h"
#include "io/PinValues.h"
#include "link/LiveDeviceData.h"
#include "link/MemoryMap.h"

namespace {

std::optional<int> ReadByte(ProgramContext& ctx, const MemoryValue& value) {
    QString text;
    if (ReadMemoryValue(ctx, value, text) != hart::SUCCESS) return std::nullopt;
    return TextToInt16(text);
}

}  // namespace

QStringList LedLevelEntries() {
    return {"VERY LOW", "LOW", "DEFAULT", "HIGH", "VERY HIGH"};
}

QStringList BurstEntries() {
    return {"OFF", "ON"};
}

QStringList BurstOptionEntries() {
    return {"PV", "% range/current", "Process vars/crnt", "OFF"};
}

QStringList PollAddressEntries() {
    QStringList entries{"0: Normal mode"};
    for (int a = 1; a <= 15; ++a) entries << QString("%1: Multi-Drop Address").arg(a);
    // Lands at entry 16, kPollAddressUnknown, because the addresses 0 to 15 fill the entries
    // before it.
    entries << "?";
    return entries;
}

QStringList WriteProtectEntries() {
    return {"OFF", "ON", "?"};
}

QString ModelFamily(HartResult orderCodeRead, const QString& orderCode) {
    // After a failed read the passed order code is ignored, whatever it still holds.
    return orderCodeRead == hart::SUCCESS ? orderCode.left(2) : QStringLiteral("XX");
}

LedCurrentShow LedCurrentShowFor(const QString& family, std::int16_t percent) {
    LedCurrentShow show;
    if (family.toUpper() != "NK") return show;
    show.writable = true;
    for (std::size_t i = 0; i < kLedLevels.size(); ++i)
        if (kLedLevels[i] == percent) {
            show.byList = true;
            show.level = int(i);
        }
    return show;
}

RtcRecord RtcRecordOf(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    RtcRecord rtc;
    rtc.EnableFlag = 1;
    // 2024 gives a low byte of 232 and a high byte of 7; RtcYear joins them again as 7 * 256 +
    // 232.
    rtc.YearLow = std::uint8_t(d.year() % 256);
    rtc.YearHigh = std::uint8_t(d.year() / 256);
    rtc.Month = std::uint8_t(d.month());
    rtc.Day = std::uint8_t(d.day());
    rtc.Hour = std::uint8_t(t.hour());
    rtc.Minute = std::uint8_t(t.minute());
    rtc.Second = std::uint8_t(t.second());
    return rtc;
}

int RtcYear(const RtcRecord& rtc) {
    return rtc.YearHigh * 256 + rtc.YearLow;
}

std::optional<int> ReadWriteProtectByte(ProgramContext& ctx) {
    return ReadByte(ctx, Mem::WriteProtect);
}

std::optional<int> ReadBurstOptionByte(ProgramContext& ctx) {
    return ReadByte(ctx, Mem::BurstOption);
}

std::optional<std::int16_t> ReadLedCurrentPercent(ProgramContext& ctx) {
    QString text;
    if (ReadMemoryValue(ctx, Mem::LedCurrent, text) != hart::SUCCESS) return std::nullopt;
    const std::optional<float> percent = TextToSingle(text);
    // Tested before rounding: 32767.5 would round to 32768, one more than 16 bits hold.
    if (!percent || *percent <= -32768.5f || *percent >= 32767.5f) return std::nullopt;
    return RoundToInteger<std::int16_t>(double(*percent));
}

HartResult WriteRtcEnable(ProgramContext& ctx, bool enabled) {
    return WriteMemoryValue(ctx, Mem::RtcEnable, enabled ? "1" : "0");
}
