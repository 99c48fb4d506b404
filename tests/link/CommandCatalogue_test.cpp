/*
 * Checks the table that ties command numbers to data layouts, in both directions: fields of a
 * LiveDeviceData record become request bytes, and answer bytes go back into fields. Tables of
 * cases fill a fresh record, run one command and compare bytes or fields with values written out
 * by hand. Further tests cover refused values, short answers, layouts that depend on the
 * manufacturer code and the return code of StoreAnswerData. The round-trip test joins the two
 * directions by feeding request bytes in as answers, and the last test covers memory transfers,
 * which take their bytes from a block instead of the record.
 */
#include "link/CommandCatalogue.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "link/LiveDeviceData.h"
#include "link/PackedAscii.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Setter = std::function<void(LiveDeviceData&)>;
using Check = std::function<void(const LiveDeviceData&)>;

// Joins byte runs in the order given, so that an expected layout can be written field by field. A
// braced number such as {57} becomes a run of one byte.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Packed(std::string_view text, std::size_t characters) {
    // Four characters of six bits fill three bytes, so 8 characters give 6 bytes and 32 give 24.
    // The character count has to be a multiple of 4, since the division drops a remainder before
    // multiplying.
    Bytes out(characters / 4 * 3);
    PackAscii(text, out, 0, characters);
    return out;
}

// Lets a NaN be compared. A NaN is unequal to itself as a float, so the tests compare its bit
// pattern instead.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// Big-endian IEEE singles, written out by hand.
const Bytes k2{0x40, 0x00, 0x00, 0x00};
const Bytes k4{0x40, 0x80, 0x00, 0x00};
const Bytes k12_5{0x41, 0x48, 0x00, 0x00};
const Bytes k20{0x41, 0xA0, 0x00, 0x00};
const Bytes k100{0x42, 0xC8, 0x00, 0x00};
const Bytes kMinus1_5{0xBF, 0xC0, 0x00, 0x00};
const Bytes kMinus40{0xC2, 0x20, 0x00, 0x00};
const Bytes kNaN{0x7F, 0xC0, 0x00, 0x00};
// The same pattern as the bytes of kNaN, as one integer. It shows that a NaN passes through bit
// for bit.
const std::uint32_t kNaNBits = 0x7FC00000;

// The 64 packable characters, in two texts of 32.
std::string Characters(char first, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(first + i);
    return s;
}
// Two halves are needed because a message holds 32 characters, and together they run each six-bit
// code through the packing once.
const std::string kLowHalf = Characters(0x20, 32);   // " !\"#...?"
const std::string kHighHalf = Characters(0x40, 32);  // "@AB...Z[\\]^_"

Bytes Request(int command, const LiveDeviceData& live) {
    Bytes data;
    // A refusal is reported but does not stop the test. The caller then compares whatever bytes
    // were produced.
    EXPECT_TRUE(BuildRequestData(command, live, data)) << "command " << command;
    return data;
}

TEST(CommandRequests, CommandsWithoutRequestDataSendNone) {
    LiveDeviceData live;
    // Nonzero values in fields that other commands send, so that a layout wrongly given to one of
    // these commands would not go unnoticed. Commands 131 and 145 are left out because their
    // request depends on the manufacturer code.
    live.PrimaryOutputInfo.RangeUnitsCode = 57;
    live.HartIdentity.Polling_Add = 3;
    for (int command : {0,   1,   2,   3,   12,  13,  14,  15,  16,  20,  22,  42,  128, 130,
                        132, 134, 138, 139, 140, 144, 146, 148, 154, 164, 165, 174, 175, 176,
                        178, 179, 180, 181, 182, 184, 185, 191, 192, 193, 194, 198, 202, 255}) {
        EXPECT_EQ(Request(command, live), Bytes{}) << "command " << command;
    }
}

