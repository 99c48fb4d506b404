#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class ProgramContext;

// What the recipe window needs to read a recipe from the transmitter: where each recipe's
// record lies, which recipe the window shows, the recipe units, and the reads of the record.

// Base address of recipe r's record in area 3: 944 + 192 (r - 1) for the PV recipes 1 to 4,
// 3504 and 3696 for the PV2 recipes 5 and 6.
std::int32_t RecordBase(int recipe);

// The recipe the window shows and writes for the loop and the position of the recipe choice,
// with the active recipe where the position means "the active one". Nothing when the
// combination names no recipe of that loop.
std::optional<int> ShownRecipeFor(int loop, int position, int activeRecipe);
// Why ShownRecipeFor names no recipe, for the note line: no current loop chosen (the window was
// opened where none is picked), or an active recipe that is none of the loop's.
QString NoRecipeReason(int loop, int activeRecipe);

// The recipe units in the order of the units mask's bits.
struct RecipeUnit {
    const char* text;
    std::int16_t code;
};
extern const std::array<RecipeUnit, 13> RecipeUnits;

// The units a mask offers, in bit order; the first `bits` bits count.
struct OfferedUnits {
    QStringList texts;
    std::vector<std::int16_t> codes;
    // The list position of a unit code; -1 when the mask does not offer it.
    int positionOf(std::int16_t code) const;
};
OfferedUnits UnitsOfMask(std::int16_t mask, int bits = int(RecipeUnits.size()));

// Bytes of a name or unit text as the window shows them: NUL and other control bytes become
// blanks, the rest is the system's code page.
QString TransmitterText(std::span<const std::uint8_t> bytes);

// Sort direction after an upload: on firmware before 20120410 a spline (5 or 245) runs
// "Low To High" only; otherwise the X order of the first and last point decides.
struct SortChoice {
    bool lowToHigh = true;
    bool highToLowAllowed = true;
};
SortChoice UploadSortChoice(std::int32_t firmwareDate, int transferFunction, float firstX, float lastX);

// The output column of an uploaded recipe: 4 + 16 (Y - Y0) / span mA in single precision, span
// being the last Y less the first, 1 when they are equal.
std::vector<float> UploadedOutputs(std::span<const float> y);

// Reads of a recipe record (area 3). A byte read gives nothing when it failed; a block of floats
// gives its little-endian floats, or nothing when it failed. The name block's bytes start from
// zero, so a failed read gives a blank name.
std::optional<int> ReadRecordByte(ProgramContext& ctx, std::int32_t address);
std::optional<std::vector<float>> ReadRecordFloats(ProgramContext& ctx, std::int32_t address, int count);
std::array<std::uint8_t, 8> ReadRecordName(ProgramContext& ctx, std::int32_t address);
