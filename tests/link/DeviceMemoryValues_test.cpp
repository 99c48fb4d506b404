/*
 * Checks the functions that read and write a transmitter's memory over the link, and the texts
 * made from what they read. The fixture opens an in-process serial port to a simulated
 * transmitter, polls it and then empties the request log. A test plants bytes in the simulator's
 * memory, calls a function, and compares both the values kept in the context and the memory
 * requests that went out. The log must start empty, since several tests expect an exact list of
 * requests or none.
 */
#include <gmock/gmock.h>

#include "link/DeviceMemoryValues.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "program/ProgramContext.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"
#include "support/kalvento/KalventoTest.h"

namespace {

using testing::ElementsAre;

// An NK transmitter found with command 0 and addressed in long frames.
class MemoryValuesTest : public testkit::KalventoTest {
protected:
    MemoryValuesTest() {
        sim.useProfile(sim::Profile::nk());
        ctx->services().serialPorts.registerPort(5, sim::InProcessSerial::factory(sim, *clock));
        QString portText = "COM5";
        EXPECT_EQ(ctx->serial().CommOpen(5, portText, "baud=1200 parity=O data=8 stop=1"), 0);
        ctx->ComPort = 5;
        ctx->comm().haInitCommunication(5);
        // The poll goes out in a short frame, and its answer supplies the unique address that long
        // frames need, so mode 2 can be set only after command 0 has succeeded.
        ctx->linkState().AddrMode = 1;
        EXPECT_EQ(ctx->comm().haCommand(0), 0);
        ctx->linkState().AddrMode = 2;
        LoadLanguageFile(ctx->language(), programFolder());
        sim.clearLog();
    }
    // Before the simulator goes.
    ~MemoryValuesTest() override { ctx->serial().CommClose(5); }

    // Memory requests as "area:address".
    std::vector<std::string> reads() const {
        std::vector<std::string> r;
        for (const auto& q : sim.requests())
            if (q.command() == 151) r.push_back(std::to_string(q.area()) + ":" + std::to_string(q.address()));
        return r;
    }
    DeviceMemoryValues& values() { return ctx->memoryValues(); }

