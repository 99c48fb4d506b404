/*
 * Turns the scale panel's texts into scale limits, and one sample into the texts of the value
 * display. Both paths work on what is passed in, without touching a window: the panel is read
 * through the ScaleBoxes interface, while the display comes back as an ordered list of box names
 * and texts. What must last between samples, the extremes and the temperature unit text, belongs
 * to the caller and is updated through references. Range texts pass through the same number parser
 * in both paths, so a box without a readable number is recognised alike in each.
 */
#include "monitor/RecorderValues.h"

#include <algorithm>

#include "common/NumberPattern.h"
#include "common/NumberText.h"

namespace {

enum class Fallback { Fixed, Loop1URV, Loop1LRV, Loop2URV, Loop2LRV };

// One row ties a box to the RecScale member it fills, through a member pointer, so a single loop
// serves all rows. `fixed` counts only with Fallback::Fixed, and a row without bounds takes a
// number of any size.
struct ScaleBox {
    const char* box;
    float RecScale::*member;
    Fallback fallback;
    float fixed;  // the default of a Fixed box
    std::optional<std::pair<float, float>> bounds;
};

// Each pair is {lower, upper}, the order in which ReadScalePanel unpacks it; both ends are
// themselves allowed values.
constexpr std::pair<float, float> kTempHi{-20.0f, 250.0f};
constexpr std::pair<float, float> kTempLo{-50.0f, 200.0f};
constexpr std::pair<float, float> kMaHi{4.0f, 22.5f};
constexpr std::pair<float, float> kMaLo{3.5f, 20.0f};

// In the order the panel is read.
const ScaleBox kScaleBoxes[] = {
    {"txtSenTempHi", &RecScale::SenTempHi, Fallback::Fixed, 100, kTempHi},
    {"txtSenTempLo", &RecScale::SenTempLo, Fallback::Fixed, 0, kTempLo},
    {"txtEleTempHi", &RecScale::EleTempHi, Fallback::Fixed, 100, kTempHi},
    {"txtEleTempLo", &RecScale::EleTempLo, Fallback::Fixed, 0, kTempLo},
    {"txtLoop1URV", &RecScale::Loop1URV, Fallback::Loop1URV, 0, std::nullopt},
    {"txtLoop1LRV", &RecScale::Loop1LRV, Fallback::Loop1LRV, 0, std::nullopt},
    {"txtLoop1mAHi", &RecScale::Loop1mAHi, Fallback::Fixed, 20, kMaHi},
    {"txtLoop1mALo", &RecScale::Loop1mALo, Fallback::Fixed, 4, kMaLo},
    {"txtLoop2URV", &RecScale::Loop2URV, Fallback::Loop2URV, 0, std::nullopt},
    {"txtLoop2LRV", &RecScale::Loop2LRV, Fallback::Loop2LRV, 0, std::nullopt},
    {"txtLoop2mAHi", &RecScale::Loop2mAHi, Fallback::Fixed, 20, kMaHi},
    {"txtLoop2mALo", &RecScale::Loop2mALo, Fallback::Fixed, 4, kMaLo},
};

// Gives none only when the fallbacks hold no loop 1 range; the caller then leaves both member and
// box as they were.
std::optional<float> FallbackOf(const ScaleBox& b, const ScaleFallbacks& f) {
    switch (b.fallback) {
        case Fallback::Fixed:
            return b.fixed;
        case Fallback::Loop1URV:
            return f.Loop1URV;
        case Fallback::Loop1LRV:
            return f.Loop1LRV;
        case Fallback::Loop2URV:
            return f.Loop2URV;
        case Fallback::Loop2LRV:
            return f.Loop2LRV;
    }
    return std::nullopt;
}

// Spaces alone count as empty. The separator is passed as a one-character view of this function's
// own parameter, which lives until the call returns.
std::optional<float> NumberIn(const QString& text, QChar separator) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return TrySingle(trimmed, QStringView(&separator, 1));
}

QString Current(float mA, QChar separator) {
    return PatternText(mA, u"##0.00", separator) + " mA";
}

QString Temperature(float t, QChar separator) {
    return PatternText(t, u"##0.0", separator);
}

}  // namespace

void ReadScalePanel(ScaleBoxes& boxes, RecScale& scale, const ScaleFallbacks& fallbacks, QChar separator) {
    for (const ScaleBox& b : kScaleBoxes) {
        float& member = scale.*b.member;
        if (const auto v = NumberIn(boxes.text(b.box), separator)) {
            member = *v;
            // An unbounded range limit is taken as typed and its box is not rewritten.
            if (!b.bounds) continue;
            const auto [lower, upper] = *b.bounds;
            // With bounds -20 to 250, a typed 300 is stored as 250 and the box then shows 250, so
            // that panel and scale agree. Since lower is less than upper in each pair, at most one
            // of the two corrections applies.
            if (member > upper) {
                member = upper;
                boxes.setText(b.box, SingleText(upper, separator));
            }
            if (member < lower) {
                member = lower;
                boxes.setText(b.box, SingleText(lower, separator));
            }
        } else if (const auto d = FallbackOf(b, fallbacks)) {
            // Defaults skip the clamp; the fixed ones in the table already lie within their rows'
            // bounds.
            member = *d;
            boxes.setText(b.box, SingleText(*d, separator));
        }
    }
}

