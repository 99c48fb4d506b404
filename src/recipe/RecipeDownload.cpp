#include "recipe/RecipeDownload.h"

#include <span>
#include <string>
#include <utility>

#include "common/ByteOrder.h"
#include "link/DeviceMemoryValues.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"

HartResult WriteRecordByte(ProgramContext& ctx, std::int32_t address, int value) {
    const std::uint8_t b = std::uint8_t(value);
    return WriteConfigBlock(ctx, address, 1, std::span(&b, 1));
}

HartResult WriteRecordFloat(ProgramContext& ctx, std::int32_t address, float value) {
    std::array<std::uint8_t, 4> b{};
    bytes::PutFloatLE(b, value);
    return WriteConfigBlock(ctx, address, 4, b);
}

std::array<std::uint8_t, 8> RecipeNameBytes(const QString& text) {
    // One byte per character, so the cut counts characters.
    const std::string ansi = platform::UnicodeToAnsi(text + QString(9, u' '));
    std::array<std::uint8_t, 8> name{};
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<std::uint8_t>(ansi[i]);
    return name;
}

HartResult WriteRecordName(ProgramContext& ctx, std::int32_t address, const QString& text) {
    const std::array<std::uint8_t, 8> name = RecipeNameBytes(text);
    return WriteConfigBlock(ctx, address, 1, name);
}

std::int16_t HartRoadUnitCode(const QString& text) {
    static const std::pair<const char*, std::int16_t> codes[]{
        {"FTU", 240}, {"NTU", 241}, {"FNU", 242}, {"mg/l", 243}, {"g/dm3", 244},
        {"Brix", 245}, {"%", 57},   {"ppm", 139}, {"FU", 246},   {"%CS", 148}};
    for (const auto& [unit, code] : codes)
        if (text == QLatin1String(unit)) return code;
    return -1;
}
