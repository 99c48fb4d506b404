// The device monitor's settings read against the simulated transmitter: which record each loop's
// recipe comes from, its unit and range, the second loop's range fallbacks, and the "?" a
// failed read leaves instead of a stale or invented value.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "link/SimLinkFixture.h"
#include "monitor/DevMonitorReads.h"
#include "program/ConfigImage.h"
#include "shell/StartFixture.h"
#include "sim/MemoryRecords.h"
#include "ui/BusySteps.h"

namespace {

constexpr int kNtu = 241;
constexpr int kCustom = 247;

class PanelRecord : public DevMonitorPanel {
public:
    void setText(const char* control, const QString& text) override { texts[control] = text; }
    QString operator[](const char* control) const {
        const auto it = texts.find(control);
        return it == texts.end() ? QString("<unset>") : it->second;
    }
    std::map<std::string, QString> texts;
};

// The busy window's protocol: each transfer that begins also ends.
class BusyRecord : public BusySteps {
public:
    void begin(int) override { ++open; }
    void step(int) override {}
    void end() override { open = 0; }
    void hideAfterWrite() override { open = 0; }
    int open = 0;
};

sim::RecipeBlock Linear(const char* name, float urv, float lrv, int unit = 0) {
    sim::RecipeBlock r;
    r.name = name;
    r.unit = std::uint8_t(unit);
    r.transferFunction = 0;
    r.upperRange = urv;
    r.lowerRange = lrv;
    return r;
}

// A curve of `points` points whose Y values are 100 + 10 i; record range 40 .. 2.
sim::RecipeBlock Curve(const char* name, int points, int unit) {
    sim::RecipeBlock r = Linear(name, 40, 2, unit);
    r.transferFunction = 4;
    r.points = std::uint8_t(points);
    for (std::size_t i = 0; i < r.curve.size(); ++i) r.curve[i][1] = 100 + 10 * float(i);
    return r;
}

class MonitorUploadTest : public linktest::SimLink {
protected:
    MonitorUploadTest() {
        sim::MemoryImage& m = sim.state().memory;
        sim.state().setFirmwareDate(20121115);
        m.setByte(3, 524, 5);   // not a consistency transmitter
        m.setByte(3, 539, 3);   // the second loop carries the loop-2 current's own range
        m.setByte(12, 182, 2);  // PV recipe 2 active
        m.setF32(3, 526, 50);
        m.setF32(3, 546, 20);
        m.setF32(3, 550, 4);
        put(1, Linear("FIRST", 1, 0));
        put(2, Linear("SECOND", 75, 5));
    }
    void put(int r, const sim::RecipeBlock& b) { sim::PutRecipe(sim.state().memory, r, b); }
    void upload() {
        MonitorUpload(*ctx, panel, busy, linkLost).runToEnd();
        EXPECT_EQ(busy.open, 0) << "the busy window stayed shown";
    }
    int reads(int area, int address) const {
        const auto log = sim.requestLines();
        return int(std::count(log.begin(), log.end(),
                              "151 " + std::to_string(area) + ":" + std::to_string(address)));
    }

