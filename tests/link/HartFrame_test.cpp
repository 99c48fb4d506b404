// The bytes of request frames, the pause after each answer, and packed ASCII.

#include <gmock/gmock.h>

#include "link/HartFrame.h"
#include "link/LinkFixture.h"

using namespace linktest;
using testing::ElementsAreArray;

namespace {

class RequestFrames : public LinkFixture {};

TEST_F(RequestFrames, PollInAShortFrameThenOneZeroByte) {
    ctx->linkState().AddrMode = 1;
    exchange(0);
    ASSERT_FALSE(script->writes.empty());
    EXPECT_EQ(script->writes[0], (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0x02, 0}));
}

TEST_F(RequestFrames, Command15InALongFrame) {
    exchange(15);
    const std::uint8_t c = 0x82 ^ 0xB1 ^ 0x7E ^ 0x12 ^ 0x34 ^ 0x56 ^ 0x0F ^ 0x00;
    EXPECT_EQ(script->writes[0],
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xB1, 0x7E, 0x12, 0x34, 0x56, 0x0F, 0x00, c, 0}));
}

TEST_F(RequestFrames, Command34CarriesTheDampingAndTheByteAfterAShorterFrameIsZero) {
    ctx->live().PrimaryOutputInfo.DampingValue = 2.0f;
    exchange(34);
    const std::uint8_t c = 0x82 ^ 0xB1 ^ 0x7E ^ 0x12 ^ 0x34 ^ 0x56 ^ 0x22 ^ 0x04 ^ 0x40;
    EXPECT_EQ(script->writes[0], (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x82, 0xB1, 0x7E, 0x12, 0x34, 0x56,
                                        0x22, 0x04, 0x40, 0x00, 0x00, 0x00, c, 0}));
    // The longer frame left its data in the buffer; the byte after the next check byte is 0.
    script->writes.clear();
    exchange(15);
    ASSERT_EQ(script->writes[0].size(), 15u);
    EXPECT_EQ(script->writes[0].back(), 0);
}

TEST_F(RequestFrames, LinesAroundTheWrite) {
    script->calls.clear();
    script->queue(LongAnswer(15, 0, 0, Bytes(17, 0)));
    exchange(15);
    EXPECT_THAT(script->calls, ElementsAreArray({"purge", "dtr1", "rts1", "write", "rts0", "read"}));
}

// The clock from the write to the end of the exchange: the read of a prompt answer ends one
// interval (300 ms) after its last byte, then the pause of the command's class.
TEST_F(RequestFrames, PauseAfterTheAnswerByCommandClass) {
    struct Row {
        int command;
        std::int64_t ms;
    };
    for (const Row& r :
         {Row{0, 300 + 300}, Row{34, 300 + 300}, Row{3, 300 + 500}, Row{12, 300 + 500}, Row{15, 300 + 500},
          Row{204, 500 + 300 + 500}, Row{18, 300 + 1000}, Row{20, 300 + 1000}, Row{22, 300 + 1000}}) {
        script->queue(LongAnswer(r.command, 0, 0, Bytes(4, 0)));
        const std::int64_t start = clock->nowMs();
        exchange(static_cast<std::int16_t>(r.command));
        EXPECT_EQ(clock->nowMs() - start, r.ms) << "command " << r.command;
    }
}

TEST(FrameCheck, LocatesAndChecksTheFrame) {
    struct Row {
        const char* name;
        Bytes rx;
        HartResult code;
    };
    Bytes good = LongAnswer(3, 0, 0, Bytes(4, 1));
    Bytes bad = good;
    bad.back() ^= 0xFF;
    Bytes cut = good;
    cut.pop_back();
    for (const Row& r : {Row{"good", good, 0}, Row{"wrong check byte", bad, 1005},
                         Row{"count runs past the bytes", cut, 1005}}) {
        std::array<std::uint8_t, 256> frame{};
        std::copy(r.rx.begin(), r.rx.end(), frame.begin());
        EXPECT_EQ(CheckFrame(frame, static_cast<int>(r.rx.size()), 0).code, r.code) << r.name;
    }
}

TEST(FrameCheck, ChecksumOfTheRequest) {
    const std::array<std::uint8_t, 10> poll{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0};
    EXPECT_EQ(FrameChecksum(poll, 5, 9), 0x02);
    EXPECT_EQ(FrameChecksum(poll, 5, 256), -1);
}

}  // namespace
