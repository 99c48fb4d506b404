/*
 * Checks how the recorder turns box texts into scale limits and samples into box texts, without
 * opening a window. For the limits, a test puts texts into a map of boxes, runs ReadScalePanel and
 * compares both the limit and the text left in the box. For the display, ShowRecorderValues
 * returns the texts to show and updates the extremes and the temperature unit, which the fixture
 * keeps from one call to the next, so the order of calls within a test matters. Number formats are
 * checked with a point and with a comma as separator.
 */
#include "monitor/RecorderValues.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class Boxes : public ScaleBoxes {
public:
    QString text(const char* box) const override {
        // A lookup with find() leaves the map unchanged, so a test can tell by count() whether a
        // box was ever written; an unknown box reads as an empty text.
        const auto it = texts.find(box);
        return it == texts.end() ? QString() : it->second;
    }
    void setText(const char* box, const QString& text) override { texts[box] = text; }
    std::map<std::string, QString> texts;
};

// Every case in a point and in a comma locale: the texts are written with "." and shown with
// the locale's separator.
QString Local(const char* text, QChar separator) {
    return QString(text).replace('.', separator);
}

const QChar kSeparators[] = {'.', ','};

TEST(ReadScalePanel, ClampsTheLimitsAndFillsEmptyBoxes) {
    struct Case {
        const char* box;
        const char* typed;
        // A pointer to member lets a single loop check a different limit for each row of the
        // table.
        float RecScale::*member;
        float value;
        const char* shown;
    };
    // Three outcomes are mixed here: a number outside its bounds moves to the nearer bound (300 to
    // 250), a text that is no number gives the default (abc to 100), and a valid text stays as
    // typed, blanks included.
    const Case cases[] = {
        {"txtSenTempHi", "300", &RecScale::SenTempHi, 250, "250"},
        {"txtSenTempHi", "abc", &RecScale::SenTempHi, 100, "100"},
        {"txtSenTempHi", " 45 ", &RecScale::SenTempHi, 45, " 45 "},
        {"txtSenTempHi", "250", &RecScale::SenTempHi, 250, "250"},  // the bounds are inclusive
        {"txtSenTempHi", "-25", &RecScale::SenTempHi, -20, "-20"},
        {"txtSenTempLo", "-60", &RecScale::SenTempLo, -50, "-50"},
        {"txtSenTempLo", "", &RecScale::SenTempLo, 0, "0"},
        {"txtEleTempHi", "251", &RecScale::EleTempHi, 250, "250"},
        {"txtLoop1mALo", "3", &RecScale::Loop1mALo, 3.5f, "3.5"},
        {"txtLoop1mALo", "", &RecScale::Loop1mALo, 4, "4"},
        {"txtLoop1mAHi", "23", &RecScale::Loop1mAHi, 22.5f, "22.5"},
        {"txtLoop1mAHi", "4", &RecScale::Loop1mAHi, 4, "4"},
        {"txtLoop2mAHi", "x", &RecScale::Loop2mAHi, 20, "20"},
        {"txtLoop1URV", "", &RecScale::Loop1URV, 2.5f, "2.5"},  // the recipe's range
        {"txtLoop1LRV", "-7.25", &RecScale::Loop1LRV, -7.25f, "-7.25"},
        {"txtLoop1URV", "-900", &RecScale::Loop1URV, -900, "-900"},  // taken unchecked
        {"txtLoop2URV", "?", &RecScale::Loop2URV, 40, "40"},
        {"txtLoop2LRV", "", &RecScale::Loop2LRV, 0.5f, "0.5"},
    };
    for (const QChar sep : kSeparators) {
        for (const Case& c : cases) {
            Boxes boxes;
            boxes.texts[c.box] = Local(c.typed, sep);
            RecScale scale;
            // The range passed in fills range boxes without a usable number: 2.5 for txtLoop1URV,
            // 40 for txtLoop2URV and 0.5 for txtLoop2LRV.
            ReadScalePanel(boxes, scale, {2.5f, 0.0f, 40.0f, 0.5f}, sep);
            EXPECT_FLOAT_EQ(scale.*c.member, c.value) << c.box << " '" << c.typed << "' " << sep.toLatin1();
            EXPECT_EQ(boxes.texts[c.box], Local(c.shown, sep)) << c.box << " '" << c.typed << "'";
        }
    }
    // In a comma locale a point is no separator: the text is no number.
    Boxes boxes;
    boxes.texts["txtLoop1mAHi"] = "12.5";
    RecScale scale;
    ReadScalePanel(boxes, scale, {}, ',');
    // The result is the default of 20, as for any unreadable text; 12.5 would mean that the point
    // had been accepted.
    EXPECT_FLOAT_EQ(scale.Loop1mAHi, 20);
}