    PanelRecord panel;
    BusyRecord busy;
    bool linkLost = false;
};

TEST_F(MonitorUploadTest, ShowsTheActiveRecipesOfBothLoopsAndTheLedCurrent) {
    upload();
    EXPECT_EQ(panel["LblRecipeName"], "SECOND  ");
    EXPECT_EQ(panel["LblUnit1"], "FU");
    EXPECT_EQ(panel["LblUpperRange1"], "75");
    EXPECT_EQ(panel["LblLowerRange1"], "5");
    EXPECT_EQ(panel["LblUpperRange2"], "20");
    EXPECT_EQ(panel["LblLowerRange2"], "4");
    EXPECT_EQ(panel["LblUnit2"], ctx->image().Values.Units2Text);
    EXPECT_EQ(panel["txtLedPro"], "50 %");
    EXPECT_EQ(ctx->image().Values.LedCurrent, 50);
    // Recipe 2's record, nothing of recipe 1's.
    EXPECT_EQ(reads(3, 944 + 192 + 10), 1);
    EXPECT_EQ(reads(3, 944 + 10), 0);
}

// PV2 recipe 5, a curve of five points: the range is the Y values of points 0 and 4.
TEST_F(MonitorUploadTest, ThePv2RecipeGivesTheSecondLoopsRangeFromItsCurve) {
    sim.state().memory.setByte(3, 539, 12);
    sim.state().memory.setByte(3, 914, 5);
    put(5, Curve("PV2CURVE", 5, kNtu));
    upload();
    EXPECT_EQ(reads(3, 3504 + 36), 1);
    EXPECT_EQ(reads(3, 3504 + 68), 1);
    EXPECT_EQ(panel["LblLowerRange2"], "100");
    EXPECT_EQ(panel["LblUpperRange2"], "140");
    EXPECT_EQ(panel["LblUnit2"], "NTU");
    EXPECT_EQ(sim.requestsFor(204), 1);
}

struct RangeFault {
    bool lowerSilent, upperSilent;
    const char* lower;
    const char* upper;
};

class SecondLoopRangeFallbacks : public MonitorUploadTest, public testing::WithParamInterface<RangeFault> {};

TEST_P(SecondLoopRangeFallbacks, KeepTheirSentinels) {
    const RangeFault& c = GetParam();
    if (c.lowerSilent) sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 550));
    if (c.upperSilent) sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 546));
    upload();
    EXPECT_EQ(panel["LblLowerRange2"], c.lower);
    EXPECT_EQ(panel["LblUpperRange2"], c.upper);
}

INSTANTIATE_TEST_SUITE_P(DevMonitor, SecondLoopRangeFallbacks,
                         testing::Values(RangeFault{true, true, "-1", "0"}, RangeFault{false, true, "4", "0"},
                                         RangeFault{true, false, "-1", "20"}));

// Loop 1's unit and range by transfer function, firmware date and measurement type.
struct RecipeCase {
    int firmwareDate;
    int measType;
    bool curve;
    const char* unit;
    const char* lower;
    const char* upper;
};

class LoopOneRecipes : public MonitorUploadTest, public testing::WithParamInterface<RecipeCase> {};

TEST_P(LoopOneRecipes, ShowTheirUnitAndRange) {
    const RecipeCase& c = GetParam();
    sim.state().setFirmwareDate(c.firmwareDate);
    sim.state().memory.setByte(3, 524, std::uint8_t(c.measType));
    put(2, c.curve ? Curve("CURVE", 5, kNtu) : Linear("LIN", 75, 5));
    upload();
    EXPECT_EQ(panel["LblUnit1"], c.unit);
    EXPECT_EQ(panel["LblLowerRange1"], c.lower);
    EXPECT_EQ(panel["LblUpperRange1"], c.upper);
}

INSTANTIATE_TEST_SUITE_P(DevMonitor, LoopOneRecipes,
                         testing::Values(RecipeCase{20121115, 5, false, "FU", "5", "75"},
                                         RecipeCase{20121115, 5, true, "NTU", "100", "140"},
                                         RecipeCase{20121114, 28, true, "NTU", "100", "140"},
                                         RecipeCase{20121115, 28, true, "NTU", "2", "40"}));

TEST_F(MonitorUploadTest, ACustomLoopOneUnitAsksTheTransmitterOnce) {
    sim.state().customUnit = "BOXES";
    put(2, Curve("CURVE", 3, kCustom));
    upload();
    EXPECT_EQ(sim.requestsFor(176), 1);
    EXPECT_EQ(panel["LblUnit1"], "BOXES   ");
}

// A point count beyond the record is taken as the record's last point, never read past it.
TEST_F(MonitorUploadTest, ACurvesPointCountIsKeptWithinTheRecord) {
    put(2, Curve("CURVE", 200, kNtu));
    upload();
    EXPECT_EQ(reads(3, 944 + 192 + 36 + 8 * 15), 1);
    EXPECT_EQ(panel["LblUpperRange1"], "250");
}

