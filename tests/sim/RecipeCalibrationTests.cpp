// Command 207: the simulated transmitter checks a calibration request against its lab samples
// and works out an offset and gain from them.

#include <gtest/gtest.h>

#include "SimFixture.h"
#include "sim/MemoryRecords.h"

using namespace simtest;

namespace {

class RecipeCalibrationCommand : public SimFixture {
protected:
    RecipeCalibrationCommand() {
        sim.state().setFirmwareDate(20170101);
        // Recipe 2: sample 1 and H2O with lab values, sample 2 without, sample 3 as sample 1.
        put(2, 0, {2, 1, 0, 10.0f, 12.0f, 1.0f});
        put(2, 9, {2, 1, 0, 20.0f, 32.0f, 1.0f});
        put(2, 1, {1, 1, 0, 5.0f, 0.0f, 1.0f});
        put(2, 2, {2, 1, 0, 10.0f, 15.0f, 1.0f});
    }
    void put(int recipe, int record, const sim::SampleBlock& s) {
        sim::PutSample(sim.state().memory, recipe, record, s);
    }
    // Status, offset and gain of an answer.
    struct Result {
        int status;
        float offset, gain;
    };
    Result ask207(Bytes request) {
        const Answer a = decode(ask(207, request));
        EXPECT_EQ(a.responseCode, 0);
        if (a.data.size() < 10) return {-1, 0, 0};
        const auto f = [&](std::size_t at) {
            return std::bit_cast<float>(std::uint32_t(a.data[at] << 24 | a.data[at + 1] << 16 |
                                                      a.data[at + 2] << 8 | a.data[at + 3]));
        };
        return {a.data[1], f(2), f(6)};
    }
};

TEST_F(RecipeCalibrationCommand, ChecksTheRequestAgainstTheSamples) {
    const std::pair<Bytes, int> cases[] = {
        {{2, 2, 2, 0, 255}, 3}, {{1, 2, 5, 0, 255}, 3}, {{1, 2, 0, 0, 255}, 3}, {{1, 2, 2, 10, 255}, 4},
        {{1, 2, 2, 0, 10}, 5},  {{1, 2, 2, 0, 0}, 6},   {{1, 2, 2, 1, 255}, 7}, {{1, 2, 2, 0, 1}, 8},
        {{1, 2, 2, 3, 255}, 7}, {{1, 2, 2, 0, 2}, 9},   {{1, 1, 2, 0, 255}, 1}, {{1, 2, 2, 0, 255}, 2},
    };
    for (const auto& [request, status] : cases) {
        SCOPED_TRACE(testing::PrintToString(request));
        EXPECT_EQ(ask207(request).status, status);
    }
    EXPECT_EQ(decode(ask(207, {1, 3, 2, 0, 255})).responseCode, 2);  // no such action
}

TEST_F(RecipeCalibrationCommand, OneSampleShiftsTwoGiveTheirLineAndScriptsComeFirst) {
    const Result one = ask207({1, 2, 2, 0, 255});
    EXPECT_EQ(one.offset, 2.0f);
    EXPECT_EQ(one.gain, 1.0f);
    const Result two = ask207({1, 2, 2, 0, 9});  // (10, 12) and (20, 32)
    EXPECT_EQ(two.gain, 2.0f);
    EXPECT_EQ(two.offset, -8.0f);

    sim.state().recipeCal.scriptedFetches = {{1, 5.0f, 5.0f}, {12, 0.0f, 0.0f}};
    EXPECT_EQ(ask207({1, 2, 2, 0, 255}).status, 1);
    EXPECT_EQ(ask207({1, 2, 2, 0, 255}).status, 12);
    EXPECT_EQ(ask207({1, 2, 2, 0, 255}).status, 2);
    EXPECT_EQ(sim.state().recipeCal.lastRequest, (std::array<std::uint8_t, 5>{1, 2, 2, 0, 255}));

    // Older firmware keeps only recipe 1's samples.
    sim.state().setFirmwareDate(20130610);
    EXPECT_EQ(ask207({1, 2, 2, 0, 255}).status, 2);  // recipe 1's sample 1, as delivered
    EXPECT_EQ(ask207({1, 2, 2, 9, 255}).status, 7);
}

}  // namespace
