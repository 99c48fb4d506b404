/*
 * Checks the diagram's rules that need no drawing: the choice of the time window, texts and
 * labels, the order and colours of rows, and the limits of an item's range. Most cases pass plain
 * numbers or unit codes and compare the result. The rules for rows work on the items marked in a
 * LogDecodeState, and the fitted ranges are taken from frames in a small RecordStore.
 */
#include "logreader/diagram/DiagramRules.h"

#include <gtest/gtest.h>

#include "logreader/FrameBuilder.h"
#include "logreader/log/RecordStore.h"
#include "logreader/log/TimeHelpers.h"

namespace {

// The span from first to last picks the scale, and the start is counted back from the last record.
// A span of 45 s takes the 60 s window; online it takes the next one, 120 s, and starts 60 s
// before the last record, which leaves the right half free. The choice stops at index 19 even when
// the log is longer or online, although coarser scales such as 23 exist.
TEST(DiagramRules, FitTimeWindowPicksTheSmallestScaleThatHoldsTheLog) {
    struct Case {
        std::int64_t first, last;
        bool online;
        int index;
        std::int64_t start;
    };
    constexpr std::int64_t kDay = 86'400'000;
    const Case cases[] = {
        {1'000'000, 1'045'000, false, 5, 1'045'000 - 60'000},           // 45 s: "5 sec", newest at the right edge
        {1'000'000, 1'045'000, true, 6, 1'045'000 - 120'000 + 60'000},  // online: one coarser, newest in the middle
        {1'000'000, 1'060'000, false, 5, 1'060'000 - 60'000},           // the window may equal the span
        {5'000, 5'000, false, 0, 5'000 - 1'000},                        // one record
        {0, 100 * kDay, false, 19, 100 * kDay - 7'257'600'000},         // longer than 84 days: "1 week"
        {0, 100 * kDay, true, 19, 100 * kDay - 7'257'600'000 + 7'257'600'000 / 2},
    };
    for (const Case& c : cases) {
        DiagramState view;
        FitTimeWindow(view, c.first, c.last, c.online);
        EXPECT_EQ(view.TimeScaleIndex, c.index) << c.last - c.first << " online " << c.online;
        EXPECT_EQ(view.WindowStart, c.start) << c.last - c.first << " online " << c.online;
    }
    EXPECT_STREQ(TimeScales[5].Label, "5 sec");
    EXPECT_EQ(WindowLength(23), 158'112'000'000);
    EXPECT_STREQ(ZoomSteps[9].Label, "0.01");
}

// The visible span decides the decimals: one at 100 %, two at 20 % and three at 0.1 %. Small
// values are padded in front, so 0.0 is as wide as 100.0. The runtime 61,230 ms is 1 min 1.23 s.
TEST(DiagramRules, EdgeTexts) {
    EXPECT_EQ(PercentText(0 + VisibleSpan(0), VisibleSpan(0)), "100.0 %");
    EXPECT_EQ(PercentText(0, VisibleSpan(0)), "  0.0 %");
    EXPECT_EQ(PercentText(50 + VisibleSpan(9), VisibleSpan(9)), "50.100 %");
    EXPECT_EQ(PercentText(50, VisibleSpan(9)), "50.000 %");
    EXPECT_EQ(PercentText(10 + VisibleSpan(2), VisibleSpan(2)), "30.00 %");
    // Hundredths for windows up to 30 s, tenths from 60 s to 300 s, none from 10 min on.
    EXPECT_EQ(FormatRuntime(61'230, WindowTimePrecision(WindowLength(4))), "00000-00:01:01.23");
    EXPECT_EQ(FormatRuntime(61'230, WindowTimePrecision(WindowLength(5))), "00000-00:01:01.2");
    EXPECT_EQ(FormatRuntime(61'230, WindowTimePrecision(WindowLength(7))), "00000-00:01:01.2");
    EXPECT_EQ(FormatRuntime(61'230, WindowTimePrecision(600'000)), "00000-00:01:01");
}

TEST(DiagramRules, ItemLabelsCarryTheUnitsOfTheLastCommand3Answer) {
    struct Case {
        // The two unit codes. Items 13 and 73 use the secondary one, item 12 the primary one, and
        // item 11 neither. A code without a known unit, such as 0 or 15 here, leaves the bare name
        // without brackets.
        int item, primary, secondary;
        const char16_t* label;
    };
    const Case cases[] = {
        {13, 0, 32, u"ST (C\u00B0)"},  {13, 0, 33, u"ST (F\u00B0)"}, {13, 7, 0, u"ST"},
        {12, 237, 32, u"P (MPA)"},     {12, 1, 0, u"P (InH2O)"},     {12, 14, 0, u"P (ATM)"},
        {12, 15, 0, u"P"},             {73, 7, 32, u"PT (C\u00B0)"}, {73, 7, 0, u"PT"},
        {11, 7, 32, u"PV"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemLabel(c.item, c.primary, c.secondary), QString::fromUtf16(c.label)) << c.item;
    // The settings file and the Windows fonts have the degree sign as 0xB0.
    EXPECT_EQ(ItemLabel(13, 0, 32).toLatin1().back(), ')');
    // Index 5 follows the five characters "ST (C". In Latin-1 the sign is a single byte; UTF-8
    // would put two bytes here.
    EXPECT_EQ(ItemLabel(13, 0, 32).toLatin1().at(5), char(0xB0));
}

TEST(DiagramRules, RowsFollowAscendingItemsAndAutomaticColoursGoInRowOrder) {
    LogDecodeState d;
    // Marked out of order on purpose: the rows have to come out as 11, 12, 13, 40. A row past the
    // last item and an item that was not logged both give -1.
    for (int item : {40, 12, 11, 13}) d.MarkLogged(item);
    EXPECT_EQ(RowToItem(d, 0), 11);
    EXPECT_EQ(RowToItem(d, 3), 40);
    EXPECT_EQ(RowToItem(d, 4), -1);
    EXPECT_EQ(ItemToRow(d, 13), 2);
    EXPECT_EQ(ItemToRow(d, 14), -1);

    // Indexed by item, while the result is indexed by row. Zero means no colour was chosen. Item
    // 12 has its own, so row 1 uses up no default and row 2 goes on with DefaultColors[1].
    std::array<std::uint32_t, kItemCount> colours{};
    colours[12] = Rgb(1, 2, 3);
    const auto rows = AssignRowColors(d, colours);
    EXPECT_EQ(rows[0], DefaultColors[0]);
    EXPECT_EQ(rows[1], Rgb(1, 2, 3));
    EXPECT_EQ(rows[2], DefaultColors[1]);
    EXPECT_EQ(rows[3], DefaultColors[2]);
}

// Zooming in takes a quarter of the span off each end, and zooming out adds half of it to each
// end. Moving up lowers both limits by 5 % of the span, which raises the trace on the screen.
TEST(DiagramRules, RangeCommands) {
    double low = 0, high = 100;
    ASSERT_TRUE(ApplyRangeCommand(RangeCommand::ZoomIn, low, high));
    EXPECT_DOUBLE_EQ(low, 25);
    EXPECT_DOUBLE_EQ(high, 75);
    ApplyRangeCommand(RangeCommand::ZoomIn, low, high);
    EXPECT_DOUBLE_EQ(low, 37.5);
    EXPECT_DOUBLE_EQ(high, 62.5);

    low = 0, high = 100;
    ApplyRangeCommand(RangeCommand::ZoomOut, low, high);
    EXPECT_DOUBLE_EQ(low, -50);
    EXPECT_DOUBLE_EQ(high, 150);
    low = 0, high = 100;
    ApplyRangeCommand(RangeCommand::MoveUp, low, high);
    EXPECT_DOUBLE_EQ(low, -5);
    EXPECT_DOUBLE_EQ(high, 95);
    ApplyRangeCommand(RangeCommand::MoveDown, low, high);
    EXPECT_NEAR(low, 0, 1e-9);

    low = 1, high = 1 + 1e-9;
    // A refused command returns false, and the caller's limits have to stay as they were, as the
    // check of high below shows for zooming out.
    EXPECT_FALSE(ApplyRangeCommand(RangeCommand::ZoomIn, low, high)) << "too narrow to zoom in";
    low = 0, high = 2e9;
    EXPECT_FALSE(ApplyRangeCommand(RangeCommand::ZoomOut, low, high)) << "too wide to zoom out";
    EXPECT_EQ(high, 2e9);
}

TEST(DiagramRules, FittedRangesPutTheLoggedExtremesAtTheGivenFractions) {
    using namespace testframes;
    RecordStore store(16);
    LogDecodeState d;
    store.Append(Data(100, {{11, 10.0f}, {44, 100}, {12, 5.0f}, {45, 7}}));
    store.Append(Event(101, 3, 0, 3, "no values"));
    store.Append(Data(102, {{11, 20.0f}, {44, 1000}, {12, 5.0f}, {45, 7}}));
    store.Append(Data(103, {{11, 15.0f}}));

    // The extremes 10 and 20 are to fill 0.9 of the range, so the whole is 10 / 0.9 = 11.111 wide.
    // Low is 10 - 0.05 × 11.111 = 9.444. The event between the records has no values and must not
    // disturb the search.
    auto [low, high] = FittedItemRange(store, d, 11, 0.05f, 0.95f);
    EXPECT_NEAR(low, 9.444, 0.001);
    EXPECT_NEAR(high, 20.556, 0.001);
    std::tie(low, high) = FittedItemRange(store, d, 44, 0.05f, 0.95f);
    EXPECT_NEAR(low, 50, 1e-3);
    EXPECT_EQ(high, 1050);
    std::tie(low, high) = FittedItemRange(store, d, 12, 0.05f, 0.95f);
    // Equal extremes would give a range without width, so they are spread first: 0.0001 / 0.9 is
    // about 0.00011.
    EXPECT_NEAR(high - low, 0.00011, 0.00001);
    EXPECT_LT(low, 5);
    EXPECT_GT(high, 5);
    std::tie(low, high) = FittedItemRange(store, d, 45, 0.05f, 0.95f);
    // Item 45 is spread from 7 to 8 instead. Low is 7 - 0.05 × 1.111 = 6.944, and the upper limit,
    // 8.056 by the same sum, comes out as the whole number 8.
    EXPECT_NEAR(low, 6.944, 0.001);
    EXPECT_EQ(high, 8);
    // Stacking three rows: the top band of the scale.
    std::tie(low, high) = FittedItemRange(store, d, 11, 2.0f / 3, 1.0f);
    EXPECT_NEAR(100 * (10 - low) / (high - low), 66.67, 0.01);
    EXPECT_NEAR(100 * (20 - low) / (high - low), 100, 0.01);
}

TEST(DiagramRules, RangeBoxTexts) {
    EXPECT_EQ(RangeBoxText(7000000, 44), "7000000");
    EXPECT_EQ(RangeBoxText(-20, 13), "-20.000000");
    EXPECT_EQ(RangeBoxValue("12.7", 44), 12);
    EXPECT_EQ(RangeBoxValue("12.7", 13), 12.7);
    EXPECT_EQ(RangeBoxValue("abc", 13), 0);
}

}  // namespace
