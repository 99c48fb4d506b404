/*
 * Checks how numbers are laid out in digit patterns and fixed-width fields, and how date-times
 * turn into day counts and back. Doubles and singles go through the same PatternText call but
 * round differently, so each has its own table. The other tests are independent one-line checks
 * and share no state.
 */
#include "common/NumberPattern.h"

#include <gtest/gtest.h>

#include "common/OleDate.h"

namespace {

TEST(PatternText, ShowsTheDigitsThePatternAsksFor) {
    struct Case {
        double value;
        const char* pattern;
        QChar separator;
        const char* text;
    };
    // A 0 demands a digit and a # allows one. So 49.96 in 0.# rounds to 50.0 and then drops both
    // the zero and the separator, and -0.001 in 0.00 rounds to zero and loses its minus.
    const Case cases[] = {
        {3.5, "##0.00", '.', "3.50"},
        {3.5, "##0.00", ',', "3,50"},
        {20.5, "##0.00", '.', "20.50"},
        {1234.567, "##0.00", '.', "1234.57"},  // more digits than the pattern's places
        {0.004, "##0.00", '.', "0.00"},
        {-0.125, "##0.00", '.', "-0.13"},  // a half goes away from zero
        {23.44, "##0.0", ',', "23,4"},
        {-40.25, "###0.0", '.', "-40.3"},
        {212, "###0.0", '.', "212.0"},
        {0.123456, "0.000000", ',', "0,123456"},
        {5, "000", '.', "005"},
        {0.5, "#.0", '.', ".5"},
        // Optional decimals drop their trailing zeros, and the separator when none is left.
        {0.0, "0.0######", '.', "0.0"},
        {static_cast<float>(1.123456789), "0.0######", '.', "1.1234568"},
        {-3.0, "0.0######", '.', "-3.0"},
        {1.25, "0.0######", ',', "1,25"},
        {12.3456, "0.###", '.', "12.346"},
        {50.0, "0.#", '.', "50"},
        {49.96, "0.#", ',', "50"},
        {24.5, "0.##", '.', "24.5"},
        {-0.001, "0.00", '.', "0.00"},
        {1234567.0, "0.#######", '.', "1234567"},
        {-0.00000004, "0.#######", '.', "0"},
        {7.6, "0", '.', "8"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PatternText(c.value, QString(c.pattern), c.separator), c.text)
            << c.value << " " << c.pattern;
}

// A single is rounded from its seven significant digits: the digits beyond them are not part of
// the value it stands for.
TEST(PatternText, ShowsASingleByItsSevenSignificantDigits) {
    struct Case {
        float value;
        const char* pattern;
        const char* text;
    };
    // The field must stay a float to reach the rounding for singles. 12345678 first becomes
    // 1.234568E7, hence 12345680.0.
    const Case cases[] = {
        {12.3f, "0.0######", "12.3"},          // 12.30000019...
        {1234.567f, "0.0######", "1234.567"},  // 1234.56701660...
        {1234.567f, "0.0#######", "1234.567"},
        {-0.1f, "0.#######", "-0.1"},
        {0.35f, "0.0", "0.4"},  // 0.34999999..., a half at seven digits
        {12345678.0f, "0.0######", "12345680.0"},
        {0.000012345678f, "0.0######", "0.0000123"},
        {1e-8f, "0.0######", "0.0"},
        {-1e-8f, "0.0######", "0.0"},
        {20.0f, "##0.000", "20.000"},
    };
    for (const Case& c : cases) EXPECT_EQ(PatternText(c.value, QString(c.pattern), '.'), c.text) << c.value;
    EXPECT_EQ(FixedPointText(1234.567f, 4, ','), "1234,5670");
    // The carry runs through every digit and adds a place before the separator.
    EXPECT_EQ(FixedPointText(99.99999f, 2, '.'), "100.00");
}

TEST(FieldText, RightAlignsOrCutsToTheWidth) {
    EXPECT_EQ(FieldText("12.346", 8), "  12.346");
    // The surplus is cut from the right without rounding: eleven characters become eight.
    EXPECT_EQ(FieldText("1234.500000", 8), "1234.500");
    EXPECT_EQ(FieldText("0.123456", 8), "0.123456");
}

TEST(OleDate, CountsDaysFromTheEndOf1899WithTheTimeAsFraction) {
    EXPECT_DOUBLE_EQ(OleDateOf(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_DOUBLE_EQ(OleDateOf(QDateTime(QDate(1900, 1, 1), QTime(18, 0))), 2.75);
    // Before day zero only the whole part counts backwards; the fraction is still the time since
    // midnight. December 29 at 6:00 is therefore day -1 with 0.25 written after it, not -0.75.
    EXPECT_DOUBLE_EQ(OleDateOf(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    const QDateTime stamp(QDate(2026, 1, 15), QTime(10, 0, 7));
    // 10:00:07 has no exact binary fraction of a day, so this equality needs the way back to
    // recover the exact time.
    EXPECT_EQ(DateTimeOfOleDate(OleDateOf(stamp)), stamp);
    EXPECT_EQ(DateTimeOfOleDate(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(WholeSecond(QDateTime(QDate(2026, 1, 15), QTime(10, 0, 7, 999))), stamp);
}

}  // namespace
