/*
 * Computes what a log diagram draws: its time and percent windows, the items and colours of its
 * rows, and the value range of an item. The scale tables hold the numbers, and the functions turn
 * an index into milliseconds or percent. Shown items are numbered through the flags of the decode
 * state, which both the row lookups and the colour assignment walk in item order. Apart from the
 * tables nothing is stored here; results are returned or written to the caller's view or range.
 */
#include "logreader/DiagramRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "logreader/DecodeRecord.h"
#include "logreader/RecordStore.h"
#include "logreader/TypedNumber.h"

// FitTimeWindow takes the first entry long enough, so window lengths must ascend. An entry spans
// PerDivision times Divisions: "5 sec" is 500 hundredths times 12, or one minute.
const std::array<TimeScale, kTimeScaleCount> TimeScales = {{
    {10, 10, "0.1 sec"},        {20, 10, "0.2 sec"},        {50, 10, "0.5 sec"},
    {100, 10, "1 sec"},         {200, 15, "2 sec"},         {500, 12, "5 sec"},
    {1000, 12, "10 sec"},       {3000, 10, "30 sec"},       {6000, 10, "1 min"},
    {12000, 15, "2 min"},       {30000, 12, "5 min"},       {60000, 12, "10 min"},
    {180000, 12, "30 min"},     {360000, 12, "1 hour"},     {720000, 12, "2 hour"},
    {2160000, 12, "6 hour"},    {4320000, 14, "12 hour"},   {8640000, 14, "1 day"},
    {17280000, 14, "2 day"},    {60480000, 12, "1 week"},   {120960000, 12, "2 week"},
    {267840000, 12, "1 month"}, {527040000, 12, "2 month"}, {1581120000, 10, "6 month"},
}};

const std::array<ZoomStep, kZoomStepCount> ZoomSteps = {{
    {1000, "10"}, {500, "5"}, {200, "2"}, {100, "1"}, {50, "0.5"},
    {20, "0.2"}, {10, "0.1"}, {5, "0.05"}, {2, "0.02"}, {1, "0.01"},
}};

const std::array<std::uint32_t, kDiagramRows> DefaultColors = {
    Rgb(255, 127, 0),  Rgb(0, 255, 127),   Rgb(127, 0, 255),   Rgb(255, 0, 127),   Rgb(0, 127, 255),
    Rgb(127, 255, 0),  Rgb(127, 0, 127),   Rgb(255, 0, 255),   Rgb(127, 127, 0),   Rgb(0, 127, 127),
    Rgb(255, 0, 0),    Rgb(0, 255, 255),   Rgb(127, 0, 0),     Rgb(0, 255, 0),     Rgb(0, 127, 0),
    Rgb(255, 255, 0),  Rgb(0, 0, 255),     Rgb(0, 0, 127),     Rgb(135, 31, 120),  Rgb(207, 181, 59),
    Rgb(209, 146, 117), Rgb(147, 219, 112), Rgb(112, 219, 147), Rgb(219, 112, 147),
};

// Caption and colour share an index with the table below, so a category keeps the same position in
// both: "Error" is red, "Warning" yellow.
const std::array<const char*, 11> EventCategoryCaptions = {
    "Error", "Warning", "Alarm", "Start", "Config", "Diagnos", "Digital I/O", "HART error", "Sample", "RTC", "Other",
};
const std::array<std::uint32_t, 11> EventCategoryColors = {
    Rgb(255, 0, 0),   Rgb(255, 255, 0), Rgb(255, 0, 255),  Rgb(0, 255, 0),  Rgb(0, 255, 255), Rgb(255, 127, 0),
    Rgb(127, 127, 0), Rgb(184, 115, 51), Rgb(207, 181, 59), Rgb(0, 127, 255), Rgb(0, 255, 127),
};

// The factor 10 turns hundredths of a second into milliseconds. The product is 64-bit because the
// longer scales exceed 32 bits: "1 week" gives 60480000 x 12 x 10 = 7257600000 ms. An index
// outside the table is clamped to its nearest end.
std::int64_t WindowLength(int i) {
    if (i < 0) i = 0;
    if (i >= kTimeScaleCount) i = kTimeScaleCount - 1;
    return TimeScales[i].PerDivision * TimeScales[i].Divisions * 10;
}

