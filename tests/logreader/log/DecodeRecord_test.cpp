/*
 * Checks how log frames are decoded into three forms: the date, kind and text of a list row, a
 * line for export, and a record of values by item number. The fixture passes one decode state to
 * all three, so what a frame leaves there, such as clock anchors, logged items or last values,
 * shapes the frames decoded after it, and the order of calls within a test matters. Further tests
 * take the parts alone: the formatting of floats, the lookup of clock anchors, and the conversion
 * between dates and seconds. Malformed frames are built by hand to show where reading must stop.
 */
#include "logreader/log/DecodeRecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "logreader/FrameBuilder.h"
#include "logreader/log/LogEvents.h"
#include "logreader/log/RecordClock.h"
#include "logreader/log/TimeHelpers.h"

namespace {

using testframes::Data;
using testframes::Event;
using Bytes = std::vector<std::uint8_t>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// 2016-11-23 11:31:46 on the PC time scale.
const std::int64_t kRtcTime = recordclock::PcTimeOf({2016, 11, 23, 11, 31, 46});

class DecodeRecordTest : public testing::Test {
protected:
    DecodeRecordTest() {
        // Read in this computer's zone, so no zone correction applies.
        state.LogZoneOffset = CurrentUtcOffset();
        // Later than 20150506, so the items above 114 are decoded unless a test sets an older
        // date.
        state.FirmwareDate = 20170109;
    }

    // Listing does more than format: a clock event decoded here adds an anchor to the state, which
    // the other two forms do not do.
    ListRowText List(const LogFrame& f, bool labSample = false) {
        ListRowText row;
        DecodeRecord(state, f, row, labSample);
        return row;
    }
    // The decimal mark applies to the numbers in data cells.
    std::string Export(const LogFrame& f, char decimal = '.') {
        std::string line;
        DecodeRecord(state, f, line, decimal, false);
        return line;
    }
    // The record is new for each call; only the state carries over from one frame to the next.
    DecodedRecord Values(const LogFrame& f) {
        DecodedRecord r;
        DecodeRecord(state, f, r);
        return r;
    }

