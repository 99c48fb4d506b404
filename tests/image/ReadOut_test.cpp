/*
 * Runs the complete read-out against a simulated transmitter and checks it from several sides: the
 * ordered exchanges on the link, the step events sent to the busy display, and the values left in
 * the live data, the program memory and the recipe image. Small helpers spell the expected
 * exchanges as strings, and the tests join them in the order the read-out must keep. Simulator
 * memory, faults and old values have to be set before ReadAllFromDevice is called, because one
 * call performs the entire sequence. Values preset to something unusual show afterwards whether a
 * field was read, reset or left alone.
 */
#include <QProgressBar>
#include <cmath>
#include <limits>

#include "image/ReadOut.h"
#include "image/ReadOutFixture.h"
#include "link/HartUnits.h"
#include "link/LinkWatch.h"
#include "ui/UiBusySteps.h"
#include "ui/frmWait.h"

namespace {

using imagetest::PinBase;
using imagetest::RecipeBase;
using sim::Fault;
using sim::Trigger;

// Spells a memory read the way exchanges() lists it: Mem(3, 525, 1) gives "3:525x1", that is area,
// address and byte count. Exchanges that are other commands stand in the same lists as "c" with
// the command number, such as "c139".
QString Mem(int area, int address, int bytes) {
    return QString("%1:%2x%3").arg(area).arg(address).arg(bytes);
}

// Four reads for each pin, covering the 24 bytes from its base without a gap, though not in
// address order: bytes 0 to 3, 22 to 23, 4 to 15, then 16 to 21. The lists are compared in order,
// so sorting these reads by address would fail the tests.
QStringList PinReads() {
    QStringList out;
    for (int n = 1; n <= 3; ++n)
        out << Mem(3, PinBase(n), 4) << Mem(3, PinBase(n) + 22, 2) << Mem(3, PinBase(n) + 4, 12)
            << Mem(3, PinBase(n) + 16, 6);
    return out;
}

// The curve takes the reads from offset 32 on: eight blocks of 16 bytes (32, 48 up to 144) and a
// last one of 8 bytes at 160. Together they are 136 bytes, which is 17 points of 8 bytes each, an
// X and a Y float. The name at offset 0 is read after the block at 16.
QStringList RecipeReads() {
    QStringList out;
    for (int r = 1; r <= 4; ++r) {
        const int b = RecipeBase(r);
        out << Mem(3, b + 9, 4);
        if (r == 2) out << "c176";  // its unit is the custom unit
        out << Mem(3, b + 16, 16) << Mem(3, b + 0, 8);
        for (int offset = 32; offset <= 144; offset += 16) out << Mem(3, b + offset, 16);
        out << Mem(3, b + 160, 8);
    }
    return out;
}

// Events of one busy run, with both step numbers included: Steps(10, 1, 2) gives "begin 10", "step
// 1", "step 2". The closing "end" is left to the caller, so that several runs can be chained into
// one list.
QStringList Steps(int n, int first, int last) {
    QStringList out{QString("begin %1").arg(n)};
    for (int k = first; k <= last; ++k) out << QString("step %1").arg(k);
    return out;
}

// The exchanges from row 23 (the second loop's damping) to the end.
QStringList TailReads() {
    // Shared by the plain and the PV2 sequence, which differ only before this point. The list
    // holds for the simulator's default firmware and I/O variant 1. Variant 2 adds reads in area
    // 7, and older firmware drops 3:730 or the flushing reads such as 3:533.
    return QStringList{Mem(3, 542, 4), Mem(3, 541, 1), Mem(3, 538, 1),  Mem(3, 241, 1), Mem(3, 526, 4),
                       Mem(3, 370, 1), "c0",           "c139",          "c14",          "c15",
                       "c16",          Mem(3, 306, 4), Mem(3, 524, 1),  Mem(12, 0, 4),  Mem(3, 730, 1),
                       Mem(7, 56, 4),  Mem(3, 404, 4), Mem(3, 533, 1),  Mem(3, 534, 2), Mem(3, 536, 2),
                       "c179",         "c180",         Mem(12, 182, 1), Mem(3, 531, 1)} +
           RecipeReads();
}

using ReadOutTest = imagetest::ReadOutFixture;

TEST_F(ReadOutTest, AnNkTransmitterIsReadInTheFixedSequence) {
    const ReadOutOutcome outcome = ReadAllFromDevice(*ctx, busy);

    // The sequence forks after 3:539 and the second "c3". Here the second loop's range comes from
    // 3:550 and 3:546; with 12 stored at 3:539, recipe reads take the place of these two.
    const QStringList expected = QStringList{"c15", "c3", "c12", "c13", "c14", Mem(3, 525, 1), "c139"} +
                                 PinReads() + QStringList{Mem(12, 0, 4), Mem(3, 539, 1), "c3"} +
                                 QStringList{Mem(3, 550, 4), Mem(3, 546, 4)} + TailReads();
    EXPECT_EQ(exchanges(), expected);
    // The display is begun with 72, yet this path makes only 44 steps before "end". The step count
    // therefore depends on the path taken and must not be assumed to reach the number given at the
    // start.
    EXPECT_EQ(busy.events, Steps(72, 1, 44) << "end");
    EXPECT_FALSE(outcome.linkFailed);
    EXPECT_GE(clock->eventRuns(), 4);  // after each recipe block
}

// The expected numbers are those the simulated transmitter holds. Pin and recipe values are
// multiples of their own number, so a mix-up between two pins, two recipes or two neighbouring
// fields shows as a wrong value.
TEST_F(ReadOutTest, EveryRecordHoldsTheTransmitterValues) {
    ReadAllFromDevice(*ctx, busy);
    const LiveDeviceData& live = ctx->live();
    const ReadOutValues& v = values();

    EXPECT_EQ(live.PrimaryOutputInfo.UpperRangeValue, 100.0f);
    EXPECT_EQ(live.PrimaryOutputInfo.RangeUnitsCode, 241);
    EXPECT_EQ(live.PrimaryOutputInfo.WriteProtectCode, 0);
    EXPECT_EQ(live.DynamicVariables.SVValue, 24.5f);
    EXPECT_EQ(live.HartTextInfo.Tag, std::string_view("NK-SIM  "));
    EXPECT_EQ(live.HartTextInfo.Message.view().substr(0, 21), "SIMULATED TRANSMITTER");
    EXPECT_EQ(live.SensorInfo.SensorSerialNo, 0xA1B2);
    EXPECT_EQ(live.SensorInfo.UpperSensorLimit, 4000.0f);
    EXPECT_EQ(live.SensorInfo.FinalAssemblyNumber, 765432);
    EXPECT_EQ(live.HartIdentity.DeviceID, 0x012345);
    EXPECT_EQ(live.DeviceInfo.SelectionCode, std::string_view("NKMNS211H0T137TA12345678"));
    EXPECT_EQ(live.DeviceInfo.Manufacturer, std::string_view("TERVIK  "));
    EXPECT_EQ(live.DeviceInfo.OpTime, std::string_view("12345H  "));
    EXPECT_EQ(live.DeviceInfo.PSmax, 30.25f);
    EXPECT_EQ(live.DeviceInfo.CaseTempMax, 60.0f);
    EXPECT_EQ(live.DeviceInfo.CPU_ID, "1234567");
    EXPECT_EQ(live.DeviceInfo.Manual_Rev, "7");
    EXPECT_EQ(live.DeviceInfo.IOModuleNoText, "98765");
    // -1 marks an I/O board that was not read. The transmitter reports I/O variant 1 here; variant
    // 2 makes the read-out fetch the board's revision and serial number.
    EXPECT_EQ(live.DeviceInfo.RDUIOBoardRevision, -1);
    EXPECT_EQ(live.DeviceInfo.RDUIOBoardSerial, -1);
    EXPECT_EQ(live.Loop2Settings.LowerRangeValue2, 4.0f);
    EXPECT_EQ(live.Loop2Settings.UpperRangeValue2, 20.0f);
    EXPECT_EQ(live.Loop2Settings.DampingValue2, 2.5f);

    EXPECT_EQ(v.MeasCycles, 20);
    EXPECT_EQ(memory().FirmwareDate, 20161214);
    EXPECT_EQ(memory().Signal2, 3);
    EXPECT_EQ(v.Units2Text, "mA");
    EXPECT_EQ(v.LinFunc2, 1);
    EXPECT_EQ(v.Mode2, 2);
    EXPECT_EQ(v.LedCurrent, 44);
    EXPECT_EQ(v.BurstOption, 3);
    EXPECT_EQ(memory().MeasType, 27);
    EXPECT_EQ(ctx->state().IOVariant, 1);
    EXPECT_EQ(ctx->state().DeviceIdentity.ModelCode, "NKM");
    EXPECT_EQ(v.IOChannelConfig.FlushFlags, 5);
    EXPECT_EQ(v.IOChannelConfig.FlushTime, 30);
    EXPECT_EQ(v.IOChannelConfig.FlushInterval, 60);
    // Pins are numbered from 1 but stored from index 0, hence the n - 1. For pin 2 the loop
    // expects HiLimit 201.0, LoLimit 20.5 and OverFeedTimer 1400.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const IOPinSettings& p = v.IOChannelConfig.Pin[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(p.Type, n);
        EXPECT_EQ(p.Function, 10 + n);
        EXPECT_EQ(p.Switch, 20 + n);
        EXPECT_EQ(p.Source, 30 + n);
        EXPECT_EQ(p.HiLimit, 100.5f * n);
        EXPECT_EQ(p.LoLimit, 10.25f * n);
        EXPECT_EQ(p.DeadBand, 1.5f * n);
        EXPECT_EQ(p.OnDelay, 5 * n);
        EXPECT_EQ(p.OffDelay, 6 * n);
        EXPECT_EQ(p.OverFeedTimer, 700 * n);
        EXPECT_EQ(p.InFunction, 40 + n);
        EXPECT_EQ(p.InSwitch, 50 + n);
    }

