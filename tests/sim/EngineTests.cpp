// The frame engine over the in-process serial device: which frames are answered, and what the
// answers of this commands carry.

#include <gmock/gmock.h>

#include <QtEndian>

#include "SimFixture.h"
#include "sim/Frame.h"

using namespace simtest;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

class Engine : public SimFixture {};

TEST_F(Engine, AnswersTheShortPollWithTheWholeFrame) {
    sim::Identity& id = sim.state().identity;
    // The values differ enough for a swapped field to show in the expected frame; the last one,
    // the device id, fills three bytes on the wire.
    id = {0xB1, 0x51, 5, 5, 2, 3, 1, 0, 0x123456};
    const Bytes got = exchange(shortPoll());
    // Five preambles, delimiter 06, address 0, command 0, then the byte count: 14 covers the two
    // status bytes and the twelve data bytes from 0xFE to 0x56.
    Bytes want{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x00, 0x00, 14,   0x00, 0x00, 0xFE,
               0xB1, 0x51, 5,    5,    2,    3,    1,    0,    0x12, 0x34, 0x56};
    // The check byte is the XOR from the delimiter on; index 5 skips the preambles, which do not
    // count.
    want.push_back(xorOf(want, 5));
    EXPECT_EQ(got, want);
}

TEST_F(Engine, PacksAsciiAsHartDoes) {
    // A to D are the six-bit codes 1 to 4; 000001 000010 000011 000100 regrouped into bytes gives
    // 04 20 C4.
    EXPECT_THAT(sim::PackAscii("ABCD", 4), ElementsAre(0x04, 0x20, 0xC4));
    EXPECT_EQ(sim::UnpackAscii(Bytes{0x04, 0x20, 0xC4}), "ABCD");
    // Six bits a character: lower case does not survive, so no model text "nk" can arrive.
    EXPECT_EQ(sim::UnpackAscii(sim::PackAscii("nk", 8)), ".+      ");
}

// The request is a function and not ready bytes, because the address depends on the identity of
// the simulator that the fixture creates for each case.
struct FrameCase {
    const char* what;
    Bytes (*request)(const sim::Identity&);
    bool answered;
};

Bytes withBadCheck(const sim::Identity& id) {
    Bytes b = longRequest(id, 0);
    // A single flipped bit always changes an XOR checksum, so this frame cannot pass by chance.
    b[b.size() - 2] ^= 0x01;
    return b;
}
Bytes otherDevice(const sim::Identity& id) {
    sim::Identity other = id;
    other.deviceId ^= 1;
    // The frame is built from the altered identity, so its check byte is right and the address
    // alone is the reason for silence.
    return longRequest(other, 0);
}
Bytes otherPollAddress(const sim::Identity&) {
    return shortPoll(3);
}
Bytes withMasterAndBurstBits(const sim::Identity& id) {
    sim::Identity flagged = id;
    // In a HART long address the top two bits of the first byte are the master and burst flags. A
    // device has to ignore them when it compares the address, so flipping both must still get an
    // answer.
    flagged.manufacturer = static_cast<std::uint8_t>(id.manufacturer ^ 0xC0);
    return longRequest(flagged, 0);
}
Bytes onePreamble(const sim::Identity& id) {
    Bytes b = longRequest(id, 0);
    // Dropping four of the five preambles leaves one, which is not enough to start a frame.
    return Bytes(b.begin() + 4, b.end());
}
Bytes twoPreamblesAfterNoise(const sim::Identity& id) {
    Bytes b = longRequest(id, 0);
    Bytes noisy(b.begin() + 3, b.end());
    // The 0x82 is the delimiter of a long request, but no preambles precede it here, so it must
    // not be taken for the start of a frame.
    const Bytes noise{0x12, 0x82, 0xFF};
    noisy.insert(noisy.begin(), noise.begin(), noise.end());
    return noisy;
}

class Frames : public SimFixture, public testing::WithParamInterface<FrameCase> {};

TEST_P(Frames, AnswersOnlyGoodFramesForItsAddress) {
    const Bytes got = exchange(GetParam().request(sim.state().identity));
    EXPECT_EQ(!got.empty(), GetParam().answered);
    // A frame that gets no answer is still recorded, with its answered flag false.
    ASSERT_EQ(sim.requests().size(), 1u) << "every frame is logged";
    EXPECT_EQ(sim.requests()[0].answered, GetParam().answered);
}

