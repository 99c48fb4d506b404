/*
 * Turns typed text into a number or none, without depending on the locale. The float reader builds
 * on the double reader and adds its own range check.
 */
#include "logreader/TypedNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

std::optional<double> ReadTypedDouble(const QString& text, qsizetype maxLength) {
    // The cut comes before trimming, so leading blanks count towards the limit.
    QString t = text.left(maxLength);
    const qsizetype comma = t.indexOf(u',');
    if (comma >= 0) t[comma] = u'.';
    QByteArray bytes = t.trimmed().toLatin1();
    // from_chars accepts no plus sign, so one is dropped. "+-5" keeps its plus and is therefore
    // refused, not read as -5.
    if (bytes.startsWith('+') && !bytes.startsWith("+-")) bytes.remove(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // Out of range leaves the value untouched: it would read as 0, a number nobody typed.
    if (end == bytes.constData() || error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<float> ReadTypedFloat(const QString& text, qsizetype maxLength) {
    const std::optional<double> value = ReadTypedDouble(text, maxLength);
    // Checked before the cast, because converting a double beyond the float range is undefined.
    if (!value || std::fabs(*value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*value);
}
