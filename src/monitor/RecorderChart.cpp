/*
 * Draws recorded samples as six analogue traces and six on/off strips through a ChartPainter.
 * PlotPositions turns one sample into twelve heights. DrawChartView computes no heights itself but
 * takes them from the caller's table by sample index, in the row order of kChartRowTable, so that
 * order, the member lists and the scale limits must agree. HistoryScrollFor and HistoryEnd
 * translate between the number of samples and the index at which a history view ends.
 */
#include "monitor/RecorderChart.h"

#include <cmath>

#include "common/NumberText.h"
#include "common/OleDate.h"
#include "common/Palette.h"

namespace {

// With 70 per place the history view draws place 108 at 7560 and stops at place 109, whose 7630
// lies beyond 7575. A live view goes on to place 120 at 8400.
constexpr int kPointStepX = 70;
constexpr int kLastPlace = 120;
// The history view stops at the first place beyond the picture's left edge.
constexpr int kHistoryLeftEdge = 7575;
constexpr double kGridRight = 7505;
constexpr double kTracesBottom = 4680;
constexpr double kStripsBottom = 1755;
// A stamp up to this is a cleared one, not a date.
constexpr double kRealDate = 2000;

// The sample members of the traces and of the strips, in drawing order.
using FloatMember = std::vector<float> RecSamples::*;
using StateMember = std::vector<std::uint8_t> RecSamples::*;
// A row's index picks its member here, its limits in PlotPositions and its entry in
// kChartRowTable, so a change of order has to be made in all three.
constexpr FloatMember kTraceMembers[kChartTraces] = {&RecSamples::SenTemp, &RecSamples::L1Value, &RecSamples::L1_mA,
                                                     &RecSamples::EleTemp, &RecSamples::L2Value, &RecSamples::L2_mA};
constexpr StateMember kStripMembers[kChartRows - kChartTraces] = {&RecSamples::DI1, &RecSamples::DI2, &RecSamples::DI3,
                                                                  &RecSamples::DO1, &RecSamples::DO2, &RecSamples::DO3};

float AnalogValue(const RecSamples& s, int row, std::size_t i) {
    return (s.*kTraceMembers[row])[i];
}

std::uint8_t StripState(const RecSamples& s, int strip, std::size_t i) {
    return (s.*kStripMembers[strip])[i];
}

}  // namespace

// The last column has two meanings: the marker's radius for the first six rows, and for the strips
// the height of state 0, which StripPlotY starts from.
const std::array<ChartRow, kChartRows> kChartRowTable = {{
    {"SenTemp", 4, QColor(255, 0, 0), 10},
    {"L1Value", 0, QColor(0, 0, 255), 20},
    {"L1_mA", 1, QColor(0, 0, 0), 20},
    {"EleTemp", 11, QColor(0, 255, 255), 10},
    {"L2Value", 2, QColor(255, 0, 255), 10},
    {"L2_mA", 3, QColor(255, 255, 0), 20},
    {"DI1", 5, QColor(255, 0, 0), 1550},
    {"DI2", 6, QColor(128, 0, 0), 1310},
    {"DI3", 7, QColor(128, 128, 0), 1060},
    {"DO1", 8, QColor(0, 255, 0), 820},
    {"DO2", 9, QColor(0, 0, 255), 580},
    {"DO3", 10, QColor(128, 128, 0), 360},
}};

// The upper limit lands at 600, the lower at 4200 and the middle at 2400. With equal limits the
// tiny span avoids a division by zero: a value on the limit gives 4200, one clearly off it runs
// into the cap.
std::int16_t AnalogPlotY(float value, float hi, float lo) {
    float span = hi - lo;
    if (span == 0) span = 0.000000001f;
    double pct = 100.0 * double(value - lo) / double(span);
    // The caps keep the result within 16 bits: 777 percent gives 600 - 36 * 677 = -23772, and -777
    // gives 32172. NaN passes both comparisons, so it has to be replaced before them.
    if (std::isnan(pct)) pct = -777;
    if (pct > 778) pct = 777;
    if (pct < -778) pct = -777;
    return std::int16_t(RoundHalfEven(600 + 36 * (100 - pct)));
}

bool StripOn(int strip, std::uint8_t state) {
    // Strips count from 0, so 1 and 2 are DI2 and DI3, which are on for any non-zero state. The
    // others need exactly 1: a state of 2 is on for DI2 but off for DI1.
    return (strip == 1 || strip == 2) ? state != 0 : state == 1;
}

std::int16_t StripPlotY(int strip, std::uint8_t state) {
    // Uses the raw state, not StripOn: DI1 lies at 1550 for state 0 and at 1450 for state 1.
    return std::int16_t(kChartRowTable[std::size_t(kChartTraces + strip)].radius - 100 * state);
}

std::array<std::int16_t, kChartRows> PlotPositions(const SampleStore& store, int index, const ::RecScale& scale) {
    // The index is not checked; it must lie within the sample vectors.
    const auto i = std::size_t(index);
    const RecSamples& s = store.RecSamples;
    const std::pair<float, float> limits[kChartTraces] = {
        {scale.SenTempHi, scale.SenTempLo}, {scale.Loop1URV, scale.Loop1LRV}, {scale.Loop1mAHi, scale.Loop1mALo},
        {scale.EleTempHi, scale.EleTempLo}, {scale.Loop2URV, scale.Loop2LRV}, {scale.Loop2mAHi, scale.Loop2mALo}};
    std::array<std::int16_t, kChartRows> y{};
    for (int row = 0; row < kChartTraces; ++row)
        y[std::size_t(row)] = AnalogPlotY(AnalogValue(s, row, i), limits[row].first, limits[row].second);
    for (int strip = 0; strip < kChartRows - kChartTraces; ++strip)
        y[std::size_t(kChartTraces + strip)] = StripPlotY(strip, StripState(s, strip, i));
    return y;
}

