#include "recipe/RecipeUpload.h"

#include "common/ByteOrder.h"
#include "image/DeviceExchange.h"
#include "link/HartUnits.h"
#include "link/MemoryMap.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"

namespace {

constexpr std::int32_t kSplineOnlyLowToHighBefore = 20120410;

}  // namespace

const std::array<RecipeUnit, 13> RecipeUnits{{{"FTU", 240},
                                               {"NTU", 241},
                                               {"FNU", 242},
                                               {"mg/l", 243},
                                               {"g/dm3", 244},
                                               {"Brix", 245},
                                               {"%", 57},
                                               {"ppm", 139},
                                               {"FU", 246},
                                               {"%Cs", 148},
                                               {"mm", 49},
                                               {"CUSTOM", 247},
                                               {"G/L", 97}}};

std::int32_t RecordBase(int recipe) {
    return RecipeAddress(recipe);
}

std::optional<int> ShownRecipeFor(int loop, int position, int activeRecipe) {
    if (loop == 1) {
        if (position == 0 || position == 6) return 1;
        if (position >= 1 && position <= 5) {
            if (activeRecipe >= 1 && activeRecipe <= 4) return activeRecipe;
            return std::nullopt;
        }
        if (position >= 7 && position <= 9) return position - 5;
    } else if (loop == 2) {
        if (position == 0 || position == 1) {
            if (activeRecipe == 5 || activeRecipe == 6) return activeRecipe;
            return std::nullopt;
        }
        if (position == 2 || position == 3) return position + 3;
    }
    return std::nullopt;
}

QString NoRecipeReason(int loop, int activeRecipe) {
    if (loop != 1 && loop != 2)
        return "no current loop is chosen; open the recipes from the configuration menu";
    return QString("the transmitter reports recipe %1 as active").arg(activeRecipe);
}

int OfferedUnits::positionOf(std::int16_t code) const {
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return int(i);
    return -1;
}

OfferedUnits UnitsOfMask(std::int16_t mask, int bits) {
    OfferedUnits units;
    for (int bit = 0; bit < bits && bit < int(RecipeUnits.size()); ++bit) {
        if (GetBitOf(mask, std::int16_t(bit)) == 0) continue;
        units.texts << RecipeUnits[std::size_t(bit)].text;
        units.codes.push_back(RecipeUnits[std::size_t(bit)].code);
    }
    return units;
}

QString TransmitterText(std::span<const std::uint8_t> bytes) {
    std::string text(bytes.begin(), bytes.end());
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) c = ' ';
    return platform::AnsiToUnicode(text);
}

SortChoice UploadSortChoice(std::int32_t firmwareDate, int transferFunction, float firstX, float lastX) {
    if (firmwareDate < kSplineOnlyLowToHighBefore && (transferFunction == 5 || transferFunction == 245))
        return {true, false};
    return {lastX > firstX, true};
}

std::vector<float> UploadedOutputs(std::span<const float> y) {
    std::vector<float> out;
    if (y.empty()) return out;
    float span = y.back() - y.front();
    if (span == 0) span = 1;
    for (float v : y) out.push_back(4.0f + 16.0f * (v - y.front()) / span);
    return out;
}

std::optional<int> ReadRecordByte(ProgramContext& ctx, std::int32_t address) {
    LinkWatch watch;
    const std::optional<QString> text =
        ReadMemoryText(ctx, {MemArea::Config, address, HgsFormat::Byte}, watch);
    if (!text) return std::nullopt;
    return TextToInt16(*text);
}

std::optional<std::vector<float>> ReadRecordFloats(ProgramContext& ctx, std::int32_t address, int count) {
    LinkWatch watch;
    const std::optional<std::span<const std::uint8_t>> block =
        ReadMemoryBlock(ctx, MemArea::Config, address, 4, std::int16_t(count), watch);
    if (!block || block->size() < std::size_t(4 * count)) return std::nullopt;
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(bytes::GetFloatLE(block->subspan(std::size_t(4 * i), 4)));
    return values;
}

std::array<std::uint8_t, 8> ReadRecordName(ProgramContext& ctx, std::int32_t address) {
    ctx.live().HgsTransfer.HgsBuffer.fill(0);
    LinkWatch watch;
    ReadMemoryBlock(ctx, MemArea::Config, address, 1, 8, watch);
    std::array<std::uint8_t, 8> name{};
    std::copy_n(ctx.live().HgsTransfer.HgsBuffer.begin(), name.size(), name.begin());
    return name;
}