TEST(CommandRequests, TakeTheirDataFromTheLiveRecords) {
    struct Case {
        int command;
        Setter set;
        Bytes want;
    };
    // Multi-byte numbers go out high byte first, so 0x123456 becomes 12 34 56. Some commands share
    // a source field: 45 and 46 both send LoopTrimReference, and 172 and 173 both send
    // LoopTrim2Reference. Commands 155 and 156 send the same references as 136 and 137, but with a
    // zero byte in front. A null setter, as for 152, leaves the record at its defaults.
    const Case cases[] = {
        {6, [](auto& l) { l.HartIdentity.Polling_Add = 14; }, {14}},
        {17, [](auto& l) { l.HartTextInfo.Message = kLowHalf; }, Packed(kLowHalf, 32)},
        {17, [](auto& l) { l.HartTextInfo.Message = kHighHalf; }, Packed(kHighHalf, 32)},
        {18,
         [](auto& l) {
             l.HartTextInfo.Tag = "TAG-1";
             // The text given has 32 characters, but the request carries the first 16. The tag is
             // filled with blanks to 8, so the data is 6 + 12 + 3 = 21 bytes.
             l.HartTextInfo.Descriptor = kHighHalf;
             l.HartTextInfo.Hadate = {31, 12, 124};
         },
         Cat({Packed("TAG-1   ", 8), Packed(kHighHalf.substr(0, 16), 16), {31, 12, 124}})},
        {19, [](auto& l) { l.SensorInfo.FinalAssemblyNumber = 0x123456; }, {0x12, 0x34, 0x56}},
        {34, [](auto& l) { l.PrimaryOutputInfo.DampingValue = 2.0f; }, k2},
        {35,
         [](auto& l) {
             l.PrimaryOutputInfo.RangeUnitsCode = 57;
             // The upper value goes before the lower one. Different numbers in the two fields make
             // a swap visible.
             l.PrimaryOutputInfo.UpperRangeValue = 100;
             l.PrimaryOutputInfo.LowerRangeValue = -40;
         },
         Cat({{57}, k100, kMinus40})},
        {40, [](auto& l) { l.TrimRequest.FixedCurrentMa = 4; }, k4},
        {44, [](auto& l) { l.PrimaryOutputInfo.RangeUnitsCode = 255; }, {255}},
        {45, [](auto& l) { l.TrimRequest.LoopTrimReference = 20; }, k20},
        {46, [](auto& l) { l.TrimRequest.LoopTrimReference = -1.5f; }, kMinus1_5},
        {47, [](auto& l) { l.PrimaryOutputInfo.TransferFunctionCode = 1; }, {1}},
        {49, [](auto& l) { l.SensorInfo.SensorSerialNo = 0xFFFFFF; }, {0xFF, 0xFF, 0xFF}},
        {108, [](auto& l) { l.BurstCommand = 3; }, {3}},
        {109, [](auto& l) { l.BurstActive = 1; }, {1}},
        {129,
         [](auto& l) {
             l.EEWriteBuffer = {1, 2, 3, 0, 255};
         },
         {1, 2, 3, 0, 255}},
        {133,
         [](auto& l) {
             // The two bytes come from different records: the unit from the dynamic variables, the
             // alarm code from the output information.
             l.DynamicVariables.SVUnitsCode = 33;
             l.PrimaryOutputInfo.AlarmSelectCode = 1;
         },
         {33, 1}},
        {135, [](auto& l) { l.Cmd134Byte = 0x5A; }, {0x5A}},
        {136, [](auto& l) { l.TrimRequest.SensorTrimLowRef = std::bit_cast<float>(kNaNBits); }, kNaN},
        {137, [](auto& l) { l.TrimRequest.SensorTrimHighRef = 12.5f; }, k12_5},
        {141,
         [](auto& l) {
             l.TrimRequest.TempTrimSelector = 3;
             l.TrimRequest.TempTrimReference = -40;
         },
         Cat({{3}, kMinus40})},
        {142,
         [](auto& l) {
             // The array holds two point numbers. Command 142 sends the first, here 17, and
             // command 143 sends the second, so the values differ to show which one was taken.
             l.UserCalibration.UserPointIndex = {17, 5};
         },
         {17}},
        {143,
         [](auto& l) {
             // Uses the second number, 2, followed by the X and Y fields. These are fields of
             // their own, not entries of the curve.
             l.UserCalibration.UserPointIndex = {5, 2};
             l.UserCalibration.UserPointX = 12.5f;
             l.UserCalibration.UserPointY = -1.5f;
         },
         Cat({{2}, k12_5, kMinus1_5})},
        {147,
         [](auto& l) {
             l.PrimaryOutputInfo.RangeUnitsCode = 57;
             // Index 16 is the X and index 33 the Y of point 17, the last point of the curve.
             l.UserCalibration.CalibCurve[16] = 4;
             l.UserCalibration.CalibCurve[33] = 20;
         },
         Cat({{57}, k4, k20})},
        {149, [](auto& l) { l.PrimaryOutputInfo.WriteProtectCode = 1; }, {1}},
        {152, nullptr, {0, 0}},
        {153, [](auto& l) { l.DeviceStatus.StatusFlagSelector = 11; }, {11}},
        {155, [](auto& l) { l.TrimRequest.SensorTrimLowRef = 2; }, Cat({{0}, k2})},
        {156, [](auto& l) { l.TrimRequest.SensorTrimHighRef = -1.5f; }, Cat({{0}, kMinus1_5})},
        {166, [](auto& l) { l.UserCalibration.CalibCurvePoints = 16; }, {16}},
        {171, [](auto& l) { l.TrimRequest.FixedCurrent2Ma = 20; }, k20},
        {172, [](auto& l) { l.TrimRequest.LoopTrim2Reference = 4; }, k4},
        {173, [](auto& l) { l.TrimRequest.LoopTrim2Reference = 20; }, k20},
        {177, [](auto& l) { l.UserUnit_text = "NTU"; }, Packed("NTU     ", 8)},
        {183, [](auto& l) { l.Cmd182Byte = 7; }, {7}},
        {203,
         [](auto& l) { l.RtcRecord = {1, 0xE9, 0x07, 5, 17, 23, 59, 58}; },
         {1, 0xE9, 0x07, 5, 17, 23, 59, 58}},
        {207,
         [](auto& l) {
             l.RecipeCalRequest = {1, 2, 4, 0, 255};
         },
         {1, 2, 4, 0, 255}},
    };
    for (const Case& c : cases) {
        LiveDeviceData live;
        // An empty std::function throws when called, so the null setters must be skipped.
        if (c.set) c.set(live);
        EXPECT_EQ(Request(c.command, live), c.want) << "command " << c.command;
    }
}