    const UserFunctionRecipes& recipes = image().UserFunctionRecipes;
    EXPECT_EQ(recipes.ActiveRecipeIndex, 2);
    EXPECT_EQ(recipes.RecipeControlMode, 128);
    // Unlike the pins, recipes are stored under their own number, so recipe 1 is at index 1.
    for (int r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        const UserFunctionRecipe& rec = recipes.Recipe[static_cast<std::size_t>(r)];
        // The name keeps its full width of 8 characters: "RCP1" is followed by four NUL
        // characters, which the read-out does not trim.
        EXPECT_EQ(rec.RecipeName, QString("RCP%1").arg(r) + QString(4, QChar(0)));
        EXPECT_EQ(rec.ReadPvUnitsCode, r == 2 ? imagetest::kCustomUnit : imagetest::kNtu);
        EXPECT_EQ(rec.TransferFunctionCode, r % 2 ? 0 : 4);
        EXPECT_EQ(rec.CalibCurvePoints, 2 + r);
        EXPECT_EQ(rec.RecipePActive, r == 2 ? 1 : 0);
        EXPECT_EQ(rec.UpperRangeValue, 1000.0f * r);
        EXPECT_EQ(rec.LowerRangeValue, 1.0f * r);
        EXPECT_EQ(rec.OffsetValue, 0.5f * r);
        EXPECT_EQ(rec.GainValue, 1.25f * r);
        // Point i of recipe r holds X = 10 * i + r and Y = 20 * i + r, so point 3 of recipe 2 is
        // (32, 62). Seventeen points are filled, 0 to 16.
        for (int i = 0; i <= 16; ++i) {
            EXPECT_EQ(rec.CalibCurve[static_cast<std::size_t>(i)].X, 10.0f * i + r) << i;
            EXPECT_EQ(rec.CalibCurve[static_cast<std::size_t>(i)].Y, 20.0f * i + r) << i;
        }
        // The array has room beyond the 17 points that are read, and this slot must keep its
        // default value.
        EXPECT_EQ(rec.CalibCurve[17], CurvePoint{});
        // Only recipe 2 uses the custom unit, so only it gets a unit text, taken over with its
        // trailing blanks. The others leave the text empty.
        EXPECT_EQ(recipes.RecipeUnitText[static_cast<std::size_t>(r)], r == 2 ? "MYUNIT  " : "");
    }

