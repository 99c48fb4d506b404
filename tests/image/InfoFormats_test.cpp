/*
 * Checks the texts that the info boxes show for numbers, temperatures and units. SpanText() takes
 * its decimals from the measuring span rather than from the value, whereas temperatures have one
 * decimal whatever their size. The last test runs InfoDisplayTexts() over a set of values to see
 * the formats applied to the right boxes.
 */
#include <gtest/gtest.h>

#include "image/InfoFormats.h"
#include "image/QStringPrinter.h"

namespace {

// The order differs from that of SpanText(), which takes the value first and then the limits.
struct SpanCase {
    float lower, upper, value;
    const char* want;
};

class SpanFormat : public testing::TestWithParam<SpanCase> {};

TEST_P(SpanFormat, ChoosesDecimalsBySpanAndFillsEightCharacters) {
    const SpanCase& c = GetParam();
    EXPECT_EQ(SpanText(c.value, c.lower, c.upper, '.'), c.want) << c.lower << ".." << c.upper;
}

// Decimals grow as the span shrinks: one above 10000, two at 10000, three at 1000, four at 10,
// five at 1 and six at 0.1, zero or a negative span. At most seven significant digits are kept:
// with a span of 45.678, -12345.678 becomes "-12345.68", and cutting that to eight characters
// leaves "-12345.6".
INSTANTIATE_TEST_SUITE_P(
    Spans, SpanFormat,
    testing::Values(SpanCase{0, 20000, 25, "    25.0"}, SpanCase{0, 10000, 25, "   25.00"},  // exactly 10000
                    SpanCase{0, 1000, 25, "  25.000"}, SpanCase{0, 100, 1.5f, "   1.500"},
                    SpanCase{0, 10, 1.5f, "  1.5000"},                                       // exactly 10
                    SpanCase{0, 1, 0.5f, " 0.50000"}, SpanCase{0, 0.1f, 0.05f, "0.050000"},  // exactly 0.1
                    SpanCase{0, 0, 0, "0.000000"}, SpanCase{10, 5, 3, "3.000000"},  // a negative span
                    SpanCase{0, 20000, -2.25f, "    -2.3"}, SpanCase{0, 1500, 1234.567f, " 1234.57"},
                    SpanCase{-12345.678f, -12300, -12345.678f, "-12345.6"},
                    // Nine characters: the box keeps the first eight. The single is 1234567.75,
                    // whose seven significant digits are 1234568.
                    SpanCase{0, 20000, 1234567.8f, "1234568."}));

TEST(InfoFormats, UsesTheLocaleSeparator) {
    EXPECT_EQ(SpanText(25, 0, 1000, ','), "  25,000");
    EXPECT_EQ(TemperatureText(25.37f, ','), "25,4");
}

TEST(InfoFormats, TemperaturesHaveOneDecimalAndNoField) {
    EXPECT_EQ(TemperatureText(25.37f, '.'), "25.4");
    EXPECT_EQ(TemperatureText(0, '.'), "0.0");
    EXPECT_EQ(TemperatureText(-40.25f, '.'), "-40.3");  // a half goes away from zero
    // Rounding to zero must also drop the minus sign.
    EXPECT_EQ(TemperatureText(-0.01f, '.'), "0.0");
    EXPECT_EQ(TemperatureText(123456.0f, '.'), "123456.0");
    EXPECT_EQ(TemperatureText(99.96f, '.'), "100.0");
}

TEST(InfoFormats, TemperatureUnitByCode) {
    // The blank before Celsius is part of the expected text.
    EXPECT_EQ(TemperatureUnitText(32), " Celsius");
    EXPECT_EQ(TemperatureUnitText(33), "Fahrenheit");
    EXPECT_EQ(TemperatureUnitText(0), "");
    EXPECT_EQ(TemperatureUnitText(35), "");
}

TEST(InfoFormats, DisplayTextsOfTheBoxes) {
    InfoValues v;
    v.LowerSensorLimit = 0;
    v.UpperSensorLimit = 4000;
    v.SensorMinSpan = 10;
    v.PSmin = 12.5f;
    v.PSmax = 3999;
    v.PSTempMin = 18.44f;
    v.SVUnitsCode = 33;
    v.FinalAssemblyNumber = 12345;
    v.FirmwareDate = 20130909;
    v.SelectionCode = "NQAHS211H0T144G1        ";
    v.SenUnit = "FU";
    InfoTexts t = InfoDisplayTexts(v, '.');
    // The sensor span of 4000 gives two decimals, and the minimum span and both PS values follow
    // it too.
    EXPECT_EQ(t.txtSen_Upper, " 4000.00");
    EXPECT_EQ(t.txtSen_MinSpan, "   10.00");
    EXPECT_EQ(t.txtPSmin, "   12.50");
    EXPECT_EQ(t.txtPSmax, " 3999.00");
    EXPECT_EQ(t.txtPStempMin, "18.4");
    EXPECT_EQ(t.txtPStempUnit, "Fahrenheit");
    EXPECT_EQ(t.txtCaseTempUnit, "Fahrenheit");
    // A blank stands where a negative number has its sign, hence " 12345" here but "-1" below.
    EXPECT_EQ(t.txtFinal, " 12345");
    EXPECT_EQ(t.txtCPUFirmwareRev, "20130909");
    EXPECT_EQ(t.txtSen_Lo_Unit, "FU");
    // Position 14 of the code is 4, and the prefix NQA makes it name three wavelengths.
    EXPECT_EQ(t.construction.LedType, "4:  880nm / 640nm / 540nm");

    v.FinalAssemblyNumber = -1;
    EXPECT_EQ(InfoDisplayTexts(v, '.').txtFinal, "-1");
}

}  // namespace
