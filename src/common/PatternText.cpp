/*
 * Rounds to as many decimals as the pattern has places, then trims the optional zeros and puts in
 * the caller's separator last, because the steps before it look for a point.
 */
#include "common/PatternText.h"

#include <algorithm>
#include <cmath>

QString PatternText(double value, QStringView pattern, QChar decimalSeparator) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");

    const qsizetype point = pattern.indexOf(u'.');
    const QStringView decimals = point < 0 ? QStringView() : pattern.mid(point + 1);
    const int places = static_cast<int>(decimals.size());
    const int required = static_cast<int>(decimals.count(u'0'));

    QString text = QString::number(value, 'f', places);
    // A value that rounds to zero shows no sign.
    if (text.startsWith(u'-') &&
        std::all_of(text.begin() + 1, text.end(), [](QChar c) { return c == u'0' || c == u'.'; }))
        text.remove(0, 1);
    if (point < 0) return text;
    if (places == 0) return text + decimalSeparator;

    const qsizetype dot = text.indexOf(u'.');
    // With "0.0##" the value 2.5 is first "2.500"; one digit is required, so the two zeros behind
    // it go and "2.5" is left.
    qsizetype end = text.size();
    while (end > dot + 1 + required && text[end - 1] == u'0') --end;
    text.truncate(end);
    text[dot] = decimalSeparator;
    return text;
}
