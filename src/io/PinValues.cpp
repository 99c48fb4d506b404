/*
 * Moves single pin values between their text form and the transmitter, and checks counts a user
 * typed. Reads and writes go through the same link call, which differs only in its first argument,
 * and hand its result back for the caller to collect.
 */
#include "io/PinValues.h"

#include "common/NumberText.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"

// The link works on copies of the address and text, so a failed read cannot disturb the caller's
// text.
HartResult ReadMemoryValue(ProgramContext& ctx, const MemoryValue& value, QString& text) {
    std::int32_t address = value.address;
    QString read = text;
    const HartResult r = ctx.comm().haHGSData(0, value.area, address, read, value.format);
    if (r == hart::SUCCESS) text = read;
    return r;
}

HartResult WriteMemoryValue(ProgramContext& ctx, const MemoryValue& value, const QString& text) {
    std::int32_t address = value.address;
    QString sent = text;
    return ctx.comm().haHGSData(1, value.area, address, sent, value.format);
}

MemoryValue PinValue(int pin, int offset, std::int16_t format) {
    return {MemArea::Config, PinAddress(pin, offset), format};
}

std::uint16_t CountOfSignedText(const QString& text) {
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(LeadingNumber(text)) & 0xFFFF);
}

// Counts above 32767 come out negative: 40000 gives "-25536", and CountOfSignedText masks that
// back to 40000.
QString SignedTextOfCount(std::uint16_t count) {
    return IntegerText(static_cast<std::int16_t>(count));
}

// The length limit comes before toInt, so "00007" gives 7 but "000007" gives none; 65536 passes it
// and fails the range test.
std::optional<std::uint16_t> ParseCount(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 5) return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit() || c.unicode() > '9') return std::nullopt;
    const int v = t.toInt();
    if (v > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

void ShowInputError(ProgramContext& ctx, const QString& name) {
    ctx.dialogs().message({"Input error!", name + " value error, please fix and try again!",
                           platform::MsgButtons::Ok, platform::MsgIcon::Critical});
}