INSTANTIATE_TEST_SUITE_P(Sim, Frames,
                         testing::Values(FrameCase{"bad check byte", withBadCheck, false},
                                         FrameCase{"another device id", otherDevice, false},
                                         FrameCase{"another polling address", otherPollAddress, false},
                                         FrameCase{"master and burst bits", withMasterAndBurstBits, true},
                                         FrameCase{"two preambles after noise", twoPreamblesAfterNoise,
                                                   true}),
                         [](const auto& info) {
                             std::string n = info.param.what;
                             // Test names may hold only letters, digits and underscores, so "bad
                             // check byte" becomes "bad_check_byte".
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST_F(Engine, NeedsTwoPreambles) {
    EXPECT_TRUE(exchange(onePreamble(sim.state().identity)).empty());
    // Unlike the frames in the table above, this one does not even reach the log, so it needs a
    // test of its own.
    EXPECT_TRUE(sim.requests().empty());
}

TEST_F(Engine, AnswersTheStateInCommandsThreeTwelveThirteenFifteen) {
    sim::TransmitterState& s = sim.state();
    s.dynamic = {12.5f, 0, 241, 33.25f, 32, 21.0f, 33, -1.5f, 32, 40.0f};
    s.message = "HELLO WORLD";
    s.tag = "TAG1";
    s.descriptor = "DESC";
    s.date = {31, 12, 255};
    s.output = {1, 0, 241, 500.0f, 10.0f, 3.5f, 9};
    s.setWriteProtected(true);

    Answer a = decode(ask(3));
    // The loop current takes four bytes and is followed by four pairs of unit byte and float: 4 +
    // 4 * 5 = 24. The third pair therefore starts at 14, with its value at 15.
    ASSERT_EQ(a.data.size(), 24u);
    EXPECT_EQ(qFromBigEndian<float>(a.data.data() + 0), 12.5f);
    EXPECT_EQ(a.data[4], 241);
    EXPECT_EQ(qFromBigEndian<float>(a.data.data() + 5), 33.25f);
    EXPECT_EQ(a.data[14], 33);
    EXPECT_EQ(qFromBigEndian<float>(a.data.data() + 15), -1.5f);

    a = decode(ask(12));
    // The message field is 32 characters, packed into 24 bytes, and blanks fill the 21 places
    // after the text.
    EXPECT_EQ(sim::UnpackAscii(a.data), "HELLO WORLD" + std::string(21, ' '));

    a = decode(ask(13));
    // Eight packed tag characters take 6 bytes, sixteen descriptor characters 12, and the date 3.
    ASSERT_EQ(a.data.size(), 21u);
    EXPECT_EQ(sim::UnpackAscii(std::span(a.data).first(6)), "TAG1    ");
    EXPECT_EQ(sim::UnpackAscii(std::span(a.data).subspan(6, 12)), "DESC            ");
    EXPECT_THAT(std::span(a.data).subspan(18), ElementsAre(31, 12, 255));

    a = decode(ask(15));
    // Three code bytes, three floats and two single bytes: 3 + 12 + 2 = 17. The damping is the
    // third float, at 3 + 8 = 11.
    ASSERT_EQ(a.data.size(), 17u);
    EXPECT_THAT(std::span(a.data).first(3), ElementsAre(1, 0, 241));
    EXPECT_EQ(qFromBigEndian<float>(a.data.data() + 3), 500.0f);
    EXPECT_EQ(qFromBigEndian<float>(a.data.data() + 11), 3.5f);
    EXPECT_EQ(a.data[15], 1) << "write protection comes from 3:241";
    EXPECT_EQ(a.data[16], 9);
}

TEST_F(Engine, AnswersConstructionBytesAndModel) {
    sim.state().construction = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_THAT(decode(ask(132)).data, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10));
    EXPECT_EQ(sim::UnpackAscii(decode(ask(174)).data), "NKM     ");
}

TEST_F(Engine, FollowsADynamicScriptAndKeepsItsLastValues) {
    sim::DynamicValues a, b;
    a.pv = 1.0f;
    b.pv = 2.0f;
    // Each command 3 takes the next entry of the script; the third request finds none left and
    // repeats the second.
    sim.state().dynamicScript = {a, b};
    std::vector<float> pvs;
    for (int i = 0; i < 3; ++i) {
        const Bytes data = decode(ask(3)).data;
        pvs.push_back(qFromBigEndian<float>(data.data() + 5));
    }
    EXPECT_THAT(pvs, ElementsAre(1.0f, 2.0f, 2.0f));
}

TEST_F(Engine, UnknownCommandsAnswer64) {
    const Answer a = decode(ask(222));
    // 64 is the HART code for a command that is not implemented.
    EXPECT_EQ(a.responseCode, 64);
    EXPECT_TRUE(a.data.empty());
}

TEST_F(Engine, ReadsAndWritesMemoryLeastSignificantByteFirst) {
    // The header gives area, address, bytes per element and number of elements.
    Answer a = decode(ask(151, memoryHeader(12, 0, 4, 1)));
    EXPECT_THAT(a.data, ElementsAre(0xBE, 0xA2, 0x33, 0x01)) << "firmware date 20161214";

    // 50.0f is 0x42480000, so its bytes are sent in reverse order, the low one first.
    a = decode(ask(150, memoryHeader(3, 526, 4, 1, {0x00, 0x00, 0x48, 0x42})));
    EXPECT_EQ(a.responseCode, 0);
    EXPECT_EQ(sim.state().memory.f32(3, 526), 50.0f);

    // Any area and address; a block of 4 x 5 bytes.
    sim.state().memory.setText(200, 65000, "ABCDEFGHIJKLMNOPQRST");
    a = decode(ask(151, memoryHeader(200, 65000, 4, 5)));
    EXPECT_EQ(std::string(a.data.begin(), a.data.end()), "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(Engine, RefusesBrokenMemoryRequests) {
    // Three bytes cannot hold the whole header, so the length is refused before any address is
    // looked at.
    EXPECT_EQ(decode(ask(151, {3, 0, 1})).responseCode, 5);
    EXPECT_EQ(decode(ask(150, memoryHeader(3, 241, 1, 2, {1}))).responseCode, 5)
        << "fewer bytes than announced";
    // An area ends at 0xFFFF, so four bytes starting there would run past it. The write from
    // 0xFFFE below breaks the same limit with a complete set of data.
    EXPECT_EQ(decode(ask(151, memoryHeader(3, 0xFFFF, 4, 1))).responseCode, 2) << "past the end of the area";
    EXPECT_EQ(decode(ask(150, memoryHeader(3, 0xFFFE, 4, 1, {1, 2, 3, 4}))).responseCode, 2);
}

TEST_F(Engine, WriteProtectionRefusesWritesWithSevenButNotReads) {
    sim.state().setWriteProtected(true);
    // Remembers the value so that the refused write of 20 can be shown to have left it alone.
    const std::uint8_t before = sim.state().memory.byte(3, 525);
    const Answer w = decode(ask(150, memoryHeader(3, 525, 1, 1, {20})));
    EXPECT_EQ(w.responseCode, 7);
    EXPECT_TRUE(w.data.empty());
    EXPECT_EQ(sim.state().memory.byte(3, 525), before) << "nothing written";
    // Reads stay allowed under protection, and this one shows the flag itself, held as 1 in byte
    // 3:241.
    EXPECT_EQ(decode(ask(151, memoryHeader(3, 241, 1, 1))).data, Bytes{1});

    sim.state().setWriteProtected(false);
    EXPECT_EQ(decode(ask(150, memoryHeader(3, 525, 1, 1, {20}))).responseCode, 0);
    EXPECT_EQ(sim.state().memory.byte(3, 525), 20);
}

TEST_F(Engine, ProfilesCarryTheirManufacturerCodesAndFirmware) {
    struct Case {
        sim::TransmitterState state;
        int manufacturer;
        std::string model;
    };
    const Case cases[] = {{sim::Profile::nk(), KALVENTO_MAKER_CODE, "NK"},
                          {sim::Profile::nq(), KALVENTO_MAKER_CODE, "NQ"},
                          {sim::Profile::norlan(), KALVENTO_NORLAN_CODE, ""},
                          {sim::Profile::otherMaker(38), 38, ""}};
    for (const Case& c : cases) {
        // The profile has to be loaded before the poll, since the answer takes its identity from
        // the current state.
        sim.useProfile(c.state);
        const Answer a = decode(exchange(shortPoll()));
        // Byte 0 is the fixed 0xFE, so the manufacturer code is the second data byte.
        EXPECT_EQ(a.data.at(1), c.manufacturer);
        // A prefix is compared because the answer is padded with blanks and may name a longer
        // model, as NKM does for NK.
        EXPECT_TRUE(sim::UnpackAscii(decode(ask(174)).data).starts_with(c.model));
    }
    sim.useProfile(sim::Profile::oldFirmware(20091101));
    EXPECT_EQ(sim.state().firmwareDate(), 20091101);
    EXPECT_EQ(sim.state().memory.i32(3, 262), 134688);
}

}  // namespace
