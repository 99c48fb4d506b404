// The bytes of request frames as they leave the port, the lines around them, and the pause
// after each answer.

#include <gmock/gmock.h>

#include "link/HartFrame.h"
#include "link/SimLinkFixture.h"

using namespace linktest;
using testing::ElementsAre;

namespace {

class RequestFrames : public SimLink {
protected:
    // Preambles, delimiter 0x82, the transmitter's address, command, count, data, check byte.
    Bytes longRequest(std::uint8_t command, const Bytes& data) const {
        Bytes f{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82};
        const Bytes a = address();
        f.insert(f.end(), a.begin(), a.end());
        f.push_back(command);
        f.push_back(static_cast<std::uint8_t>(data.size()));
        f.insert(f.end(), data.begin(), data.end());
        std::uint8_t x = 0;
        for (std::size_t i = 5; i < f.size(); ++i) x ^= f[i];
        f.push_back(x);
        return f;
    }
    static Bytes then0(Bytes frame) {
        frame.push_back(0);
        return frame;
    }
};

TEST_F(RequestFrames, PollInAShortFrameThenOneZeroByte) {
    ctx->linkState().AddrMode = 1;
    EXPECT_EQ(exchange(0), 0);
    ASSERT_EQ(tap->writes.size(), 1u);
    EXPECT_EQ(tap->writes[0], (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0x02, 0}));
    EXPECT_EQ(sim.commands(), std::vector<int>{0});
}

TEST_F(RequestFrames, Command15InALongFrame) {
    EXPECT_EQ(exchange(15), 0);
    ASSERT_EQ(tap->writes.size(), 1u);
    EXPECT_EQ(tap->writes[0], then0(longRequest(15, {})));
    ASSERT_EQ(tap->writes[0].size(), 14u + 1u);
}

TEST_F(RequestFrames, Command34CarriesTheDampingAndTheByteAfterAShorterFrameIsZero) {
    ctx->live().PrimaryOutputInfo.DampingValue = 2.0f;
    exchange(34);
    EXPECT_EQ(tap->writes.at(0), then0(longRequest(34, {0x40, 0x00, 0x00, 0x00})));
    ASSERT_EQ(sim.requestsFor(34), 1);
    EXPECT_EQ(sim.requests()[0].frame.data, (Bytes{0x40, 0x00, 0x00, 0x00}));
    // A longer frame leaves its data in the buffer (2.5 is 40 20 00 00); the byte after the
    // next, shorter frame's check byte is still 0.
    ctx->live().PrimaryOutputInfo.DampingValue = 2.5f;
    exchange(34);
    exchange(15);
    EXPECT_EQ(tap->writes.at(2), then0(longRequest(15, {})));
}

TEST_F(RequestFrames, LinesAroundTheWrite) {
    sim.portLog().events.clear();
    exchange(15);
    EXPECT_THAT(sim.portLog().events, ElementsAre("purge", "dtr 1", "rts 1", "write", "rts 0", "read"));
}

// The clock from the write to the end of the exchange: the read of a prompt answer ends one
// interval (300 ms) after its last byte, then the pause of the command's class; command 204
// waits 500 ms before its read.
TEST_F(RequestFrames, PauseAfterTheAnswerByCommandClass) {
    struct Row {
        int command;
        std::int64_t ms;
    };
    for (const Row& r :
         {Row{0, 300 + 300}, Row{34, 300 + 300}, Row{3, 300 + 500}, Row{12, 300 + 500}, Row{15, 300 + 500},
          Row{204, 500 + 300 + 500}, Row{18, 300 + 1000}, Row{20, 300 + 1000}, Row{22, 300 + 1000}}) {
        const std::int64_t start = clock->nowMs();
        exchange(static_cast<std::int16_t>(r.command));
        EXPECT_EQ(clock->nowMs() - start, r.ms) << "command " << r.command;
        EXPECT_EQ(sim.requests().back().command(), r.command);
    }
    EXPECT_EQ(sim.requests().size(), 9u) << "each answered at the first attempt";
}

TEST(FrameCheck, ChecksumOfTheRequest) {
    const std::array<std::uint8_t, 10> poll{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0};
    EXPECT_EQ(FrameChecksum(poll, 5, 9), 0x02);
    EXPECT_EQ(FrameChecksum(poll, 5, 256), -1);
}

TEST(FrameCheck, ChecksumCountsOnlyTheBytesInsideTheFrame) {
    const std::array<std::uint8_t, 4> bytes{0x01, 0x02, 0x04, 0x08};
    EXPECT_EQ(XorChecksum(bytes, -2, 4), 0x03) << "a range starting before the frame";
    EXPECT_EQ(XorChecksum(bytes, 2, 100), 0x0C) << "a range ending after it";
    EXPECT_EQ(XorChecksum(bytes, -5, 3), 0);
    EXPECT_EQ(XorChecksum(bytes, 1, 0x7FFFFFFF), 0x0E);
}

}  // namespace