TEST(CommandRequests, AppendToWhatTheCallerHas) {
    LiveDeviceData live;
    live.BurstCommand = 2;
    // The byte already present must stay in front. Callers can therefore put other bytes into the
    // buffer before the data.
    Bytes data{0xAA};
    ASSERT_TRUE(BuildRequestData(108, live, data));
    EXPECT_EQ(data, (Bytes{0xAA, 2}));
}

TEST(CommandRequests, ValuesThatDoNotFitTheirBytesAreRefused) {
    struct Case {
        int command;
        Setter set;
    };
    // Out of range means below 0 or above 255 for a single byte, and above 0xFFFFFF for the
    // three-byte numbers. 0x1000000 is the first value that needs a fourth byte.
    const Case cases[] = {
        {6, [](auto& l) { l.HartIdentity.Polling_Add = 256; }},
        {6, [](auto& l) { l.HartIdentity.Polling_Add = -1; }},
        {19, [](auto& l) { l.SensorInfo.FinalAssemblyNumber = 0x1000000; }},
        {35, [](auto& l) { l.PrimaryOutputInfo.RangeUnitsCode = 300; }},
        {49, [](auto& l) { l.SensorInfo.SensorSerialNo = -1; }},
        {108, [](auto& l) { l.BurstCommand = -3; }},
        {129, [](auto& l) { l.EEWriteBuffer[4] = 256; }},
        {133, [](auto& l) { l.PrimaryOutputInfo.AlarmSelectCode = 1000; }},
        {142, [](auto& l) { l.UserCalibration.UserPointIndex[0] = -1; }},
        {143, [](auto& l) { l.UserCalibration.UserPointIndex[1] = 256; }},
        {149, [](auto& l) { l.PrimaryOutputInfo.WriteProtectCode = -1; }},
        {166, [](auto& l) { l.UserCalibration.CalibCurvePoints = 512; }},
        // Not a command byte at all.
        {-1, nullptr},
        {256, nullptr},
    };
    for (const Case& c : cases) {
        LiveDeviceData live;
        if (c.set) c.set(live);
        // The marker byte shows that a refusal adds nothing, not even the fields that did fit. For
        // command 129 the first four values are acceptable and the fifth is 256, yet none of the
        // five may remain.
        Bytes data{0xAA};
        EXPECT_FALSE(BuildRequestData(c.command, live, data)) << "command " << c.command;
        EXPECT_EQ(data, Bytes{0xAA}) << "command " << c.command;
    }
}

TEST(CommandRequests, LayoutsDependOnTheManufacturerCode) {
    struct Case {
        int code;
        int command;
        Bytes want;
    };
    // The two named codes share the short zero-filled layouts. Code 38 has a layout of its own for
    // 131, a unit and a float, and sends nothing for 145. Code 17 stands for a maker without a
    // special layout and sends nothing for either command.
    const Case cases[] = {
        {KALVENTO_MAKER_CODE, 145, {0}},
        {KALVENTO_NORLAN_CODE, 145, {0}},
        {17, 145, {}},
        {38, 145, {}},
        {KALVENTO_MAKER_CODE, 131, {0, 0}},
        {KALVENTO_NORLAN_CODE, 131, {0, 0}},
        {38, 131, Cat({{57}, kMinus1_5})},
        {17, 131, {}},
    };
    for (const Case& c : cases) {
        LiveDeviceData live;
        // The manufacturer code is read from the second element of the address, the place where
        // the answer to command 0 stores it.
        live.HartIdentity.UniqueAddress[1] = static_cast<std::int16_t>(c.code);
        live.PrimaryOutputInfo.RangeUnitsCode = 57;
        live.TrimRequest.SensorTrimLowRef = -1.5f;
        EXPECT_EQ(Request(c.command, live), c.want) << "command " << c.command << ", code " << c.code;
    }
}

