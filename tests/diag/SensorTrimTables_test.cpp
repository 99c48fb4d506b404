// The pure tables of the sensor trims: the refusal texts, the first loop's percent of range, what
// the second loop's label and box show, and where the monitor finds a recipe's record.

#include <gtest/gtest.h>

#include "diag/SensorTrims.h"
#include "diag/TempTrimMonitor.h"

namespace {

// Feeds fixed inputs to the free functions behind the sensor trims and compares the results with
// written-out expectations. No window, link or shared state takes part, so the tests can run in
// any order. Most go through borders as well as ordinary values: unknown response numbers, an
// empty range, signals without a label and recipe numbers outside their table.
TEST(TurbidityRefusal, NamesEachExplainedResponseAndNumbersTheRest) {
    const std::pair<int, const char*> cases[] = {
        {72, "WP"},
        {2, "Error! INVALID_SELECTION"},
        {3, "Error! PASSED_PARAMETER_TOO_LARGE"},
        {4, "Error! PASSED_PARAMETER_TOO_SMALL"},
        {9, "Error! APPLIED_PROCESS_TOO_HIGH_OR_LOWER_RANGE_VALUE_TOO_HIGH"},
        {10, "Error! APPLIED_PROCESS_TOO_LOW_OR_LOWER_RANGE_VALUE_TOO_LOW"},
        {91, "Error! APPLIED_PROCESS_TOO_HIGH"},
        {92, "Error! LOWER_RANGE_VALUE_TOO_HIGH"},
        {101, "Error! APPLIED_PROCESS_TOO_LOW"},
        {102, "Error! LOWER_RANGE_VALUE_TOO_LOW"},
        {81, "Error! Error no. 81"},
        {1002, "Error! Error no. 1002"},
    };
    // The write-protect text comes from the caller and is returned without the "Error! " prefix. A
    // number without a name, such as 81, gets the prefix and its own number.
    for (const auto& [result, want] : cases)
        EXPECT_EQ(TurbidityRefusalText(HartResult(result), "WP"), want) << result;
}

TEST(TemperatureRefusal, HasItsOwnWriteProtectTextAndPlainNumbers) {
    EXPECT_EQ(TemperatureRefusalText(72), "Error! Transmitter is set to write protect-mode ");
    EXPECT_EQ(TemperatureRefusalText(2), "Error! INVALID_SELECTION");
    EXPECT_EQ(TemperatureRefusalText(4), "Error! PASSED_PARAMETER_TOO_SMALL");
    // The turbidity names are not the temperature trim's.
    EXPECT_EQ(TemperatureRefusalText(91), "Error no. 91");
    EXPECT_EQ(TemperatureRefusalText(1002), "Error no. 1002");
}

TEST(Loop1Percent, FollowsTheCurrentForACurveAndTheRangeForALinearRecipe) {
    // Signal 4 takes the percent from the current: (12 - 4) / 16 gives 50, and the 999 has no
    // influence. Signal 0 takes it from the value and the range.
    EXPECT_FLOAT_EQ(*Loop1Percent(4, 12.0f, 999.0f, 0, 0), 50.0f);
    EXPECT_FLOAT_EQ(*Loop1Percent(0, 12.0f, 25.0f, 0, 100), 25.0f);
    // A value below the range is not clamped: (5 - 10) / (20 - 10) gives -50 percent.
    EXPECT_FLOAT_EQ(*Loop1Percent(0, 12.0f, 5.0f, 10, 20), -50.0f);
    // Equal range ends would mean dividing by zero, so the result is empty and callers must test
    // it before use.
    EXPECT_FALSE(Loop1Percent(0, 12.0f, 25.0f, 40, 40).has_value());
}

TEST(SecondLoopSource, LabelAndValueBySignal) {
    struct Case {
        std::int16_t signal;
        int text;
        Loop2Shows shows;
    };
    // The two lookups are independent: signals 0 and 2 share text 12, but only 2 fills the box. A
    // text index of -1 means that there is no label for the signal.
    const Case cases[] = {
        {0, 12, Loop2Shows::Unchanged},        {1, 13, Loop2Shows::ProcessValue},
        {2, 12, Loop2Shows::Loop1Percent},     {3, 8, Loop2Shows::Loop2Current},
        {4, 9, Loop2Shows::SensorTemperature}, {5, 10, Loop2Shows::Unchanged},
        {9, 11, Loop2Shows::Unchanged},        {12, 14, Loop2Shows::Unchanged},
        {6, -1, Loop2Shows::Unchanged},        {255, -1, Loop2Shows::Unchanged},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Loop2RangeTextIndex(c.signal), c.text) << c.signal;
        EXPECT_EQ(Loop2ShowsFor(c.signal), c.shows) << c.signal;
    }
}

TEST(MonitorRecipes, SlotsAndRecordsStayWithinTheirTables) {
    EXPECT_EQ(MonitorRecipeSlot(0), 0u);
    EXPECT_EQ(MonitorRecipeSlot(6), 6u);
    // A number past 6, or a negative one, falls back to slot 0 and so cannot index outside the
    // table.
    EXPECT_EQ(MonitorRecipeSlot(7), 0u);
    EXPECT_EQ(MonitorRecipeSlot(12), 0u);
    EXPECT_EQ(MonitorRecipeSlot(-1), 0u);
    EXPECT_EQ(MonitorRecipeAddress(1, 1), 944);
    // Records lie 192 apart: recipe 4 is three records after the first, 3 * 192 = 576, and recipe
    // 6 is one record after recipe 5, 2560 + 192 = 2752.
    EXPECT_EQ(MonitorRecipeAddress(1, 4), 944 + 576);
    EXPECT_EQ(MonitorRecipeAddress(2, 5), 944 + 2560);
    EXPECT_EQ(MonitorRecipeAddress(2, 6), 944 + 2752);
    // A recipe that does not belong to the table named by the first argument gets the first
    // record's address.
    EXPECT_EQ(MonitorRecipeAddress(1, 5), 944);
    EXPECT_EQ(MonitorRecipeAddress(2, 1), 944);
    EXPECT_EQ(MonitorRecipeAddress(1, 200), 944);
}

}  // namespace
