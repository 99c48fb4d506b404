/*
 * Calls a unit-text lookup, a bit reader and two float readers directly with fixed inputs, with no
 * port or program context. The tests share no state, so their order does not matter. Much of what
 * they hold is at the edges: codes without a text, bit numbers just outside the range, and float
 * positions whose four bytes would not fit the 256-byte frame.
 */
#include "link/HartUnits.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "common/RuntimeError.h"

namespace {

TEST(HartUnitText, TextsAsFilesCarryThem) {
    const std::pair<int, QString> cases[] = {
        {1, "InH2O"},
        {19, "cubic meter / hour"},
        {22, "gallons / sec"},
        {32, QString::fromUtf16(u"\u00B0C")},
        {112, "cubic feed"},
        {126, "food pound force"},
        {145, QString::fromUtf16(u"inches of water at 60\u00B0F")},
        {155, "microliters / liter"},
        {157, "?"},
        {161, "% lower expolsion level"},
        {169, "parts per billion"},
        {235, "gallons / day"},
        {241, "NTU"},
        {246, "FU"},
        {247, "CUSTOM"},
        {250, "Not Used"},
        {253, "Special"},
        // Codes without a text.
        {0, ""},
        {20, ""},
        {21, ""},
        {170, ""},
        {234, ""},
        {254, ""},
        {255, ""},
        {256, ""},
        {-1, ""},
        {-32768, ""},
        // Codes whose text is one blank.
        {156, " "},
        {248, " "},
        {249, " "},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(HartUnitText(static_cast<std::int16_t>(code)), text) << code;
}

// Bit numbers 0 and 16 are still accepted, while -1 and 17 throw. A negative value gives 0 even
// where its bit is set, as with bit 0 of -1.
TEST(GetBitOf, BitsOfANonNegativeValueOnly) {
    struct Case {
        std::int16_t value, bit, want;
    };
    const Case cases[] = {
        {5, 0, 1},  {5, 1, 0},   {5, 2, 1},       {0x4000, 14, 1}, {0x0FFF, 11, 1}, {0x0FFF, 12, 0},
        {-1, 0, 0}, {-1, 14, 0}, {-32768, 15, 0}, {0x7FFF, 15, 0}, {0x7FFF, 16, 0}, {0, 16, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetBitOf(c.value, c.bit), c.want) << c.value << " bit " << c.bit;
    for (const std::int16_t bad : {-1, 17}) {
        try {
            GetBitOf(1, bad);
            // Reached only when the call returns, so a missing throw fails too.
            ADD_FAILURE() << "bit " << bad;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), RuntimeError::SubscriptOutOfRange);
        }
    }
}

TEST(FloatReaders, ReadAtTheParsePositionInEitherByteOrder) {
    std::array<std::uint8_t, 256> frame{};
    const std::uint8_t be[] = {0x3F, 0x80, 0x00, 0x00};
    const std::uint8_t le[] = {0x00, 0x00, 0x80, 0x3F};
    const std::uint8_t nan[] = {0x00, 0x00, 0xC0, 0x7F};
    std::memcpy(&frame[10], be, 4);
    std::memcpy(&frame[20], le, 4);
    // 252 is the last position with four bytes left, 252 to 255.
    std::memcpy(&frame[252], nan, 4);
    float result = 0;
    GetFloatBE(frame, 10, result);
    EXPECT_EQ(result, 1.0f);
    // Cleared so that the 1.0 from the first read cannot satisfy the second check.
    result = 0;
    GetFloatLE(frame, 20, result);
    EXPECT_EQ(result, 1.0f);
    GetFloatLE(frame, 252, result);
    // NaN is unequal to itself, so EXPECT_EQ could not test it.
    EXPECT_TRUE(std::isnan(result));
}

TEST(FloatReaders, APositionPastTheFrameKeepsTheResult) {
    std::array<std::uint8_t, 256> frame;
    // Four bytes of 0x11 do not make 7.0, so a read that went ahead would show. Position 253 would
    // need byte 256, one past the end.
    frame.fill(0x11);
    float result = 7.0f;
    GetFloatBE(frame, 253, result);
    GetFloatLE(frame, 300, result);
    GetFloatLE(frame, -1, result);
    EXPECT_EQ(result, 7.0f);
}

}  // namespace
