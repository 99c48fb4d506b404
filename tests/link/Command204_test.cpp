/*
 * Exercises both halves of command 204: packing a list of ids into request bytes, and unpacking
 * the values that a frame returns for those ids. The values follow one another without ids of
 * their own, so the decoder finds them from the order of the request's list and the width that
 * belongs to each id. A table of decode cases runs through one parameterized test, which copies
 * the bytes to a fixed frame position and compares the stored values and the distance the position
 * moved. Separate tests cover the limits.
 */
#include "link/Command204.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Cmd204Request, TheProgramsSelectionIsOneIdOf168) {
    Cmd204Request request;
    // Starts from other ids, which shows that the selection replaces the list instead of adding to
    // it. The count sent follows the new list: 1, not 3.
    request.Cmd204Ids = {1, 2, 3};
    SetCmd204Selection(request);
    Bytes data;
    ASSERT_TRUE(AppendCmd204RequestData(request, data));
    EXPECT_EQ(data, (Bytes{1, 1, 168}));
}

TEST(Cmd204Request, ACountBeyondTheIdsOrTheRequestIsRefused) {
    // A count of 2 with one id asks for an id that the list does not have.
    Cmd204Request request{1, 2, {168}};
    Bytes data;
    EXPECT_FALSE(AppendCmd204RequestData(request, data));
    request = Cmd204Request{1, 32, Bytes(32, 13)};
    EXPECT_FALSE(AppendCmd204RequestData(request, data));
    EXPECT_TRUE(data.empty());
    // The largest accepted count is 31. The list still holds 32 ids, so the count decides how many
    // are sent: 2 leading bytes and 31 ids give 33.
    request.Cmd204Count = 31;
    EXPECT_TRUE(AppendCmd204RequestData(request, data));
    EXPECT_EQ(data.size(), 33u);
}

// A received frame whose data byte 6 (the first value) stands at kFirst.
constexpr int kFirst = 20;

struct DecodeCase {
    const char* what;
    Bytes ids;
    Bytes values;  // from data byte 6 on
    // Distance the position must move, including the bytes of values that are rejected.
    int consumed;
    std::function<void(const Cmd204Values&)> check;
};

class Cmd204Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Cmd204Decode, ValuesInIdOrder) {
    const DecodeCase& c = GetParam();
    std::array<std::uint8_t, 256> frame{};
    std::copy(c.values.begin(), c.values.end(), frame.begin() + kFirst);
    Cmd204Request request{1, static_cast<std::uint8_t>(c.ids.size()), c.ids};
    Cmd204Values values;
    // Preloaded so that a case can tell a field left alone from one that was written.
    values.RTC = -7;
    values.Tag = "old";
    int pos = kFirst;
    ReadHartCommand204SelectedValues(frame, pos, request, values);
    EXPECT_EQ(pos - kFirst, c.consumed);
    c.check(values);
}

// Numbers arrive low byte first: E8 03 00 00 is 0x000003E8, or 1000, and BE A2 33 01 is
// 0x0133A2BE, or 20161214. The latter is above 2^24 but even, so a float holds it exactly. A text
// takes one byte more than its characters: id 10 has 16 of them and consumes 17.
INSTANTIATE_TEST_SUITE_P(
    Ids, Cmd204Decode,
    testing::Values(DecodeCase{"recipe 5",
                               {168},
                               {5},
                               1,
                               [](const Cmd204Values& v) {
                                   EXPECT_EQ(v.Pv2ActiveRecipe, 5);
                                   EXPECT_EQ(v.Tag, "old");
                                   EXPECT_EQ(v.RTC, -7);
                               }},
                    DecodeCase{"tag then recipe",
                               {4, 168},
                               {'A', 'B', 'C', ' ', ' ', ' ', ' ', ' ', 0, 6},
                               10,
                               [](const Cmd204Values& v) {
                                   // The tag takes 9 bytes, so the recipe comes from the tenth.
                                   EXPECT_EQ(v.Tag, "ABC");
                                   EXPECT_EQ(v.Pv2ActiveRecipe, 6);
                               }},
                    DecodeCase{"an id without a value consumes nothing",
                               {1, 168},
                               {6},
                               1,
                               [](const Cmd204Values& v) { EXPECT_EQ(v.Pv2ActiveRecipe, 6); }},
                    DecodeCase{"ids above 169 consume nothing",
                               {170, 255, 168},
                               {5},
                               1,
                               [](const Cmd204Values& v) { EXPECT_EQ(v.Pv2ActiveRecipe, 5); }},
                    DecodeCase{
                        "text keeps zero characters, drops trailing blanks",
                        {10},
                        {'N', 'K', '1', 0, 'x', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0},
                        17,
                        [](const Cmd204Values& v) { EXPECT_EQ(v.Model, std::string("NK1\0x", 5)); }},
                    DecodeCase{"32-bit integer",
                               {34},
                               {0xE8, 0x03, 0x00, 0x00},
                               4,
                               [](const Cmd204Values& v) { EXPECT_EQ(v.RTC, 1000); }},
                    DecodeCase{"a high byte of 0x80 keeps the old value but moves on",
                               {34, 168},
                               {0x00, 0x00, 0x00, 0x80, 6},
                               5,
                               [](const Cmd204Values& v) {
                                   // The four bytes count as consumed although the integer is not
                                   // stored. If they did not, the recipe would be read from the
                                   // first of them and become 0 instead of 6.
                                   EXPECT_EQ(v.RTC, -7);
                                   EXPECT_EQ(v.Pv2ActiveRecipe, 6);
                               }},
                    DecodeCase{"firmware date as a float",
                               {36},
                               {0xBE, 0xA2, 0x33, 0x01},
                               4,
                               [](const Cmd204Values& v) { EXPECT_EQ(v.Firmware, 20161214.0f); }},
                    DecodeCase{"float",
                               {13, 169},
                               {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0},
                               8,
                               [](const Cmd204Values& v) {
                                   // The id itself is the index into FloatValue. 00 00 80 3F is
                                   // 0x3F800000, which is 1.0.
                                   EXPECT_EQ(v.FloatValue[13], 1.0f);
                                   EXPECT_EQ(v.FloatValue[169], -2.5f);
                               }},
                    DecodeCase{"date",
                               {7, 3},
                               {14, 2, 117, 32},
                               4,
                               [](const Cmd204Values& v) {
                                   EXPECT_EQ(v.HartDate, (std::array<std::uint8_t, 3>{14, 2, 117}));
                                   EXPECT_EQ(v.TUnit, 32);
                               }},
                    DecodeCase{"year byte 255 is 155", {7}, {1, 1, 255}, 3, [](const Cmd204Values& v) {
                                   EXPECT_EQ(v.HartDate, (std::array<std::uint8_t, 3>{1, 1, 155}));
                               }}));

