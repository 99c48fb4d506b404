/*
 * Checks the conversions between numbers and text and the rounding to integer types, including the
 * errors they raise. Most tests walk a table of inputs and expected results; failing input goes
 * through ErrorOf, which turns a raised RuntimeError into its number so that it can be compared
 * like any other value. Two readers of text are set against each other: LeadingNumber takes what
 * it can from the start, while ParseNumber accepts the text as a whole or raises.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>

namespace {

// The number of the RuntimeError `f` raises, 0 when it raises none.
int ErrorOf(const std::function<void()>& f) {
    // Any other exception type passes through and fails the test, so it can't be mistaken for an
    // expected error.
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

TEST(SingleText, SevenSignificantDigitsInTheGeneralForm) {
    struct Case {
        float value;
        QChar separator;
        const char* text;
    };
    // Decimal exponents from -4 to 6 are written positionally, others with E, a sign and at least
    // two exponent digits. 12345678 has exponent 7, so its seven digits give 1.234568E+07.
    // Trailing zeros go, which leaves 1E+07 for ten million, and negative zero loses its sign.
    const Case cases[] = {
        {12.5f, '.', "12.5"},
        {12.5f, ',', "12,5"},
        {4.0f, ',', "4"},
        {0.25f, ',', "0,25"},
        {-2.5f, '.', "-2.5"},
        {0.1f, '.', "0.1"},
        {1.0f / 3.0f, '.', "0.3333333"},
        {123.456789f, ',', "123,4568"},
        {1000000.0f, '.', "1000000"},
        {1234567.0f, '.', "1234567"},  // decimal exponent 6: still positional
        {12345678.0f, '.', "1.234568E+07"},
        {1e7f, '.', "1E+07"},
        {-2.5e9f, ',', "-2,5E+09"},
        {0.0001f, '.', "0.0001"},  // decimal exponent -4: still positional
        {0.00001f, '.', "1E-05"},
        {1.5e-5f, ',', "1,5E-05"},
        {std::numeric_limits<float>::max(), '.', "3.402823E+38"},
        {std::numeric_limits<float>::denorm_min(), '.', "1.401298E-45"},
        {0.0f, '.', "0"},
        {-0.0f, '.', "0"},
        {std::numeric_limits<float>::quiet_NaN(), '.', "NaN"},
        {-std::numeric_limits<float>::infinity(), '.', "-Inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(SingleText(c.value, c.separator), c.text) << c.text;
}

TEST(IntegerText, PlainDigits) {
    EXPECT_EQ(IntegerText(0), "0");
    EXPECT_EQ(IntegerText(-32768), "-32768");
    EXPECT_EQ(IntegerText(20161214), "20161214");
}

TEST(LeadingNumber, ReadsTheNumberATextBeginsWith) {
    struct Case {
        const char16_t* text;
        const char16_t* separators;
        double value;
    };
    // Text without a leading number gives 0 and raises nothing. The number ends at the first
    // character that can't continue it, such as the second point of 1.2.3. E and D both start an
    // exponent, and a value too small for a double becomes 0.
    const Case cases[] = {
        {u"12abc", u".", 12},
        {u"abc", u".", 0},
        {u"", u".", 0},
        {u"-", u".", 0},
        {u"  -3.5 kg", u".", -3.5},
        {u"+7", u".", 7},
        {u".5", u".", 0.5},
        {u"1 2 3", u".", 123},  // blanks are skipped inside the number too
        {u"\t4\n2", u".", 42},
        {u"1.2.3", u".", 1.2},
        {u"1e3", u".", 1000},
        {u"1D2", u".", 100},
        {u"2.5e", u".", 2.5},  // an exponent without digits is not part of the
                               // number
        {u"2.5E-1x", u".", 0.25},
        {u"12,5", u".", 12},  // a comma ends the number where only the point
                              // separates
        {u"12,5", u".,", 12.5},
        {u"1e-400", u".", 0},
    };
    for (const Case& c : cases) {
        const QStringView text(c.text);
        EXPECT_DOUBLE_EQ(LeadingNumber(text, QStringView(c.separators)), c.value)
            << text.toString().toStdString();
    }
    // Too large a value raises, unlike the too small 1e-400 above.
    EXPECT_EQ(ErrorOf([] { LeadingNumber(u"1e400"); }), RuntimeError::Overflow);
}

TEST(ParseNumber, TakesTheWholeTextOrRaisesATypeMismatch) {
    EXPECT_DOUBLE_EQ(ParseNumber(u"50", u","), 50);
    EXPECT_DOUBLE_EQ(ParseNumber(u"12,5", u","), 12.5);
    EXPECT_DOUBLE_EQ(ParseNumber(u" 1.5E+3 ", u"."), 1500);
    EXPECT_DOUBLE_EQ(ParseNumber(u"-.5", u"."), -0.5);
    EXPECT_DOUBLE_EQ(ParseNumber(u"2.5", u".,"), 2.5);
    // A comma is no thousands separator where the point separates decimals, nor the reverse.
    const std::pair<const char16_t*, const char16_t*> bad[] = {
        {u"", u"."},   {u"abc", u"."},   {u"12.5", u","}, {u"1,000", u"."},
        {u"1e", u"."}, {u"12 kg", u"."}, {u"--1", u"."},  {u"1.2.3", u".,"},
    };
    // Structured bindings can't be captured by plain name before C++20, so each is copied into a
    // capture of its own.
    for (const auto& [text, separators] : bad)
        EXPECT_EQ(ErrorOf([text = text, separators = separators] { ParseNumber(text, separators); }),
                  RuntimeError::TypeMismatch)
            << QStringView(text).toString().toStdString();
    // The text is well formed, so the error is the overflow and not the type mismatch.
    EXPECT_EQ(ErrorOf([] { ParseNumber(u"1e999", u"."); }), RuntimeError::Overflow);
}

TEST(ParseSingle, OverflowsBeyondTheSingleRange) {
    // Just below the largest single, about 3.4028235E+38. The 1e39 below fits a double, so it is
    // the narrower range that must raise.
    EXPECT_FLOAT_EQ(ParseSingle(u"3.402823E+38", u"."), 3.402823e38f);
    EXPECT_EQ(ErrorOf([] { ParseSingle(u"1e39", u"."); }), RuntimeError::Overflow);
    EXPECT_EQ(ErrorOf([] { ParseSingle(u"-1e39", u"."); }), RuntimeError::Overflow);
}

TEST(RoundToInteger, HalvesGoToTheEvenNeighbour) {
    // Only exact halves look for the even neighbour: 2.5 gives 2 and 3.5 gives 4, but 2.5001 gives
    // 3.
    const std::pair<double, int> cases[] = {{2.5, 2},  {3.5, 4}, {-2.5, -2},  {-3.5, -4},  {0.5, 0},
                                            {-0.5, 0}, {1.5, 2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}};
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ(RoundToInteger<std::int32_t>(value), rounded) << value;
}

TEST(RoundToInteger, OverflowsOutsideTheTypeAfterRounding) {
    // The range is tested on the rounded value, so inputs slightly outside the type can still fit.
    // 32767.4 becomes 32767, and -32768.5 is a half whose even neighbour is -32768.
    EXPECT_EQ(RoundToInteger<std::int16_t>(32767.4), 32767);
    EXPECT_EQ(RoundToInteger<std::int16_t>(-32768.5), -32768);
    EXPECT_EQ(RoundToInteger<std::uint8_t>(254.5), 254);
    EXPECT_EQ(RoundToInteger<std::uint8_t>(-0.4), 0);
    // This half goes to the even 32768, one more than the type holds; 255.5 below becomes 256 in
    // the same way.
    EXPECT_EQ(ErrorOf([] { RoundToInteger<std::int16_t>(32767.5); }), RuntimeError::Overflow);
    EXPECT_EQ(ErrorOf([] { RoundToInteger<std::int16_t>(-32769); }), RuntimeError::Overflow);
    EXPECT_EQ(ErrorOf([] { RoundToInteger<std::uint8_t>(255.5); }), RuntimeError::Overflow);
    EXPECT_EQ(ErrorOf([] { RoundToInteger<std::uint8_t>(-1); }), RuntimeError::Overflow);
    EXPECT_EQ(ErrorOf([] { RoundToInteger<std::int32_t>(2147483648.0); }), RuntimeError::Overflow);
    // NaN compares false with both limits, so a check that only asks whether a value is too small
    // or too large would let it through.
    EXPECT_EQ(ErrorOf([] { RoundToInteger<std::int32_t>(std::nan("")); }), RuntimeError::Overflow);
}

TEST(RuntimeError, CarriesItsNumberAndDescription) {
    // The error is built from its code alone; the description follows from that number.
    const RuntimeError e(RuntimeError::SubscriptOutOfRange);
    EXPECT_EQ(e.number(), 9);
    EXPECT_EQ(e.description(), "Subscript out of range");
    EXPECT_EQ(RuntimeError(RuntimeError::FileNotFound).description(), "File not found");
}

}  // namespace