// The active recipe byte could not be read: no record is read for a guessed recipe.
TEST_F(MonitorUploadTest, AnUnreadActiveRecipeShowsMarksAndReadsNoRecord) {
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(12, 182));
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 526));
    upload();
    for (const char* label : {"LblRecipeName", "LblUnit1", "LblLowerRange1", "LblUpperRange1", "txtLedPro"})
        EXPECT_EQ(panel[label], "?") << label;
    EXPECT_EQ(reads(3, 944 + 10), 0);
    EXPECT_EQ(reads(3, 944 + 192 + 10), 0);
}

// Within a record, a failed read marks what hangs on it and leaves the rest.
TEST_F(MonitorUploadTest, AFailedRecordReadMarksWhatDependsOnIt) {
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 944 + 192 + 10));  // the transfer function
    upload();
    EXPECT_EQ(panel["LblRecipeName"], "SECOND  ");
    EXPECT_EQ(panel["LblUnit1"], "?");
    EXPECT_EQ(panel["LblLowerRange1"], "?");
    EXPECT_EQ(panel["LblUpperRange1"], "?");
    EXPECT_EQ(reads(3, 944 + 192 + 11), 0);
}

// The reads in the order the window's settings take them, each exchange a step of its own, so
// that Stop and Close reach the window between any two of them.
TEST_F(MonitorUploadTest, ReadsInTheirOrderOneExchangePerStep) {
    sim.state().memory.setByte(3, 539, 12);  // PV2: command 204 and the loop-2 record
    sim.state().memory.setByte(3, 914, 6);
    put(6, Linear("PV2", 9, 1));
    ExchangeSteps steps = MonitorUpload(*ctx, panel, busy, linkLost);
    EXPECT_TRUE(sim.requestLines().empty()) << "nothing before the first step";
    std::size_t sent = 0;
    while (steps.next()) {
        EXPECT_LE(sim.requestLines().size(), sent + 1)
            << "after " << (sent ? sim.requestLines()[sent - 1] : "");
        sent = sim.requestLines().size();
    }
    const std::string fw = "151 12:0", type = "151 3:524";
    const auto rec = [](int base, int offset) { return "151 3:" + std::to_string(base + offset); };
    EXPECT_THAT(sim.requestLines(),
                testing::ElementsAre(fw, type, fw, "151 3:539", "3",
                                     // PV2's unit on this firmware: the application type's
                                     fw, "151 3:943", "204",
                                     // loop 2: recipe 6's record
                                     rec(3696, 10), rec(3696, 9), rec(3696, 16), rec(3696, 0), fw, type, type,
                                     // the LED current and loop 1's active recipe, then its record
                                     "151 3:526", "151 12:182", rec(1136, 10), rec(1136, 9), rec(1136, 16),
                                     rec(1136, 0), fw, type));
    EXPECT_FALSE(linkLost);
    EXPECT_EQ(panel["LblUpperRange2"], "9");
    EXPECT_EQ(panel["LblRecipeName"], "SECOND  ");
}

// A transmitter that stops answering: three unanswered exchanges lose the link, the rest of the
// reads send nothing, and the caller learns it.
TEST_F(MonitorUploadTest, StopsAtALostLinkAndSaysSo) {
    sim.inject(sim::Fault::silent());
    upload();
    EXPECT_TRUE(linkLost);
    EXPECT_EQ(sim.requestLines().size(), 3u * 3u);  // three exchanges of three attempts
    EXPECT_EQ(panel["LblRecipeName"], "?");
    EXPECT_EQ(panel["txtLedPro"], "?");
}

TEST(MonitorRecipeBase, FollowsTheLoopAndRecipe) {
    EXPECT_EQ(MonitorRecipeBase(1, 1), 944);
    EXPECT_EQ(MonitorRecipeBase(1, 4), 944 + 576);
    EXPECT_EQ(MonitorRecipeBase(2, 5), 3504);
    EXPECT_EQ(MonitorRecipeBase(2, 6), 3696);
    for (const auto& [loop, recipe] : {std::pair{1, 0}, {1, 5}, {2, 4}, {2, 7}, {1, 12}})
        EXPECT_EQ(MonitorRecipeBase(loop, recipe), 944) << loop << " " << recipe;
}

}  // namespace
