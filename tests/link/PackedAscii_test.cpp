/*
 * Checks the packing of four characters into three bytes, which keeps the low six bits of each.
 * Hand-computed bytes pin both directions separately, because a round trip alone would also pass
 * if packing and unpacking shared the same wrong bit order. Other tests cover offsets, short
 * buffers and incomplete groups.
 */
#include "link/PackedAscii.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Every character packed ASCII can carry, 0x20 to 0x5F.
std::string AllPackedCharacters() {
    std::string s;
    for (char c = 0x20; c <= 0x5F; ++c) s += c;
    return s;
}

std::vector<std::uint8_t> Pack(std::string_view text, std::size_t characters) {
    // The character count has to be a multiple of 4 for the size to come out right. The 0xEE
    // filling shows up in a comparison if PackAscii leaves a byte unwritten.
    std::vector<std::uint8_t> out(characters / 4 * 3, 0xEE);
    EXPECT_TRUE(PackAscii(text, out, 0, characters));
    return out;
}

TEST(PackedAscii, PacksHandComputedGroups) {
    struct Case {
        std::string text;
        std::size_t characters;
        std::vector<std::uint8_t> want;
    };
    // A to D keep 000001 000010 000011 000100, which regroup into 0x04 0x20 0xC4.
    const Case cases[] = {
        {"ABCD", 4, {0x04, 0x20, 0xC4}},
        {"    ", 4, {0x82, 0x08, 0x20}},
        {"____", 4, {0x7D, 0xF7, 0xDF}},
        {"AB", 4, {0x04, 0x28, 0x20}},        // padded with blanks
        {"ABCDEFGH", 4, {0x04, 0x20, 0xC4}},  // cut to the length
        {"abcd", 4, {0x86, 0x28, 0xE4}},      // low six bits only, no upper-casing
        {"ABCDABCD", 8, {0x04, 0x20, 0xC4, 0x04, 0x20, 0xC4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Pack(c.text, c.characters), c.want);
    }
}

TEST(PackedAscii, EveryPackableCharacterSurvivesTheRoundTrip) {
    const std::string all = AllPackedCharacters();
    ASSERT_EQ(all.size(), 64u);
    const auto packed = Pack(all, all.size());
    ASSERT_EQ(packed.size(), 48u);
    EXPECT_EQ(UnpackAscii(packed, 0, packed.size()), all);
}

TEST(PackedAscii, LowerCaseComesBackAsTheCharactersSharingItsSixBits) {
    // The letter a is 0x61, and 0x61 & 0x3F is 0x21, the exclamation mark; z, 0x7A, becomes 0x3A,
    // the colon.
    const auto packed = Pack("abcz", 4);
    EXPECT_EQ(UnpackAscii(packed, 0, 3), "!\"#:");
}

TEST(PackedAscii, WritesAtTheOffsetAndRefusesWhatDoesNotFit) {
    std::array<std::uint8_t, 5> data{9, 9, 9, 9, 9};
    EXPECT_TRUE(PackAscii("ABCD", data, 1, 4));
    EXPECT_EQ(data, (std::array<std::uint8_t, 5>{9, 0x04, 0x20, 0xC4, 9}));

    // Three bytes from offset 3 would need a sixth element, and offset 6 already starts past the
    // end. A refusal must leave the data untouched.
    EXPECT_FALSE(PackAscii("ABCD", data, 3, 4));
    EXPECT_FALSE(PackAscii("ABCD", data, 6, 4));
    EXPECT_EQ(data, (std::array<std::uint8_t, 5>{9, 0x04, 0x20, 0xC4, 9}));
}

TEST(PackedAscii, UnpacksOnlyWholeGroupsInsideTheFrame) {
    const std::vector<std::uint8_t> frame{0xFF, 0x04, 0x20, 0xC4, 0x04, 0x20};
    EXPECT_EQ(UnpackAscii(frame, 1, 3), "ABCD");
    EXPECT_EQ(UnpackAscii(frame, 1, 6), "ABCD");  // the second group is cut off
    EXPECT_EQ(UnpackAscii(frame, 1, 5), "ABCD");  // bytes / 3 groups
    EXPECT_EQ(UnpackAscii(frame, 9, 3), "");
}

}  // namespace
