#pragma once

#include <QString>
#include <optional>

#include "link/HartResult.h"

class ProgramContext;

// The range and unit of a digital output's limit source, as the digital output window shows
// them: read from the transmitter, or taken from the configuration file on display.

// The range display's labels; a label that is not given keeps its text.
struct RangeLabels {
    std::optional<QString> lrv, urv;
    std::optional<QString> unit;       // the unit of the limits
    std::optional<QString> rangeUnit;  // the unit after the range
};

// Command 3 (the temperature unit), then by source: the PV source reads the active recipe and
// writes its row of the live recipes (only recipes 1 to 4 have one: another active recipe shows
// "?"); the loop current, temperature and percent sources have fixed ranges; any other source
// shows the unit "?". The first failed exchange in `result`.
RangeLabels ReadSourceRange(ProgramContext& ctx, int source, HartResult& result);

// The same from the configuration file's measurement values, without the transmitter. A curve
// shows the first and last point of the file's active recipe, "?" when that recipe has no curve
// of 2 to 16 points.
RangeLabels FileSourceRange(ProgramContext& ctx, int source);
