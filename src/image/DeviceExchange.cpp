/*
 * Passes the result of every command and memory read through the caller's LinkWatch before acting
 * on it, and converts value texts to numbers. Text reads return a string of their own, while block
 * reads use the HgsTransfer in the live data, which all of them share.
 */
#include "image/DeviceExchange.h"

#include <cmath>

#include "common/NumberText.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"

HartResult SendCommand(ProgramContext& ctx, std::int16_t command, LinkWatch& watch) {
    return watch.note(ctx.comm().haCommand(command));
}

std::optional<QString> ReadMemoryText(ProgramContext& ctx, const MemoryValue& value, LinkWatch& watch) {
    std::int32_t address = value.address;
    QString text;
    if (watch.note(ctx.comm().haHGSData(0, value.area, address, text, value.format)) != hart::SUCCESS)
        return std::nullopt;
    return text;
}

std::optional<std::span<const std::uint8_t>> ReadMemoryBlock(ProgramContext& ctx, std::int16_t area,
                                                             std::int32_t address, std::int16_t size,
                                                             std::int16_t count, LinkWatch& watch) {
    HgsTransfer& transfer = ctx.live().HgsTransfer;
    // The call below takes no size or count, so both have to be in the shared transfer before it.
    transfer.HgsElemSize = size;
    transfer.HgsElemCount = count;
    QString unused;
    if (watch.note(ctx.comm().haHGSData(0, area, address, unused, HgsFormat::Block)) != hart::SUCCESS)
        return std::nullopt;
    // first() does not check its argument: size times count, say 4 * 10 = 40 bytes, must fit
    // within HgsBuffer.
    return std::span<const std::uint8_t>(transfer.HgsBuffer).first(static_cast<std::size_t>(size * count));
}

std::int16_t TextToInt16(const QString& text) {
    return RoundToInteger<std::int16_t>(LeadingNumber(text));
}

std::int32_t TextToInt32(const QString& text) {
    return RoundToInteger<std::int32_t>(LeadingNumber(text));
}

std::optional<float> TextToSingle(const QString& text) {
    return TrySingle(text, u".,");
}
