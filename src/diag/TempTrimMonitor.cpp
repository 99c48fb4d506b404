/*
 * Reads the parts of a recipe record that the monitor needs and maps loop values and signal codes
 * to what is shown. ReadMonitorRecipe is a coroutine that hands control back between its
 * exchanges. Its record reads share one RecordReads, where a failure is noted but does not stop
 * the rest. The order matters: the transfer function code, read first, decides where the display
 * range comes from and how the unit is found. The functions after it only calculate and touch no
 * link.
 */
#include "diag/TempTrimMonitor.h"

#include <algorithm>

#include "common/ByteOrder.h"
#include "image/DeviceExchange.h"
#include "link/DeviceMemoryValues.h"
#include "link/HartUnits.h"
#include "link/MemoryMap.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"

namespace {

constexpr std::int32_t kRecordRangeFrom = 20121115;
constexpr std::int16_t kConsistency = 28;
// A curve has 2 to 16 points: the last point's address never leaves the record.
constexpr std::int16_t kMinCurvePoints = 2, kMaxCurvePoints = 16;

// The reads of one record, each noting whether it failed.
struct RecordReads {
    ProgramContext& ctx;
    std::int32_t record;
    LinkWatch watch;
    bool failed = false;

    // A failed read leaves the target as it was, so the caller's earlier value stays in place.
    void byte(int offset, std::int16_t& target) {
        if (const auto text = ReadMemoryText(ctx, {MemArea::Config, record + offset, HgsFormat::Byte}, watch))
            target = TextToInt16(text->trimmed());
        else
            failed = true;
    }
    // Reads N floats as one block, so either all of them arrive or none.
    template <std::size_t N>
    std::optional<std::array<float, N>> floats(int offset) {
        const auto block = ReadMemoryBlock(ctx, MemArea::Config, record + offset, 4, std::int16_t(N), watch);
        if (!block) {
            failed = true;
            return std::nullopt;
        }
        std::array<float, N> out{};
        // Each float takes 4 bytes, low byte first: the third one is in bytes 8 to 11.
        for (std::size_t i = 0; i < N; ++i) out[i] = bytes::GetFloatLE(block->subspan(4 * i, 4));
        return out;
    }
};

// A curve recipe's unit: its unit code's text, or the transmitter's own text for CUSTOM.
QString CurveUnit(ProgramContext& ctx, int loop, std::int16_t unitCode) {
    const QString unit = HartUnitText(unitCode);
    if (unit != "CUSTOM") return unit;
    // The custom text has two homes: for loop 1 it is in the live data after command 176, for the
    // other loop in the memory values after ReadUnitsTxt2.
    if (loop == 1) {
        LinkWatch watch;
        SendCommand(ctx, 176, watch);
        return platform::AnsiToUnicode(ctx.live().UserUnit_text.view());
    }
    ReadUnitsTxt2(ctx);
    return ctx.memoryValues().UnitsTxt2;
}

}  // namespace

// An index outside the slots falls back to slot 0, so the result can be used as an array index
// directly.
std::size_t MonitorRecipeSlot(int recipe) {
    return recipe >= 0 && recipe < int(kMonitorRecipeSlots) ? std::size_t(recipe) : 0;
}

std::int32_t MonitorRecipeAddress(int loop, int recipe) {
    // Loop 1 owns recipes 1 to 4, the other loop 5 and 6. A recipe the loop does not own gives the
    // address of recipe 1, as with loop 2 and recipe 3.
    const bool ownRecipe = loop == 1 ? recipe >= 1 && recipe <= 4 : recipe == 5 || recipe == 6;
    return RecipeAddress(ownRecipe ? recipe : 1);
}