// Without a recipe row the loop-1 limits keep their values and their boxes stay empty.
TEST(ReadScalePanel, ARecipeNumberWithoutARowLeavesTheLoop1LimitsAlone) {
    Boxes boxes;
    RecScale scale;
    // Values other than the defaults, so that an overwritten limit would show.
    scale.Loop1URV = 75;
    scale.Loop1LRV = 5;
    ReadScalePanel(boxes, scale, {}, '.');
    EXPECT_FLOAT_EQ(scale.Loop1URV, 75);
    EXPECT_FLOAT_EQ(scale.Loop1LRV, 5);
    // Tested with count(), since operator[] would create the entry it is looking for.
    EXPECT_EQ(boxes.texts.count("txtLoop1URV"), 0u);
    EXPECT_EQ(boxes.texts["txtSenTempHi"], "100");
}

TEST(ProcessValueField, TakesItsDecimalsFromTheSpan) {
    struct Case {
        float value;
        const char *lower, *upper;
        const char* field;
    };
    // A smaller span gives more decimals: 20000 gives one, 10000 two, 1000 three, 10 four, 1 five
    // and 0.05 six. A span at a round limit still belongs to the finer group. The field stays
    // eight characters wide, so 1234.5 on a span of 0.05 keeps three decimals. Limits that are no
    // numbers give six.
    const Case cases[] = {
        {12.3456f, "0", "100", "  12.346"},
        {15000.25f, "0", "20000", " 15000.3"},
        {0.123456f, "0", "0.05", "0.123456"},
        {0.123456f, "0", "0.5", " 0.12346"},
        {1234.5f, "0", "0.05", "1234.500"},
        {1.5f, "-", "-", "1.500000"},
        {1.5f, "0", "-", "1.500000"},
        {1.5f, "0", "10000", "    1.50"},
        {1.5f, "0", "1000", "   1.500"},
        {1.5f, "0", "10", "  1.5000"},
        {1.5f, "0", "1", " 1.50000"},
        {1.5f, "0", "0.1", " 1.50000"},  // a typed 0.1 is a little above 0.1
        {1.5f, "10", "0", "1.500000"},   // a negative span
        {-3.25f, " 0 ", " 100 ", "  -3.250"},
    };
    for (const QChar sep : kSeparators)
        for (const Case& c : cases)
            EXPECT_EQ(ProcessValueField(c.value, Local(c.lower, sep), Local(c.upper, sep), sep),
                      Local(c.field, sep))
                << c.value << " on " << c.lower << ".." << c.upper;
}

class ValueDisplay : public testing::Test {
protected:
    std::map<std::string, QString> show(QChar sep = '.') {
        std::map<std::string, QString> out;
        // A box missing from the result is one whose text stays as it is, which the tests check
        // with count().
        for (const auto& [box, text] : ShowRecorderValues(sample, extremes, tempUnit, sep)) out[box] = text;
        return out;
    }
    RecorderSample sample = [] {
        RecorderSample s;
        s.LowerRange = "0";
        s.UpperRange = "100";
        s.LowerRange2 = "-";
        s.UpperRange2 = "-";
        s.Stamp = "2026-01-15 10:00:01";
        s.TransferFunctionCode = 0;
        s.SenUnit = "NTU";
        s.Dynamic.PVValue = 12.3456f;
        s.Dynamic.SVValue = 23.44f;
        s.Dynamic.SVUnitsCode = 32;
        return s;
    }();
    RecorderExtremes extremes;
    QString tempUnit = "?";
};