    const SelectionCodeFields& f = ctx->live().SelectionCodeFields;
    EXPECT_EQ(f.ConnectionCode, 2);
    EXPECT_EQ(f.LedCode, 7);
}

// A refused command 139 makes the read-out fetch the older form of the order code from memory. The
// presets below tell the three outcomes apart: fields filled from the older form, fields it
// resets, and fields it leaves alone.
TEST_F(ReadOutTest, AFailedSelectionCodeIsReadAsAnOldOrderCode) {
    sim.inject(139, Fault::responseCode(64));
    ctx->state().DeviceIdentity.ModelCode = "NQT";
    ctx->live().SelectionCodeFields.ConnectionCode = 2;
    ctx->live().SelectionCodeFields.HousingCode = 4;

    const ReadOutOutcome outcome = ReadAllFromDevice(*ctx, busy);

    const QStringList ex = exchanges();
    const auto at = ex.indexOf("c139");
    ASSERT_GE(at, 0);
    // Four single-byte reads come in directly after the refused command and before the first pin.
    // The rest of the sequence then goes on as usual.
    EXPECT_EQ(ex.mid(at, 6), (QStringList{"c139", Mem(3, 728, 1), Mem(3, 729, 1), Mem(1, 319, 1),
                                          Mem(1, 320, 1), Mem(3, PinBase(1), 4)}));
    // The text keeps the code's full width of 24 characters: a question mark and 23 blanks.
    EXPECT_EQ(ctx->live().DeviceInfo.SelectionCode, std::string_view("?" + std::string(23, ' ')));
    EXPECT_EQ(ctx->state().DeviceIdentity.ModelCode, "NQT");
    const SelectionCodeFields& f = ctx->live().SelectionCodeFields;
    EXPECT_EQ(f.LedCode, 7);
    EXPECT_EQ(f.DetectorCode, 2);
    EXPECT_EQ(f.LensCode, 3);
    EXPECT_EQ(f.SealCode, 2);
    EXPECT_EQ(f.ConnectionCode, 0);  // the old form does not carry it
    EXPECT_EQ(f.HousingCode, 4);     // command 132's, kept
    // One step more from the decoding on: 45 at the end.
    EXPECT_EQ(busy.events, Steps(72, 1, 45) << "end");
    EXPECT_FALSE(outcome.linkFailed);  // a response code is an answer
}

