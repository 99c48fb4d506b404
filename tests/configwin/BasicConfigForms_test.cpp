/*
 * Checks the conversions between what the basic configuration forms show or take as text and the
 * values meant for the transmitter. Each test calls free functions with literal input and compares
 * the results, so neither a window nor a link is set up and the tests share no state.
 */
#include <gtest/gtest.h>

#include "configwin/BasicConfigForms.h"
#include "image/QStringPrinter.h"

namespace {

struct DampingCase {
    float damping;
    const char* tenths;
    const char* tenthsComma;
};

// 2.45f is slightly above 2.45, but times ten in single precision it becomes exactly 24.5, which
// rounds to the even 24 and gives "2.4". In double precision the product would stay above 24.5 and
// give "2.5".
TEST(BasicConfigForms, DampingTenthsAreFormedInSinglePrecisionAndRoundHalvesToEven) {
    const DampingCase cases[] = {
        {2.45f, "2.4", "2,4"}, {2.55f, "2.6", "2,6"}, {0.35f, "0.4", "0,4"},
        {0.05f, "0", "0"},     {12.0f, "12", "12"},
    };
    for (const DampingCase& c : cases) {
        EXPECT_EQ(DampingTenthsText(c.damping, '.'), c.tenths) << c.damping;
        EXPECT_EQ(DampingTenthsText(c.damping, ','), c.tenthsComma) << c.damping;
    }
    // The display step keeps full precision and a point whatever the locale.
    EXPECT_EQ(DampingFullText(2.45f), " 2.45");
    EXPECT_EQ(DampingFullText(0.0f), " 0");
}

TEST(BasicConfigForms, AveragingListMapsMeasCyclesBothWays) {
    // 7 and 0 are not in the list and fall back to index 3, the entry for 10 cycles.
    const std::pair<int, int> shown[] = {{100, 0}, {50, 1}, {20, 2}, {10, 3}, {5, 4}, {2, 5}, {7, 3}, {0, 3}};
    for (const auto& [cycles, index] : shown) EXPECT_EQ(AverageIndexFor(cycles), index) << cycles;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(AverageIndexFor(MeasCyclesForIndex(i)), i);
    EXPECT_EQ(MeasCyclesForIndex(-1), 10);  // no selection
    EXPECT_EQ(ShortAverageListFor(127), -1);
    EXPECT_EQ(ShortAverageListFor(128), 0);
    EXPECT_EQ(YearFromByte(116), 2016);
}

TEST(BasicConfigForms, TextsForTheTransmitterAreTrimmedUpperCaseAndFixedLength) {
    EXPECT_EQ(TagForWrite("ab"), "AB      ");
    EXPECT_EQ(TagForWrite(""), "SMART   ");
    EXPECT_EQ(TagForWrite("   "), "SMART   ");
    // Trimming comes before the cut to eight characters, so the blank after "LINE-12" is the one
    // inside the text.
    EXPECT_EQ(TagForWrite(" line-12 long"), "LINE-12 ");
    EXPECT_EQ(DescriptorForWrite(""), "X" + std::string(15, ' '));
    EXPECT_EQ(DescriptorForWrite("abcdefghijklmnopqrst"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(MessageForWrite(""), std::string(32, ' '));
    EXPECT_EQ(MessageForWrite(" hello "), "HELLO" + std::string(27, ' '));
}

TEST(BasicConfigForms, LedCurrentIsRoundedAndNeverZero) {
    const std::pair<double, int> written[] = {{100.5, 100}, {99.5, 100}, {101, 101}, {1.5, 2}, {2.5, 2}};
    for (const auto& [typed, percent] : written) EXPECT_EQ(LedCurrentToWrite(typed), percent) << typed;
    // 101.2 would round to 101 but is still refused, so the upper limit holds for the typed value.
    // 0.5 rounds to the even 0 and is refused as well.
    for (double refused : {101.2, 0.4, 0.5, 0.0, -5.0, 1e9})
        EXPECT_EQ(LedCurrentToWrite(refused), std::nullopt) << refused;
}

TEST(BasicConfigForms, TypedNumbersFollowTheLocale) {
    EXPECT_EQ(TypedNumber(" 2.5 ", '.'), 2.5);
    EXPECT_EQ(TypedNumber("2,5", ','), 2.5);
    EXPECT_EQ(TypedNumber("2.5", ','), std::nullopt);  // never a thousands separator
    for (const char* text : {"", "  ", "?", "1a", "abc"})
        EXPECT_EQ(TypedNumber(text, '.'), std::nullopt) << text;
}

TEST(BasicConfigForms, DateBoxesMustHoldAWholeNumberThatFitsItsByte) {
    EXPECT_EQ(DateByte(" 15", '.', 0, 255, 0), 15);
    // The last argument is subtracted to form the byte: 2026 - 1900 = 126.
    EXPECT_EQ(DateByte("2026", '.', 1900, 2155, 1900), 126);
    EXPECT_EQ(DateByte("2155", '.', 1900, 2155, 1900), 255);
    for (const char* day : {"300", "-1", "1.5", "", "x"})
        EXPECT_EQ(DateByte(day, '.', 0, 255, 0), std::nullopt) << day;
    for (const char* year : {"1899", "2156", "26"})
        EXPECT_EQ(DateByte(year, '.', 1900, 2155, 1900), std::nullopt) << year;
}

}  // namespace
