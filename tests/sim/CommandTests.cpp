// The simulator's further commands, checked with hand-written requests: refusals by response
// code, the device-specific layouts, the memory records where the map places them.

#include <gmock/gmock.h>

#include "SimFixture.h"
#include "sim/MemoryRecords.h"

using namespace simtest;
using testing::ElementsAre;

namespace {

class Commands : public SimFixture {};

// Big-endian float bytes, as HART carries them.
Bytes be(float f) {
    // The bit pattern is taken unchanged and sent high byte first: 250.0f is 0x437A0000 and
    // becomes 43 7A 00 00.
    const auto u = std::bit_cast<std::uint32_t>(f);
    return {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
}

TEST_F(Commands, RefuseShortRequestsAndValuesOutOfRange) {
    struct Case {
        int command;
        Bytes data;
        int responseCode;
    };
    // Code 5 marks too few data bytes: command 35 needs nine, a unit and two floats, and gets
    // five; command 17 gets 23 where 24 packed bytes are needed. Code 2 marks a value outside the
    // accepted choices, such as curve points 0 and 18 around the range 1 to 17. Command 166
    // separates too large (3) from too small (4).
    const Case cases[] = {
        {34, {0x40}, 5},
        {35, {57, 0, 0, 0, 0}, 5},
        {6, {16}, 2},
        {108, {4}, 2},
        {109, {2}, 2},
        {141, {2, 0, 0, 0, 0}, 2},
        {142, {0}, 2},
        {142, {18}, 2},
        {143, {18, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
        {149, {2}, 2},
        {153, {5}, 2},
        {166, {17}, 3},
        {166, {1}, 4},
        {204, {2, 1, 168}, 2},
        {204, {1, 2, 168}, 5},
        {207, {1, 3, 1, 0, 1}, 2},
        {17, Bytes(23, 0), 5},
    };
    // A copy, not a reference, so that the comparison after the loop shows whether a refused
    // request changed the curve.
    const sim::TransmitterState before = sim.state();
    for (const Case& c : cases) {
        const Answer a = decode(ask(static_cast<std::uint8_t>(c.command), c.data));
        EXPECT_EQ(a.responseCode, c.responseCode) << "command " << c.command;
        // A refusal carries the response code and status only, without echoed data.
        EXPECT_TRUE(a.data.empty()) << "command " << c.command;
    }
    EXPECT_EQ(sim.state().pollingAddress, 0);
    EXPECT_EQ(sim.state().curvePoints(), before.curvePoints());
}

TEST_F(Commands, WritesEchoTheirRequestAndChangeTheState) {
    // Builds the nine bytes of command 35: the unit, the upper value, then the lower value. The
    // upper one is sent first and may be the smaller of the two, here -1.5 against 250.
    Bytes range{57};
    for (float f : {-1.5f, 250.0f}) {
        const Bytes b = be(f);
        range.insert(range.end(), b.begin(), b.end());
    }
    EXPECT_EQ(decode(ask(35, range)).data, range);
    EXPECT_EQ(sim.state().output.rangeUnit, 57);
    EXPECT_EQ(sim.state().output.upperRange, -1.5f);
    EXPECT_EQ(sim.state().output.lowerRange, 250.0f);

    // A fixed current shows in the loop current of command 3 until 0 leaves the mode.
    EXPECT_EQ(decode(ask(40, be(20.0f))).data, be(20.0f));
    Bytes loop = decode(ask(3)).data;
    // The first four bytes of command 3 are the loop current, ahead of the unit and value pairs.
    EXPECT_EQ(Bytes(loop.begin(), loop.begin() + 4), be(20.0f));
    ask(40, be(0.0f));
    loop = decode(ask(3)).data;
    // Once the fixed mode has ended, the answer follows the simulated measurement again.
    EXPECT_EQ(Bytes(loop.begin(), loop.begin() + 4), be(sim.state().dynamic.loopCurrent));
}

// The burst command and the burst variable option (3:370) are one setting: the transmitter starts
// with them equal, and command 108 changes both.
TEST_F(Commands, TheBurstCommandIsKeptAsTheBurstVariableOption) {
    for (const sim::TransmitterState& s :
         {sim::Profile::nk(), sim::Profile::nq(), sim::Profile::oldFirmware(20090101)})
        EXPECT_EQ(s.memory.byte(3, 370), s.burstCommand);
    for (std::uint8_t c : {1, 2, 3}) {
        EXPECT_EQ(decode(ask(108, {c})).responseCode, 0);
        EXPECT_EQ(sim.state().burstCommand, c);
        EXPECT_EQ(sim.state().memory.byte(3, 370), c);
    }
    EXPECT_EQ(decode(ask(108, {4})).responseCode, 2);
    // The refused 4 leaves the 3 from the last pass of the loop in place.
    EXPECT_EQ(sim.state().memory.byte(3, 370), 3);
}

// Commands 142, 143, 165 and 166 read and write the curve in the record of the active recipe,
// where the recipe window's memory reads find it; no active recipe, no curve.
TEST_F(Commands, TheUserCurveIsTheActiveRecipesCurve) {
    sim::MemoryImage& m = sim.state().memory;
    const int recipe2 = sim::RecipeBase(2), recipe3 = sim::RecipeBase(3);
    // Byte 12:182 holds the number of the active recipe, and the curve commands look it up there.
    // Changing it redirects them to another record without moving any data.
    m.setByte(12, 182, 3);
    Bytes point{17};
    for (float f : {-1.5f, 250.0f}) {
        const Bytes b = be(f);
        point.insert(point.end(), b.begin(), b.end());
    }
    EXPECT_EQ(decode(ask(143, point)).responseCode, 0);
    // Command 166 sets the number of curve points, stored at offset 11 of the recipe record.
    EXPECT_EQ(decode(ask(166, {9})).responseCode, 0);
    // Point n lies at offset 32 + 8 * (n - 1), with its second value four bytes later. Point 17 is
    // therefore at 32 + 128 = 160 and 164.
    EXPECT_EQ(m.f32(3, recipe3 + 32 + 8 * 16), -1.5f);
    EXPECT_EQ(m.f32(3, recipe3 + 36 + 8 * 16), 250.0f);
    EXPECT_EQ(m.byte(3, recipe3 + 11), 9);

    m.setByte(12, 182, 2);
    // Point 2 by the same rule: offsets 32 + 8 = 40 and 36 + 8 = 44. Here the memory is written
    // directly and read back through the commands, the reverse of the first half.
    m.setF32(3, recipe2 + 32 + 8, 4.25f);
    m.setF32(3, recipe2 + 36 + 8, -8.0f);
    m.setByte(3, recipe2 + 11, 5);
    EXPECT_EQ(decode(ask(165)).data, Bytes{5});
    const Bytes second = be(4.25f), minus8 = be(-8.0f);
    // The answer repeats the point number before the two floats, which travel high byte first
    // although memory stores them low byte first.
    Bytes want{2};
    want.insert(want.end(), second.begin(), second.end());
    want.insert(want.end(), minus8.begin(), minus8.end());
    EXPECT_EQ(decode(ask(142, {2})).data, want);
    EXPECT_EQ(m.byte(3, recipe3 + 11), 9) << "the other recipe keeps its curve";

    // With 0 no recipe is active, so reads and writes of the curve are both refused with code 2.
    m.setByte(12, 182, 0);
    for (const auto& [command, data] : {std::pair<int, Bytes>{142, {1}}, {143, point}, {165, {}}, {166, {3}}})
        EXPECT_EQ(decode(ask(std::uint8_t(command), data)).responseCode, 2) << "command " << command;
}

// A fixed loop current sets device status bit 3 in every answer, and the first loop is trimmed
// only while it is fixed: a trim of a loop that follows the measurement is refused (code 9).
TEST_F(Commands, TheFirstLoopTrimsOnlyWhileFixedAndTheStatusSaysSo) {
    // Starts from a known zero, so the check after the loop can show that the refused trims stored
    // nothing.
    sim.state().memory.setF32(3, 352, 0.0f);
    for (int trim : {45, 46}) {
        const Answer a = decode(ask(static_cast<std::uint8_t>(trim), be(4.5f)));
        EXPECT_EQ(a.responseCode, 9) << trim;
        EXPECT_EQ(a.deviceStatus & 0x08, 0) << trim;
    }
    EXPECT_EQ(sim.state().memory.f32(3, 352), 0.0f);

    EXPECT_EQ(decode(ask(40, be(4.0f))).deviceStatus & 0x08, 0x08);
    // Command 0 has nothing to do with the loop, yet its answer has to report the fixed current
    // too.
    EXPECT_EQ(decode(ask(0)).deviceStatus & 0x08, 0x08);
    const Answer trimmed = decode(ask(45, be(4.5f)));
    EXPECT_EQ(trimmed.responseCode, 0);
    EXPECT_EQ(trimmed.deviceStatus & 0x08, 0x08);
    // The trim stores the set current minus the measured one: 4.0 - 4.5 = -0.5.
    EXPECT_EQ(sim.state().memory.f32(3, 352), -0.5f);

    EXPECT_EQ(decode(ask(40, be(0.0f))).deviceStatus & 0x08, 0);
}

TEST_F(Commands, WriteProtectionRefusesEveryWriteButTheProtectionItself) {
    sim.state().setWriteProtected(true);
    const sim::TransmitterState before = sim.state();
    for (int c : {6, 17, 18, 34, 35, 40, 44, 47, 108, 109, 133, 143, 150, 166, 177, 203, 207}) {
        // The 24 bytes are as many as command 17 needs, so code 7 is not hiding a request that is
        // merely too short for it.
        const Answer a = decode(ask(static_cast<std::uint8_t>(c), Bytes(24, 1)));
        EXPECT_EQ(a.responseCode, 7) << "command " << c;
    }
    EXPECT_EQ(sim.state().output.damping, before.output.damping);
    EXPECT_EQ(sim.state().message, before.message);
    // Command 149 with 0 lifts the protection and so must still be accepted while it is on.
    EXPECT_EQ(decode(ask(149, {0})).responseCode, 0);
    EXPECT_FALSE(sim.state().writeProtected());
}

TEST_F(Commands, StatusResetTakesOneZeroByteFromTheMakersTransmitterAndNoneFromOthers) {
    sim.state().statusBytes[0] = 0x81;
    EXPECT_EQ(decode(ask(145)).responseCode, 5);
    EXPECT_EQ(decode(ask(145, {0})).responseCode, 0);
    EXPECT_EQ(sim.state().statusBytes[0], 0);
    // The count is 1 after two requests: the one refused for its missing byte did not reset
    // anything.
    EXPECT_EQ(sim.state().statusResets, 1);

    sim.useProfile(sim::Profile::otherMaker(17));
    EXPECT_EQ(decode(ask(145)).responseCode, 0);
}

TEST_F(Commands, SelectedValuesFollowSixBytesInTheLayoutOfEachId) {
    sim::TransmitterState& s = sim.state();
    s.tag = "ABC";
    s.date = {14, 2, 117};
    s.setFirmwareDate(20161214);
    s.memory.setByte(3, 914, 6);
    s.dynamic.sv = 1.0f;
    // Tag, nothing (1), date, firmware, the PV2 recipe, sensor temperature.
    const Answer a = decode(ask(204, {1, 6, 4, 1, 7, 36, 168, 13}));
    ASSERT_EQ(a.responseCode, 0);
    // The tag takes eight blank-padded characters and a zero byte, and id 1 adds no bytes at all.
    // Numbers are low byte first here, unlike be(): 20161214 is 0x0133A2BE and arrives as BE A2 33
    // 01. Together this makes 6 + 9 + 3 + 4 + 1 + 4 = 27 bytes.
    EXPECT_THAT(a.data, ElementsAre(0, 0, 0, 0, 0, 0,                           //
                                    'A', 'B', 'C', ' ', ' ', ' ', ' ', ' ', 0,  // tag
                                    14, 2, 117,                                 // date
                                    0xBE, 0xA2, 0x33, 0x01,                     // 20161214
                                    6,                                          // PV2 recipe
                                    0x00, 0x00, 0x80, 0x3F));                   // 1.0
}

TEST_F(Commands, MemoryHoldsTheRecordsWhereTheMapPlacesThem) {
    sim::TransmitterState& s = sim.state();
    sim::RecipeBlock r3;
    r3.name = "THIRD";
    r3.gain = 2.5f;
    sim::PutRecipe(s.memory, 3, r3);
    sim::RecipeBlock r6;
    r6.transferFunction = 5;
    sim::PutRecipe(s.memory, 6, r6);
    sim::PutSample(s.memory, 2, 0, {1, 0, 0, 0.0f, 0.0f, 0.0f});
    // Same recipe and index as the line before, so this sample replaces the first; the byte read
    // at 2032 below has to be 2, not 1.
    sim::PutSample(s.memory, 2, 0, {2, 0, 0, 0.0f, 7.5f, 0.0f});
    sim::PutSample(s.memory, 4, 9, {2, 0, 0, 0.0f, 3.25f, 0.0f});
    sim::PinBlock pin3;
    pin3.overFeedTimer = 300;
    sim::PutPin(s.memory, 3, pin3);

    const auto bytes = [&](int address, int n) {
        // Reads area 3 through command 151 in blocks of one byte, so the check covers the path a
        // client uses and not just the memory object.
        return decode(ask(151, memoryHeader(3, address, 1, n))).data;
    };
    EXPECT_EQ(bytes(1328, 8), Bytes({'T', 'H', 'I', 'R', 'D', ' ', ' ', ' '}));
    // The gain sits 28 bytes into the record, 1328 + 28 = 1356; 2.5f is 0x40200000, stored low
    // byte first.
    EXPECT_THAT(bytes(1356, 4), ElementsAre(0x00, 0x00, 0x20, 0x40));
    EXPECT_EQ(bytes(3706, 1), Bytes{5});
    EXPECT_EQ(bytes(2032, 1), Bytes{2});
    EXPECT_THAT(bytes(2052, 4), ElementsAre(0x00, 0x00, 0xF0, 0x40));
    // The sample addresses fit 320 bytes per recipe and 32 per sample, counted from 1712, with
    // this float at offset 20. For recipe 4, index 9: 1712 + 3 * 320 + 9 * 32 + 20 = 2980.
    EXPECT_THAT(bytes(2980, 4), ElementsAre(0x00, 0x00, 0x50, 0x40));
    // The timer is a two-byte number, low byte first: 300 is 0x012C.
    EXPECT_THAT(bytes(834, 2), ElementsAre(0x2C, 0x01));
}

TEST_F(Commands, TheMakersProfilesCarryTheMapsDefaults) {
    const sim::MemoryImage& m = sim.state().memory;
    EXPECT_EQ(m.i32(12, 0), 20161214);
    EXPECT_EQ(m.byte(3, 241), 0) << "not write-protected";
    EXPECT_EQ(m.byte(3, 524), 6);
    EXPECT_EQ(m.byte(3, 730), 1);
    EXPECT_EQ(m.bytes(3, 944, 7), Bytes({'R', 'E', 'C', 'I', 'P', 'E', '1'}));
    EXPECT_EQ(m.f32(3, 944 + 28), 1.0f) << "gain of an uncalibrated recipe";
    EXPECT_EQ(m.byte(3, 1712 + 32), 255) << "an empty sample";
    EXPECT_EQ(m.byte(3, 758), 2) << "pin 1 a digital output";
    // The same address holds 6 in the fixture's starting profile, so this byte tells the two
    // profiles apart.
    EXPECT_EQ(sim::Profile::nq().memory.byte(3, 524), 28);
}

}  // namespace
