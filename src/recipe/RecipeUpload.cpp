/*
 * Reads a recipe out of the transmitter in one of two ways and prepares its values for the window.
 * ReadRecipeRecord takes a whole record from configuration memory and returns it as a struct. The
 * command route runs in three parts, head, name and points, and leaves range, count and points in
 * the live data of ProgramContext. In both, a failed read is noted in the result or replaced by a
 * fallback, and reading goes on. The helpers around them choose the recipe, decode units and
 * texts, and scale the outputs.
 */
#include "recipe/RecipeUpload.h"

#include "common/ByteOrder.h"
#include "image/DeviceExchange.h"
#include "link/DeviceMemoryValues.h"
#include "link/HartUnits.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeWindowValues.h"

namespace {

// Firmware dates are whole numbers written year, month, day, so a plain comparison puts them in
// time order.
constexpr std::int32_t kSplineOnlyLowToHighBefore = 20120410;
constexpr int kCustomUnit = 247;
constexpr int kRecordUploadSteps = 8;
constexpr int kTableRows = 16;

// The recipe-choice entry that 3:531 names on old firmware: -1 when it names none.
int RecipeControlEntry(int mode) {
    // The two high bits outrank the low three, and 0x80 outranks 0x40: 0x83 gives entry 0, 0x43
    // entry 1, plain 3 entry 4. Low bits of 0 or 5 to 7 give -1.
    if (mode & 0x80) return 0;
    if (mode & 0x40) return 1;
    const int fixed = mode & 7;
    return fixed >= 1 && fixed <= 4 ? fixed + 1 : -1;
}

QString BytesText(std::string_view bytes) {
    return TransmitterText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

// The position in this table is the bit number in the units mask, so inserting or reordering
// entries would change which unit a bit offers.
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

// The position means different things per loop. In loop 1, 7 to 9 are recipes 2 to 4, while 1 to 5
// follow the active recipe if it is 1 to 4. In loop 2, 0 and 1 follow an active recipe 5 or 6, and
// 2 and 3 are recipes 5 and 6 themselves.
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

// Texts and codes grow together, so one index serves both lists. A mask with bits 0 and 6 set
// gives "FTU" and "%" at positions 0 and 1, not 0 and 6.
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
    // The cast matters where char is signed: a byte such as 0xB0 would otherwise be negative,
    // count as below 0x20 and be blanked.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0x7F) c = ' ';
    return platform::AnsiToUnicode(text);
}

SortChoice UploadSortChoice(std::int32_t firmwareDate, int transferFunction, float firstX, float lastX) {
    if (firmwareDate < kSplineOnlyLowToHighBefore && (transferFunction == 5 || transferFunction == 245))
        return {true, false};
    // Equal first and last X count as high to low, because the comparison is strict.
    return {lastX > firstX, true};
}

std::vector<float> UploadedOutputs(std::span<const float> y) {
    std::vector<float> out;
    if (y.empty()) return out;
    // Y values 2, 4 and 10 have span 8 and give 4, 8 and 20 mA. A falling curve has a negative
    // span and still runs from 4 to 20; the 1 put in for a zero span prevents a division by zero.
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
    // A block shorter than asked counts as failed, since the loop below cuts out 4 bytes per float
    // and would run past its end.
    if (!block || block->size() < std::size_t(4 * count)) return std::nullopt;
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(bytes::GetFloatLE(block->subspan(std::size_t(4 * i), 4)));
    return values;
}

std::array<std::uint8_t, 8> ReadRecordName(ProgramContext& ctx, std::int32_t address) {
    // The read's result is not looked at and the name is copied from the shared transfer buffer,
    // so without this clearing a failed read could return bytes of an earlier exchange.
    ctx.live().HgsTransfer.HgsBuffer.fill(0);
    LinkWatch watch;
    ReadMemoryBlock(ctx, MemArea::Config, address, 1, 8, watch);
    std::array<std::uint8_t, 8> name{};
    std::copy_n(ctx.live().HgsTransfer.HgsBuffer.begin(), name.size(), name.begin());
    return name;
}

int ShownPointCount(int count) {
    return count < 2 || count > kTableRows ? 2 : count;
}

std::optional<int> ReadActiveRecipeOfLoop(ProgramContext& ctx, int loop, QString& memValueText) {
    if (loop == 1) return std::clamp(ReadActiveRecipe(ctx, memValueText), 0, 255);
    if (loop == 2) return ReadPv2ActiveRecipe(ctx);
    return std::nullopt;
}

void ReadUnitsMask(ProgramContext& ctx) {
    LinkWatch watch;
    if (const std::optional<QString> mask = ReadMemoryText(ctx, Mem::NkUnitsMask, watch))
        ctx.memoryValues().NkUnitsMask = TextToInt16(*mask);
}

void RecipeReadStep(RecipeExchangeView& view, int k) {
    // Each step is worth 12.5 percent, so step 2 shows 25; the arrow is lit on odd steps.
    view.gauge(double(k) * 100.0 / kRecordUploadSteps);
    view.receiveArrow(k % 2 != 0);
    view.refresh();
}

RecipeRecordRead ReadRecipeRecord(ProgramContext& ctx, std::int32_t base, int loop,
                                  int previousTransferFunction, RecipeExchangeView& view) {
    DeviceMemoryValues& m = ctx.memoryValues();
    RecipeRecordRead read;
    read.unit = ReadRecordByte(ctx, base + RecipeOffset::ReadPvUnitsCode);
    // A unit that could not be read compares unequal here, so no custom text is fetched for it.
    if (read.unit == kCustomUnit) {
        if (loop == 1) {
            ctx.comm().haCommand(176);
            read.customUnit = BytesText(ctx.live().UserUnit_text.view());
        } else if (loop == 2) {
            ReadUnitsTxt2(ctx);
            read.customUnit = BytesText(platform::UnicodeToAnsi(m.UnitsTxt2));
        }
    }
    read.name = ReadRecordName(ctx, base + RecipeOffset::RecipeName);
    RecipeReadStep(view, 2);
    read.transferFunction = std::uint8_t(
        ReadRecordByte(ctx, base + RecipeOffset::TransferFunctionCode).value_or(previousTransferFunction));

    // A linear recipe has no curve to fetch and returns early, without the busy window's steps 3
    // to 7.
    if (read.transferFunction == 0) {
        read.range = ReadRecordFloats(ctx, base + RecipeOffset::UpperRangeValue, 4);
        if (const QString measType = ReadMeasType(ctx); !measType.isEmpty())
            m.MeasType = TextToInt16(measType);
        read.pointCount = ReadRecordByte(ctx, base + RecipeOffset::CalibCurvePoints);
        return read;
    }
    read.pointCount = ReadRecordByte(ctx, base + RecipeOffset::CalibCurvePoints);
    // With an unread count this is 0, so failed point reads below leave pointsRead true; callers
    // must check pointCount as well.
    const int count = read.pointCount ? ShownPointCount(*read.pointCount) : 0;
    view.showBusy();
    RecipeReadStep(view, 3);
    read.range = ReadRecordFloats(ctx, base + RecipeOffset::UpperRangeValue, 4);
    for (int k = 0; k < 8; ++k) {
        // One read brings two points as X, Y, X, Y: k = 3 fills indexes 6 and 7.
        const std::optional<std::vector<float>> pair =
            ReadRecordFloats(ctx, base + RecipeOffset::CurveX(2 * k), 4);
        if (pair) {
            read.x[std::size_t(2 * k)] = (*pair)[0];
            read.y[std::size_t(2 * k)] = (*pair)[1];
            read.x[std::size_t(2 * k + 1)] = (*pair)[2];
            read.y[std::size_t(2 * k + 1)] = (*pair)[3];
        } else if (2 * k < count) {
            read.pointsRead = false;
        }
        // Reports on k = 0, 2, 4 and 6, which are steps 4 to 7.
        if (k % 2 == 0) RecipeReadStep(view, 4 + k / 2);
    }
    // The seventeenth pair is read and not shown.
    ReadRecordFloats(ctx, base + RecipeOffset::CurveX(16), 2);
    return read;
}

CommandUploadHead ReadRecipeHeadByCommands(ProgramContext& ctx, QString& memValueText) {
    CommandUploadHead head;
    head.activeRecipe = std::clamp(ReadActiveRecipe(ctx, memValueText), 0, 255);
    ReadUnitsMask(ctx);
    head.rangeRead = ctx.comm().haCommand(15) == 0;
    // Taken from the live data even when command 15 failed, so it then rests on what was there
    // before; rangeRead tells the two cases apart.
    head.linear = ctx.live().PrimaryOutputInfo.TransferFunctionCode == 0;
    if (head.linear) return head;
    UserCalibration& cal = ctx.live().UserCalibration;
    head.countRead = ctx.comm().haCommand(165) == 0;
    // Corrected in the live data itself, so later users of the count see 2 to 16; after a failed
    // read the old count is left as it was.
    if (head.countRead) cal.CalibCurvePoints = std::int16_t(ShownPointCount(cal.CalibCurvePoints));
    return head;
}

CommandUploadName ReadRecipeNameByCommands(ProgramContext& ctx, int activeRecipe) {
    CommandUploadName read;
    read.name = ReadRecordName(ctx, activeRecipe >= 1 && activeRecipe <= 4 ? RecordBase(activeRecipe) : 0);
    LinkWatch watch;
    if (const std::optional<QString> mode =
            ReadMemoryText(ctx, {MemArea::Config, Mem::RecipeControlMode.address, HgsFormat::Int16}, watch))
        if (const int entry = RecipeControlEntry(TextToInt16(*mode)); entry >= 0) read.controlEntry = entry;
    return read;
}

void ReadPointsByCommands(ProgramContext& ctx, int count, RecipeExchangeView& view,
                          const std::function<void(int row, bool read)>& shown,
                          const std::function<bool()>& cancelled) {
    UserCalibration& cal = ctx.live().UserCalibration;
    // A count the transmitter did not give is never taken past the table's rows.
    const int points = std::clamp(count, 0, kTableRows);
    int successes = 0;
    for (int n = 1; n <= points; ++n) {
        // Command 142 takes its point number from here, counted from 1, whereas `shown` gets rows
        // from 0.
        cal.UserPointIndex[0] = std::int16_t(n);
        const bool read = ctx.comm().haCommand(142) == 0;
        if (read) ++successes;
        shown(n - 1, read);
        // Counts successes, not tries: 8 points read show 50 percent, and a failed one leaves the
        // gauge standing.
        view.gauge(double(successes) * 100.0 / 16.0);
        view.receiveArrow((n - 1) % 2 != 0);
        view.refresh();
        // Pending events must run before the test below, so that a cancel click can take effect.
        // The point just read has already been shown by then.
        ctx.clock().runPendingEvents();
        if (cancelled()) break;
    }
}
