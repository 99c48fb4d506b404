#pragma once

#include <QPointF>
#include <vector>

// The digital output window's fields by output function, and the coordinates of its relay
// sketch (layout units inside the pin frame), kept as data so that the window and its tests
// read the same table.

// The list positions of the output functions.
namespace OutputFunction {
constexpr int None = 0, HighLimit = 1, LowLimit = 2, Window = 3, StatusBitFirst = 4, StatusBitLast = 6,
              TimerFlushing = 7, ManualFlushing = 8;
constexpr int Count = 9;
}  // namespace OutputFunction

// The list positions of the limits' sources.
namespace OutputSource {
constexpr int PV = 0, LoopCurrent = 1, Temperature = 2, PercentOfRange = 3, Fifth = 4;
constexpr int Count = 5;
}  // namespace OutputSource

// A limit group with its boxes, labels and guide lines, and the pulse of the relay trace it
// drives: hidden with its pulse flat, shown with its pulse raised, or left as it was.
enum class GroupShow { Hidden, Shown, Unchanged };

struct FunctionLayout {
    bool rangeCovered;
    bool sourceShown;  // the source list and its label
    bool switchShown;  // the switch-mode list and its label
    bool overfeedShown;
    GroupShow high;
    GroupShow low;
    bool statusFrame;
    bool statusCaption;  // "Selected digital output function: " and the function's text
    bool flushTimer;
    bool flushManual;
    bool freeze;
};

// The row of a list position; a position outside 0 to 8 (no selection) has the status-bit row.
const FunctionLayout& LayoutOfFunction(int index);

namespace RelaySketch {
constexpr int LowLevel = 2760, HighLevel = 2280;
constexpr int TraceStart = 1320, PulseAStart = 2400, PulseAEnd = 3600, PulseBStart = 4560, PulseBEnd = 6360,
              TraceEnd = 6840;
// The contacts' levers run from the left circle to a free end at this x.
constexpr int LeverFreeX = 960;
constexpr int LeverFixedX = 600;
struct LeverEnds {
    int upper;  // Line5(8), at the high level's contact
    int lower;  // Line5(2), at the low level's contact
};
constexpr LeverEnds Direct{2190, 2520};
constexpr LeverEnds Reverse{2040, 2640};
constexpr int PulseTop(bool raised) {
    return raised ? HighLevel : LowLevel;
}
// The measured value's sketch above the trace, y growing downwards: the levels the limit groups
// switch at, the time axis and the value's normal level.
constexpr int HighLimit = 650, HighLimitOff = 850, LowLimitOff = 1200, LowLimit = 1400;
constexpr int TimeAxis = 1750, NormalLevel = 1025;
// The measured value over time, as points from the trace's start to its end: from its normal
// level it rises through the high limit where pulse A rises and falls back through the high limit
// less the dead band where pulse A falls, then down through the low limit where pulse B rises and
// back up through the low limit plus the dead band where pulse B falls, to its normal level.
// Between those points it crosses no level that switches a relay.
std::vector<QPointF> MeasuredValue();
}  // namespace RelaySketch