TEST_F(ValueDisplay, FormatsTheValuesAndTheirUnits) {
    for (const QChar sep : kSeparators) {
        struct Case {
            float loop2Current;
            const char* shown;
        };
        // The loop-2 current is held between 3.9 and 20.5 mA for display, while the loop-1 current
        // of 3.5 mA is shown as measured.
        for (const Case& c : {Case{3.5f, "3.90 mA"}, Case{21.0f, "20.50 mA"}, Case{12.0f, "12.00 mA"}}) {
            sample.Loop2.Loop2Current = c.loop2Current;
            sample.Dynamic.LoopCurrent = 3.5f;
            auto t = show(sep);
            EXPECT_EQ(t["txtIout2"], Local(c.shown, sep));
            EXPECT_EQ(t["txtIout"], Local("3.50 mA", sep));
        }
        auto t = show(sep);
        EXPECT_EQ(t["txtPreVal"], Local("  12.346", sep));
        EXPECT_EQ(t["txtTempVal"], Local("23.4 °C", sep));
        EXPECT_EQ(t["txtTUmax"], "°C");
        // The second range is "-", so there is no span to go by and the value gets six decimals.
        EXPECT_EQ(t["txtLoop2Value"], Local("0.000000", sep));
        EXPECT_EQ(t["txtPuMax"], "FU");
        EXPECT_EQ(t["txtNowTime"], "2026-01-15 10:00:01");
    }
    // The °C comes from the earlier calls, kept in tempUnit.
    sample.Dynamic.SVUnitsCode = 7;  // neither code: the unit stays
    EXPECT_EQ(show()["txtEleTemp"], "0.0 °C");
    sample.TransferFunctionCode = 244;
    EXPECT_EQ(show()["txtPuMin"], "NTU");
    sample.TransferFunctionCode.reset();  // no recipe row: the unit boxes keep their texts
    EXPECT_EQ(show().count("txtPuMin"), 0u);
}

TEST_F(ValueDisplay, TheExtremesKeepTheTimeTheyWereFirstSeen) {
    auto t = show();
    EXPECT_EQ(t["txtPmax"], "  12.346");
    EXPECT_EQ(t["txtPmin"], "  12.346");
    EXPECT_EQ(t["txtPmaxTime"], "2026-01-15 10:00:01");
    EXPECT_EQ(t["txtTmin"], "23.4");
    EXPECT_EQ(t["txtTmaxTime"], "2026-01-15 10:00:01");

    // The later stamp would replace the earlier one if equal values counted as new extremes.
    sample.Stamp = "2026-01-15 10:00:02";
    t = show();  // equal values: nothing new
    EXPECT_EQ(t.count("txtPmax"), 0u);
    EXPECT_EQ(t.count("txtTminTime"), 0u);

    // 50 is a new maximum and 20 a new minimum, so one box of each pair is rewritten and the
    // opposite one is left out.
    sample.Dynamic.PVValue = 50;
    sample.Dynamic.SVValue = 20;
    t = show();
    EXPECT_EQ(t["txtPmax"], "  50.000");
    EXPECT_EQ(t["txtPmaxTime"], "2026-01-15 10:00:02");
    EXPECT_EQ(t.count("txtPmin"), 0u);
    EXPECT_EQ(t["txtTmin"], "20.0");
    EXPECT_FLOAT_EQ(extremes.PvMax, 50);
    // The extremes keep the full values, 12.3456 and 23.44, not the rounded ones from the boxes.
    EXPECT_FLOAT_EQ(extremes.PvMin, 12.3456f);
    EXPECT_FLOAT_EQ(extremes.TempMax, 23.44f);
}

}  // namespace