// Ten divisions of PercentPerDivision hundredths make the span, hence 10 / 100 = 0.1: step 0 gives
// 1000 x 0.1 = 100 %, the last step 0.1 %.
double VisibleSpan(int k) {
    if (k < 0) k = 0;
    if (k >= kZoomStepCount) k = kZoomStepCount - 1;
    return ZoomSteps[k].PercentPerDivision * 0.1;
}

int WindowTimePrecision(std::int64_t windowLength) {
    if (windowLength >= 600000) return 0;
    if (windowLength >= 60000) return 1;
    return 2;
}

// The limits lie just below 10 and 100, so spans of exactly 10 and 100 already take the coarser
// format: 100 shows one decimal, 50 two and 5 three.
QString PercentText(double percent, double s) {
    const char* format = s < 9.9 ? "%5.3f %%" : s < 99.9 ? "%5.2f %%" : "%5.1f %%";
    return QString::asprintf(format, double(float(percent)));
}

// A 50 s log fits index 5 (60 s), starting 60 s before its last record. Online it takes index 6
// (120 s) and starts 60 s before that record, leaving the right half for new data.
void FitTimeWindow(DiagramState& view, std::int64_t first, std::int64_t last, bool online) {
    const std::int64_t d = last - first;
    int i = 0;
    while (i < kFittedTimeScales && WindowLength(i) < d) ++i;
    if (online) ++i;
    // Online, the extra step can pass the last fitted scale, hence the clamp. A log longer than
    // that scale loses its oldest part beyond the left edge.
    view.TimeScaleIndex = i >= kFittedTimeScales ? kFittedTimeScales - 1 : i;
    const std::int64_t length = WindowLength(view.TimeScaleIndex);
    view.WindowStart = last - length;
    if (online) view.WindowStart += length / 2;
}

// With items 2, 5 and 9 shown, row 1 gives item 5; a row past the last shown item gives -1.
int RowToItem(const LogDecodeState& decode, int row) {
    if (row < 0) return -1;
    int r = 0;
    for (int i = 0; i < kItemCount; ++i) {
        if (!decode.ItemShownOnDiagram[i]) continue;
        if (r == row) return i;
        ++r;
    }
    return -1;
}

// The inverse of RowToItem: the row is the number of shown items before this one. A hidden or
// out-of-range item has no row and gives -1.
int ItemToRow(const LogDecodeState& decode, int item) {
    if (item < 0 || item >= kItemCount || !decode.ItemShownOnDiagram[item]) return -1;
    int r = 0;
    for (int i = 0; i < item; ++i)
        if (decode.ItemShownOnDiagram[i]) ++r;
    return r;
}

std::array<std::uint32_t, kDiagramRows> AssignRowColors(const LogDecodeState& decode,
                                                        const std::array<std::uint32_t, kItemCount>& itemColor) {
    std::array<std::uint32_t, kDiagramRows> rows{};
    int a = 0, r = 0;
    for (int i = 0; i < kItemCount && r < kDiagramRows; ++i) {
        if (!decode.ItemShownOnDiagram[i]) continue;
        // Only the 24 colour bits count, so black means "no colour of its own".
        if (itemColor[i] & 0xFFFFFFu)
            rows[r] = itemColor[i];
        else
            rows[r] = DefaultColors[a++];
        ++r;
    }
    return rows;
}

QString ItemLabel(int item, int primaryUnit, int secondaryUnit) {
    const std::string_view name = ItemNames(item).DisplayName;
    QString text = QString::fromLatin1(name.data(), qsizetype(name.size()));
    static const char* const kPressureUnits[] = {"InH2O", "InHG", "FtH2O",   "mmH2O", "mmHG", "psi",  "bar",
                                                 "mbar",  "g/SqCm", "kg/SqCm", "PA",  "kPA",  "torr", "ATM"};
    if (IsTemperatureItem(item)) {
        if (secondaryUnit == 32) text += QStringLiteral(" (C\u00B0)");
        if (secondaryUnit == 33) text += QStringLiteral(" (F\u00B0)");
    } else if (IsPressureItem(item)) {
        // Codes 1 to 14 index the table one lower, so 6 gives "psi"; 237 lies outside it and is
        // handled separately. Other codes leave the label without a unit.
        if (primaryUnit >= 1 && primaryUnit <= 14)
            text += QStringLiteral(" (%1)").arg(QLatin1String(kPressureUnits[primaryUnit - 1]));
        if (primaryUnit == 237) text += QStringLiteral(" (MPA)");
    }
    return text;
}

