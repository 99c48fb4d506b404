#include "common/NumberPattern.h"

#include <QByteArray>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The magnitude of a double in plain decimal form, exact (a double's expansion ends well
// within these places), so that a half is a half.
QByteArray ExactDigits(double value) {
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.160f", std::fabs(value));
    return QByteArray(exact);
}

// The magnitude of a single in plain decimal form, from its seven significant digits: what a
// single holds beyond them is not part of the value it stands for.
QByteArray SevenDigits(float value) {
    char e[32];
    std::snprintf(e, sizeof e, "%.6e", std::fabs(static_cast<double>(value)));  // d.dddddde+XX
    const QByteArray mantissa = QByteArray(1, e[0]) + QByteArray(e + 2, 6);
    const int exponent = std::atoi(std::strchr(e, 'e') + 1);
    if (exponent < 0) return "0." + QByteArray(-exponent - 1, '0') + mantissa;
    if (exponent >= 6) return mantissa + QByteArray(exponent - 6, '0') + ".0";
    return mantissa.left(exponent + 1) + "." + mantissa.mid(exponent + 1);
}

// `digits` ("123.45", at least one digit on each side of the point) rounded to `decimals`
// places, halves away from zero.
QString RoundedText(QByteArray digits, bool negative, int decimals, QChar decimalSeparator) {
    const qsizetype point = digits.indexOf('.');
    const qsizetype places = digits.size() - point - 1;
    if (places <= decimals) digits.append(QByteArray(decimals + 1 - places, '0'));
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
    if (negative && !zero) text.prepend('-');
    return text;
}

QString ByPattern(QString text, QStringView pattern, QChar decimalSeparator) {
    const qsizetype point = pattern.indexOf(u'.');
    const int decimals = point < 0 ? 0 : int(pattern.size() - point - 1);
    const QStringView whole = point < 0 ? pattern : pattern.left(point);
    const int shownDigits = int(whole.count(u'0'));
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

int PatternDecimals(QStringView pattern) {
    const qsizetype point = pattern.indexOf(u'.');
    return point < 0 ? 0 : int(pattern.size() - point - 1);
}

}  // namespace

QString FixedPointText(double value, int decimals, QChar decimalSeparator) {
    if (!std::isfinite(value)) return QString::number(value);
    return RoundedText(ExactDigits(value), value < 0, decimals, decimalSeparator);
}

QString FixedPointText(float value, int decimals, QChar decimalSeparator) {
    if (!std::isfinite(value)) return QString::number(value);
    return RoundedText(SevenDigits(value), value < 0, decimals, decimalSeparator);
}

QString PatternText(double value, QStringView pattern, QChar decimalSeparator) {
    return ByPattern(FixedPointText(value, PatternDecimals(pattern), decimalSeparator), pattern,
                     decimalSeparator);
}

QString PatternText(float value, QStringView pattern, QChar decimalSeparator) {
    return ByPattern(FixedPointText(value, PatternDecimals(pattern), decimalSeparator), pattern,
                     decimalSeparator);
}

QString FieldText(const QString& text, int width) {
    return text.size() >= width ? text.left(width) : text.rightJustified(width, u' ');
}