TEST_F(ReadOutTest, ThePv2RecipeSixReplacesTheSecondLoopRange) {
    // The value 12 at 3:539 sends the read-out down the PV2 path, where the second loop's range is
    // taken from a recipe instead of from 3:550 and 3:546.
    sim.state().memory.setByte(3, 539, 12);
    sim.state().memory.setByte(3, 914, 6);  // the PV2 recipe in use
    const int b = RecipeBase(6);            // a point table of 8 points

    ReadAllFromDevice(*ctx, busy);

    // Of the curve only the Y values of the first and the last point are read. Points are 8 bytes
    // apart and the first Y is at offset 36, so the last of 8 points, number 7, has its Y at 36 +
    // 56 = 92.
    const QStringList pv2{"c204",
                          Mem(3, b + 10, 1),
                          Mem(3, b + 9, 1),
                          Mem(3, b + 16, 16),
                          Mem(3, b + 11, 1),
                          Mem(3, b + 36, 4),
                          Mem(3, b + 36 + 8 * 7, 4)};
    // RecipeBase supplies the addresses in the expected list as well, so this fixed number ties it
    // to a real address: the base of recipe 6 is 3696.
    EXPECT_EQ(b + 10, 3706);
    const QStringList expected = QStringList{"c15", "c3", "c12", "c13", "c14", Mem(3, 525, 1), "c139"} +
                                 PinReads() + QStringList{Mem(12, 0, 4), Mem(3, 539, 1), "c3"} + pv2 +
                                 TailReads();
    EXPECT_EQ(exchanges(), expected);
    // The recipe read runs a busy count of its own in the middle. The main run ends after step 15,
    // the recipe's begins with 10 and makes 9 steps, and the remaining reads begin again with 40
    // and count from step 1.
    EXPECT_EQ(busy.events, Steps(72, 1, 15)
                               << "end" << Steps(10, 1, 9) << "end" << Steps(40, 1, 27) << "end");
    const ReadOutValues& v = values();
    EXPECT_EQ(v.RecipeNumber2, 6);
    // Recipe 6 follows the same pattern as recipes 1 to 4: offset 0.5 * 6 = 3.0 and gain 1.25 * 6
    // = 7.5.
    EXPECT_EQ(v.OffsetValue2, 3.0f);
    EXPECT_EQ(v.GainValue2, 7.5f);
    EXPECT_EQ(v.Units2Text, "NTU");
    EXPECT_EQ(ctx->live().Loop2Settings.LowerRangeValue2, 6.0f);    // Y of point 0
    // 20 * 7 + 6 = 146. The recipe's own upper range would be 6000, so this value shows that the
    // curve was used.
    EXPECT_EQ(ctx->live().Loop2Settings.UpperRangeValue2, 146.0f);  // Y of point 7
}