TEST(Cmd204DecodeLimits, TheWholeIdListIsDecodedWhateverTheCount) {
    std::array<std::uint8_t, 256> frame{};
    frame[kFirst] = 5;
    frame[kFirst + 1] = 32;
    // The count is 1 but the list has two ids. Building a request obeys the count, while decoding
    // walks the list to its end.
    const Cmd204Request request{1, 1, {168, 3}};
    Cmd204Values values;
    int pos = kFirst;
    ReadHartCommand204SelectedValues(frame, pos, request, values);
    EXPECT_EQ(values.Pv2ActiveRecipe, 5);
    EXPECT_EQ(values.TUnit, 32);
}

TEST(Cmd204DecodeLimits, TheDateIsHandedBackForTheHartDate) {
    std::array<std::uint8_t, 256> frame{};
    frame[kFirst] = 14;
    frame[kFirst + 1] = 2;
    frame[kFirst + 2] = 117;
    Cmd204Values values;
    int pos = kFirst;
    EXPECT_EQ(ReadHartCommand204SelectedValues(frame, pos, {1, 1, {168}}, values), std::nullopt);
    // The first call moved the position past the byte of id 168, so it is set back before the same
    // bytes are read as a date.
    pos = kFirst;
    EXPECT_EQ(ReadHartCommand204SelectedValues(frame, pos, {1, 1, {7}}, values),
              (std::array<std::uint8_t, 3>{14, 2, 117}));
}

TEST(Cmd204DecodeLimits, NothingIsReadBeyondTheFrame) {
    std::array<std::uint8_t, 256> frame;
    frame.fill('Z');
    Cmd204Values values;
    values.FloatValue[13] = 3.0f;
    values.Pv2ActiveRecipe = 6;
    // Six bytes remain, 250 to 255, while the three ids need 14.
    int pos = 250;
    // The text's characters from 250 to 255 are kept; the float and the byte lie outside.
    ReadHartCommand204SelectedValues(frame, pos, {1, 3, {4, 13, 168}}, values);
    EXPECT_EQ(values.Tag, "ZZZZZZ");
    EXPECT_EQ(values.FloatValue[13], 3.0f);
    EXPECT_EQ(values.Pv2ActiveRecipe, 6);
    // The position advances by the full widths even where nothing could be read, so it ends at
    // 264, outside the 256-byte frame.
    EXPECT_EQ(pos, 250 + 9 + 4 + 1);
}

TEST(Cmd204Layouts, EveryIdHasItsWidth) {
    int bytes = 0;
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and never end the
    // loop. A kind not named below adds nothing to the sum.
    for (int id = 0; id < 256; ++id) {
        const Cmd204Layout l = Cmd204LayoutOf(static_cast<std::uint8_t>(id));
        if (l.kind == Cmd204Kind::Float || l.kind == Cmd204Kind::Int32 || l.kind == Cmd204Kind::Int32AsFloat)
            bytes += 4;
        else if (l.kind == Cmd204Kind::Text)
            bytes += l.chars + 1;
        else if (l.kind == Cmd204Kind::Date)
            bytes += 3;
        else if (l.kind == Cmd204Kind::Byte)
            bytes += 1;
    }
    // 94 floats and 5 integers of 4 bytes, texts of 9 + 33 + 17 + 9 + 24 + 17, a date, three bytes.
    EXPECT_EQ(bytes, 99 * 4 + 109 + 3 + 3);
}

}  // namespace
