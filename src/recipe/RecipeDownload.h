#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "link/HartResult.h"
#include "recipe/RecipeExchangeView.h"

class ProgramContext;
struct DeviceMemoryValues;
struct LiveDeviceData;

// The recipe window's writes into the transmitter: the recipe record (area 3) and its values,
// the unit, the range, the older firmware's user-curve commands, the recipe control and the
// display mode. The window gathers the values from its boxes and shows what comes back.

HartResult WriteRecordByte(ProgramContext& ctx, std::int32_t address, int value);
HartResult WriteRecordFloat(ProgramContext& ctx, std::int32_t address, float value);

// The eight bytes of a recipe name: the text with blanks appended, cut to eight characters, each
// its Windows-1252 code; a character the code page lacks becomes '?'.
std::array<std::uint8_t, 8> RecipeNameBytes(const QString& text);
HartResult WriteRecordName(ProgramContext& ctx, std::int32_t address, const QString& text);

// The unit code that command 44 of older firmware takes for a unit text (exact text); -1 for a
// text that has none.
std::int16_t HartRoadUnitCode(const QString& text);

// ---- the unit -----------------------------------------------------------------------------

// The unit code of a list position under the units mask (-1 position: a unit typed into the
// list); -1 for a position without a code. Nothing for a mask other than 223, 735, 3807, 7903.
std::optional<int> MaskUnitCode(std::int16_t mask, int position);

// Firmware before 20160616 knows no mask wider than 735: a wider one is set to 735 here and in
// the transmitter. True when it was.
bool RepairUnitsMask(ProgramContext& ctx);

struct RecipeUnitWrite {
    bool sent = false;                  // the mask allowed the code: it was written
    HartResult result = hart::SUCCESS;  // of the code's write
    bool customWritten = false;         // the custom unit's text went with it
};
// Writes a unit code into the record at `base` as the units mask allows (-1, no code, is never
// sent): the narrow masks take neither the custom unit (247) nor mm (49); the wide ones take every
// code, the custom unit with `customText` (command 177 for the first loop, the second loop's unit
// text otherwise). Write protection (72) shows its "Note" box and reads the range again (15).
RecipeUnitWrite WriteRecipeUnitCode(ProgramContext& ctx, std::int32_t base, std::int16_t unitCode,
                                    const QString& customText, int loop);

// "the unit (result N)" for a unit write the transmitter refused; empty when it went in or
// nothing was sent.
QString UnitWriteFailure(const RecipeUnitWrite& unit);

// ---- the download of a whole recipe -----------------------------------------------------------

// Whether a table download writes the range values too: consistency transmitters on firmware
// after 20121114.
bool DownloadWritesRange(const DeviceMemoryValues& m);

// What the window's boxes hold for a download.
struct RecipeDownloadValues {
    bool table = true;  // the point table; false: the linear view
    QString name;
    float offset = 0, gain = 1;
    float upperRange = 0, lowerRange = 0;
    int curvePosition = 0;  // the curve-type list's position
    long pointCount = 0;    // the point-count box, rounded
    std::array<float, 16> x{}, y{};
    QString customUnitText;  // the unit list's text, for the custom unit
    int loop = 1;
};

struct RecipeDownloadResult {
    QString failure;  // "Download incomplete: writing … failed.", empty when every write succeeded
    RecipeUnitWrite unit;
    QString unwritten;  // every write that did not go in (UnwrittenWrites)
};
// The memory road: name, offset, gain, range, transfer function, point count, the points and the
// unit (RangeUnitsCode) into the record at `base`; the linear view writes its transfer function
// 0 and FTU. Each value is tried even after a failed one; the result names the first failure.
RecipeDownloadResult DownloadRecipeToRecord(ProgramContext& ctx, std::int32_t base,
                                            const RecipeDownloadValues& values, RecipeExchangeView& view);

struct CommandDownloadResult {
    QString failure;
    bool unitWritten = false;
    QString unwritten;  // every write that did not go in (UnwrittenWrites)
};
// The command road of older firmware: the point count (166) and each point (143), the transfer
// function (47, three tries) and the unit `unitCode` (44, three tries, write protection ends
// them).
CommandDownloadResult DownloadRecipeByCommands(ProgramContext& ctx, const RecipeDownloadValues& values,
                                               std::int16_t unitCode, RecipeExchangeView& view);

// ---- single writes -------------------------------------------------------------------------

// The transfer function code of the recipe at `base`, kept as the live one and written.
HartResult WriteTransferFunctionCode(ProgramContext& ctx, std::int32_t base, std::int16_t code);

// A curve recipe of the maker's or NORLAN's transmitters keeps its range.
bool RangeKeptByRecipe(const LiveDeviceData& live);

enum class RangeOutcome { Written, Protected, Kept, Refused };
// The linear range by commands (firmware before 20091223): transfer function 0 (47), FTU (44,
// three tries), then the range (35) unless `kept`. Write protection on the unit ends it with its
// note and the range read again (15); a refused range shows why.
RangeOutcome WriteRangeByCommands(ProgramContext& ctx, float lower, float upper, bool kept,
                                  RecipeExchangeView& view);

struct RangeRecordValues {
    float lower = 0, upper = 0;
    std::optional<std::pair<float, float>> offsetGain;  // when the linear view shows them
};
// The linear range into the record at `base`: lower, upper, then `unitStep` (when the unit list
// is enabled; it gives the failure it names, or nothing), then offset and gain (a gain of 0 is
// refused with its box). A refused value shows why and the next is still tried. Returns
// "Not written: …." naming every value that did not go in, or nothing when all went in.
QString WriteRangeToRecord(ProgramContext& ctx, std::int32_t base, const RangeRecordValues& values,
                           RecipeExchangeView& view, const std::function<QString()>& unitStep);

struct OffsetGainWrite {
    HartResult offset = hart::SUCCESS, gain = hart::SUCCESS;
};
OffsetGainWrite WriteOffsetGain(ProgramContext& ctx, std::int32_t base, float offset, float gain,
                                RecipeExchangeView& view);

// Writes the name at `address`, waits a second and reads it back: the bytes read, or nothing.
std::optional<std::array<std::uint8_t, 8>> WriteRecipeName(ProgramContext& ctx, std::int32_t address,
                                                           const QString& text, RecipeExchangeView& view);

// The recipe choice at `position` set in the transmitter: the first loop's recipe control (then
// point 1 of the user curve read and written back, so that the transmitter takes the recipe up),
// the second loop's PV2 recipe control. Gives the active recipe then, nothing for another loop.
std::optional<int> ChooseRecipe(ProgramContext& ctx, int loop, int position, QString& memValueText,
                                RecipeExchangeView& view);

HartResult WriteDisplayMode(ProgramContext& ctx, int mode);