// One PV2 recipe in use, the conditions that decide how it is read, and the resulting range and
// unit of the second loop. The name becomes part of the test's name, so it must be unique and made
// of letters and digits.
struct Pv2Case {
    const char* name;
    std::uint8_t recipe;
    std::int32_t firmware;
    // The measuring type the program holds before the read-out starts. For recipe 6 this one
    // decides between curve and range: CurveAfterTheGate and CurveOfOtherMeasurement differ only
    // here.
    std::int16_t measTypeBefore;
    // The measuring type stored in the transmitter at 3:524. For recipe 5 this one decides the
    // unit: Linear and LinearConsistency differ only here.
    std::uint8_t measTypeInMemory;
    float lower, upper;
    const char* units;
};

class Pv2Recipes : public imagetest::ReadOutFixture, public testing::WithParamInterface<Pv2Case> {};

TEST_P(Pv2Recipes, TakeTheRangeAndUnitOfTheRecipe) {
    const Pv2Case& c = GetParam();
    sim.state().memory.setByte(3, 539, 12);
    sim.state().memory.setByte(3, 524, c.measTypeInMemory);
    sim.state().setFirmwareDate(c.firmware);
    sim.state().memory.setByte(3, 914, c.recipe);
    memory().MeasType = c.measTypeBefore;
    // The members are filled by position, upper range first and lower range second. A range that
    // stays untouched therefore reads as lower 111 and upper 222, which is what the NoSuchRecipe
    // row expects.
    ctx->live().Loop2Settings = {222.0f, 111.0f, 0.0f};

    ReadAllFromDevice(*ctx, busy);

    EXPECT_EQ(ctx->live().Loop2Settings.LowerRangeValue2, c.lower);
    EXPECT_EQ(ctx->live().Loop2Settings.UpperRangeValue2, c.upper);
    EXPECT_EQ(values().Units2Text, c.units);
}

