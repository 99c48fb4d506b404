#include <gtest/gtest.h>

#include "monitor/RecorderFixture.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"

namespace {

using recordertest::kCustom;
using recordertest::kNtu;

class RecipeRecordRead : public recordertest::RecorderSim {
protected:
    // Recipe r as the current recipe, with the firmware date and measurement type the read-out
    // has already read.
    void readRecipe(int r, std::int16_t kind, std::int32_t firmware = 20121115, std::int16_t measType = 28) {
        sim.state().setFirmwareDate(firmware);
        sim.state().memory.setByte(3, 524, std::uint8_t(measType));
        ctx->memoryValues().FirmwareDate = firmware;
        ctx->memoryValues().MeasType = measType;
        ctx->recorder().CurrentRecipe = std::int16_t(r);
        sim.clearLog();
        ReadRecipeRecord(*ctx, panel, busy, kind);
    }
    const RecorderRecipe& row(int r) const { return ctx->recorder().RecorderRecipes[std::size_t(r)]; }

    recordertest::PanelRecord panel;
    recordertest::NoBusySteps busy;
};

struct RangeCase {
    std::int32_t firmware;
    std::int16_t measType;
    bool curve;
    const char* upper;
    const char* lower;
};

class RangeShown : public RecipeRecordRead, public testing::WithParamInterface<RangeCase> {};

// A curve shows its end points' Y, except on a consistency transmitter of firmware later than
// 20121114, which shows the record's range as a linear recipe always does.
TEST_P(RangeShown, FollowsFirmwareMeasurementTypeAndFunction) {
    const RangeCase& c = GetParam();
    putRecipe(3, c.curve ? curve(5, kNtu, 40, 2, 900, 100) : linear(75, 5));
    readRecipe(3, kRecipeKindPv, c.firmware, c.measType);
    EXPECT_EQ(panel.text("txtURange"), c.upper);
    EXPECT_EQ(panel.text("txtLRange"), c.lower);
    EXPECT_EQ(panel.text("txtLoop1URV"), c.upper);
    EXPECT_EQ(panel.text("txtLoop1LRV"), c.lower);
    EXPECT_EQ(panel.text("txtPunit"), c.curve ? "NTU" : "FU");
}

INSTANTIATE_TEST_SUITE_P(
    Recorder, RangeShown,
    testing::Values(RangeCase{20121114, 6, false, "75", "5"}, RangeCase{20121114, 28, false, "75", "5"},
                    RangeCase{20121115, 6, false, "75", "5"}, RangeCase{20121115, 28, false, "75", "5"},
                    RangeCase{20121114, 6, true, "900", "100"}, RangeCase{20121114, 28, true, "900", "100"},
                    RangeCase{20121115, 6, true, "900", "100"}, RangeCase{20121115, 28, true, "40", "2"}));

TEST_F(RecipeRecordRead, ReadsTheRecordIntoItsRowWithTheNameUntrimmed) {
    sim::RecipeBlock b = curve(5, kNtu, 40, 2, 900, 100);
    putRecipe(6, b);
    sim.state().memory.setText(3, 3696, std::string("PV2\0 A\0B", 8));
    readRecipe(6, kRecipeKindPv2, 20121114);
    const RecorderRecipe& r = row(6);
    EXPECT_EQ(r.RecipeName, QString::fromUtf16(u"PV2\0 A\0B", 8));
    EXPECT_EQ(r.UnitLoop, kNtu);
    EXPECT_EQ(r.TransferFunctionCode, 4);
    EXPECT_EQ(r.CalibCurvePoints, 5);
    EXPECT_FLOAT_EQ(r.RecordURV, 40);
    EXPECT_FLOAT_EQ(r.Gain, 1);
    EXPECT_FLOAT_EQ(r.URV, 900);
    EXPECT_FLOAT_EQ(ctx->live().Loop2Settings.UpperRangeValue2, 900);
    EXPECT_FLOAT_EQ(ctx->live().Loop2Settings.LowerRangeValue2, 100);
    EXPECT_EQ(ctx->recorder().TransferFunctionCode2, 4);
    EXPECT_EQ(ctx->recorder().CalibCurvePoints2, 5);
    EXPECT_EQ(ctx->image().Values.Units2Text, "NTU");
    EXPECT_EQ(panel.text("txtPunit2"), "NTU");
    EXPECT_EQ(panel.text("txtURange2"), "900");
    EXPECT_EQ(panel.text("txtLRange"), "<unset>");
}

// CUSTOM: the first loop asks command 176, the second reads its text from memory.
TEST_F(RecipeRecordRead, ACustomUnitComesFromTheTransmitterForEachLoop) {
    putRecipe(3, curve(3, kCustom, 40, 2, 900, 100));
    sim.state().customUnit = "KG/M3";
    readRecipe(3, kRecipeKindPv);
    EXPECT_EQ(sim.requestsFor(176), 1);
    EXPECT_EQ(panel.text("txtPunit"), "KG/M3   ");
    EXPECT_EQ(panel.text("txtLoop1Unit"), "KG/M3   ");
    EXPECT_EQ(ctx->live().SensorInfo.SenUnit, "KG/M3   ");

    putRecipe(6, curve(3, kCustom, 40, 2, 900, 100));
    readRecipe(6, kRecipeKindPv2);
    EXPECT_EQ(sim.requestsFor(176), 0);
    EXPECT_EQ(requestLog().back(), "151 3:718");
    EXPECT_EQ(panel.text("txtLoop2Unit"), QString::fromUtf16(u"FTU\0\0\0\0\0", 8));
}

// A linear PV2 recipe shows "FU", or on a consistency transmitter its own unit.
TEST_F(RecipeRecordRead, ALinearPv2RecipeTakesItsUnitOnlyOnAConsistencyTransmitter) {
    sim::RecipeBlock b = linear(60, 1);
    b.unit = kNtu;
    putRecipe(5, b);
    readRecipe(5, kRecipeKindPv2, 20121115, 6);
    EXPECT_EQ(panel.text("txtLoop2Unit"), "FU");
    readRecipe(5, kRecipeKindPv2, 20121115, 28);
    EXPECT_EQ(panel.text("txtLoop2Unit"), "NTU");
}

// The count of curve points never takes the last point's read beyond the record.
TEST_F(RecipeRecordRead, TheCurvePointCountIsClampedBeforeTheLastPointIsRead) {
    for (const auto& [points, used, lastAddress] : {std::tuple{0, 2, "151 3:1372"},
                                                    {1, 2, "151 3:1372"},
                                                    {17, 16, "151 3:1484"},
                                                    {255, 16, "151 3:1484"}}) {
        putRecipe(3, curve(points, kNtu, 40, 2, 900, 100));
        readRecipe(3, kRecipeKindPv, 20121114);
        const std::vector<std::string> log = requestLog();
        EXPECT_EQ(log[4], "151 3:1364") << points;  // the first point's Y
        EXPECT_EQ(log[5], lastAddress) << points;
        EXPECT_EQ(row(3).CalibCurvePoints, used) << points;
        EXPECT_FLOAT_EQ(row(3).URV, 1000 + float(used - 1)) << points;
    }
}

// A recipe number without a row of the table reads nothing, changes no row and shows "-".
TEST_F(RecipeRecordRead, ARecipeNumberWithoutARowReadsNothing) {
    const auto before = ctx->recorder().RecorderRecipes;
    for (int r : {7, 12, 255, -1}) {
        readRecipe(r, kRecipeKindPv);
        EXPECT_TRUE(sim.requests().empty()) << r;
        EXPECT_EQ(panel.text("txtRecipe"), "-");
        EXPECT_EQ(panel.text("txtURange"), "-");
        EXPECT_EQ(panel.text("txtLRange"), "-");
    }
    EXPECT_TRUE(before == ctx->recorder().RecorderRecipes);
}

// A failed read keeps the row's previous value instead of taking a value from the request.
TEST_F(RecipeRecordRead, AFailedReadKeepsTheRowsValue) {
    readRecipe(3, kRecipeKindPv);
    ASSERT_FLOAT_EQ(row(3).URV, 75);
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 1344));
    putRecipe(3, linear(99, 9));
    readRecipe(3, kRecipeKindPv);
    EXPECT_FLOAT_EQ(row(3).URV, 75);
    EXPECT_EQ(panel.text("txtURange"), "75");
}

}  // namespace
