/*
 * Works out the lower and upper ends and the units shown for an output source, either from the
 * connected transmitter or from a loaded configuration file. Current, percent and temperature have
 * fixed ends, which both entry points take from ShowFixedSource. The PV source depends on the
 * active recipe: its ends are the first and last curve values or the recipe's range values. On the
 * transmitter path RecipeRange stores what it reads in the live recipe row before deriving labels
 * from it, and every exchange notes its result in one shared FirstFailure.
 */
#include "io/SourceRange.h"

#include <algorithm>

#include "common/ByteOrder.h"
#include "common/NumberText.h"
#include "image/DeviceExchange.h"
#include "io/DigitalOutputLayout.h"
#include "io/PinValues.h"
#include "link/HartUnits.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"

namespace {

constexpr std::int16_t kCelsius = 32, kFahrenheit = 33;
constexpr std::int16_t kTurbidity = 6, kConsistency = 28;
constexpr std::int32_t kRecordRangeFrom = 20121115;
constexpr std::int16_t kMinPoints = 2, kMaxPoints = 16;
constexpr std::int16_t kDynamicVariablesCommand = 3;
constexpr std::int16_t kCustomUnitCommand = 176;

// For these codes the ends of the range come from curve points; other codes use the stored range
// values.
bool IsCurve(std::int16_t transferFunction) {
    return transferFunction == 4 || transferFunction == 5 || transferFunction == 244 ||
           transferFunction == 245;
}

void FixedRange(RangeLabels& labels, const char* lrv, const char* urv, const QString& unit) {
    labels.lrv = lrv;
    labels.urv = urv;
    labels.unit = unit;
    labels.rangeUnit = unit;
}

// The sources whose range does not depend on the transmitter's recipes.
bool ShowFixedSource(ProgramContext& ctx, int source, std::int16_t temperatureUnit, RangeLabels& labels) {
    // A source without a case returns false and leaves the labels as they came, so the caller
    // decides what to show.
    switch (source) {
        case OutputSource::LoopCurrent:
            FixedRange(labels, "4", "20", " mA");
            return true;
        case OutputSource::PercentOfRange:
            FixedRange(labels, "-10", "110", "% of range");
            return true;
        case OutputSource::Temperature:
            // Both pairs are the same span: -20 °C is -4 °F and 80 °C is 176 °F. With another unit
            // code the ends keep their defaults. The unit comes from the shared state, so
            // SetTemperatureUnitText has to run first.
            if (temperatureUnit == kCelsius) labels.lrv = "-20", labels.urv = "80";
            if (temperatureUnit == kFahrenheit) labels.lrv = "-4", labels.urv = "176";
            labels.unit = labels.rangeUnit = " " + ctx.state().SVUnitText;
            return true;
        default:
            return false;
    }
}

// Any other code leaves the text from the last known unit in place.
void SetTemperatureUnitText(ProgramContext& ctx, std::int16_t code) {
    if (code == kCelsius) ctx.state().SVUnitText = "°C";
    if (code == kFahrenheit) ctx.state().SVUnitText = "°F";
}

// The PV source: recipe r's record, read into its row of the live recipes.
struct RecipeRange {
    // Recipe numbers start at 1 and index the live array directly, so r must be checked against
    // kPvRecipes before this object is built. The failure reference belongs to the caller, which
    // reads it after the labels are done.
    ProgramContext& ctx;
    int r;
    FirstFailure& failure;

