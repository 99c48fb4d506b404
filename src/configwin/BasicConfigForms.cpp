/*
 * Converts between the transmitter's values and the texts of the basic configuration window,
 * without touching the link or keeping state. Typed numbers go through TypedNumber, which turns a
 * parse error into an empty optional. LiveBasicValues and FileBasicValues bring both sources into
 * one form, so that the display step need not know which it shows.
 */
#include "configwin/BasicConfigForms.h"

#include <cmath>

#include "common/FixedText.h"
#include "common/NumberText.h"
#include "link/LiveDeviceData.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"

namespace {

template <std::size_t N>
std::string FixedUpper(const QString& box, std::string_view whenEmpty) {
    // Upper-casing comes before the cut to N characters because it can lengthen a text: "ß"
    // becomes "SS".
    FixedText<N> fixed(platform::UnicodeToAnsi(box.trimmed().toUpper()));
    if (fixed.view().find_first_not_of(' ') == std::string_view::npos) fixed = whenEmpty;
    return fixed.str();
}

}  // namespace

QString DampingTenthsText(float damping, QChar decimalSeparator) {
    // In double precision the product for 2.45f would be about 24.5000005, no longer a half, and
    // would round up to 2.5.
    const float tenths = damping * 10.0f;  // single precision: 2.45f gives 24.5, shown 2.4
    const float shown = float(RoundHalfEven(double(tenths))) / 10.0f;
    return SingleText(shown, decimalSeparator);
}

QString DampingFullText(float damping) {
    const QString text = SingleText(damping, '.');
    return text.startsWith('-') ? text : " " + text;
}

int AverageIndexFor(int measCycles) {
    for (std::size_t i = 0; i < kAverageCycles.size(); ++i)
        if (kAverageCycles[i] == measCycles) return int(i);
    // Index 3 stands for 10 measurements, the same value MeasCyclesForIndex gives for no
    // selection.
    return 3;
}

std::int16_t MeasCyclesForIndex(int index) {
    if (index < 0 || index >= int(kAverageCycles.size())) return 10;
    return kAverageCycles[std::size_t(index)];
}

std::int16_t ShortAverageListFor(int appType) {
    return appType > 127 ? 0 : -1;
}

std::string TagForWrite(const QString& box) {
    return FixedUpper<8>(box, "SMART");
}

std::string DescriptorForWrite(const QString& box) {
    return FixedUpper<16>(box, "X");
}

std::string MessageForWrite(const QString& box) {
    return FixedUpper<32>(box, "");
}

std::optional<double> TypedNumber(const QString& text, QChar decimalSeparator) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    try {
        const double v = ParseNumber(trimmed, QString(decimalSeparator));
        if (std::isfinite(v)) return v;
    } catch (const RuntimeError&) {
    }
    return std::nullopt;
}

std::optional<std::int16_t> LedCurrentToWrite(double typed) {
    // NaN fails the comparison, so the negated test refuses it too.
    if (!(typed > 0 && typed <= 101)) return std::nullopt;
    const double rounded = RoundHalfEven(typed);
    // 0.5 rounds to the even 0 and is refused; 0.6 gives 1.
    if (rounded < 1) return std::nullopt;
    return std::int16_t(rounded);
}

std::optional<std::uint8_t> DateByte(const QString& box, QChar decimalSeparator, int min, int max,
                                     int offset) {
    const std::optional<double> v = TypedNumber(box, decimalSeparator);
    // The range test comes before the conversion to int, which is undefined for a double too large
    // for it. With offset 1900 the year 2024 gives 124; min and max less offset must stay within 0
    // to 255.
    if (!v || *v != std::floor(*v) || *v < min || *v > max) return std::nullopt;
    return std::uint8_t(int(*v) - offset);
}

BasicValues LiveBasicValues(const LiveDeviceData& live, const ConfigImage& image) {
    BasicValues v;
    const PrimaryOutputInfo& out = live.PrimaryOutputInfo;
    v.DampingValue = out.DampingValue;
    v.AlarmSelectCode = out.AlarmSelectCode;
    v.WriteProtectCode = out.WriteProtectCode;
    v.SVUnitsCode = live.DynamicVariables.SVUnitsCode;
    // The averaging comes from the image, where ReadAveragingAndLed stores it, not from the live
    // data.
    v.MeasCycles = image.Values.MeasCycles;
    v.Tag = platform::AnsiToUnicode(live.HartTextInfo.Tag);
    v.Descriptor = platform::AnsiToUnicode(live.HartTextInfo.Descriptor);
    v.Message = platform::AnsiToUnicode(live.HartTextInfo.Message);
    v.Hadate = live.HartTextInfo.Hadate;
    return v;
}

BasicValues FileBasicValues(const CfgFileValues& file) {
    BasicValues v;
    v.DampingValue = file.DampingValue;
    v.AlarmSelectCode = file.AlarmSelectCode;
    v.WriteProtectCode = file.WriteProtectValue;
    v.SVUnitsCode = file.SVUnitsCode;
    v.MeasCycles = file.MeasCycles;
    v.Tag = file.Tag;
    v.Descriptor = file.Descriptor;
    v.Message = file.Message;
    v.Hadate = file.Hadate;
    return v;
}

QStringList AverageEntries(bool withBlank, int count) {
    // count may be at most the size of kAverageCycles. The division is exact for its entries: 20
    // gives "5Hz".
    QStringList entries;
    for (int i = 0; i < count; ++i)
        entries << QString("%1%2Hz").arg(100 / kAverageCycles[std::size_t(i)]).arg(withBlank ? " " : "");
    return entries;
}

QString MeasuredUnitText(std::int16_t code) {
    static const std::pair<std::int16_t, const char16_t*> kUnits[] = {
        {1, u"InH2O"}, {2, u"InHg"}, {3, u"FtH2O"}, {4, u"mmH2O"}, {5, u"mmHg"},
        {6, u"psi"},   {7, u"bar"},  {8, u"mbar"},  {9, u"g/cm²"}, {10, u"kg/cm²"},
        {11, u"Pa"},   {12, u"kPa"}, {13, u"torr"}, {14, u"ATM"},  {237, u"MPa"},
    };
    for (const auto& [c, text] : kUnits)
        if (c == code) return QString::fromUtf16(text);
    // MeasureTry takes an empty text as the sign to keep the unit it had.
    return {};
}
