#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <utility>

#include "logreader/ItemNames.h"
#include "logreader/LogDecodeState.h"

class RecordStore;

// The view of time and the cursor that the diagram page, its drawing window and its event strip
// share: one object, written on the user-interface thread only.
struct DiagramState {
    std::int64_t WindowStart = 0;  // time key (ms) of the left edge
    int TimeScaleIndex = 5;        // into TimeScales
    int ZoomIndex = 0;             // into ZoomSteps
    double VerticalOffset = 0;     // percent of range shown at the bottom edge
    std::int64_t CursorTime = 0;   // time key of the cursor line
    bool CursorSet = false;
};

struct TimeScale {
    std::int64_t PerDivision;  // 1/100 s
    int Divisions;
    const char* Label;
};
struct ZoomStep {
    std::uint32_t PercentPerDivision;  // 1/100 %
    const char* Label;
};
inline constexpr int kTimeScaleCount = 24;
inline constexpr int kFittedTimeScales = 20;  // fitting and the drawing window's menu use 0 to 19
inline constexpr int kZoomStepCount = 10;
extern const std::array<TimeScale, kTimeScaleCount> TimeScales;
extern const std::array<ZoomStep, kZoomStepCount> ZoomSteps;

// The diagram's span from left to right edge, ms.
std::int64_t WindowLength(int timeScaleIndex);
// The percent span from the bottom to the top edge.
double VisibleSpan(int zoomIndex);
// Decimals of the edge runtimes: 0 from 10 min windows on, 1 from 1 min, else 2.
int WindowTimePrecision(std::int64_t windowLength);
// The text of a percent at an edge of the diagram, its decimals by the visible span.
QString PercentText(double percent, double visibleSpan);

// The time window fitted to a log from `first` to `last` (time keys): the smallest scale that
// holds it (one coarser online) and the start that puts the newest record at the right edge
// (online: in the middle).
void FitTimeWindow(DiagramState& view, std::int64_t first, std::int64_t last, bool online);

// The automatic curve colours, handed out in row order; Windows RGB values (red + 256 green +
// 65536 blue).
extern const std::array<std::uint32_t, kDiagramRows> DefaultColors;
inline constexpr std::uint32_t Rgb(int r, int g, int b) {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
}
// Event categories: the caption of each check box and its fixed colour.
extern const std::array<const char*, 11> EventCategoryCaptions;
extern const std::array<std::uint32_t, 11> EventCategoryColors;

// Row r shows the r-th item (ascending) whose diagram-row flag is set; -1 when there is none.
int RowToItem(const LogDecodeState& decode, int row);
int ItemToRow(const LogDecodeState& decode, int item);
// Each row's colour: the item's own when it has one, else the next automatic colour.
std::array<std::uint32_t, kDiagramRows> AssignRowColors(const LogDecodeState& decode,
                                                        const std::array<std::uint32_t, kItemCount>& itemColor);

// An item's label: its display name, with the unit of the last command-3 answer for
// temperature (secondary unit code) and pressure items (primary unit code).
QString ItemLabel(int item, int primaryUnit, int secondaryUnit);

// The row menu's range commands on one item's range; each returns false when it changed nothing.
enum class RangeCommand { ZoomIn, ZoomOut, MoveUp, MoveDown };
bool ApplyRangeCommand(RangeCommand command, double& low, double& high);
// The range that draws the smallest logged value of `item` at bottom × 100 % and the largest at
// top × 100 %, from a scan of every stored record.
std::pair<double, double> FittedItemRange(const RecordStore& store, const LogDecodeState& decode, int item,
                                          float bottom, float top);
// A range box's text as a range value, read as every typed number is (a leading number, ","
// for the point); no number reads 0; digital channels take whole numbers.
double RangeBoxValue(const QString& text, int item);
// The text a range box shows.
QString RangeBoxText(double value, int item);