    UserFunctionRecipe& row() { return ctx.image().UserFunctionRecipes.Recipe[std::size_t(r)]; }
    std::int32_t at(int offset) const { return RecipeAddress(r, offset); }
    std::optional<std::span<const std::uint8_t>> block(int offset, std::int16_t size, std::int16_t count) {
        HgsTransfer& transfer = ctx.live().HgsTransfer;
        // The link call takes no length, so element size and count must be set in the shared
        // transfer record before it.
        transfer.HgsElemSize = size;
        transfer.HgsElemCount = count;
        std::int32_t address = at(offset);
        QString unused;
        if (failure.note(ctx.comm().haHGSData(0, MemArea::Config, address, unused, HgsFormat::Block)) !=
            hart::SUCCESS)
            return std::nullopt;
        // The result is a view into the shared transfer buffer, not a copy; take the values out
        // before starting another transfer.
        return std::span<const std::uint8_t>(transfer.HgsBuffer).first(std::size_t(size * count));
    }
    std::optional<float> single(int offset) {
        QString text;
        if (failure.note(ReadMemoryValue(ctx, {MemArea::Config, at(offset), HgsFormat::Float}, text)) !=
            hart::SUCCESS)
            return std::nullopt;
        return TextToSingle(text);
    }
    QString number(float v) const { return SingleText(v, ctx.locale().decimalSeparator); }
    // The unit text of the recipe's unit code; the custom unit asks the transmitter for its text.
    QString unitText() {
        const QString unit = HartUnitText(row().ReadPvUnitsCode);
        if (unit != "CUSTOM") return unit;
        // The text is taken from the live data whatever the command returns, so after a failure
        // the label shows what was held there.
        failure.note(ctx.comm().haCommand(kCustomUnitCommand));
        return platform::AnsiToUnicode(ctx.live().UserUnit_text.view());
    }

    void read(RangeLabels& labels) {
        // Four single bytes in record order. If the block cannot be read the row keeps its old
        // codes, and the choices below follow those.
        if (const auto b = block(RecipeOffset::ReadPvUnitsCode, 1, 4)) {
            row().ReadPvUnitsCode = (*b)[0];
            row().TransferFunctionCode = (*b)[1];
            row().CalibCurvePoints = (*b)[2];
            row().RecipePActive = (*b)[3];
        }
        // Sixteen bytes as four little-endian floats, with the upper range value ahead of the
        // lower.
        if (const auto b = block(RecipeOffset::UpperRangeValue, 4, 4)) {
            row().UpperRangeValue = bytes::GetFloatLE(b->subspan(0, 4));
            row().LowerRangeValue = bytes::GetFloatLE(b->subspan(4, 4));
            row().OffsetValue = bytes::GetFloatLE(b->subspan(8, 4));
            row().GainValue = bytes::GetFloatLE(b->subspan(12, 4));
        }
        // The last point's address comes from the count: a count outside the record's 2 to 16
        // points, or one that could not be read, takes 2.
        QString text;
        std::int16_t n = kMinPoints;
        const MemoryValue points{MemArea::Config, at(RecipeOffset::CalibCurvePoints), HgsFormat::Byte};
        if (failure.note(ReadMemoryValue(ctx, points, text)) == hart::SUCCESS) {
            n = static_cast<std::int16_t>(LeadingNumber(text));
            if (n < kMinPoints || n > kMaxPoints) n = kMinPoints;
            row().CalibCurvePoints = n;
        }
        DeviceMemoryValues& mem = ctx.memoryValues();
        UserCalibration& cal = ctx.live().UserCalibration;
        if (IsCurve(row().TransferFunctionCode)) {
            // With n = 5 the ends are the points at index 0 and 4. An end that cannot be read
            // keeps its previous display value, which the labels then use.
            if (const auto y = single(RecipeOffset::CurveY(0)))
                cal.CurveFirstDisplay = row().CalibCurve[0].Y = *y;
            if (const auto y = single(RecipeOffset::CurveY(n - 1)))
                cal.CurveLastDisplay = row().CalibCurve[std::size_t(n - 1)].Y = *y;
            QString measType;
            if (failure.note(ReadMemoryValue(ctx, Mem::MeasType, measType)) == hart::SUCCESS)
                mem.MeasType = static_cast<std::int16_t>(LeadingNumber(measType));
            // From this firmware date on, a consistency transmitter shows the recipe's range
            // values even with a curve. MeasType is therefore refreshed just before the test.
            if (mem.FirmwareDate >= kRecordRangeFrom && mem.MeasType == kConsistency) {
                labels.lrv = number(row().LowerRangeValue);
                labels.urv = number(row().UpperRangeValue);
            } else {
                labels.lrv = number(cal.CurveFirstDisplay);
                labels.urv = number(cal.CurveLastDisplay);
            }
            labels.unit = labels.rangeUnit = unitText();
        } else if (mem.MeasType == kTurbidity || mem.MeasType == kConsistency) {
            labels.lrv = number(row().LowerRangeValue);
            labels.urv = number(row().UpperRangeValue);
            labels.unit = labels.rangeUnit = mem.MeasType == kTurbidity ? QString("FU") : unitText();
        }
    }
};

// The first and last curve values of the file's active recipe; "?" without a curve of 2 to 16
// points.
void FileCurveRange(ProgramContext& ctx, RangeLabels& labels) {
    const CfgFileValues& file = ctx.image().CfgFileValues;
    const int r = file.ActiveRecipeIndex;
    // Set first, so both early returns below leave "?" at the two ends.
    labels.lrv = labels.urv = "?";
    if (r < 1 || r > kPvRecipes) return;
    const UserFunctionRecipe& recipe = file.Recipe[std::size_t(r)];
    const int n = recipe.CalibCurvePoints;
    if (n < kMinPoints || n > kMaxPoints) return;
    const QChar separator = ctx.locale().decimalSeparator;
    labels.lrv = SingleText(recipe.CalibCurve[0].Y, separator);
    // The point count was checked to be 2 to 16, so the last index lies between 1 and 15.
    labels.urv = SingleText(recipe.CalibCurve[std::size_t(n - 1)].Y, separator);
}

}  // namespace

