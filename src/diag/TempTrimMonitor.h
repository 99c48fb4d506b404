#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/ExchangeSteps.h"

class ProgramContext;

// What the temperature trim's values monitor computes and reads besides the live values: the
// range and unit of the recipe a current loop follows, the first loop's percent of range, and
// what the second loop's label and value box show by the signal it follows.

// A recipe record as the monitor keeps it.
struct MonitorRecipeInfo {
    QString RecipeName;
    std::int16_t ReadPvUnitsCode = 0;
    std::int16_t TransferFunctionCode = 0;  // 0 linear
    std::int16_t CalibCurvePoints = 0;
    float UpperRangeValue = 0;
    float LowerRangeValue = 0;
    float OffsetValue = 0;
    float GainValue = 0;
    float DisplayRangeLow = 0;
    float DisplayRangeHigh = 0;
};

// Slots 0 to 6; a recipe number beyond them uses slot 0.
inline constexpr std::size_t kMonitorRecipeSlots = 7;
std::size_t MonitorRecipeSlot(int recipe);
// Where the record of recipe r starts in area 3: the PV recipes 1 to 4 for loop 1, the PV2
// recipes 5 and 6 for loop 2, otherwise recipe 1's place.
std::int32_t MonitorRecipeAddress(int loop, int recipe);

struct RecipeUnitRead {
    QString unit;
    bool failed = false;  // a read of the record failed: its range and unit are not known
};

// Reads recipe `recipe`'s record into `info` and gives the unit text of the loop in `out`, one
// exchange per step. `progress` gets the status line's dots and the step (1 to 6) after each
// part.
ExchangeSteps ReadMonitorRecipe(ProgramContext& ctx, int loop, int recipe, MonitorRecipeInfo& info,
                                std::function<void(const QString& status, int step)> progress,
                                RecipeUnitRead& out);

// Loop 1's percent of range in single precision: from the loop current for a curve recipe,
// from the process value within low..high for a linear one; none for a range of zero width.
std::optional<float> Loop1Percent(std::int16_t transferFunction, float loopCurrent, float processValue,
                                  float low, float high);

// The range text (index into the window's RangeTexts) that names what loop 2 follows; -1 keeps
// the label as it is.
int Loop2RangeTextIndex(std::int16_t signal2);

// What loop 2's control value box shows in the monitor.
enum class Loop2Shows { Unchanged, ProcessValue, Loop1Percent, Loop2Current, SensorTemperature };
Loop2Shows Loop2ShowsFor(std::int16_t signal2);