// Recipe r has the lower range r and the upper range 1000 * r. Recipe 6 thus gives 6 to 6000 from
// its ranges but 6 to 146 from its curve, which tells the two sources apart, and recipe 5 gives 5
// to 5000.
INSTANTIATE_TEST_SUITE_P(
    ReadOut, Pv2Recipes,
    testing::Values(
        // Recipe 6: a point table; its ranges instead from 20121115 on a consistency transmitter.
        Pv2Case{"CurveBeforeTheGate", 6, 20121114, 28, 27, 6.0f, 146.0f, "NTU"},
        Pv2Case{"CurveAfterTheGate", 6, 20121115, 28, 27, 6.0f, 6000.0f, "NTU"},
        Pv2Case{"CurveOfOtherMeasurement", 6, 20121115, 27, 27, 6.0f, 146.0f, "NTU"},
        // Recipe 5: linear; factory units unless the transmitter measures consistency.
        Pv2Case{"Linear", 5, 20161214, 0, 27, 5.0f, 5000.0f, "FU"},
        Pv2Case{"LinearConsistency", 5, 20161214, 0, 28, 5.0f, 5000.0f, "NTU"},
        // Another recipe number reads as a failed read: the range stays.
        Pv2Case{"NoSuchRecipe", 0, 20161214, 0, 27, 111.0f, 222.0f, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A firmware date and the two groups of reads it should allow: the I/O variant with its board
// data, and the flushing settings.
struct GateCase {
    std::int32_t firmware;
    bool ioVariant;
    bool flushing;
};

class FirmwareGates : public imagetest::ReadOutFixture, public testing::WithParamInterface<GateCase> {};

TEST_P(FirmwareGates, DecideTheIOVariantAndFlushingReads) {
    const GateCase& c = GetParam();
    sim.state().setFirmwareDate(c.firmware);
    sim.state().memory.setByte(3, 730, 2);  // a remote display, read only from 20130909
    // The variant held before differs from the 2 in the transmitter, so the value afterwards shows
    // whether 3:730 was read: 2 if it was, 1 if the firmware is too old.
    ctx->state().IOVariant = 1;
    ReadAllFromDevice(*ctx, busy);

    const QStringList ex = exchanges();
    EXPECT_EQ(ex.contains(Mem(3, 730, 1)), c.ioVariant);
    EXPECT_EQ(ex.contains(Mem(7, 52, 2)), c.ioVariant);
    EXPECT_EQ(ex.contains(Mem(7, 56, 2)), c.ioVariant);
    // This read does not depend on the firmware date or on the variant.
    EXPECT_TRUE(ex.contains(Mem(7, 56, 4)));
    EXPECT_EQ(ex.contains(Mem(3, 533, 1)), c.flushing);
    EXPECT_EQ(ex.contains(Mem(3, 536, 2)), c.flushing);
    EXPECT_EQ(ctx->state().IOVariant, c.ioVariant ? 2 : 1);
    EXPECT_EQ(ctx->live().DeviceInfo.RDUIOBoardRevision, c.ioVariant ? 3 : -1);
    // The serial number is held in 16 bits, so 98765 does not fit and wraps: 98765 - 131072 =
    // -32307. The cast gives the test the same wrapped value.
    EXPECT_EQ(ctx->live().DeviceInfo.RDUIOBoardSerial, c.ioVariant ? static_cast<std::int16_t>(98765) : -1);
}

// Each limit is tested on the last day before it and on its first day: 20130909 for the I/O
// variant, 20101105 for flushing.
INSTANTIATE_TEST_SUITE_P(ReadOut, FirmwareGates,
                         testing::Values(GateCase{20130908, false, true}, GateCase{20130909, true, true},
                                         GateCase{20101104, false, false}, GateCase{20101105, false, true}));

TEST_F(ReadOutTest, TheLedCurrentRoundsHalvesToEvenAndMarksWhatDoesNotFit) {
    // 44.5 lies halfway and goes down to the even 44, while 45.5 goes up to 46. NaN has no integer
    // value and 40000 exceeds the 16-bit maximum of 32767, so both give the mark -1.
    const std::pair<float, std::int16_t> cases[] = {
        {44.5f, 44}, {45.5f, 46}, {std::numeric_limits<float>::quiet_NaN(), -1}, {40000.0f, -1}};
    for (const auto& [stored, expected] : cases) {
        sim.state().memory.setF32(3, 526, stored);
        ReadAllFromDevice(*ctx, busy);
        EXPECT_EQ(values().LedCurrent, expected) << stored;
    }
}

TEST_F(ReadOutTest, FailedReadsSetTheirMarksOrKeepTheValues) {
    // Response code 2 is an answer, so these reads fail without the link being lost. The last
    // entry is the 16-byte block of recipe 2, which holds its upper and lower range, offset and
    // gain.
    for (const auto& [area, address] : std::initializer_list<std::pair<int, int>>{{3, 550},
                                                                                  {3, 546},
                                                                                  {3, 542},
                                                                                  {3, 541},
                                                                                  {3, 538},
                                                                                  {3, 526},
                                                                                  {3, 370},
                                                                                  {3, 524},
                                                                                  {3, 525},
                                                                                  {3, 306},
                                                                                  {3, 404},
                                                                                  {3, 531},
                                                                                  {3, 1136 + 16}})
        sim.inject(Fault::responseCode(2), Trigger::onMemory(area, address));
    // These presets differ from both the failure marks and the simulator's values, so the checks
    // can tell a mark from a kept value and from a read one.
    values().Mode2 = 9;
    values().MeasCycles = 99;
    ctx->live().DeviceInfo.CPU_ID = "old cpu";
    ctx->live().DeviceInfo.Manual_Rev = "old manual";
    image().UserFunctionRecipes.RecipeControlMode = 64;
    image().UserFunctionRecipes.Recipe[2].GainValue = -3.0f;

    ReadAllFromDevice(*ctx, busy);

    const LiveDeviceData& live = ctx->live();
    // The marks are not uniform: -1 for the lower range, the LED current and the burst option, 0
    // for the upper range, the damping, LinFunc2 and Mode2, and 6 for the measuring type. Code
    // that uses these fields cannot test for one common failure value.
    EXPECT_EQ(live.Loop2Settings.LowerRangeValue2, -1.0f);
    EXPECT_EQ(live.Loop2Settings.UpperRangeValue2, 0.0f);
    EXPECT_EQ(live.Loop2Settings.DampingValue2, 0.0f);
    EXPECT_EQ(values().LinFunc2, 0);
    EXPECT_EQ(values().Mode2, 0);
    EXPECT_EQ(values().LedCurrent, -1);
    EXPECT_EQ(values().BurstOption, -1);
    EXPECT_EQ(memory().MeasType, 6);
    // No mark: a failed read keeps what was there.
    EXPECT_EQ(values().MeasCycles, 99);
    EXPECT_EQ(live.DeviceInfo.CPU_ID, "old cpu");
    EXPECT_EQ(live.DeviceInfo.Manual_Rev, "old manual");
    EXPECT_EQ(image().UserFunctionRecipes.RecipeControlMode, 64);
    EXPECT_EQ(image().UserFunctionRecipes.Recipe[2].GainValue, -3.0f);
    EXPECT_EQ(image().UserFunctionRecipes.Recipe[2].UpperRangeValue, 0.0f);  // same block, not read
    // The name lies in another block of the same recipe and is still read: one failed block does
    // not end the recipe.
    EXPECT_EQ(image().UserFunctionRecipes.Recipe[2].RecipeName, QString("RCP2") + QString(4, QChar(0)));
}

TEST_F(ReadOutTest, ALinkThatStopsAnsweringIsReportedButTheSequenceRunsToItsEnd) {
    sim.inject(Fault::silent(), Trigger::onMemory(3, 404));
    const ReadOutOutcome outcome = ReadAllFromDevice(*ctx, busy);
    EXPECT_TRUE(outcome.linkFailed);
    // The last block of recipe 4 is the final exchange of the whole sequence, so nothing after the
    // silent read was skipped. The display still gets its "end".
    EXPECT_EQ(exchanges().last(), Mem(3, RecipeBase(4) + 160, 8));
    EXPECT_EQ(busy.events.last(), "end");
}

// Only an exchange that went out and got no answer, or a broken one, is a lost link.
TEST(LinkWatch, CountsOnlyNoAnswerAndBrokenFramesAsALostLink) {
    // Three of the nine results set the flag: TOO_MANY_CHARS, TOO_FEW_CHARS and CSUM_ERROR.
    // NO_ANSWER and FRAME_ERROR leave it clear in spite of their names.
    const std::pair<HartResult, bool> cases[] = {
        {hart::SUCCESS, false},      {hart::IN_WRITE_PROTECT_MODE, false},
        {hart::UNKNOWNERROR, false}, {hart::TOO_MANY_CHARS, true},
        {hart::TOO_FEW_CHARS, true}, {hart::NO_ANSWER, false},
        {hart::FRAME_ERROR, false},  {hart::CSUM_ERROR, true},
        {hart::OVERFLOW, false},
    };
    for (const auto& [result, lost] : cases) {
        // A new watch for each result, so that a flag set by one cannot colour the next. note()
        // hands back the result it is given, which lets a caller pass a link result through it.
        LinkWatch watch;
        EXPECT_EQ(watch.note(result), result);
        EXPECT_EQ(watch.linkFailed, lost) << result;
    }
}

TEST_F(ReadOutTest, TheBusyWindowIsHiddenWithItsGaugeAtZeroAfterwards) {
    UiBusySteps window(*ctx);
    ReadAllFromDevice(*ctx, window);
    // The window is looked up only after the run: it must still exist, hidden, with its gauge set
    // back to zero.
    auto* w = ctx->windows().find<frmWait>();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->findChild<QProgressBar*>("Gauge1")->value(), 0);
}

}  // namespace
