#pragma once

#include <QString>
#include <optional>

// A number as the boxes read what users type: at most `maxLength` characters, the first ','
// taken as the decimal point, then the leading number as "%f" reads it (blanks first, an
// optional sign; what follows the number is ignored, so "12.7 bar" is 12.7). None when the text
// begins with no number, or with one its type cannot hold.
std::optional<double> ReadTypedDouble(const QString& text, qsizetype maxLength);
std::optional<float> ReadTypedFloat(const QString& text, qsizetype maxLength);