TEST(CommandAnswers, StoreIntoTheLiveRecords) {
    struct Case {
        int command;
        Bytes answer;
        Check check;
    };
    // Answers have the same byte order as requests, high byte first. Fields that follow each other
    // get different values where possible, so that an offset wrong by one field fails a check.
    const Case cases[] = {
        {0,
         {0xFE, 0xB1, 5, 5, 5, 1, 2, 3, 0, 0x12, 0x34, 0x56},
         [](const auto& l) {
             const auto& id = l.HartIdentity;
             // Byte 1 of the answer goes to element 1, byte 2 to element 2 and bytes 9 to 11 to
             // elements 3 to 5. The last three also form the device number: 0x123456 is 1193046.
             EXPECT_EQ(id.UniqueAddress, (std::array<std::int16_t, 7>{0, 0xB1, 5, 0x12, 0x34, 0x56, 0}));
             EXPECT_EQ(id.MfrDeviceType, 5);
             EXPECT_EQ(id.UniversalRev, 5);
             EXPECT_EQ(id.XmtrSpecRev, 1);
             EXPECT_EQ(id.SWRev, 2);
             EXPECT_EQ(id.HWRev, 3);
             EXPECT_EQ(id.DeviceID, 1193046);
         }},
        {0,
         {0xFE, 0x26, 0xE3, 5, 5, 1, 2, 3, 0, 0x00, 0x01, 0x00},
         [](const auto& l) {
             // The bytes 00 01 00 give 0x000100, or 256, which shows that the middle byte has a
             // weight of 256.
             EXPECT_EQ(l.HartIdentity.DeviceID, 256);
             EXPECT_EQ(l.HartIdentity.MfrDeviceType, 0xE3);  // a byte is kept unsigned
         }},
        {1, Cat({{57}, k12_5}),
         [](const auto& l) {
             EXPECT_EQ(l.DynamicVariables.PVUnitsCode, 57);
             EXPECT_EQ(l.DynamicVariables.PVValue, 12.5f);
         }},
        {2, Cat({k4, kMinus1_5}),
         [](const auto& l) {
             EXPECT_EQ(l.DynamicVariables.LoopCurrent, 4.0f);
             EXPECT_EQ(l.DynamicVariables.PercentOfRange, -1.5f);
         }},
        {3, Cat({k4, {57}, k12_5, {32}, kMinus40, {33}, kNaN, {255}, k100}),
         [](const auto& l) {
             const auto& dv = l.DynamicVariables;
             EXPECT_EQ(dv.LoopCurrent, 4.0f);
             EXPECT_EQ(dv.PVUnitsCode, 57);
             EXPECT_EQ(dv.PVValue, 12.5f);
             EXPECT_EQ(dv.SVUnitsCode, 32);
             EXPECT_EQ(dv.SVValue, -40.0f);
             EXPECT_EQ(dv.TVUnitsCode, 33);
             // Compared by bits, because the float comparison would fail for a NaN even when it
             // was stored correctly.
             EXPECT_EQ(Bits(dv.TVValue), kNaNBits);
             EXPECT_EQ(dv.QVUnitsCode, 255);
             EXPECT_EQ(dv.QVValue, 100.0f);
         }},
        {12, Packed(kHighHalf, 32), [](const auto& l) { EXPECT_EQ(l.HartTextInfo.Message, kHighHalf); }},
        {13, Cat({Packed("PT-101", 8), Packed(kLowHalf, 16), {31, 12, 255}}),
         [](const auto& l) {
             // Text comes back at full width, with the blanks that filled the packed bytes. The
             // date starts after 6 + 12 bytes, and its year byte 255 is stored as 155.
             EXPECT_EQ(l.HartTextInfo.Tag, "PT-101  ");
             EXPECT_EQ(l.HartTextInfo.Descriptor, kLowHalf.substr(0, 16));
             EXPECT_EQ(l.HartTextInfo.Hadate, (std::array<std::uint8_t, 3>{31, 12, 155}));
         }},
        {14, Cat({{0x01, 0x02, 0x03}, {57}, k100, kMinus40, k2}),
         [](const auto& l) {
             const auto& s = l.SensorInfo;
             // The serial number takes three bytes, so the unit is at byte 3 and the first float
             // starts at byte 4.
             EXPECT_EQ(s.SensorSerialNo, 0x010203);
             EXPECT_EQ(s.SensorLimitsUnit, 57);
             EXPECT_EQ(s.UpperSensorLimit, 100.0f);
             EXPECT_EQ(s.LowerSensorLimit, -40.0f);
             EXPECT_EQ(s.SensorMinSpan, 2.0f);
         }},
        {15, Cat({{1, 3, 57}, k100, kMinus40, k2, {1, 250}}),
         [](const auto& l) {
             const auto& po = l.PrimaryOutputInfo;
             EXPECT_EQ(po.AlarmSelectCode, 1);
             EXPECT_EQ(po.TransferFunctionCode, 3);
             EXPECT_EQ(po.RangeUnitsCode, 57);
             EXPECT_EQ(po.UpperRangeValue, 100.0f);
             EXPECT_EQ(po.LowerRangeValue, -40.0f);
             EXPECT_EQ(po.DampingValue, 2.0f);
             // The last two bytes follow three single bytes and three floats, at offsets 15 and
             // 16.
             EXPECT_EQ(po.WriteProtectCode, 1);
             EXPECT_EQ(po.PrivateLabel, 250);
         }},
        {16,
         {0xAB, 0xCD, 0xEF},
         [](const auto& l) { EXPECT_EQ(l.SensorInfo.FinalAssemblyNumber, 0xABCDEF); }},
        {17, Packed(kLowHalf, 32), [](const auto& l) { EXPECT_EQ(l.HartTextInfo.Message, kLowHalf); }},
        {35, Cat({{58}, kMinus1_5, kNaN}),
         [](const auto& l) {
             EXPECT_EQ(l.PrimaryOutputInfo.RangeUnitsCode, 58);
             EXPECT_EQ(l.PrimaryOutputInfo.UpperRangeValue, -1.5f);
             EXPECT_EQ(Bits(l.PrimaryOutputInfo.LowerRangeValue), kNaNBits);
         }},
        {40, k20, [](const auto& l) { EXPECT_EQ(l.TrimRequest.FixedCurrentMa, 20.0f); }},
        {47, {4}, [](const auto& l) { EXPECT_EQ(l.PrimaryOutputInfo.TransferFunctionCode, 4); }},
        {132,
         {10, 11, 12, 13, 99, 15, 16, 17, 18, 19},
         [](const auto& l) {
             // Ten bytes arrive and nine are kept. The fifth, 99, is skipped, and the ones after
             // it move down by one place.
             EXPECT_EQ(l.DeviceInfo.Cmd132Bytes,
                       (std::array<std::int16_t, 9>{10, 11, 12, 13, 15, 16, 17, 18, 19}));
         }},
        {134, {0x5A}, [](const auto& l) { EXPECT_EQ(l.Cmd134Byte, 0x5A); }},
        {139, Packed("NK-T1-0A-B2C3D4E5F6G7H8I", 24),
         [](const auto& l) { EXPECT_EQ(l.DeviceInfo.SelectionCode, "NK-T1-0A-B2C3D4E5F6G7H8I"); }},
        {142, Cat({{3}, k12_5, kMinus40}),
         [](const auto& l) {
             // Point p has its X at index p - 1 and its Y at index p + 16. Point 3 therefore uses
             // 2 and 19, and point 17 uses 16 and 33.
             EXPECT_EQ(l.UserCalibration.CalibCurve[2], 12.5f);
             EXPECT_EQ(l.UserCalibration.CalibCurve[19], -40.0f);
         }},
        {142, Cat({{17}, k4, k20}),
         [](const auto& l) {
             EXPECT_EQ(l.UserCalibration.CalibCurve[16], 4.0f);
             EXPECT_EQ(l.UserCalibration.CalibCurve[33], 20.0f);
         }},
        {144,
         {0x01, 0x02, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         [](const auto& l) {
             // The first two bytes are used twice: together as the word 0x0102, or 258, and singly
             // as the first two elements of the array. Twelve bytes are kept in the array, so the
             // thirteenth is dropped.
             EXPECT_EQ(l.DeviceStatus.StatusWord, 258);
             EXPECT_EQ(l.DeviceStatus.DeviceStatusBits,
                       (std::array<std::int16_t, 17>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 0, 0}));
         }},
        // A high byte of 128 or more keeps the bit pattern of the two bytes.
        {144,
         {0x80, 0x01},
         [](const auto& l) { EXPECT_EQ(std::uint16_t(l.DeviceStatus.StatusWord), 0x8001); }},
        {146, Cat({{57}, k4, k20}),
         [](const auto& l) {
             EXPECT_EQ(l.DynamicVariables.PVUnitsCode, 57);
             EXPECT_EQ(l.UserCalibration.CalibCurve[16], 4.0f);
             EXPECT_EQ(l.UserCalibration.CalibCurve[33], 20.0f);
         }},
        {153,
         {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1},
         [](const auto& l) {
             // Seventeen bytes are sent but sixteen are stored. The last element stays 0 although
             // its byte was 1.
             EXPECT_EQ(l.DeviceStatus.StatusFlags,
                       (std::array<std::uint8_t, 17>{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
         }},
        {154, {0, 1}, [](const auto& l) { EXPECT_EQ(l.DeviceStatus.StatusFlags[1], 1); }},
        {165, {16}, [](const auto& l) { EXPECT_EQ(l.UserCalibration.CalibCurvePoints, 16); }},
        {174, Packed("NK-TRB", 8), [](const auto& l) { EXPECT_EQ(l.DeviceInfo.ModelCodeText, "NK-TRB  "); }},
        {176, Packed("%CS", 8), [](const auto& l) { EXPECT_EQ(l.UserUnit_text, "%CS     "); }},
        {179, Packed("12345 H", 8), [](const auto& l) { EXPECT_EQ(l.DeviceInfo.OpTime, "12345 H "); }},
        {180, Cat({kMinus1_5, k100, kMinus40, k20, kNaN, k12_5}),
         [](const auto& l) {
             const auto& d = l.DeviceInfo;
             EXPECT_EQ(d.PSmin, -1.5f);
             EXPECT_EQ(d.PSmax, 100.0f);
             EXPECT_EQ(d.PSTempMin, -40.0f);
             EXPECT_EQ(d.PSTempMax, 20.0f);
             EXPECT_EQ(Bits(d.CaseTempMin), kNaNBits);
             EXPECT_EQ(d.CaseTempMax, 12.5f);
         }},
        {182, {0xC3}, [](const auto& l) { EXPECT_EQ(l.Cmd182Byte, 0xC3); }},
        {185, Cat({{1, 2, 3}, k100, kMinus40, k2, {9, 9}}),
         [](const auto& l) {
             // The three floats start at byte 3. The bytes around them are there to give the
             // answer its length.
             EXPECT_EQ(l.Loop2Settings.UpperRangeValue2, 100.0f);
             EXPECT_EQ(l.Loop2Settings.LowerRangeValue2, -40.0f);
             EXPECT_EQ(l.Loop2Settings.DampingValue2, 2.0f);
         }},
        {194, Cat({k12_5, k20, k100, Bytes(11, 0xEE)}),
         [](const auto& l) {
             // The answer goes on for 11 bytes after the three floats. Bytes is built with
             // parentheses here because braces would make a list of the two numbers 11 and 0xEE.
             EXPECT_EQ(l.Loop2Values.PV2Value, 12.5f);
             EXPECT_EQ(l.Loop2Values.Loop2Current, 20.0f);
             EXPECT_EQ(l.Loop2Values.Loop2Percent, 100.0f);
         }},
        {198, Cat({k12_5, k4, kMinus1_5, k20, kMinus40, k2, {1, 0, 1, 0, 1, 1, 6}}),
         [](const auto& l) {
             // The floats alternate between records: first value and current of loop one, then the
             // same for loop two, then the second and third variable. The seven single bytes start
             // at offset 24 and fill the states as three, three and one.
             EXPECT_EQ(l.DynamicVariables.PVValue, 12.5f);
             EXPECT_EQ(l.DynamicVariables.LoopCurrent, 4.0f);
             EXPECT_EQ(l.Loop2Values.PV2Value, -1.5f);
             EXPECT_EQ(l.Loop2Values.Loop2Current, 20.0f);
             EXPECT_EQ(l.DynamicVariables.SVValue, -40.0f);
             EXPECT_EQ(l.DynamicVariables.TVValue, 2.0f);
             EXPECT_EQ(l.Cmd198States, (Cmd198States{{1, 0, 1}, {0, 1, 1}, 6}));
         }},
        {202,
         {1, 0xE9, 0x07, 5, 17, 23, 59, 58},
         [](const auto& l) {
             EXPECT_EQ(l.RtcRecord, (RtcRecord{1, 0xE9, 0x07, 5, 17, 23, 59, 58}));
         }},
        {207, Cat({{1, 2}, kMinus1_5, k12_5}),
         [](const auto& l) {
             EXPECT_EQ(l.RecipeCalResult, (RecipeCalResult{1, 2, -1.5f, 12.5f}));
         }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas that do not know their command, so the trace adds the
        // number to their failure messages.
        SCOPED_TRACE("command " + std::to_string(c.command));
        LiveDeviceData live;
        EXPECT_EQ(StoreAnswerData(c.command, c.answer, live), 0);
        c.check(live);
    }
}

TEST(CommandAnswers, BurstFramesOfOneTwoAndThreeAreStoredByTheirCommandByte) {
    LiveDeviceData live;
    // Commands 3, 2 and 1 overlap in their fields, and the last one stored wins. The loop current
    // goes from 4 to 20 with command 2, and the variable's value from 12.5 to -1.5 with command 1.
    StoreAnswerData(3, Cat({k4, {57}, k12_5, {32}, kMinus40, {32}, k2, {32}, k2}), live);
    StoreAnswerData(2, Cat({k20, k100}), live);
    StoreAnswerData(1, Cat({{39}, kMinus1_5}), live);
    const auto& dv = live.DynamicVariables;
    EXPECT_EQ(dv.PVUnitsCode, 39);
    EXPECT_EQ(dv.PVValue, -1.5f);
    EXPECT_EQ(dv.LoopCurrent, 20.0f);
    EXPECT_EQ(dv.PercentOfRange, 100.0f);
    EXPECT_EQ(dv.SVValue, -40.0f);  // only command 3 carried it
}

TEST(CommandAnswers, YearByte255IsStoredAs155) {
    // The first element names its type because the type of a list cannot be deduced from braces
    // alone. The neighbour 254 shows that 255 is a single exception and not the start of a range.
    for (const auto& [sent, stored] : {std::pair{255, 155}, {254, 254}, {155, 155}, {0, 0}, {124, 124}}) {
        LiveDeviceData live;
        // Eighteen filler bytes cover the packed tag and descriptor, which places the date at byte
        // 18.
        StoreAnswerData(13, Cat({Bytes(18, 0x82), {1, 2, std::uint8_t(sent)}}), live);
        EXPECT_EQ(live.HartTextInfo.Hadate[2], stored) << "year byte " << sent;
    }
}

TEST(CommandAnswers, PointNumbersOutsideTheCurveStoreNothing) {
    // Valid numbers run from 1 to 17. By the index rule 0 would point before the array, and 18
    // would put its X on the Y of point 1.
    for (std::uint8_t p : {0, 18, 34, 255}) {
        LiveDeviceData live;
        // Filled with a value that differs from the 4 and 20 in the answer, so a stray write
        // changes the comparison. The result is still 0: an unusable point number is ignored, not
        // reported.
        live.UserCalibration.CalibCurve.fill(7);
        const LiveDeviceData before = live;
        EXPECT_EQ(StoreAnswerData(142, Cat({{p}, k4, k20}), live), 0);
        EXPECT_EQ(live, before) << "point " << int(p);
    }
}

TEST(CommandAnswers, Command178StoresItsFirstByteAsTheProcessTemperatureCode) {
    LiveDeviceData live;
    LiveDeviceData want = live;
    // The expected record differs from a fresh one in this field alone, so the comparison also
    // catches a write to another field.
    want.SelectionCodeFields.ProcessTempCode = 2;
    EXPECT_EQ(StoreAnswerData(178, std::vector<std::uint8_t>{2, 0x5A}, live), 0);
    EXPECT_EQ(live, want);  // the second byte is used by nothing
    // An answer without data must not reset the code stored by the call before.
    EXPECT_EQ(StoreAnswerData(178, {}, live), 0);
    EXPECT_EQ(live.SelectionCodeFields.ProcessTempCode, 2);
}

TEST(CommandAnswers, OverflowOf184IsItsResult) {
    LiveDeviceData live;
    const LiveDeviceData before = live;
    // The condition reaches the caller through the return value alone, as the record stays
    // unchanged. Sixteen bytes of 0x80 give the code, while 0x7F bytes and an empty answer give 0.
    EXPECT_EQ(StoreAnswerData(184, Bytes(16, 0x80), live), 1006);
    EXPECT_EQ(StoreAnswerData(184, Bytes(16, 0x7F), live), 0);
    EXPECT_EQ(StoreAnswerData(184, {}, live), 0);
    EXPECT_EQ(live, before);
}

TEST(CommandAnswers, ShortAnswersKeepTheFieldsTheyDoNotCarry) {
    LiveDeviceData live;
    live.PrimaryOutputInfo.LowerRangeValue = -5;
    live.PrimaryOutputInfo.WriteProtectCode = 1;
    live.RecipeCalResult.status = 0;
    live.HartTextInfo.Message = "KEEP";
    // Command 15 cut off in the middle of the lower range value.
    StoreAnswerData(15, Cat({{0, 1, 57}, k100, {0x42}}), live);
    EXPECT_EQ(live.PrimaryOutputInfo.RangeUnitsCode, 57);
    EXPECT_EQ(live.PrimaryOutputInfo.UpperRangeValue, 100.0f);
    // One of the four bytes of this float arrived. A field is stored whole or not at all, so the
    // old -5 remains, as does the write protect code after it.
    EXPECT_EQ(live.PrimaryOutputInfo.LowerRangeValue, -5.0f);
    EXPECT_EQ(live.PrimaryOutputInfo.WriteProtectCode, 1);
    // An answer without data leaves the status the window cleared.
    StoreAnswerData(207, {}, live);
    EXPECT_EQ(live.RecipeCalResult.status, 0);
    // Eight characters are 6 bytes of the 24 a message needs. The text is not filled partly, so
    // the old one stays.
    StoreAnswerData(12, Packed("ABCDEFGH", 8), live);
    EXPECT_EQ(live.HartTextInfo.Message, FixedText<32>("KEEP"));
}

TEST(CommandAnswers, CommandsThatKeepNothingChangeNothing) {
    for (int command : {6,   18,  20,  34,  42,  44,  108, 128, 131, 138, 148,
                        149, 150, 164, 181, 191, 192, 193, 203}) {
        LiveDeviceData live;
        const LiveDeviceData before = live;
        // Forty bytes are more than the 31 that command 198 uses above, so a field kept by mistake
        // would have data to read. Ignoring an answer still counts as success.
        EXPECT_EQ(StoreAnswerData(command, Bytes(40, 0x5A), live), 0) << "command " << command;
        EXPECT_EQ(live, before) << "command " << command;
    }
}

TEST(CommandAnswers, Command130DependsOnTheManufacturerCode) {
    for (int code : {38, KALVENTO_MAKER_CODE, KALVENTO_NORLAN_CODE, 17}) {
        LiveDeviceData live;
        live.HartIdentity.UniqueAddress[1] = static_cast<std::int16_t>(code);
        // The first five bytes are the unit and the upper trim reference for code 38. For the
        // other codes both fields keep their initial zeros.
        StoreAnswerData(130, Cat({{57}, k12_5, Bytes(8, 0x11)}), live);
        const bool stored = code == 38;
        EXPECT_EQ(live.PrimaryOutputInfo.RangeUnitsCode, stored ? 57 : 0) << "code " << code;
        EXPECT_EQ(live.TrimRequest.SensorTrimHighRef, stored ? 12.5f : 0.0f) << "code " << code;
    }
}

// What a write command sends, the matching read brings back into the same fields.
TEST(CommandRoundTrips, WrittenFieldsReadBackUnchanged) {
    LiveDeviceData written;
    written.HartTextInfo.Message = kHighHalf;
    written.HartTextInfo.Tag = "ABCDE";
    written.HartTextInfo.Descriptor = kLowHalf;
    // The year must not be 255 here, since it would come back as 155 and the comparison would
    // fail.
    written.HartTextInfo.Hadate = {1, 7, 99};
    written.UserUnit_text = "G/L";
    written.RtcRecord = {1, 0xE8, 0x07, 2, 29, 0, 0, 1};
    written.PrimaryOutputInfo.RangeUnitsCode = 57;
    written.PrimaryOutputInfo.UpperRangeValue = -1.5f;
    written.PrimaryOutputInfo.LowerRangeValue = std::bit_cast<float>(kNaNBits);
    written.TrimRequest.FixedCurrentMa = 20;
    written.PrimaryOutputInfo.TransferFunctionCode = 2;

    // Each pair is a writing command and the one whose answer has the same layout. Commands 35, 40
    // and 47 are paired with themselves because their answer repeats the data of the request.
    const std::pair<int, int> pairs[] = {{17, 12}, {18, 13}, {177, 176}, {203, 202},
                                         {35, 35}, {40, 40}, {47, 47}};
    // One record collects the results of the whole loop, so a command that disturbed a field of an
    // earlier pair would show up in the checks after it.
    LiveDeviceData read;
    for (const auto& [write, readBack] : pairs) {
        EXPECT_EQ(StoreAnswerData(readBack, Request(write, written), read), 0) << write << " -> " << readBack;
    }
    // The tag was set without blanks and the descriptor with 32 characters, while 8 and 16 travel.
    // The records still compare equal, so text equality does not depend on the filling blanks or
    // on characters past the field's width.
    EXPECT_EQ(read.HartTextInfo, written.HartTextInfo);
    EXPECT_EQ(read.HartTextInfo.Tag, "ABCDE   ");
    EXPECT_EQ(read.UserUnit_text, "G/L     ");
    EXPECT_EQ(read.RtcRecord, written.RtcRecord);
    // The fields are compared one by one because the record contains a NaN and could not equal
    // itself as a whole.
    EXPECT_EQ(read.PrimaryOutputInfo.RangeUnitsCode, 57);
    EXPECT_EQ(read.PrimaryOutputInfo.UpperRangeValue, -1.5f);
    EXPECT_EQ(Bits(read.PrimaryOutputInfo.LowerRangeValue), kNaNBits);
    EXPECT_EQ(read.TrimRequest.FixedCurrentMa, 20.0f);
    EXPECT_EQ(read.PrimaryOutputInfo.TransferFunctionCode, 2);

    // A user point written with 143 comes back through 142 by its number.
    written.UserCalibration.UserPointIndex[1] = 4;
    written.UserCalibration.UserPointX = 12.5f;
    written.UserCalibration.UserPointY = -40;
    // The data of request 143 is number, X and Y, which is also the layout of answer 142. Point 4
    // therefore arrives at indexes 3 and 20.
    StoreAnswerData(142, Request(143, written), read);
    EXPECT_EQ(read.UserCalibration.CalibCurve[3], 12.5f);
    EXPECT_EQ(read.UserCalibration.CalibCurve[20], -40.0f);
}

TEST(MemoryTransfer, RequestIsTheFirstBytesOfTheTransferBlock) {
    std::array<std::uint8_t, 65> block{};
    // Byte k, counted from 1, has the value k, so the last byte of a request shows how many were
    // copied.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i + 1);
    struct Case {
        int length;
        bool ok;
    };
    // Lengths from 0 to 33 are accepted. 34 is refused although the block has 65 bytes, so the
    // limit belongs to the request and not to the block.
    for (const Case c : {Case{8, true}, {33, true}, {0, true}, {34, false}, {-1, false}}) {
        Bytes data;
        EXPECT_EQ(BuildMemoryRequestData(block, c.length, data), c.ok) << c.length;
        EXPECT_EQ(data.size(), c.ok ? std::size_t(c.length) : 0u);
        // back() on an empty vector is undefined, so the length 0 has no last byte to compare.
        if (c.ok && c.length > 0) {
            EXPECT_EQ(data.back(), c.length);
        }
    }
    Bytes data;
    // The length 12 is within the limit, but the span has 10 bytes. The shorter source is refused
    // instead of being read past its end.
    EXPECT_FALSE(BuildMemoryRequestData(std::span(block).first(10), 12, data));
}

}  // namespace
