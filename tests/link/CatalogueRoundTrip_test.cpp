// Every command the program sends, through our HART master against the simulated transmitter:
// the request fields go in, and the transmitter's state (writes) or the live records (reads)
// must come out as set, with texts of every packed-ASCII character, negative and NaN floats
// and dates.

#include <gmock/gmock.h>

#include <bit>
#include <functional>
#include <limits>

#include "link/LiveDeviceData.h"
#include "link/SimLinkFixture.h"

using namespace linktest;
using sim::TransmitterState;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

// The 64 characters packed ASCII carries, in two texts of 32.
std::string Characters(char first) {
    std::string s;
    // Runs through 32 consecutive codes. From 0x40 the last one is 0x5F, so the bound of 0x60
    // still fits in a signed char.
    for (char c = first; c < first + 32; ++c) s += c;
    return s;
}
const std::string kLow = Characters(0x20);   // " !\"#$%&'()*+,-./0123456789:;<=>?"
const std::string kHigh = Characters(0x40);  // "@ABC...XYZ[\\]^_"
// Sent as an ordinary value to show that a float's bytes pass through without being replaced or
// rejected.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// NaN never equals itself, so a plain comparison would fail on the NaN rows. This matcher treats
// two NaNs as equal and allows the usual few units of rounding for other values.
auto Is(float f) {
    return testing::NanSensitiveFloatEq(f);
}

// One command of the catalogue. set runs before the exchange and prepares the transmitter's state,
// the request fields in the live record, or both; check runs after it and compares the side that
// should have changed.
struct Row {
    // Used as the suffix of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* name;
    int command;
    std::function<void(TransmitterState&, LiveDeviceData&)> set;
    // Both sides are const here, so a check cannot alter what it examines.
    std::function<void(const TransmitterState&, const LiveDeviceData&)> check;
};

// GoogleTest finds this overload by the argument's type and prints the name in its messages, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const Row& r, std::ostream* os) {
    *os << r.name;
}

using S = TransmitterState;
using L = LiveDeviceData;

