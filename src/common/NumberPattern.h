#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Numbers shown by a picture of digits, as the windows' display fields always had them:
// "##0.00", "##0.0", "###0.0", "0.000000", "0.0######". A "0" before the point is a digit that is
// always shown, a "#" one shown only when the number has it; each character after the point is one
// decimal, a "0" always shown, a "#" dropped when it is a trailing zero, and the separator
// dropped when no decimal follows it (50 in "0.#" is "50"). The value is rounded half away from zero and
// the point becomes `decimalSeparator`.

// `value` rounded to `decimals` places, halves away from zero; at least one digit before the
// separator, no separator when `decimals` is 0.
QString FixedPointText(double value, int decimals, QChar decimalSeparator);
// A single is rounded from its seven significant digits, so that it shows none of the digits
// beyond its precision (12.3f with seven decimals is "12.3000000", not "12.3000002").
QString FixedPointText(float value, int decimals, QChar decimalSeparator);

// `value` by `pattern` (digits as above, nothing else); a single from its seven significant
// digits, as FixedPointText.
QString PatternText(double value, QStringView pattern, QChar decimalSeparator);
QString PatternText(float value, QStringView pattern, QChar decimalSeparator);

// `text` right-aligned in a field of exactly `width` characters: blanks before a shorter text,
// only the first `width` characters of a longer one.
QString FieldText(const QString& text, int width);