    sim::Simulator sim;
};

// The firmware dates at which application types, their unit, and the PV2 unit appear.
struct GateCase {
    std::int32_t date;
    int appType;
    std::int16_t wantAppType;
    QString wantAppUnit;  // AppTypeUnitText
    QString wantType12;   // VarTypeUnitText of signal type 12
};

class FirmwareGates : public MemoryValuesTest, public testing::WithParamInterface<GateCase> {};

// AppTypeUnitText must run first, because it fills the AppTypeCode and FirmwareDate checked after
// it. With 20151223 and type 63 it goes on to the unit byte 241 and gives "NTU"; one day earlier
// it stops at "?".
TEST_P(FirmwareGates, DecideWhatIsReadAndShown) {
    const GateCase& c = GetParam();
    sim.state().setFirmwareDate(c.date);
    sim.state().memory.setByte(3, 943, static_cast<std::uint8_t>(c.appType));
    sim.state().memory.setByte(3, 3293, 241);  // NTU
    EXPECT_EQ(AppTypeUnitText(*ctx), c.wantAppUnit);
    EXPECT_EQ(values().AppTypeCode, c.wantAppType);
    EXPECT_EQ(values().FirmwareDate, c.date);
    // The unit arguments are zero, so an "NTU" here can only come from the application type's
    // unit. From 20161214 that unit is no longer used for type 12.
    EXPECT_EQ(VarTypeUnitText(*ctx, 12, 0, 0, 0), c.wantType12);
}

// Dates come in pairs one day apart around each gate. Types 29 and 30 share a date, which shows
// that the type also decides whether there is a unit.
INSTANTIATE_TEST_SUITE_P(
    MemoryValues, FirmwareGates,
    testing::Values(GateCase{20120822, 63, 255, "?", "?"},  // no application type yet: nothing read
                    GateCase{20120823, 63, 63, "?", "?"},   // type read, no unit before 20151223
                    GateCase{20151222, 63, 63, "?", "?"}, GateCase{20151223, 63, 63, "NTU", "NTU"},
                    GateCase{20151223, 29, 29, "NTU", "NTU"}, GateCase{20151223, 30, 30, "?", "?"},
                    GateCase{20161213, 63, 63, "NTU", "NTU"},
                    GateCase{20161214, 63, 63, "NTU", ""}));  // PV2 has its own unit

TEST_F(MemoryValuesTest, AnOldFirmwareDateReadsNoApplicationType) {
    // The date is passed in, so the function needs no date request of its own and the log ends up
    // with 3:943 alone.
    ReadAppTypeCode(*ctx, 20120822);
    EXPECT_EQ(values().AppTypeCode, 255);
    EXPECT_TRUE(sim.requests().empty());
    ReadAppTypeCode(*ctx, 20120823);
    EXPECT_EQ(values().AppTypeCode, 63);
    EXPECT_THAT(reads(), ElementsAre("3:943"));
}

TEST_F(MemoryValuesTest, Signal2AndMeasurementType) {
    sim.state().memory.setByte(3, 539, 12);
    sim.state().memory.setByte(3, 524, 28);
    ReadSignal2(*ctx);
    EXPECT_EQ(values().Signal2, 12);
    EXPECT_EQ(values().FirmwareDate, 20161214);
    EXPECT_EQ(ReadMeasType(*ctx), "28");
    // ReadSignal2 fetches the firmware date before its own byte; ReadMeasType adds a single
    // request and returns the byte as decimal text.
    EXPECT_THAT(reads(), ElementsAre("12:0", "3:539", "3:524"));
}

TEST_F(MemoryValuesTest, FailedReadsKeepWhatWasKnown) {
    values().FirmwareDate = 20150101;
    values().Signal2 = 3;
    values().AppTypeCode = -1;
    values().UnitsTxt2 = "KEPT    ";
    // The fault has no count, so each memory read below fails. The values set above differ from
    // the simulator's, so an overwrite would show.
    sim.inject(151, sim::Fault::responseCode(2));
    EXPECT_FALSE(GetFirmwareDate(*ctx));
    ReadSignal2(*ctx);
    ReadUnitsTxt2(*ctx);
    EXPECT_EQ(values().FirmwareDate, 20150101);
    EXPECT_EQ(values().Signal2, 3);
    EXPECT_EQ(values().UnitsTxt2, "KEPT    ");
    EXPECT_EQ(AppTypeUnitText(*ctx), "?");
    EXPECT_EQ(values().AppTypeCode, -1);
    EXPECT_EQ(ReadMeasType(*ctx), "");
}

TEST_F(MemoryValuesTest, TheSecondUnitTextIsEndedByAZeroAndTheFiller) {
    WriteUnitsTxt2(*ctx, "NTU     ");
    // The three letters are followed by a zero and then by spaces and zeros in turn, nine bytes in
    // all, in place of the five padding spaces passed in.
    EXPECT_THAT(sim.state().memory.bytes(3, 718, 9),
                ElementsAre(0x4E, 0x54, 0x55, 0x00, 0x20, 0x00, 0x20, 0x00, 0x20));
    ReadUnitsTxt2(*ctx);
    // The length is given because the text holds zeros; without it the expected string would end
    // after "NTU". Eight of the nine bytes come back.
    EXPECT_EQ(values().UnitsTxt2, QString::fromLatin1("NTU\0 \0 \0", 8));
    // A full text has its zero cut off by the ninth byte; a longer one cannot run past the block.
    WriteUnitsTxt2(*ctx, "ABCDEFGHIJ");
    // "I" lands in the ninth byte and "J" is dropped, so the tenth byte, at address 727, is still
    // 0.
    EXPECT_THAT(sim.state().memory.bytes(3, 718, 10),
                ElementsAre('A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 0));
}

struct UnitCase {
    std::int16_t type, unit, tempA, tempB;
    QString want;
};

TEST_F(MemoryValuesTest, SignalTypeUnitsAndNames) {
    // Types 4 and 5 get the same pair 33, 32 and give "°F" and "°C": type 4 takes the first
    // temperature unit, type 5 the second. Type 0 ignores the unit code 241 that type 1 turns into
    // "NTU".
    const UnitCase cases[] = {{0, 241, 32, 32, ""}, {1, 241, 0, 0, "NTU"},
                              {2, 0, 0, 0, "%"},    {3, 0, 0, 0, "mA"},
                              {4, 0, 33, 32, "°F"}, {4, 0, 35, 32, ""},
                              {5, 0, 33, 32, "°C"}, {6, 0, 0, 0, "FU"},
                              {8, 0, 0, 0, "FU"},   {9, 0, 0, 0, "FU (Factory Unit)"},
                              {10, 0, 0, 0, "?"},   {11, 0, 0, 0, "?"},
                              {-1, 0, 0, 0, "?"},   {13, 0, 0, 0, "?"}};
    for (const UnitCase& c : cases)
        EXPECT_EQ(VarTypeUnitText(*ctx, c.type, c.unit, c.tempA, c.tempB), c.want) << c.type;
    // Type 12 is left out of the table because its unit can need memory reads; the types listed
    // must be answered from the arguments alone.
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(VarTypeName(ctx->language(), 0), "T515");
    EXPECT_EQ(VarTypeName(ctx->language(), 9), "T524");
    EXPECT_EQ(VarTypeName(ctx->language(), 12), "T1136");
    for (std::int16_t type : {10, 11, -1, 13}) EXPECT_EQ(VarTypeName(ctx->language(), type), "UNKNOWN");
}

}  // namespace
