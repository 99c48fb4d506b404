// What nk-sim must survive from a fault script or a line: faults that leave nothing to spoil,
// triggers at the ends of the int range, endless preambles, and a port that outlives its simulator.

#include <gmock/gmock.h>

#include <climits>
#include <string>

#include "SimFixture.h"
#include "sim/FaultScript.h"

using namespace simtest;
using testing::ElementsAre;

namespace {

class Robustness : public SimFixture {
protected:
    void script(const std::string& text) {
        std::vector<sim::ScriptedFault> faults;
        std::string error;
        ASSERT_TRUE(sim::ParseFaultScript(text, faults, error)) << error;
        for (const sim::ScriptedFault& f : faults) sim.inject(f.fault, f.trigger);
    }
};

TEST_F(Robustness, ABadChecksumOnAnAnswerCutToNothingSendsNothing) {
    script("too-short 0\nbad-checksum\n");
    EXPECT_TRUE(exchange(shortPoll()).empty());
    EXPECT_EQ(sim.requestsFor(0), 1);
}

TEST_F(Robustness, TriggersReachingPastTheLargestIntStillCount) {
    script("silent first=" + std::to_string(INT_MAX) + "\n");
    EXPECT_TRUE(exchange(shortPoll()).empty());
    EXPECT_TRUE(exchange(shortPoll()).empty());
    sim.clearFaults();
    script("silent nth=" + std::to_string(INT_MAX) + "\n");
    EXPECT_FALSE(exchange(shortPoll()).empty());
}

TEST(RequestReader, KeepsTwoPreamblesOfAnEndlessRunAndStillFindsTheFrame) {
    sim::RequestReader reader;
    const Bytes run(4096, 0xFF);
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(reader.feed(run).empty());
    EXPECT_EQ(reader.buffered(), 2u);
    // The delimiter right after the run: the two kept preambles are enough.
    const Bytes poll = shortPoll();
    const auto found = reader.feed(std::span(poll).subspan(5));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].checksumOk);
    EXPECT_EQ(found[0].command, 0);
}

TEST(RequestReader, HoldsNoMoreThanTheFrameWhileItArrives) {
    sim::RequestReader reader;
    reader.feed(Bytes(1000, 0xFF));
    const Bytes partial{0x02, 0x00, 0x00};
    EXPECT_TRUE(reader.feed(partial).empty());
    EXPECT_EQ(reader.buffered(), 2u + partial.size());
}

TEST(InProcessPort, ClosedAfterItsSimulatorIsGoneItTouchesNothing) {
    platform::VirtualClock clock;
    auto simulator = std::make_unique<sim::Simulator>();
    sim::InProcessSerial port(*simulator, clock);
    ASSERT_EQ(port.open(), 0);
    simulator.reset();
    std::size_t n = 0;
    EXPECT_NE(port.write(shortPoll(), n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(port.isOpen());
}

}  // namespace