// `ctx`, `info` and `out` are references used across the pauses, so they must outlive the whole
// run. `out` gets its unit and failure mark only near the end, so read it after the coroutine has
// finished.
ExchangeSteps ReadMonitorRecipe(ProgramContext& ctx, int loop, int recipe, MonitorRecipeInfo& info,
                                std::function<void(const QString& status, int step)> progress,
                                RecipeUnitRead& out) {
    out = {};
    RecordReads read{ctx, MonitorRecipeAddress(loop, recipe), {}};
    progress(".", 1);
    progress("..", 1);
    read.byte(RecipeOffset::TransferFunctionCode, info.TransferFunctionCode);
    co_yield Exchanged{};
    progress("...", 2);
    read.byte(RecipeOffset::ReadPvUnitsCode, info.ReadPvUnitsCode);
    co_yield Exchanged{};
    progress("", 3);
    // The record holds the upper range value before the lower one; the indexes follow that order.
    if (const auto v = read.floats<4>(RecipeOffset::UpperRangeValue)) {
        info.UpperRangeValue = (*v)[0];
        info.LowerRangeValue = (*v)[1];
        info.OffsetValue = (*v)[2];
        info.GainValue = (*v)[3];
    }
    co_yield Exchanged{};
    progress(".", 4);
    // A curve recipe shows the range from its first to its last curve point; with code 0 the range
    // values just read are used.
    if (info.TransferFunctionCode != 0) {
        read.byte(RecipeOffset::CalibCurvePoints, info.CalibCurvePoints);
        co_yield Exchanged{};
        // Must come before the last point's address is formed: a count of 0 becomes 2 and reads
        // point 1, a count of 40 becomes 16 and reads point 15.
        info.CalibCurvePoints = std::clamp(info.CalibCurvePoints, kMinCurvePoints, kMaxCurvePoints);
        if (const auto v = read.floats<1>(RecipeOffset::CurveY(0))) info.DisplayRangeLow = (*v)[0];
        co_yield Exchanged{};
        if (const auto v = read.floats<1>(RecipeOffset::CurveY(info.CalibCurvePoints - 1)))
            info.DisplayRangeHigh = (*v)[0];
        co_yield Exchanged{};
    } else {
        info.DisplayRangeLow = info.LowerRangeValue;
        info.DisplayRangeHigh = info.UpperRangeValue;
    }
    progress("..", 5);
    DeviceMemoryValues& mem = ctx.memoryValues();
    // Runs after both branches, so for this measuring type and firmware it also replaces a range
    // taken from the curve.
    if (mem.FirmwareDate >= kRecordRangeFrom && mem.MeasType == kConsistency) {
        info.DisplayRangeLow = info.LowerRangeValue;
        info.DisplayRangeHigh = info.UpperRangeValue;
    }
    if (const auto name = ReadMemoryBlock(ctx, MemArea::Config, read.record, 1, kRecipeNameSize, read.watch))
        info.RecipeName = platform::AnsiToUnicode(
            std::string_view(reinterpret_cast<const char*>(name->data()), name->size()));
    else
        read.failed = true;
    co_yield Exchanged{};
    progress("...", 6);

    if (info.TransferFunctionCode != 0) {
        out.unit = CurveUnit(ctx, loop, info.ReadPvUnitsCode);
    } else {
        out.unit = QStringLiteral("FU");
        if (loop == 2) {
            const QString measType = ReadMeasType(ctx);
            co_yield Exchanged{};
            // An empty answer keeps the remembered type, which then decides between "FU" and the
            // recipe's own unit.
            if (!measType.isEmpty()) mem.MeasType = TextToInt16(measType);
            if (mem.MeasType == kConsistency) out.unit = CurveUnit(ctx, loop, info.ReadPvUnitsCode);
        }
    }
    out.failed = read.failed;
    // The unit may have asked the transmitter: the caller's next exchange is a step of its own.
    co_yield Exchanged{};
}

std::optional<float> Loop1Percent(std::int16_t transferFunction, float loopCurrent, float processValue,
                                  float low, float high) {
    // With a curve the percent comes from the 4 to 20 mA signal: 12 mA gives 8 / 16, or 50 %. The
    // result is not limited, so 3.2 mA gives -5 %.
    if (transferFunction != 0) return (loopCurrent - 4.0f) / 16.0f * 100.0f;
    const float width = high - low;
    // A range without width would divide by zero, so there is no percent. A reversed range works:
    // 25 between low 100 and high 0 gives 75 %.
    if (width == 0.0f) return std::nullopt;
    return (processValue - low) / width * 100.0f;
}

// Signals 0 and 2 share one text; -1 means that there is no range text for the signal.
int Loop2RangeTextIndex(std::int16_t signal2) {
    switch (signal2) {
        case 0:
        case 2:
            return 12;
        case 1:
            return 13;
        case 3:
            return 8;
        case 4:
            return 9;
        case 5:
            return 10;
        case 9:
            return 11;
        case 12:
            return 14;
        default:
            return -1;
    }
}

// Signals 0, 5, 9 and 12 have a range text above but give Unchanged here, so the two switches do
// not cover the same codes.
Loop2Shows Loop2ShowsFor(std::int16_t signal2) {
    switch (signal2) {
        case 1:
            return Loop2Shows::ProcessValue;
        case 2:
            return Loop2Shows::Loop1Percent;
        case 3:
            return Loop2Shows::Loop2Current;
        case 4:
            return Loop2Shows::SensorTemperature;
        default:
            return Loop2Shows::Unchanged;
    }
}
