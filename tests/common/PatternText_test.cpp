// Numbers in the digit patterns of the read-outs.

#include <gtest/gtest.h>

#include <limits>

#include "common/PatternText.h"

namespace {

struct Case {
    double value;
    const char* pattern;
    const char* want;
};

TEST(PatternText, RoundsToTheLastPlaceAndKeepsTheRequiredDigits) {
    // The separator stays even when no decimal follows it. 49.96 in 0.# rounds to 50.0, the
    // optional zero is dropped and 50. is left, while the required zeros of 0.00 keep 50.00 whole.
    // A value that rounds to zero shows no minus.
    const Case cases[] = {
        {0.0, "0.0######", "0.0"},
        {static_cast<float>(1.123456789), "0.0######", "1.1234568"},
        {2.5, "0.0######", "2.5"},
        {-3.0, "0.0######", "-3.0"},
        {12.0, "0.###", "12."},
        {12.3456, "0.###", "12.346"},
        {50.0, "0.#", "50."},
        {49.96, "0.#", "50."},
        {50.0, "0.00", "50.00"},
        {25.004, "0.00", "25.00"},
        {-0.001, "0.00", "0.00"},
        {24.5, "0.##", "24.5"},
        {1234567.0, "0.#######", "1234567."},
        {0.00000004, "0.#######", "0."},
        {7.6, "0", "8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatternText(c.value, QString::fromLatin1(c.pattern), '.'), c.want)
            << c.value << " " << c.pattern;
}

TEST(PatternText, UsesTheGivenSeparatorAndNamesTheSpecialValues) {
    EXPECT_EQ(PatternText(1.25, u"0.0######", ','), "1,25");
    EXPECT_EQ(PatternText(50.0, u"0.#", ','), "50,");
    // NaN and infinity have no digits to lay out, so the pattern has no effect; the infinity keeps
    // its sign.
    EXPECT_EQ(PatternText(std::numeric_limits<double>::quiet_NaN(), u"0.00", '.'), "NaN");
    EXPECT_EQ(PatternText(-std::numeric_limits<double>::infinity(), u"0.00", '.'), "-Inf");
}

}  // namespace