// Commands that fetch data: the values are set in the transmitter and expected in the live record.
// Where a command needs to be told what to fetch, set fills that request field too.
const Row kReads[] = {
    {"identity", 0,
     [](S& s, L&) {
         s.identity.universalRev = 7;
         s.identity.transmitterRev = 9;
         // Above 127, so a byte taken as signed would come out as -56.
         s.identity.softwareRev = 200;
         s.identity.hardwareRev = 0x2A;
     },
     [](const S& s, const L& l) {
         const HartIdentity& id = l.HartIdentity;
         // Elements 1 to 5 hold the manufacturer, the device type and the three bytes of the
         // device number, high byte first. 01 23 45 is the same number that is checked as 0x012345
         // below.
         EXPECT_THAT(std::vector<int>(id.UniqueAddress.begin() + 1, id.UniqueAddress.begin() + 6),
                     ElementsAre(s.identity.manufacturer, s.identity.deviceType, 0x01, 0x23, 0x45));
         EXPECT_EQ(id.MfrDeviceType, s.identity.deviceType);
         EXPECT_EQ(id.UniversalRev, 7);
         EXPECT_EQ(id.XmtrSpecRev, 9);
         EXPECT_EQ(id.SWRev, 200);
         EXPECT_EQ(id.HWRev, 0x2A);
         EXPECT_EQ(id.DeviceID, 0x012345);
     }},
    {"dynamic_variables", 3,
     [](S& s, L&) { s.dynamic = {-3.5f, 0, 57, kNaN, 33, -40.0f, 32, 1e-6f, 240, 65.25f}; },
     [](const S&, const L& l) {
         // The four unit codes all differ and so do the values, so a pair stored in the wrong
         // place is noticed.
         const DynamicVariables& d = l.DynamicVariables;
         EXPECT_THAT(d.LoopCurrent, Is(-3.5f));
         EXPECT_EQ(d.PVUnitsCode, 57);
         EXPECT_THAT(d.PVValue, Is(kNaN));
         EXPECT_EQ(d.SVUnitsCode, 33);
         EXPECT_THAT(d.SVValue, Is(-40.0f));
         EXPECT_EQ(d.TVUnitsCode, 32);
         EXPECT_THAT(d.TVValue, Is(1e-6f));
         EXPECT_EQ(d.QVUnitsCode, 240);
         EXPECT_THAT(d.QVValue, Is(65.25f));
     }},
    {"message", 12, [](S& s, L&) { s.message = kHigh; },
     [](const S&, const L& l) { EXPECT_EQ(l.HartTextInfo.Message, kHigh); }},
    {"tag_descriptor_date", 13,
     [](S& s, L&) {
         // The tag takes 8 characters and the descriptor 16. The write row swaps the two source
         // texts, so each field is tried with characters from both halves of the set.
         s.tag = kLow.substr(0, 8);
         s.descriptor = kHigh.substr(16);
         s.date = {31, 12, 255};
     },
     [](const S&, const L& l) {
         EXPECT_EQ(l.HartTextInfo.Tag, kLow.substr(0, 8));
         EXPECT_EQ(l.HartTextInfo.Descriptor, kHigh.substr(16));
         EXPECT_THAT(l.HartTextInfo.Hadate, ElementsAre(31, 12, 155)) << "an unset year is kept as 155";
     }},
    {"sensor", 14, [](S& s, L&) { s.sensor = {0xFEDCBA, 57, -40.0f, kNaN, 1e-6f, 0}; },
     [](const S&, const L& l) {
         const SensorInfo& i = l.SensorInfo;
         // Uses all 24 bits with the highest one set, so a lost byte or a wrong sign extension
         // would change the number.
         EXPECT_EQ(i.SensorSerialNo, 0xFEDCBA);
         EXPECT_EQ(i.SensorLimitsUnit, 57);
         // The upper limit is sent ahead of the lower one. Giving one a number and the other NaN
         // makes a swap visible.
         EXPECT_THAT(i.UpperSensorLimit, Is(-40.0f));
         EXPECT_THAT(i.LowerSensorLimit, Is(kNaN));
         EXPECT_THAT(i.SensorMinSpan, Is(1e-6f));
     }},
    {"output", 15, [](S& s, L&) { s.output = {1, 4, 57, -1.5f, kNaN, 0.25f, 9}; },
     [](const S&, const L& l) {
         const PrimaryOutputInfo& o = l.PrimaryOutputInfo;
         EXPECT_EQ(o.AlarmSelectCode, 1);
         EXPECT_EQ(o.TransferFunctionCode, 4);
         EXPECT_EQ(o.RangeUnitsCode, 57);
         EXPECT_THAT(o.UpperRangeValue, Is(-1.5f));
         // Upper, lower and damping each get a different value, again so that an exchange of two
         // fields shows.
         EXPECT_THAT(o.LowerRangeValue, Is(kNaN));
         EXPECT_THAT(o.DampingValue, Is(0.25f));
         EXPECT_EQ(o.WriteProtectCode, 0);
         EXPECT_EQ(o.PrivateLabel, 9);
     }},
    {"final_assembly", 16, [](S& s, L&) { s.sensor.finalAssemblyNumber = 0x123456; },
     [](const S&, const L& l) { EXPECT_EQ(l.SensorInfo.FinalAssemblyNumber, 0x123456); }},
    {"construction", 132, [](S& s, L&) { s.construction = {1, 2, 3, 4, 5, 6, 7, 8, 9, 255}; },
     [](const S&, const L& l) {
         // Ten bytes are set and nine are kept: the fifth, here 5, is left out and the later ones
         // move up.
         EXPECT_THAT(l.DeviceInfo.Cmd132Bytes, ElementsAre(1, 2, 3, 4, 6, 7, 8, 9, 255));
     }},
    {"selection_code", 139, [](S& s, L&) { s.selectionCode = kLow.substr(8); },
     [](const S&, const L& l) { EXPECT_EQ(l.DeviceInfo.SelectionCode, kLow.substr(8)); }},
    {"user_point", 142,
     [](S& s, L& l) {
         // Points are counted from 1 and the curve array from 0, with the second coordinates 17
         // places after the first. Point 5 therefore lands in elements 4 and 21.
         s.setCurvePoint(5, -2.5f, kNaN);
         // Element 0 selects the point to read; the write command further down uses element 1.
         l.UserCalibration.UserPointIndex[0] = 5;
     },
     [](const S&, const L& l) {
         EXPECT_THAT(l.UserCalibration.CalibCurve[4], Is(-2.5f));
         EXPECT_THAT(l.UserCalibration.CalibCurve[21], Is(kNaN));
     }},
    {"device_status", 144, [](S& s, L&) { s.statusBytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFF}; },
     [](const S&, const L& l) {
         // The first two status bytes taken as one number, high byte first: 1 x 256 + 2 = 258.
         EXPECT_EQ(l.DeviceStatus.StatusWord, 258);
         // Only the first 12 elements are compared, one for each byte the transmitter was given.
         EXPECT_THAT(std::vector<int>(l.DeviceStatus.DeviceStatusBits.begin(),
                                      l.DeviceStatus.DeviceStatusBits.begin() + 12),
                     ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xFF));
     }},
    {"status_flags", 153,
     [](S& s, L& l) {
         s.statusFlags[11] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
         // The request carries this selector, so it has to name the same entry that was filled
         // just above.
         l.DeviceStatus.StatusFlagSelector = 11;
     },
     [](const S& s, const L& l) {
         EXPECT_THAT(
             std::vector<int>(l.DeviceStatus.StatusFlags.begin(), l.DeviceStatus.StatusFlags.begin() + 16),
             ElementsAreArray(s.statusFlags.at(11)));
     }},
    {"point_count", 165, [](S& s, L&) { s.setCurvePoints(7); },
     [](const S&, const L& l) { EXPECT_EQ(l.UserCalibration.CalibCurvePoints, 7); }},
    {"model", 174, [](S& s, L&) { s.model = "^_[\\] !?"; },
     [](const S&, const L& l) { EXPECT_EQ(l.DeviceInfo.ModelCodeText, "^_[\\] !?"); }},
    {"custom_unit", 176, [](S& s, L&) { s.customUnit = "G/L"; },
     [](const S&, const L& l) { EXPECT_EQ(l.UserUnit_text, "G/L     "); }},
    {"operating_time", 179, [](S& s, L&) { s.opTime = "0123:59"; },
     [](const S&, const L& l) { EXPECT_EQ(l.DeviceInfo.OpTime, "0123:59 "); }},
    {"extremes", 180, [](S& s, L&) { s.extremes = {-0.5f, kNaN, -20.0f, 85.0f, -1e-3f, 3e7f}; },
     [](const S&, const L& l) {
         const DeviceInfo& i = l.DeviceInfo;
         // Six different values in the order sent, with signs, a NaN and both very small and very
         // large magnitudes, so a shifted field cannot pass.
         EXPECT_THAT(i.PSmin, Is(-0.5f));
         EXPECT_THAT(i.PSmax, Is(kNaN));
         EXPECT_THAT(i.PSTempMin, Is(-20.0f));
         EXPECT_THAT(i.PSTempMax, Is(85.0f));
         EXPECT_THAT(i.CaseTempMin, Is(-1e-3f));
         EXPECT_THAT(i.CaseTempMax, Is(3e7f));
     }},
    {"second_loop", 194,
     [](S& s, L&) {
         // Only the first three values are checked below; the fourth is not part of this answer's
         // checks.
         s.loop2 = {-7.5f, 20.0f, kNaN, 0.0f};
     },
     [](const S&, const L& l) {
         EXPECT_THAT(l.Loop2Values.PV2Value, Is(-7.5f));
         EXPECT_THAT(l.Loop2Values.Loop2Current, Is(20.0f));
         EXPECT_THAT(l.Loop2Values.Loop2Percent, Is(kNaN));
     }},
    {"monitor_values", 198,
     [](S& s, L&) {
         // This answer gathers values from several places in the transmitter: the dynamic
         // variables, the second loop, the digital states and one byte of memory.
         s.dynamic.pv = -12.0f;
         s.dynamic.loopCurrent = 3.8f;
         s.loop2 = {kNaN, 21.0f, 0.0f, 0.0f};
         s.dynamic.sv = -5.0f;
         s.dynamic.tv = 45.5f;
         s.digital = {{1, 0, 1}, {0, 1, 1}};  // inputs 1 and 3, relays 2 and 3
         // The active recipe is taken from area 12, byte 182, and not from the digital or loop
         // data.
         s.memory.setByte(12, 182, 3);
     },
     [](const S&, const L& l) {
         EXPECT_THAT(l.DynamicVariables.PVValue, Is(-12.0f));
         EXPECT_THAT(l.DynamicVariables.LoopCurrent, Is(3.8f));
         EXPECT_THAT(l.Loop2Values.PV2Value, Is(kNaN));
         EXPECT_THAT(l.Loop2Values.Loop2Current, Is(21.0f));
         EXPECT_THAT(l.DynamicVariables.SVValue, Is(-5.0f));
         EXPECT_THAT(l.DynamicVariables.TVValue, Is(45.5f));
         EXPECT_THAT(l.Cmd198States.DigitalInputs, ElementsAre(1, 0, 1));
         EXPECT_THAT(l.Cmd198States.DigitalOutputs, ElementsAre(0, 1, 1));
         EXPECT_EQ(l.Cmd198States.ActiveRecipe, 3);
     }},
    {"clock", 202, [](S& s, L&) { s.rtc = {1, 0xE8, 0x07, 2, 29, 23, 59, 58}; },
     [](const S&, const L& l) {
         // All eight bytes are compared in the order they are kept, without conversion to a date.
         EXPECT_EQ(l.RtcRecord, (RtcRecord{1, 0xE8, 0x07, 2, 29, 23, 59, 58}));
     }},
    {"pv2_recipe", 204,
     [](S& s, L& l) {
         // The recipe number is a byte in memory area 3. The call below fills the request so that
         // the command asks for it.
         s.memory.setByte(3, 914, 6);
         SetCmd204Selection(l.Cmd204Request);
     },
     [](const S&, const L& l) { EXPECT_EQ(l.Cmd204Values.Pv2ActiveRecipe, 6); }},
};