    LogDecodeState state;
};

TEST_F(DecodeRecordTest, EventTexts) {
    struct Case {
        const char* what;
        LogFrame frame;
        const char* text;
    };
    const Case cases[] = {
        {"identification", Event(10, 3, 6, 3, "Fervelo 17.01.09 N170109A COM3, Time=2017-01-09 10:00:00"),
         "Info/Fervelo/HartMsg: Fervelo 17.01.09 N170109A COM3, Time=2017-01-09 10:00:00"},
        {"bytes",
         testframes::Frame(kFrameTypeCurrent, kFrameKindEvent, 10, 0,
                           testframes::EventPayload(1, 2, 9, 1, {0x01, 0xA0})),
         "Error/HART/HartError: 01 A0 "},
        {"unknown payload kind",
         testframes::Frame(kFrameTypeCurrent, kFrameKindEvent, 10, 0,
                           testframes::EventPayload(2, 0, 1, 7, {1})),
         "Warning/System/Startup: ???"},
        {"unknown class, source and type", Event(10, 9, 7, 99, "x"),
         "???"
         "/???"
         "/99 : x"},
        {"class 0 and type 0", Event(10, 0, 0x15, 0, "x"),
         "???"
         "/Kalvento/0 : x"},
        {"text ends at a zero", Event(10, 5, 1, 4, std::string_view("abc\0def", 7)),
         "Factory/Display/DisplayMsg: abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(List(c.frame).Kind, "Event");
        EXPECT_EQ(List(c.frame).Text, c.text);
    }
}

// The category depends on class and type together. Type 10 gives 0, 1 or 9 for the classes 1, 2
// and 4, while class 4 gives 9, 3 or 8 for the types 10, 11 and 13.
TEST_F(DecodeRecordTest, EventCategoriesAreNotedAndKeptInValueMode) {
    const LogFrame hartMsg = Event(10, 3, 6, 3, "hello");
    const DecodedRecord r = Values(hartMsg);
    EXPECT_EQ(r.EventText, "hello");
    EXPECT_EQ(r.Category, 10);
    EXPECT_EQ(Values(Event(10, 1, 0, 10, "")).Category, 0);
    EXPECT_EQ(Values(Event(10, 2, 0, 10, "")).Category, 1);
    EXPECT_EQ(Values(Event(10, 4, 0, 11, "")).Category, 3);
    EXPECT_EQ(Values(Event(10, 4, 0, 13, "")).Category, 8);
    EXPECT_EQ(Values(Event(10, 4, 0, 10, "")).Category, 9);
    // Each event sets the bit of its category in the shared state, so the mask gathers all six
    // calls above.
    EXPECT_EQ(state.PresentEventCategories,
              (1u << 10) | (1u << 0) | (1u << 1) | (1u << 3) | (1u << 8) | (1u << 9));
    // A data frame has no category; -1 keeps it apart from category 0.
    EXPECT_EQ(Values(Data(10, {{11, 1.0f}})).Category, -1);
}

TEST_F(DecodeRecordTest, DataTextsByItemClass) {
    struct Case {
        const char* what;
        LogFrame frame;
        const char* text;
    };
    // The item number alone decides how the four or fewer value bytes are read: 11 to 14 and 19
    // are floats, 32 and 33 eight hex digits, 44 and 47 signed integers, and 54, 55 and 168 single
    // bytes. Infinity reads NaN like a real NaN, and a small negative float keeps its sign after
    // rounding to zero.
    const Case cases[] = {
        {"float and byte", Data(10, {{11, 12.5f}, {54, 3}}), "PV=12.500000, NKDIO=3"},
        {"hex", Data(10, {{32, 0x1234}, {33, 0xFEDCBA98u}}), "EF=00001234, AF=FEDCBA98"},
        {"digital channel", Data(10, {{44, -5}, {47, 12'000'000}}), "D1i=-5, D2Ri=12000000"},
        {"byte items", Data(10, {{55, 255}, {168, 0}}), "NKRI=255, NKRI2=0"},
        {"invalid floats", Data(10, {{13, kNaN}, {14, std::numeric_limits<float>::infinity()}}),
         "ST=NaN, ET=NaN"},
        {"negative and small", Data(10, {{12, -0.0000004f}, {19, -3.25f}}), "P=-0.000000, MA=-3.250000"},
        {"no items", Data(10, {}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(List(c.frame).Kind, "Data");
        EXPECT_EQ(List(c.frame).Text, c.text);
    }
}

TEST(AppendItemValue, FloatsReadAsPrintfWritesThem) {
    // Several values are exact ties at the sixth decimal, which go to the even digit: 0.0078125 is
    // 7812.5 millionths and gives 0.007812, while 0.0234375 is 23437.5 and gives 0.023438. The
    // others reach both ends of the range, from a denormal to numbers too large for 64-bit
    // millionths.
    std::vector<float> values = {0.0078125f, -0.0078125f, 0.0234375f,  1.0f / 3,  -0.0f,   1e-7f,
                                 -4e-7f,     0.5e-6f,     999999.94f,  8.5899e9f, 9.1e9f,  1.5e16f,
                                 -3.0e38f,   1e-40f,      123456.789f, 0.1f,      2.0f / 3};
    // A fixed seed gives the same values on each run, so a failure can be repeated. The product
    // wraps at 32 bits.
    std::uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Random bits rather than random numbers spread the values over all exponents. Invalid
        // patterns and very large magnitudes are left out below.
        const float v = std::bit_cast<float>(seed);
        if (!IsInvalidFloat(seed) && std::fabs(v) < 1e12f) values.push_back(v);
    }
    for (float v : values) {
        // The longest text comes from -3.0e38: a sign, 39 digits, the point and six decimals make
        // 47 characters, so 64 are enough.
        char want[64];
        const auto r = std::to_chars(want, want + sizeof want, double{v}, std::chars_format::fixed, 6);
        std::string got;
        // Item 11 is a float item, so its bits take the path under test.
        AppendItemValue(got, 11, std::bit_cast<std::uint32_t>(v));
        ASSERT_EQ(got, std::string(want, r.ptr)) << std::bit_cast<std::uint32_t>(v);
    }
}

TEST_F(DecodeRecordTest, ValueModeStoresValuesByClass) {
    const DecodedRecord r = Values(Data(10, {{11, 12.5f}, {54, 3}, {13, kNaN}, {44, -5}}));
    // The flags are added up, so a sum of 4 needs all four items. The invalid float counts as
    // present too, although its value is stored as 0.
    EXPECT_EQ(r.Present[11] + r.Present[54] + r.Present[13] + r.Present[44], 4);
    EXPECT_EQ(r.Present[12], 0);
    // Value holds raw 32-bit words: the bits of a float, the number of a byte item, the two's
    // complement of a signed one. The reader has to know the item's class to convert it back.
    EXPECT_EQ(std::bit_cast<float>(r.Value[11]), 12.5f);
    EXPECT_EQ(r.Value[54], 3u);
    EXPECT_EQ(r.Value[13], 0u) << "an invalid float is stored as 0";
    EXPECT_EQ(static_cast<std::int32_t>(r.Value[44]), -5);
    EXPECT_TRUE(r.EventText.empty());

    const DecodedRecord next = Values(Data(11, {{12, 1.0f}}));
    EXPECT_EQ(next.Present[11], 0) << "present flags start clear";
}

// The date itself is still too old; the day after is the first that counts. A refused item is
// neither shown nor marked as logged, and the items before it stay readable.
TEST_F(DecodeRecordTest, ItemsAbove114NeedFirmwareAfter20150506) {
    state.FirmwareDate = 20150506;
    EXPECT_EQ(List(Data(10, {{11, 1.0f}, {115, 2.0f}})).Text, "PV=1.000000");
    EXPECT_FALSE(state.ItemLogged[115]);
    state.FirmwareDate = 20150507;
    EXPECT_EQ(List(Data(10, {{11, 1.0f}, {115, 2.0f}})).Text, "PV=1.000000, FTV2=2.000000");
    EXPECT_TRUE(state.ItemLogged[115]);
}

TEST_F(DecodeRecordTest, ItemNumbersOutsideTheTableTakeNoValue) {
    // Item 200 is skipped; the value after the item numbers belongs to the next item.
    const LogFrame f =
        testframes::Frame(kFrameTypeCurrent, kFrameKindData, 10, 0, {2, 200, 11, 0, 0, 0x48, 0x41});
    // Item 200 has no value bytes of its own. If the decoder skipped four for it, item 11 would
    // lose 00 00 48 41, which is 0x41480000 or 12.5.
    EXPECT_EQ(List(f).Text, "PV=12.500000");
}

TEST_F(DecodeRecordTest, TheFirst24ItemsGetDiagramRows) {
    // Adds the items 100 to 124 one frame at a time, 25 in all. Number 123 is the 24th and gets
    // the last row; 124 is counted as logged but not shown.
    for (int item = 100; item < 125; ++item) Values(Data(10, {{item, 1.0f}}));
    EXPECT_EQ(state.LoggedItemCount, 25);
    EXPECT_TRUE(state.ItemLogged[124]);
    EXPECT_TRUE(state.ItemShownOnDiagram[123]);
    EXPECT_FALSE(state.ItemShownOnDiagram[124]);
    Values(Data(11, {{100, 1.0f}, {124, 1.0f}}));
    EXPECT_EQ(state.LoggedItemCount, 25) << "items are counted once";
    EXPECT_FALSE(state.ItemShownOnDiagram[124]);
}

TEST_F(DecodeRecordTest, OnlineReadsKeepCurrentValues) {
    List(Data(10, {{11, 1.5f}}));
    EXPECT_FALSE(state.HasCurrentValue[11]) << "only while online";
    state.Online = true;
    List(Data(11, {{11, 2.5f}, {54, 7}}));
    EXPECT_TRUE(state.HasCurrentValue[11]);
    EXPECT_EQ(std::bit_cast<float>(state.CurrentValue[11]), 2.5f);
    EXPECT_EQ(state.CurrentValue[54], 7u);
    List(Data(12, {{11, kNaN}}));
    EXPECT_TRUE(state.HasCurrentValue[11]);
    EXPECT_EQ(std::bit_cast<float>(state.CurrentValue[11]), 2.5f)
        << "an invalid float keeps the previous value";
}

TEST_F(DecodeRecordTest, RtcEventsAnchorTheDates) {
    // Runtimes are seconds, and TimeOffset turns them into PC time where no anchor applies.
    state.TimeOffset = kRtcTime - 5000 + 3600;  // an hour off: the anchor must win
    const LogFrame rtcEvent = Event(5000, 3, 0, 10, "RTC = 2016-11-23 11:31:46");
    const ListRowText rtc = List(rtcEvent);
    EXPECT_EQ(rtc.Date, " 2016-11-23  11:31:46 ");
    EXPECT_EQ(rtc.Text, "Info/System/RTC: RTC = 2016-11-23 11:31:46");
    EXPECT_EQ(Export(rtcEvent), "(2016-11-23  11:31:46); Event; Info/System/RTC: RTC = 2016-11-23 11:31:46, ");
    // Ten seconds after the anchor. Spaces around the date mark one that rests on the
    // transmitter's clock; brackets mark one reckoned from TimeOffset. Export lines use brackets
    // for both.
    EXPECT_EQ(List(Data(5010, {{11, 1.0f}})).Date, " 2016-11-23  11:31:56 ");
    EXPECT_EQ(Export(Data(5010, {{11, 1.0f}})).substr(0, 24), "(2016-11-23  11:31:56); ");
    // One second before the anchor, TimeOffset is used with its extra hour: 11:31:45 becomes
    // 12:31:45.
    EXPECT_EQ(List(Data(4999, {{11, 1.0f}})).Date, "(2016-11-23  12:31:45)")
        << "before the anchor: TimeOffset";
    // The clock event was listed once and exported once, yet only the listing left an anchor.
    ASSERT_EQ(state.ClockAnchors().size(), 1u);
    EXPECT_EQ(state.RtcOffsetAt(5000), kRtcTime - 5000);
    EXPECT_EQ(state.PcTimeOfRuntime(5001), kRtcTime + 1);
    EXPECT_EQ(state.PcTimeOfRuntime(4000), kRtcTime - 1000 + 3600);
}

TEST_F(DecodeRecordTest, AClockEventWithoutADateFallsBackToTimeOffset) {
    state.TimeOffset = kRtcTime - 5000;
    List(Event(5000, 3, 0, 10, "RTC = 2016-11-23 11:31:46"));
    List(Event(6000, 3, 0, 11, "Boot, clock not set"));
    List(Event(7000, 3, 0, 10, "RTC = 20xx"));
    ASSERT_EQ(state.ClockAnchors().size(), 3u);
    // An offset of 0 stands for no known date. The anchor is still needed: it ends the reach of
    // the one before it, since the clock may have been reset in between.
    EXPECT_EQ(state.ClockAnchors()[1].Offset, 0);
    EXPECT_EQ(state.ClockAnchors()[2].Offset, 0) << "a date that does not read gives no offset";
    // The nearest anchor, at 6000, has no offset, so TimeOffset applies: 6500 - 5000 = 1500 s, 25
    // minutes after 11:31:46.
    EXPECT_EQ(List(Data(6500, {{11, 1.0f}})).Date, "(2016-11-23  11:56:46)");
    Values(Event(8000, 3, 0, 10, "RTC = 2016-11-23 11:31:46"));
    Export(Event(8000, 3, 0, 10, "RTC = 2016-11-23 11:31:46"));
    EXPECT_EQ(state.ClockAnchors().size(), 3u) << "only listed events add anchors";
}

TEST_F(DecodeRecordTest, DatesFollowTheZoneTheLogWasReadIn) {
    state.TimeOffset = kRtcTime - 100;
    // Two hours east of this computer's zone, so the shown time moves from 11:31:46 to 13:31:46.
    state.LogZoneOffset = CurrentUtcOffset() + 7200;
    EXPECT_EQ(List(Data(100, {{11, 1.0f}})).Date, "(2016-11-23  13:31:46)");
}

TEST_F(DecodeRecordTest, ExportLines) {
    state.TimeOffset = kRtcTime - 100;
    // The header's columns: items 11, 12 and 54. Item 13 has none, so it takes no cell.
    for (int item : {11, 12, 54}) state.ExportColumns[item] = true;
    // Cells follow the columns, not the frame: 11 has its value, 12 stays empty, 13 is dropped for
    // want of a column, and 54 gives 3.
    EXPECT_EQ(Export(Data(100, {{11, 12.5f}, {13, 7.0f}, {54, 3}}), ','),
              "(2016-11-23  11:31:46); Data;  12,500000; ; 3; ")
        << "item 12 has no value yet: an empty cell";
    // Absent items keep their last value, so every line has the same cells.
    EXPECT_EQ(Export(Data(101, {{11, 1.0f}}), ','), "(2016-11-23  11:31:47); Data;  1,000000; ; 3; ");
    // Item 11 is absent here and repeats the 1.0 of the line before, while 12 gets its first
    // value.
    EXPECT_EQ(Export(Data(102, {{12, 2.0f}})), "(2016-11-23  11:31:48); Data;  1.000000; 2.000000; 3; ");
    EXPECT_EQ(Export(Data(103, {{11, -1.0f}}), ','),
              "(2016-11-23  11:31:49); Data;  -1,000000; 2,000000; 3; ");
    EXPECT_EQ(Export(Event(104, 3, 6, 3, "a.b")),
              "(2016-11-23  11:31:50); Event; Info/Fervelo/HartMsg: a.b, ");
    LogFrame unknown = Data(105, {});
    // Overwrites the byte that tells data from event, so the frame is neither.
    unknown[1] = 3;
    EXPECT_EQ(Export(unknown), "(2016-11-23  11:31:51); ????,  ");
    EXPECT_EQ(List(unknown).Kind, "Unknown");
    EXPECT_EQ(List(unknown).Text, "");
}

TEST_F(DecodeRecordTest, LabSampleTextsGoThroughTheSampleFormat) {
    state.FormatSampleText = [](std::string_view t) { return std::string("<").append(t).append(">"); };
    // Four cases: a sample text goes through the formatter only when the flag is set, a text
    // starting with LAB goes through without it, and the bare word SAMPLE is left alone even with
    // it.
    EXPECT_EQ(List(Event(1, 3, 0, 13, "SAMPLE R1 S03"), true).Text, "Info/System/LabSample: <SAMPLE R1 S03>");
    EXPECT_EQ(List(Event(1, 3, 0, 13, "SAMPLE R1 S03"), false).Text, "Info/System/LabSample: SAMPLE R1 S03");
    EXPECT_EQ(List(Event(1, 3, 0, 3, "LAB 12.5"), false).Text, "Info/System/HartMsg: <LAB 12.5>");
    EXPECT_EQ(List(Event(1, 3, 0, 13, "SAMPLE"), true).Text, "Info/System/LabSample: SAMPLE");
}

TEST_F(DecodeRecordTest, MalformedFramesAreReadOnlyUpToTheirCheckByte) {
    // The event declares 200 payload bytes; the frame holds three (and the check byte).
    LogFrame event =
        testframes::Frame(kFrameTypeCurrent, kFrameKindEvent, 10, 0, {3, 6, 3, 1, 200, 0, 0x11, 0x22, 0x33});
    // Byte 2 holds the frame's length, so this index is the first one behind the check byte.
    event[event[2]] = 0x44;  // a byte past the frame must not show
    EXPECT_EQ(List(event).Text, "Info/Fervelo/HartMsg: 11 22 33 ");

    // Nine items declared; three item numbers fit and no value does.
    LogFrame data = testframes::Frame(kFrameTypeCurrent, kFrameKindData, 10, 0, {9, 11, 12, 13});
    // The three numbers are there but no value bytes, so no item may appear in the text or be
    // marked present.
    EXPECT_EQ(List(data).Text, "");
    EXPECT_EQ(Values(data).Present[11], 0);

    // Two items, the second value cut by the check byte.
    LogFrame cut =
        testframes::Frame(kFrameTypeCurrent, kFrameKindData, 10, 0, {2, 11, 12, 0, 0, 0x48, 0x41, 1, 2});
    // The second value has two of its four bytes. Reading on would take the check byte as part of
    // a number, so item 12 is left out.
    EXPECT_EQ(List(cut).Text, "PV=12.500000");
    state.ExportColumns[11] = true;
    // The date in brackets and its separator take 24 characters, so the rest starts at the kind.
    EXPECT_EQ(Export(cut).substr(24), "Data;  12.500000; ");

    // An event too short for its header.
    LogFrame tiny = testframes::Frame(kFrameTypeCurrent, kFrameKindEvent, 10, 0, {3});
    EXPECT_EQ(List(tiny).Text, "Info/System/0 : ???");
}

TEST_F(DecodeRecordTest, LongTextsHaveNoFixedEnd) {
    // 49 float items of the largest value: about 2,600 characters.
    std::vector<std::uint8_t> payload{49};
    for (int i = 0; i < 49; ++i) payload.push_back(static_cast<std::uint8_t>(59 + i));
    for (int i = 0; i < 49; ++i) payload.insert(payload.end(), {0xFF, 0xFF, 0x7F, 0x7F});
    const LogFrame f = testframes::Frame(kFrameTypeCurrent, kFrameKindData, 10, 0, payload);
    // The payload is 1 + 49 + 49 * 4 = 246 bytes and the framing adds nine, which fills the length
    // byte. A fiftieth item would not fit, so no data frame of four-byte values can hold more.
    ASSERT_EQ(f[2], 255);
    const std::string text = List(f).Text;
    EXPECT_GT(text.size(), 2000u);
    EXPECT_TRUE(text.ends_with(", D1CZ=340282346638528859811704183484516925440.000000")) << text;
}

TEST(ClockAnchors, StopGrowingPastTheLimit) {
    LogDecodeState state;
    for (std::size_t i = 0; i < LogDecodeState::kMaxClockAnchors + 10; ++i)
        state.AddClockAnchor(static_cast<std::uint32_t>(i), 1);
    // Ten anchors more than the limit are offered; the surplus is dropped and the earlier ones
    // stay.
    EXPECT_EQ(state.ClockAnchors().size(), LogDecodeState::kMaxClockAnchors);
    // A runtime far beyond the last kept anchor still gets that anchor's offset.
    EXPECT_EQ(state.RtcOffsetAt(5'000'000), 1);
}

// The search takes the last list entry whose runtime is not after the one asked for. With two
// entries at 200 the later one, 25, wins, and before the first entry the offset is 0.
TEST(ClockAnchors, TheLastAnchorNotAfterTheRuntimeCounts) {
    LogDecodeState state;
    EXPECT_EQ(state.RtcOffsetAt(100), 0);
    state.AddClockAnchor(100, 10);
    state.AddClockAnchor(200, 20);
    state.AddClockAnchor(200, 25);
    EXPECT_EQ(state.RtcOffsetAt(99), 0);
    EXPECT_EQ(state.RtcOffsetAt(199), 10);
    EXPECT_EQ(state.RtcOffsetAt(200), 25);
    state.AddClockAnchor(150, 15);  // out of order: the last one in the list wins
    EXPECT_EQ(state.RtcOffsetAt(300), 15);
    // The entry for 150 stands behind those for 100 and 200, so it now also answers for 199, which
    // gave 10 before.
    EXPECT_EQ(state.RtcOffsetAt(199), 15);
    state.ClearClockAnchors();
    EXPECT_EQ(state.RtcOffsetAt(300), 0);
}

TEST(RecordClock, PcTimesCountFrom1901) {
    // From 1901 to 1970 there are 69 years with 17 leap days, 25,202 days of 86,400 seconds.
    EXPECT_EQ(recordclock::PcTimeOf({1970, 1, 1, 0, 0, 0}), 2'177'452'800);
    EXPECT_EQ(recordclock::PcTimeOf({1901, 1, 1, 0, 0, 0}), 0);
    // The round trip covers the start of the scale, a time before it (1900-12-30 23:59:59) and one
    // well ahead (2031-01-01), so division of negative seconds has to round down to the day.
    for (std::int64_t t : {std::int64_t{0}, kRtcTime, std::int64_t{-86401}, std::int64_t{4'102'444'800}}) {
        const auto d = recordclock::DateTimeOf(t);
        EXPECT_EQ(recordclock::PcTimeOf(d), t);
    }
    std::string text;
    recordclock::AppendDate(text, kRtcTime, '(', ')');
    EXPECT_EQ(text, "(2016-11-23  11:31:46)");
}

}  // namespace
