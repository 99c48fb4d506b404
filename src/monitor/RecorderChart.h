#pragma once

#include <QColor>
#include <QDate>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "program/RecorderState.h"

// The recorder's strip chart in its own units: x runs from 7515 at the left edge to 0 at the
// right edge, y from 0 at the top of each picture down to 4635 (analog traces) and 1705
// (digital strips). The chart computes where each sample plots and what a view draws; a
// painter maps the units to pixels.

// The two pictures of the chart.
enum class ChartPicture { Traces, Strips };

// What a line of the chart is: a trace between two samples, a grid line, or a time line, which
// keeps clear of the chart's texts.
enum class ChartLine { Trace, Grid, Time };

// Where a text stands against its point: its top left corner there, or its top's middle.
enum class ChartText { TopLeft, TopCentre };

// What a view draws, in chart units. Markers are black discs inside an outline of `colour`.
class ChartPainter {
public:
    virtual ~ChartPainter() = default;
    virtual void fill(ChartPicture picture, const QRectF& area, const QColor& colour) = 0;
    virtual void line(ChartPicture picture, QPointF from, QPointF to, const QColor& colour,
                      ChartLine kind) = 0;
    virtual void marker(ChartPicture picture, QPointF centre, int radius, const QColor& colour) = 0;
    virtual void text(ChartPicture picture, QPointF at, const QString& text, const QColor& colour,
                      ChartText anchor) = 0;
};

// The twelve plot rows of a sample, in drawing order: six analog traces, then six strips.
inline constexpr int kChartTraces = 6;
inline constexpr int kChartRows = 12;

struct ChartRow {
    const char* name;
    int check;  // the index of its check box Check1(i)
    QColor colour;
    int radius;  // analog traces: the marker's radius; strips: the base y
};
// Sensor temperature, loop-1 value, loop-1 current, case temperature, loop-2 value and current;
// then DI1, DI2, DI3, DO1, DO2, DO3.
extern const std::array<ChartRow, kChartRows> kChartRowTable;

inline const QColor kChartGrid{0, 128, 128};
inline const QColor kChartTimeLine{128, 128, 128};
inline const QColor kStripsCleared{0, 255, 255};

// The plot y of an analog value between the limits `hi` and `lo`: 100 % at 600, 0 % at 4200,
// 36 units a percent, clamped to +-777 % beyond +-778 %. A zero span counts as 1E-09; a value
// that is no number plots at -777 %.
std::int16_t AnalogPlotY(float value, float hi, float lo);
// A strip's marker: on 100 units above its base with radius 20, off at the base with radius 1.
// DI2 and DI3 count any state but 0 as on, the others only 1.
bool StripOn(int strip, std::uint8_t state);
std::int16_t StripPlotY(int strip, std::uint8_t state);

// The twelve plot positions of the sample at `index` with the scale `scale`.
std::array<std::int16_t, kChartRows> PlotPositions(const SampleStore& store, int index, const ::RecScale& scale);

// The positions a view reads, by store index.
using PlotTable = std::vector<std::array<std::int16_t, kChartRows>>;

// Clears both pictures to white and draws the six grid lines (100 % down to 0 %).
void DrawChartGrid(ChartPainter& painter);

// Start's and the history view's clear: the traces white, the strips light cyan.
void ClearChart(ChartPainter& painter);

struct ChartView {
    int endIndex = 0;
    std::array<bool, kChartRows> shown{};  // by drawing row
    bool history = false;  // the history view stops at the picture's left edge
    QDate liveDate;        // the live view's date; the history view dates its end sample
};

struct ChartDrawn {
    int places = 0;                   // samples drawn
    std::optional<int> oldestIndex;   // the oldest sample drawn
    bool ranPastStart = false;        // the view reached before index 0
};

// Draws the view that ends at `view.endIndex`: the grid, then up to 121 samples from the end
// sample leftwards, 70 units apart, with lines joining neighbours, a grey time line at every
// tenth index (its "hh:mm:ss" label centred under it, 300 units above the picture's bottom, when
// the stamp is a real date) and the date at the top.
ChartDrawn DrawChartView(ChartPainter& painter, const SampleStore& store, const PlotTable& plotY,
                         const ChartView& view);

// The history view's end sample for a scroll bar value: five samples a step, 100 samples
// from the value 0, no further than the newest sample.
int HistoryEnd(int scrollValue, int lastIndex);

// The scroll bar after a recording or a file: its maximum and value, both at the newest
// samples (maximum 2 and value 0 for fewer than 100).
struct HistoryScroll {
    int maximum;
    int value;
};
HistoryScroll HistoryScrollFor(int lastIndex);