// The comparisons are strict, so a span of exactly 10 gives four decimals, not three. A zero or
// negative span falls through to six.
int RecorderDecimals(float span) {
    // The thresholds are decimal numbers: a span typed as 0.1 is a little above the double 0.1.
    const double s = span;
    if (s > 10000) return 1;
    if (s > 1000) return 2;
    if (s > 10) return 3;
    if (s > 1) return 4;
    if (s > 0.1) return 5;
    return 6;
}

// Boxes holding 0 and 250 give a span of 250 and so three decimals: 12.5 becomes 12.500 within the
// field.
QString ProcessValueField(float value, const QString& lowerBox, const QString& upperBox, QChar separator) {
    const auto lower = NumberIn(lowerBox, separator);
    const auto upper = NumberIn(upperBox, separator);
    const float span = lower && upper ? *upper - *lower : 0.0f;
    return FieldText(FixedPointText(value, RecorderDecimals(span), separator), 8);
}

std::vector<std::pair<const char*, QString>> ShowRecorderValues(const RecorderSample& s, RecorderExtremes& x,
                                                                QString& tempUnitText, QChar sep) {
    std::vector<std::pair<const char*, QString>> out;
    const float pv = s.Dynamic.PVValue;
    const QString field = ProcessValueField(pv, s.LowerRange, s.UpperRange, sep);
    out.emplace_back("txtPreVal", field);
    // Strict comparison keeps the time at which an extreme was first reached when the same value
    // returns. Maximum and minimum are tested separately, because one sample can set both.
    if (pv > x.PvMax) {
        x.PvMax = pv;
        out.emplace_back("txtPmax", field);
        out.emplace_back("txtPmaxTime", s.Stamp);
    }
    if (pv < x.PvMin) {
        x.PvMin = pv;
        out.emplace_back("txtPmin", field);
        out.emplace_back("txtPminTime", s.Stamp);
    }
    // Without a code neither unit box is listed, so both keep their text.
    if (s.TransferFunctionCode) {
        const QString unit = HasRecipeUnit(*s.TransferFunctionCode) ? s.SenUnit : QStringLiteral("FU");
        out.emplace_back("txtPuMin", unit);
        out.emplace_back("txtPuMax", unit);
    }
    out.emplace_back("txtIout", Current(s.Dynamic.LoopCurrent, sep));
    // Only the shown text is limited: a second loop current of 21.3 reads 20.50 mA, while the
    // sample stays unchanged. The first loop's current is shown without a limit.
    out.emplace_back("txtIout2", Current(std::clamp(s.Loop2.Loop2Current, 3.9f, 20.5f), sep));
    // Any other code leaves the text from earlier. This must come before the temperature texts
    // below, which append it.
    if (s.Dynamic.SVUnitsCode == 32) tempUnitText = QStringLiteral("\u00B0C");
    if (s.Dynamic.SVUnitsCode == 33) tempUnitText = QStringLiteral("\u00B0F");
    out.emplace_back("txtTempVal", Temperature(s.Dynamic.SVValue, sep) + ' ' + tempUnitText);
    out.emplace_back("txtEleTemp", Temperature(s.Dynamic.TVValue, sep) + ' ' + tempUnitText);
    out.emplace_back("txtTUmax", tempUnitText);
    out.emplace_back("txtTUmin", tempUnitText);
    out.emplace_back("txtLoop2Value", ProcessValueField(s.Loop2.PV2Value, s.LowerRange2, s.UpperRange2, sep));
    // The temperature extremes follow SVValue alone; TVValue is displayed but never enters them.
    const float sv = s.Dynamic.SVValue;
    if (sv > x.TempMax) {
        x.TempMax = sv;
        out.emplace_back("txtTmax", Temperature(sv, sep));
        out.emplace_back("txtTmaxTime", s.Stamp);
    }
    if (sv < x.TempMin) {
        x.TempMin = sv;
        out.emplace_back("txtTmin", Temperature(sv, sep));
        out.emplace_back("txtTminTime", s.Stamp);
    }
    out.emplace_back("txtNowTime", s.Stamp);
    return out;
}

bool HasRecipeUnit(std::int16_t code) {
    return code == 4 || code == 5 || code == 244 || code == 245;
}

QString RecipeBoxText(const RecorderRecipe& row, int number) {
    return row.RecipeName + " No.: " + QString::number(number);
}
