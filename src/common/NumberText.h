#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <cmath>
#include <concepts>
#include <limits>
#include <optional>

#include "common/RuntimeError.h"

// Numbers to text and back, in the forms the stored files and the transmitter's memory texts
// have always had. Nothing here depends on the C library's locale: the decimal separator is
// always given by the caller.

// A single-precision value as text: at most seven significant digits, no trailing zeros and no
// trailing separator, `decimalSeparator` between the integer and the fraction; positional for
// decimal exponents -4 to 6, otherwise mantissa, "E", sign and at least two exponent digits
// ("1E+07", "1.5E-05"). Negative zero is "0"; NaN and the infinities are "NaN", "Inf", "-Inf".
QString SingleText(float value, QChar decimalSeparator);

// The plain text of a single: SingleText with a point, and a blank before a number that is not
// negative (" 12.5", "-3").
QString PlainNumberText(float value);

// An integer as plain digits, with a minus sign when negative.
QString IntegerText(long long value);

// The number a text begins with, as the old BASIC Val read it: blanks, tabs and line feeds are
// skipped wherever they stand, then an optional sign, digits with one of `decimalSeparators`
// as the decimal separator, and an optional exponent ("E" or "D", optional sign, digits).
// Reading stops at the first character that does not fit; a text that does not begin with a
// number gives 0. A number beyond the range of a double raises RuntimeError 6 (overflow).
double LeadingNumber(QStringView text, QStringView decimalSeparators = u".");

// The whole text as a number: surrounding blanks allowed, then an optional sign, digits with
// one of `decimalSeparators`, and an optional exponent. Anything else raises RuntimeError 13
// (type mismatch); a number beyond the range of a double raises RuntimeError 6.
double ParseNumber(QStringView text, QStringView decimalSeparators);

// A double narrowed to single precision; beyond the single range RuntimeError 6.
float ToSingle(double value);

// ParseNumber, then ToSingle.
inline float ParseSingle(QStringView text, QStringView decimalSeparators) {
    return ToSingle(ParseNumber(text, decimalSeparators));
}

// ParseSingle for a text that may hold no number: none when it does not, or when the number is
// beyond the single range or not finite.
std::optional<float> TrySingle(QStringView text, QStringView decimalSeparators);

// Rounds to the nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
inline double RoundHalfEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5) return below + 1;
    if (fraction < 0.5) return below;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// RoundHalfEven into an integer type; outside the type's range (or NaN) RuntimeError 6.
template <std::integral T>
T RoundToInteger(double value) {
    static_assert(sizeof(T) <= 4, "the range test is exact only for types a double holds whole");
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
          rounded <= static_cast<double>(std::numeric_limits<T>::max())))
        throw RuntimeError(RuntimeError::Overflow);
    return static_cast<T>(rounded);
}