// Runs to its end despite failures: the labels hold whatever could be found, and result receives
// the first failure or success.
RangeLabels ReadSourceRange(ProgramContext& ctx, int source, HartResult& result) {
    FirstFailure failure;
    RangeLabels labels;
    // Goes first because the temperature unit code is taken from the live variables this command
    // refreshes.
    failure.note(ctx.comm().haCommand(kDynamicVariablesCommand));
    const std::int16_t temperatureUnit = ctx.live().DynamicVariables.SVUnitsCode;
    SetTemperatureUnitText(ctx, temperatureUnit);
    if (source == OutputSource::PV) {
        QString text;
        // Zero is no valid recipe, so a failed index read ends in the same "?" labels as an index
        // out of range.
        int r = 0;
        if (failure.note(ReadMemoryValue(ctx, Mem::ActiveRecipeIndex, text)) == hart::SUCCESS)
            r = static_cast<int>(LeadingNumber(text));
        if (r >= 1 && r <= kPvRecipes) {
            RecipeRange{ctx, r, failure}.read(labels);
        } else {
            // No recipe of that number: nothing read, no row written.
            labels.lrv = labels.urv = labels.unit = labels.rangeUnit = "?";
        }
    } else if (!ShowFixedSource(ctx, source, temperatureUnit, labels)) {
        labels.unit = "?";
    }
    result = failure.result;
    return labels;
}

// Answers from the file's values without any exchange, so there is no result to report. For a
// temperature source it also changes the unit text in the shared state.
RangeLabels FileSourceRange(ProgramContext& ctx, int source) {
    const CfgFileValues& file = ctx.image().CfgFileValues;
    RangeLabels labels;
    if (source == OutputSource::PV) {
        labels.unit = HartUnitText(file.RangeUnitsCode);
        if (IsCurve(file.TransferFunctionCode)) {
            FileCurveRange(ctx, labels);
            labels.rangeUnit = labels.unit;
        } else {
            labels.lrv = PlainNumberText(file.LowerRangeValue);
            labels.urv = PlainNumberText(file.UpperRangeValue);
            labels.rangeUnit = "FU";
        }
    } else if (source == OutputSource::Temperature) {
        // Another unit code leaves all labels at their defaults and the shared unit text
        // unchanged.
        if (file.SVUnitsCode == kCelsius || file.SVUnitsCode == kFahrenheit) {
            SetTemperatureUnitText(ctx, file.SVUnitsCode);
            ShowFixedSource(ctx, source, file.SVUnitsCode, labels);
        }
    } else if (!ShowFixedSource(ctx, source, 0, labels)) {
        labels.unit = "?";
    }
    return labels;
}
