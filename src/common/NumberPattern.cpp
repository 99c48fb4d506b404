#include "common/NumberPattern.h"

#include <QByteArray>
#include <cmath>
#include <cstdio>

QString FixedPointText(double value, int decimals, QChar decimalSeparator) {
    if (!std::isfinite(value)) return QString::number(value);
    // Rounded on the exact decimal expansion, so that a half is a half (a single's expansion
    // ends well within these places) and goes away from zero.
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.160f", std::fabs(value));
    QByteArray digits(exact);
    const qsizetype point = digits.indexOf('.');
    const bool up = digits.at(point + 1 + decimals) >= '5';
    digits.truncate(point + 1 + decimals);
    digits.remove(point, 1);
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0)
            digits[i] = char(digits[i] + 1);
        else
            digits.prepend('1');
    }
    QString text = QString::fromLatin1(digits);
    if (decimals > 0) text.insert(text.size() - decimals, decimalSeparator);
    const bool zero = digits.count('0') == digits.size();
    if (value < 0 && !zero) text.prepend('-');
    return text;
}

QString PatternText(double value, QStringView pattern, QChar decimalSeparator) {
    const qsizetype point = pattern.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const QStringView whole = point < 0 ? pattern : pattern.left(point);
    const int shownDigits = int(whole.count(u'0'));
    QString text = FixedPointText(value, decimals, decimalSeparator);
    const bool negative = text.startsWith(u'-');
    const qsizetype digitsStart = negative ? 1 : 0;
    const qsizetype intDigits =
        (decimals > 0 ? text.indexOf(decimalSeparator, digitsStart) : text.size()) - digitsStart;
    if (intDigits < shownDigits) text.insert(digitsStart, QString(shownDigits - intDigits, u'0'));
    if (shownDigits == 0 && text.mid(digitsStart, intDigits) == u"0" && decimals > 0)
        text.remove(digitsStart, 1);
    // Trailing zeros in the places of optional decimals go.
    for (qsizetype place = decimals; place > 0 && pattern[point + place] == u'#' && text.endsWith(u'0');
         --place)
        text.chop(1);
    // A separator with no decimal after it reads as a cut-off number ("50. %"): it goes too.
    if (decimals > 0 && text.endsWith(decimalSeparator)) text.chop(1);
    return text;
}

QString FieldText(const QString& text, int width) {
    return text.size() >= width ? text.left(width) : text.rightJustified(width, u' ');
}
