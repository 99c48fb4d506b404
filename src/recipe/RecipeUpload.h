#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "link/MemoryMap.h"
#include "recipe/RecipeExchangeView.h"

class ProgramContext;

// What the recipe window needs to read a recipe from the transmitter: where each recipe's
// record lies, which recipe the window shows, the recipe units, and the reads of the record.

// Base address of recipe r's record in area 3: 944 + 192 (r - 1) for the PV recipes 1 to 4,
// 3504 and 3696 for the PV2 recipes 5 and 6.
std::int32_t RecordBase(int recipe);

// The first firmware whose recipes lie in records of the memory; older firmware takes them
// through the user-curve commands.
constexpr std::int32_t kRecipeRecordsFrom = 20100112;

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

// ---- the reads of an upload ------------------------------------------------------------------

// A point count outside 2 to 16 shows as 2.
int ShownPointCount(int count);

// The recipe the loop's transmitter reports active: the first loop's 12:182 (its text kept in
// `memValueText`), 0 to 255; the second loop's by command 204. Nothing for another loop.
std::optional<int> ReadActiveRecipeOfLoop(ProgramContext& ctx, int loop, QString& memValueText);
// The units mask 3:756 into NkUnitsMask, which keeps its value when the read fails.
void ReadUnitsMask(ProgramContext& ctx);

// Step k of the eight busy-window steps of a record upload.
void RecipeReadStep(RecipeExchangeView& view, int k);

// A recipe record as far as it could be read.
struct RecipeRecordRead {
    std::optional<int> unit;
    QString customUnit;  // for the custom unit (247): the loop's unit text
    std::array<std::uint8_t, 8> name{};
    std::uint8_t transferFunction = 0;  // the one read, or the one given when the read failed
    std::optional<int> pointCount;      // as the record holds it
    // Upper and lower range value, offset and gain.
    std::optional<std::vector<float>> range;
    // A curve recipe (transfer function not 0): its points, and whether every pair of the
    // shown point count was read.
    std::array<float, kRecipeCurvePoints> x{}, y{};
    bool pointsRead = true;
};
// Reads the record at `base` as the upload shows it, steps 2 to 7 on the busy window: unit (and
// the custom unit's text), name, transfer function, then for a curve recipe the point count, the
// range, offset and gain and the points; for a linear one (transfer function 0) the range, offset
// and gain, the measurement type (into MeasType) and the point count. `previousTransferFunction`
// stands for a transfer function that could not be read.
RecipeRecordRead ReadRecipeRecord(ProgramContext& ctx, std::int32_t base, int loop,
                                  int previousTransferFunction, RecipeExchangeView& view);

// The older firmware's upload through the user-curve commands, in its three parts.
struct CommandUploadHead {
    int activeRecipe = 0;
    bool rangeRead = false;  // command 15 answered: the live unit and range are the transmitter's
    bool linear = false;     // transfer function 0: nothing more is read
    bool countRead = false;  // command 165 answered: CalibCurvePoints holds the count shown
};
// The active recipe, the units mask, command 15 and, for a curve recipe, command 165.
CommandUploadHead ReadRecipeHeadByCommands(ProgramContext& ctx, QString& memValueText);
struct CommandUploadName {
    std::array<std::uint8_t, 8> name{};
    std::optional<int> controlEntry;  // the recipe-choice entry that 3:531 names
};
// The name of the active recipe (1 to 4; otherwise whatever lies at address 0) and the recipe
// control.
CommandUploadName ReadRecipeNameByCommands(ProgramContext& ctx, int activeRecipe);
// Points 1 to `count` (at most 16) by command 142 into CalibCurve; after each `shown` gets its
// row and whether it was read, the busy window its gauge (points read of 16), then window events
// run and `cancelled` may end the reads.
void ReadPointsByCommands(ProgramContext& ctx, int count, RecipeExchangeView& view,
                          const std::function<void(int row, bool read)>& shown,
                          const std::function<bool()>& cancelled);