bool ApplyRangeCommand(RangeCommand command, double& low, double& high) {
    // The width is taken once, before either end moves, so both ends shift by the same amount.
    // From 0 to 100, ZoomIn gives 25 to 75, and ZoomOut from there restores 0 to 100.
    const float w = float(high - low);
    switch (command) {
        case RangeCommand::ZoomIn:
            // The negated comparison also refuses a NaN width, as does the one in ZoomOut.
            if (!(w >= 1e-8f)) return false;
            low += 0.25 * w;
            high -= 0.25 * w;
            return true;
        case RangeCommand::ZoomOut:
            if (!(w <= 1e9f)) return false;
            low -= 0.5 * w;
            high += 0.5 * w;
            return true;
        // Lowering both ends by a twentieth of the width makes the curve appear higher.
        case RangeCommand::MoveUp:
            low -= 0.05 * w;
            high -= 0.05 * w;
            return true;
        case RangeCommand::MoveDown:
            low += 0.05 * w;
            high += 0.05 * w;
            return true;
    }
    return false;
}

// With values from 20 to 80, a = 0.25 and b = 0.75, the span 60 must fill half the height: low is
// 20 - 0.5 x 60 = -10 and high is 60 / 0.5 - 10 = 110.
std::pair<double, double> FittedItemRange(const RecordStore& store, const LogDecodeState& decode, int item,
                                          float a, float b) {
    const float d = b - a;
    // The scan decodes into its own state, with just the date and offsets copied, so the caller's
    // decode state stays unchanged.
    LogDecodeState scratch;
    scratch.FirmwareDate = decode.FirmwareDate;
    scratch.TimeOffset = decode.TimeOffset;
    scratch.LogZoneOffset = decode.LogZoneOffset;
    const bool digital = IsDigitalChannelItem(item);
    std::uint32_t umin = std::numeric_limits<std::uint32_t>::max(), umax = 0;
    float fmin = 1e9f, fmax = -1e9f;
    LogFrame frame;
    DecodedRecord out;
    for (long r = 0; r < store.RecordCount(); ++r) {
        if (!store.GetRecord(r, frame)) continue;
        // Reset for each record, so a value present in an earlier record is not counted again.
        out = DecodedRecord{};
        DecodeRecord(scratch, frame, out);
        if (item < 0 || item >= kItemCount || !out.Present[item]) continue;
        const std::uint32_t cell = out.Value[item];
        if (digital) {
            umin = std::min(umin, cell);
            umax = std::max(umax, cell);
        } else {
            float v;
            // The cell holds the bits of a float, so they are copied, not converted as a number.
            std::memcpy(&v, &cell, sizeof v);
            // With the running value as first argument, a NaN cell compares false and leaves the
            // minimum and maximum as they were.
            fmin = std::min(fmin, v);
            fmax = std::max(fmax, v);
        }
    }
    if (digital) {
        // A channel with one constant count gets a span of 1, since a zero span would give a range
        // without height.
        if (umax <= umin) umax = umin + 1;
        const double span = double(umax - umin);
        const double low = double(umin) - double(a / d) * span;
        return {low, std::trunc(span / d + low)};
    }
    if (!(fmax > fmin)) fmax = fmin + 0.0001f;
    const float span = fmax - fmin;
    const double low = double(fmin) - double(a / d) * double(span);
    return {low, double(span) / d + low};
}

double RangeBoxValue(const QString& text, int item) {
    constexpr qsizetype kRangeTextMax = 80;
    double v = ReadTypedDouble(text, kRangeTextMax).value_or(0);
    // The small addition lets a value just under a whole number, such as 6.99995, become 7, while
    // 12.7 still becomes 12.
    if (IsDigitalChannelItem(item)) v = std::trunc(v + 0.0001);
    return v;
}

QString RangeBoxText(double value, int item) {
    if (IsDigitalChannelItem(item)) return QString::number(static_cast<long long>(value + 0.001));
    return QString::asprintf("%f", value);
}