void DrawChartGrid(ChartPainter& painter) {
    painter.fill(ChartPicture::Traces, QRectF(QPointF(0, 0), QPointF(kGridRight, kTracesBottom)),
                 RgbColour(Palette::White));
    painter.fill(ChartPicture::Strips, QRectF(QPointF(0, 0), QPointF(kGridRight, kStripsBottom)),
                 RgbColour(Palette::White));
    // Six lines from 600 to 4200, 720 apart, which is 20 percent each on AnalogPlotY's scale.
    for (int i = 0; i <= 5; ++i) {
        const double y = 600 + 720 * i;
        painter.line(ChartPicture::Traces, QPointF(0, y), QPointF(kGridRight, y), kChartGrid,
                     ChartLine::Grid);
    }
}

void ClearChart(ChartPainter& painter) {
    painter.fill(ChartPicture::Traces, QRectF(QPointF(0, 0), QPointF(kHistoryLeftEdge, kTracesBottom)),
                 RgbColour(Palette::White));
    painter.fill(ChartPicture::Strips, QRectF(QPointF(0, 0), QPointF(kHistoryLeftEdge, kStripsBottom)),
                 kStripsCleared);
}

ChartDrawn DrawChartView(ChartPainter& painter, const SampleStore& store, const PlotTable& plotY,
                         const ChartView& view) {
    DrawChartGrid(painter);
    ChartDrawn drawn;
    std::array<QPointF, kChartRows> previous{};
    // Place 0 is the newest sample, at x = 0, and x grows with age. Reaching the place limit or
    // the history edge leaves ranPastStart false; only an index below 0 sets it.
    for (int t = 0; t <= kLastPlace; ++t) {
        const int i = view.endIndex - t;
        if (i < 0) {
            drawn.ranPastStart = true;
            break;
        }
        const double x = kPointStepX * t;
        if (view.history && x > kHistoryLeftEdge) break;
        // A place without a slot or heights keeps its width of 70 but is not counted.
        if (!SampleStore::IsSlot(i) || std::size_t(i) >= plotY.size()) continue;
        const auto& y = plotY[std::size_t(i)];
        for (int row = 0; row < kChartRows; ++row) {
            const ChartRow& r = kChartRowTable[std::size_t(row)];
            const QPointF point(x, y[std::size_t(row)]);
            if (view.shown[std::size_t(row)]) {
                const bool analog = row < kChartTraces;
                const ChartPicture picture = analog ? ChartPicture::Traces : ChartPicture::Strips;
                const int strip = row - kChartTraces;
                // Strips cannot use the table's radius, which is a height for them, so the marker
                // shows the state instead: large for on, a dot for off.
                const int radius =
                    analog ? r.radius : (StripOn(strip, StripState(store.RecSamples, strip, std::size_t(i))) ? 20 : 1);
                painter.marker(picture, point, radius, r.colour);
                if (t > 0)
                    painter.line(picture, previous[std::size_t(row)], point, r.colour, ChartLine::Trace);
            }
            previous[std::size_t(row)] = point;
        }
        // Tied to the sample's index, not its place, so a time line moves along with its sample.
        // With endIndex 57, the line for sample 50 is at place 7, x = 490.
        if (i % 10 == 0) {
            painter.line(ChartPicture::Traces, QPointF(x, 0), QPointF(x, kTracesBottom), kChartTimeLine,
                         ChartLine::Time);
            painter.line(ChartPicture::Strips, QPointF(x, 0), QPointF(x, kStripsBottom), kChartTimeLine,
                         ChartLine::Time);
            // Centred under its line, which ends above it: a label beside the line would cross it.
            const double stamp = store.RecTime[std::size_t(i)];
            if (stamp > kRealDate)
                painter.text(ChartPicture::Traces, QPointF(x, 4380),
                             DateTimeOfOleDate(stamp).toString("HH:mm:ss"), RgbColour(Palette::Black),
                             ChartText::TopCentre);
        }
        if (t == 0) {
            // A history view is dated by its newest sample's own stamp, a live one by the date the
            // caller gives.
            const QDate date =
                view.history ? DateTimeOfOleDate(store.RecTime[std::size_t(i)]).date() : view.liveDate;
            painter.text(ChartPicture::Traces, QPointF(1580, 100), "Date: " + date.toString("yyyy-MM-dd"),
                         RgbColour(Palette::Black), ChartText::TopLeft);
        }
        ++drawn.places;
        drawn.oldestIndex = i;
    }
    return drawn;
}

int HistoryEnd(int scrollValue, int lastIndex) {
    // One scroll step is 5 samples and position 0 ends at index 100, or at the last sample if
    // there are fewer.
    const int end = 5 * (scrollValue + 20);
    return lastIndex < end ? lastIndex : end;
}

HistoryScroll HistoryScrollFor(int lastIndex) {
    // The inverse of HistoryEnd: last index 350 gives 70 - 20 = 50, and HistoryEnd(50) is 350
    // again. Below index 100 the result is negative, and position 0 already shows the last sample.
    const double last = lastIndex / 5.0 - 20;
    if (last < 0) return {2, 0};
    const int max = RoundToInteger<int>(last);
    return {max, max};
}
