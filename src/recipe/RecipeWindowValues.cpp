/*
 * Supplies the recipe window's list entries and captions, and reads the few live values it needs
 * beside the recipe itself. The number readers differ on failure: ReadActiveRecipe and
 * ReadPv2ActiveRecipe return a number whatever the link answered, while the live-value reads
 * return nothing. ReadDisplayModeGate combines fresh reads with values kept in ProgramContext.
 */
#include "recipe/RecipeWindowValues.h"

#include "common/ByteOrder.h"
#include "common/NumberText.h"
#include "image/DeviceExchange.h"
#include "link/Command204.h"
#include "link/DeviceMemoryValues.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"

namespace {

constexpr std::int16_t kSignal2Pv2 = 12;
constexpr std::int32_t kLastDateWithoutPv2Recipes = 20161213;
constexpr std::int16_t kPrimaryOutputInfo = 15;

// The leading number of a memory value text; 0 when there is none or it is out of range.
int WholeNumber(const QString& text) {
    // Conversion errors arrive as RuntimeError and end as 0, so callers cannot tell a bad text
    // from a true 0.
    try {
        return RoundToInteger<std::int32_t>(LeadingNumber(text.trimmed()));
    } catch (const RuntimeError&) {
        return 0;
    }
}

}  // namespace

// List index i stands for i + 2 points.
QStringList PointCountEntries() {
    QStringList entries;
    for (int n = 2; n <= 16; ++n) entries << QString::number(n);
    return entries;
}

QStringList CurveTypeEntries() {
    return {"Interpolation", "Spline"};
}

QStringList RecipeUnitEntries() {
    return {"FTU", "NTU", "FNU", "mg/l", "g/dm3", "Brix", "%", "ppm", "FU", "%Cs", "mm", "CUSTOM"};
}

QStringList Pv2RecipeControlEntries() {
    return {"Set Recipe 5 active", "Set Recipe 6 active", "Show/edit Recipe 5 values",
            "Show/edit Recipe 6 values"};
}

QString RecipeCaption(int loop, const QString& recipeWord, int recipe) {
    return "PV" + QString::number(loop) + " " + recipeWord + QString::number(recipe);
}

// Parses and formats again, so accepted text comes back in the program's own single-precision
// form; text that does not parse gives nothing.
std::optional<QString> PastedNumberText(const QString& text, QChar decimalSeparator) {
    try {
        const float value = ParseSingle(text.trimmed(), QString(decimalSeparator));
        return SingleText(value, decimalSeparator);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// The link result is ignored; the number comes from whatever `memValueText` holds after the
// exchange.
int ReadActiveRecipe(ProgramContext& ctx, QString& memValueText) {
    std::int32_t address = Mem::ActiveRecipeIndex.address;
    ctx.comm().haHGSData(0, Mem::ActiveRecipeIndex.area, address, memValueText,
                         Mem::ActiveRecipeIndex.format);
    return WholeNumber(memValueText);
}

int ReadPv2ActiveRecipe(ProgramContext& ctx) {
    // The selection must be in the request before command 204 is sent. The command's result is not
    // checked, so after a failure the value returned is the one the live data holds.
    SetCmd204Selection(ctx.live().Cmd204Request);
    ctx.comm().haCommand(204);
    return ctx.live().Cmd204Values.Pv2ActiveRecipe;
}

bool HasPv2Recipes(std::int16_t signal2, std::int32_t firmwareDate) {
    // The date itself is excluded: 20161213 gives false, 20161214 true.
    return signal2 == kSignal2Pv2 && firmwareDate > kLastDateWithoutPv2Recipes;
}

bool ReadDisplayModeGate(ProgramContext& ctx) {
    ReadSignal2(ctx);
    const DeviceMemoryValues& m = ctx.memoryValues();
    // Leaves before the IOVariant exchange when there are no PV2 recipes, and the kept IOVariant
    // stays untouched.
    if (!HasPv2Recipes(m.Signal2, m.FirmwareDate)) return false;
    QString text;
    std::int32_t address = Mem::IOVariant.address;
    // A failed read keeps the earlier IOVariant, and the gate is then decided by that.
    if (ctx.comm().haHGSData(0, Mem::IOVariant.area, address, text, Mem::IOVariant.format) == 0)
        ctx.state().IOVariant = std::int16_t(WholeNumber(text));
    return ctx.state().IOVariant == 1 || ctx.state().IOVariant == 2;
}

std::optional<float> ReadLiveFuValue(ProgramContext& ctx) {
    LinkWatch watch;
    const auto bytes = ReadMemoryBlock(ctx, Mem::LiveFuValue.area, Mem::LiveFuValue.address, 4, 1, watch);
    if (!bytes) return std::nullopt;
    return bytes::GetFloatLE(*bytes);
}

std::optional<LiveCurvePoint> ReadLiveCurvePoint(ProgramContext& ctx) {
    LinkWatch watch;
    // Five floats come in one exchange, so X and the process value belong to the same read; they
    // start at bytes 12 and 16.
    const auto bytes = ReadMemoryBlock(ctx, Mem::LiveValues.area, Mem::LiveValues.address, 4, 5, watch);
    if (!bytes) return std::nullopt;
    // The fourth value is the measured value (X), the fifth the process value.
    return LiveCurvePoint{bytes::GetFloatLE(bytes->subspan(12, 4)), bytes::GetFloatLE(bytes->subspan(16, 4))};
}

bool ReadPrimaryOutput(ProgramContext& ctx) {
    LinkWatch watch;
    return SendCommand(ctx, kPrimaryOutputInfo, watch) == hart::SUCCESS;
}