// Commands that change the transmitter: the live record holds the request, and the transmitter's
// state shows whether it arrived. Some rows also check the live record, since the answer repeats
// what was written and is stored again.
const Row kWrites[] = {
    {"polling_address", 6, [](S&, L& l) { l.HartIdentity.Polling_Add = 7; },
     [](const S& s, const L&) { EXPECT_EQ(s.pollingAddress, 7); }},
    {"message", 17, [](S&, L& l) { l.HartTextInfo.Message = kLow; },
     [](const S& s, const L& l) {
         EXPECT_EQ(s.message, kLow);
         EXPECT_EQ(l.HartTextInfo.Message, kLow) << "the echo";
     }},
    {"tag_descriptor_date", 18,
     [](S&, L& l) {
         l.HartTextInfo.Tag = kHigh.substr(0, 8);
         l.HartTextInfo.Descriptor = kLow.substr(16);
         // The year counts from 1900, so 124 is 2024, a leap year in which 29 February exists.
         l.HartTextInfo.Hadate = {29, 2, 124};
     },
     [](const S& s, const L&) {
         EXPECT_EQ(s.tag, kHigh.substr(0, 8));
         EXPECT_EQ(s.descriptor, kLow.substr(16));
         EXPECT_THAT((std::array{s.date.day, s.date.month, s.date.year}), ElementsAre(29, 2, 124));
     }},
    {"damping", 34, [](S&, L& l) { l.PrimaryOutputInfo.DampingValue = -0.5f; },
     [](const S& s, const L&) { EXPECT_THAT(s.output.damping, Is(-0.5f)); }},
    {"range", 35,
     [](S&, L& l) {
         l.PrimaryOutputInfo.RangeUnitsCode = 57;
         // NaN for the upper value and a negative lower value make a swap of the two visible, both
         // in the transmitter and in the echo.
         l.PrimaryOutputInfo.UpperRangeValue = kNaN;
         l.PrimaryOutputInfo.LowerRangeValue = -100.0f;
     },
     [](const S& s, const L& l) {
         EXPECT_EQ(s.output.rangeUnit, 57);
         EXPECT_THAT(s.output.upperRange, Is(kNaN));
         EXPECT_THAT(s.output.lowerRange, Is(-100.0f));
         EXPECT_THAT(l.PrimaryOutputInfo.UpperRangeValue, Is(kNaN)) << "the echo";
     }},
    {"fixed_current", 40, [](S&, L& l) { l.TrimRequest.FixedCurrentMa = 3.75f; },
     [](const S& s, const L& l) {
         EXPECT_THAT(s.fixedCurrent, Is(3.75f));
         // The answer repeats the current, and the request field must still hold it afterwards.
         EXPECT_THAT(l.TrimRequest.FixedCurrentMa, Is(3.75f));
     }},
    {"reset", 42, [](S&, L&) {}, [](const S& s, const L&) { EXPECT_EQ(s.resets, 1); }},
    {"pv_units", 44, [](S&, L& l) { l.PrimaryOutputInfo.RangeUnitsCode = 240; },
     [](const S& s, const L&) {
         // One command changes the unit in two places: the range's and the measured value's.
         EXPECT_EQ(s.output.rangeUnit, 240);
         EXPECT_EQ(s.dynamic.pvUnit, 240);
     }},
    {"loop_zero_trim", 45,
     [](S& s, L& l) {
         s.fixedCurrent = 4;  // the loop trims only while fixed
         l.TrimRequest.LoopTrimReference = 4.02f;
     },
     [](const S& s, const L&) { EXPECT_THAT(s.trims.loopZero, Is(4.02f)); }},
    {"loop_gain_trim", 46,
     [](S& s, L& l) {
         s.fixedCurrent = 20;  // the loop trims only while fixed
         l.TrimRequest.LoopTrimReference = 19.98f;
     },
     [](const S& s, const L&) { EXPECT_THAT(s.trims.loopGain, Is(19.98f)); }},
    {"transfer_function", 47, [](S&, L& l) { l.PrimaryOutputInfo.TransferFunctionCode = 5; },
     [](const S& s, const L& l) {
         EXPECT_EQ(s.output.transferFunction, 5);
         EXPECT_EQ(l.PrimaryOutputInfo.TransferFunctionCode, 5);
     }},
    {"burst_command", 108, [](S&, L& l) { l.BurstCommand = 2; },
     [](const S& s, const L&) { EXPECT_EQ(s.burstCommand, 2); }},
    {"burst_mode", 109, [](S&, L& l) { l.BurstActive = 1; },
     [](const S& s, const L&) { EXPECT_TRUE(s.burstMode); }},
    {"sv_units_and_alarm", 133,
     [](S&, L& l) {
         // Command 133 carries both settings, so both have to be filled in before it is sent.
         l.DynamicVariables.SVUnitsCode = 33;
         l.PrimaryOutputInfo.AlarmSelectCode = 1;
     },
     [](const S& s, const L&) {
         EXPECT_EQ(s.dynamic.svUnit, 33);
         EXPECT_EQ(s.output.alarmSelect, 1);
     }},
    {"sensor_zero_trim", 136, [](S&, L& l) { l.TrimRequest.SensorTrimLowRef = -0.125f; },
     [](const S& s, const L&) { EXPECT_THAT(s.trims.sensorLow, Is(-0.125f)); }},
    {"sensor_span_trim", 137, [](S&, L& l) { l.TrimRequest.SensorTrimHighRef = 4000.0f; },
     [](const S& s, const L&) { EXPECT_THAT(s.trims.sensorHigh, Is(4000.0f)); }},
    {"temperature_trim", 141,
     [](S&, L& l) {
         // The selector says which temperature the reference belongs to and travels in the same
         // request.
         l.TrimRequest.TempTrimSelector = 3;
         l.TrimRequest.TempTrimReference = -12.5f;
     },
     [](const S& s, const L&) {
         EXPECT_EQ(s.trims.tempSelector, 3);
         EXPECT_THAT(s.trims.tempReference, Is(-12.5f));
     }},
    {"user_point", 143,
     [](S&, L& l) {
         // Element 1 is the index for writing, separate from element 0 used for reading. 17 is the
         // last point that fits the two halves of 17 places.
         l.UserCalibration.UserPointIndex[1] = 17;
         l.UserCalibration.UserPointX = -1.0f;
         l.UserCalibration.UserPointY = kNaN;
     },
     [](const S& s, const L&) {
         // The pair is stored as first and second coordinate, so the NaN must turn up in the
         // second place.
         EXPECT_THAT(s.curvePoint(17)[0], Is(-1.0f));
         EXPECT_THAT(s.curvePoint(17)[1], Is(kNaN));
     }},
    {"status_reset", 145, [](S& s, L&) { s.statusBytes[0] = 0x80; },
     [](const S& s, const L&) {
         // The counter shows that the command was carried out, and the cleared byte that it took
         // effect on the 0x80 set beforehand.
         EXPECT_EQ(s.statusResets, 1);
         EXPECT_EQ(s.statusBytes[0], 0);
     }},
    {"write_protection", 149, [](S&, L& l) { l.PrimaryOutputInfo.WriteProtectCode = 1; },
     [](const S& s, const L&) { EXPECT_TRUE(s.writeProtected()); }},
    {"point_count", 166, [](S&, L& l) { l.UserCalibration.CalibCurvePoints = 16; },
     [](const S& s, const L&) { EXPECT_EQ(s.curvePoints(), 16); }},
    {"fixed_current_2", 171, [](S&, L& l) { l.TrimRequest.FixedCurrent2Ma = 12.0f; },
     [](const S& s, const L&) { EXPECT_THAT(s.loop2.fixedCurrent, Is(12.0f)); }},
    {"loop2_zero_trim", 172, [](S&, L& l) { l.TrimRequest.LoopTrim2Reference = 4.5f; },
     [](const S& s, const L&) { EXPECT_THAT(s.trims.loop2Zero, Is(4.5f)); }},
    {"loop2_gain_trim", 173, [](S&, L& l) { l.TrimRequest.LoopTrim2Reference = -20.0f; },
     [](const S& s, const L&) { EXPECT_THAT(s.trims.loop2Gain, Is(-20.0f)); }},
    {"factory_defaults", 175, [](S&, L&) {}, [](const S& s, const L&) { EXPECT_EQ(s.factoryRestores, 1); }},
    {"custom_unit", 177, [](S&, L& l) { l.UserUnit_text = "?>=<;:98"; },
     [](const S& s, const L&) { EXPECT_EQ(s.customUnit, "?>=<;:98"); }},
    {"clock", 203, [](S&, L& l) { l.RtcRecord = {1, 0xE9, 0x07, 12, 31, 23, 59, 58}; },
     [](const S& s, const L&) { EXPECT_THAT(s.rtc, ElementsAre(1, 0xE9, 0x07, 12, 31, 23, 59, 58)); }},
    {"recipe_calibration", 207,
     [](S& s, L& l) {
         // The five request bytes all differ, so their order on the way to the transmitter is
         // checked as well.
         l.RecipeCalRequest = {1, 2, 6, 3, 9};
         // The simulator hands out this prepared result, which must be queued before the exchange.
         s.recipeCal.scriptedFetches.push_back({4, -0.75f, kNaN});
     },
     [](const S& s, const L& l) {
         EXPECT_THAT(s.recipeCal.lastRequest, ElementsAre(1, 2, 6, 3, 9));
         // This value matches the first byte of the request; the status, offset and gain below
         // come from the prepared result.
         EXPECT_EQ(l.RecipeCalResult.first, 1);
         EXPECT_EQ(l.RecipeCalResult.status, 4);
         EXPECT_THAT(l.RecipeCalResult.offset, Is(-0.75f));
         EXPECT_THAT(l.RecipeCalResult.gain, Is(kNaN));
     }},
};

// Runs the same test body once for each row, each time with a fresh simulator and link.
class CatalogueRoundTrip : public SimLink, public testing::WithParamInterface<Row> {};

TEST_P(CatalogueRoundTrip, ReachesTheTransmitterAndComesBack) {
    const Row& row = GetParam();
    // Has to come before the exchange, because the request is built from the live record it fills.
    row.set(sim.state(), ctx->live());
    EXPECT_EQ(exchange(static_cast<std::int16_t>(row.command)), 0);
    // Exactly one request: a command that succeeded only after a repeat would fail here.
    EXPECT_EQ(sim.requestsFor(row.command), 1);
    row.check(sim.state(), ctx->live());
}

// The prefix keeps the two tables apart, as names such as "message" and "clock" occur in both.
INSTANTIATE_TEST_SUITE_P(Reads, CatalogueRoundTrip, testing::ValuesIn(kReads),
                         [](const auto& i) { return std::string(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Writes, CatalogueRoundTrip, testing::ValuesIn(kWrites),
                         [](const auto& i) { return std::string(i.param.name); });

// For the cases that need more than one set, exchange and check, such as a refusal, several
// profiles or a sequence of commands.
class Catalogue : public SimLink {};

TEST_F(Catalogue, WriteProtectionRefusesTheDampingAndNothingChanges) {
    sim.state().setWriteProtected(true);
    const float before = sim.state().output.damping;
    ctx->live().PrimaryOutputInfo.DampingValue = 7.0f;
    // Copied after the new damping is filled in, so the comparison at the end shows that the
    // refused answer changed no field of the live record, not even the requested 7.0.
    const LiveDeviceData live = ctx->live();

    // The refusal comes back as 72. It is an answer, not a lost message, so the command is sent
    // once and not repeated.
    EXPECT_EQ(exchange(34), 72);
    EXPECT_EQ(sim.requestsFor(34), 1);
    EXPECT_EQ(counter(HartCounter::IN_WRITE_PROTECT_MODE), 1);
    EXPECT_EQ(sim.state().output.damping, before);
    EXPECT_EQ(ctx->live(), live);
}

TEST_F(Catalogue, StatusResetCarriesOneByteOnlyForTheMakersLayout) {
    struct Case {
        sim::TransmitterState profile;
        // The number of data bytes expected in the request: one or none.
        std::size_t bytes;
    };
    // Two profiles of the maker's layout and two of other makers, so both sides of the rule are
    // covered twice.
    const Case cases[] = {{sim::Profile::nk(), 1},
                          {sim::Profile::norlan(), 1},
                          {sim::Profile::otherMaker(17), 0},
                          {sim::Profile::otherMaker(38), 0}};
    for (const Case& c : cases) {
        sim.useProfile(c.profile);
        sim.clearLog();
        // The new profile has another identity, so the link has to take over its address before
        // the next command can be answered.
        addressTheTransmitter();
        EXPECT_EQ(exchange(145), 0) << int(c.profile.identity.manufacturer);
        ASSERT_EQ(sim.requests().size(), 1u);
        // Where a byte is sent it must be zero, and for the other makers the data must be empty.
        EXPECT_EQ(sim.requests()[0].frame.data, Bytes(c.bytes, 0)) << int(c.profile.identity.manufacturer);
    }
}

TEST_F(Catalogue, ABurstFrameOfCommand3AheadOfTheAnswerIsStoredToo) {
    sim.state().burstCommand = 3;
    // Values differ from each other, so those stored from the burst frame can be told from
    // leftovers and from one another.
    sim.state().dynamic = {17.5f, 0, 241, -2.0f, 32, 21.0f, 33, 22.0f, 32, 23.0f};
    sim.state().output.upperRange = 750.0f;
    // The transmitter sends a burst frame first and the answer to command 15 after it.
    sim.inject(15, sim::Fault::burstBefore());

    EXPECT_EQ(exchange(15), 0);
    // The burst frame neither passes for the answer nor causes a repeat: one request is enough.
    EXPECT_EQ(sim.requestsFor(15), 1);
    const DynamicVariables& d = ctx->live().DynamicVariables;
    EXPECT_EQ(d.LoopCurrent, 17.5f);
    EXPECT_EQ(d.PVValue, -2.0f);
    EXPECT_EQ(d.TVUnitsCode, 33);
    EXPECT_EQ(d.QVValue, 23.0f);
    // Comes from the real answer, which shows that reading went on after the burst frame.
    EXPECT_EQ(ctx->live().PrimaryOutputInfo.UpperRangeValue, 750.0f);
}

TEST_F(Catalogue, TheIdentificationSequenceFillsIdentityModelConstructionAndOutput) {
    sim::TransmitterState& s = sim.state();
    s.model = "NKM-2";
    // 99 stands in the fifth place, the one that is not kept, so it must be missing from the
    // stored bytes.
    s.construction = {1, 2, 3, 4, 99, 6, 7, 8, 9, 10};
    s.output = {1, 0, 241, 400.0f, -4.0f, 2.5f, 0};
    s.setWriteProtected(true);
    // Emptied so that the address used by the later commands can only come from the answer to
    // command 0.
    ctx->live().HartIdentity = {};
    // Addressing mode 1 sends short frames, which work before the unique address is known; mode 2
    // needs that address and may only follow a successful poll.
    ctx->linkState().AddrMode = 1;
    ASSERT_EQ(exchange(0), 0);
    ctx->linkState().AddrMode = 2;  // the unique address now comes from the poll's answer
    // Stops at the first failure, since the checks below rely on all the answers.
    for (std::int16_t c : {174, 132, 15}) ASSERT_EQ(exchange(c), 0) << c;

    EXPECT_THAT(sim.commands(), ElementsAre(0, 174, 132, 15));
    // The poll went out as a short frame and the next command as a long one, so the change of mode
    // took effect.
    EXPECT_FALSE(sim.requests()[0].frame.longFrame);
    EXPECT_TRUE(sim.requests()[1].frame.longFrame);
    const LiveDeviceData& l = ctx->live();
    EXPECT_EQ(l.HartIdentity.UniqueAddress[1], s.identity.manufacturer);
    EXPECT_EQ(l.HartIdentity.MfrDeviceType, s.identity.deviceType);
    EXPECT_EQ(l.HartIdentity.DeviceID, static_cast<std::int32_t>(s.identity.deviceId));
    EXPECT_EQ(l.HartIdentity.SWRev, s.identity.softwareRev);
    // The five characters are filled up to eight with blanks.
    EXPECT_EQ(l.DeviceInfo.ModelCodeText, "NKM-2   ");
    EXPECT_THAT(l.DeviceInfo.Cmd132Bytes, ElementsAre(1, 2, 3, 4, 6, 7, 8, 9, 10));
    EXPECT_EQ(l.PrimaryOutputInfo.RangeUnitsCode, 241);
    EXPECT_EQ(l.PrimaryOutputInfo.UpperRangeValue, 400.0f);
    EXPECT_EQ(l.PrimaryOutputInfo.LowerRangeValue, -4.0f);
    EXPECT_EQ(l.PrimaryOutputInfo.DampingValue, 2.5f);
    // Write protection does not hinder the reads, and its state comes in with the output data.
    EXPECT_EQ(l.PrimaryOutputInfo.WriteProtectCode, 1);
}

}  // namespace
