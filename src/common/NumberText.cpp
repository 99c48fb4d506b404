#include "common/NumberText.h"

#include <charconv>
#include <string>

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool IsValBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

// Decimal exponent of the first significant digit of an ASCII number ("-0.05e3" gives 1).
// Only its sign matters: it tells an overflow from an underflow.
long DecimalMagnitude(const std::string& ascii) {
    const auto e = ascii.find('e');
    const std::string mantissa = ascii.substr(0, e);
    long exponent = 0;
    if (e != std::string::npos) {
        std::size_t i = e + 1;
        const bool negative = i < ascii.size() && ascii[i] == '-';
        if (i < ascii.size() && (ascii[i] == '-' || ascii[i] == '+')) ++i;
        // Capped so that a very long exponent cannot overflow the long.
        for (; i < ascii.size(); ++i) exponent = std::min(exponent * 10 + (ascii[i] - '0'), 1000000L);
        if (negative) exponent = -exponent;
    }
    auto point = mantissa.find('.');
    if (point == std::string::npos) point = mantissa.size();
    for (std::size_t i = 0; i < mantissa.size(); ++i) {
        if (mantissa[i] < '1' || mantissa[i] > '9') continue;
        // Units count as 0, tens as 1, the first decimal as -1: in "-0.05" the 5 stands two after
        // the point, giving -2.
        const long position = i < point ? static_cast<long>(point - i - 1) : -static_cast<long>(i - point);
        return position + exponent;
    }
    return 0;
}

// `ascii` holds at least one mantissa digit, "." as the separator and "e" before an exponent.
double ToDouble(const std::string& ascii) {
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike and leaves value untouched: "1e400"
        // throws here, "1e-400" becomes a zero that keeps its sign.
        if (DecimalMagnitude(ascii) > 0) throw RuntimeError(RuntimeError::Overflow);
        return ascii.front() == '-' ? -0.0 : 0.0;
    }
    return value;
}

// Reads a number's parts from a text into the ASCII form that from_chars takes.
class NumberScanner {
  public:
    // `skipBlanks`: blanks, tabs and line feeds are passed over wherever they stand (BASIC Val).
    NumberScanner(QStringView text, bool skipBlanks) : t_(text), skip_(skipBlanks) {}

    // An optional sign, then digits with at most one of `separators`. True when a digit was read.
    bool mantissa(QStringView separators) {
        skipBlanks(i_);
        std::string signPart;
        sign(i_, signPart);
        if (signPart == "-") ascii_ += '-';  // from_chars takes no plus sign
        bool digits = false;
        bool point = false;
        for (;; ++i_) {
            skipBlanks(i_);
            if (i_ >= t_.size()) break;
            if (IsDigit(t_[i_])) {
                ascii_ += static_cast<char>(t_[i_].unicode());
                digits = true;
            } else if (!point && separators.contains(t_[i_])) {
                ascii_ += '.';
                point = true;
            } else {
                break;
            }
        }
        return digits;
    }

    // One of `letters`, an optional sign and digits; taken only when digits follow.
    void exponent(QStringView letters) {
        if (i_ >= t_.size() || !letters.contains(t_[i_])) return;
        // Reads ahead on j and commits only at the end, so in "5e" the letter stays unread:
        // LeadingNumber gives 5, ParseNumber rejects the text.
        qsizetype j = i_ + 1;
        std::string part = "e";
        skipBlanks(j);
        sign(j, part);
        bool digits = false;
        for (;; ++j) {
            skipBlanks(j);
            if (j >= t_.size() || !IsDigit(t_[j])) break;
            part += static_cast<char>(t_[j].unicode());
            digits = true;
        }
        if (!digits) return;
        ascii_ += part;
        i_ = j;
    }

    bool atEnd() const { return i_ == t_.size(); }
    const std::string& ascii() const { return ascii_; }

  private:
    void skipBlanks(qsizetype& at) const {
        while (skip_ && at < t_.size() && IsValBlank(t_[at])) ++at;
    }
    void sign(qsizetype& at, std::string& out) const {
        if (at < t_.size() && (t_[at] == u'-' || t_[at] == u'+'))
            out += static_cast<char>(t_[at++].unicode());
    }

    QStringView t_;
    bool skip_;
    qsizetype i_ = 0;
    std::string ascii_;
};

}  // namespace

QString SingleText(float value, QChar decimalSeparator) {
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    // Catches negative zero too, which would otherwise show as "-0".
    if (value == 0) return QStringLiteral("0");
    char buffer[32];
    // Seven significant digits without trailing zeros, going over to an exponent when the number
    // needs it: 12345678 becomes "1.234568E+07".
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    QString text = QString::fromLatin1(buffer, end - buffer);
    text.replace(u'e', u'E');
    text.replace(u'.', decimalSeparator);
    return text;
}

// A value without a minus sign gets a blank in its place: 5 gives " 5".
QString PlainNumberText(float value) {
    const QString text = SingleText(value, u'.');
    return text.startsWith(u'-') ? text : u' ' + text;
}

QString IntegerText(long long value) {
    return QString::number(value);
}

// Text without a leading number gives 0, but one too large still throws. Blanks between digits are
// passed over, so "1 2x" gives 12, and D works as an exponent letter: "1D3" is 1000.
double LeadingNumber(QStringView text, QStringView decimalSeparators) {
    NumberScanner scan(text, true);
    if (!scan.mantissa(decimalSeparators)) return 0;
    scan.exponent(u"EeDd");
    return ToDouble(scan.ascii());
}

// Blanks are allowed only around the number: "1 2" and an empty text are type mismatches, as are
// the "Inf" and "NaN" that SingleText writes.
double ParseNumber(QStringView text, QStringView decimalSeparators) {
    NumberScanner scan(text.trimmed(), false);
    if (!scan.mantissa(decimalSeparators)) throw RuntimeError(RuntimeError::TypeMismatch);
    scan.exponent(u"Ee");
    if (!scan.atEnd()) throw RuntimeError(RuntimeError::TypeMismatch);
    return ToDouble(scan.ascii());
}

float ToSingle(double value) {
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    // Must come before the cast, which is undefined for a finite value outside float's range.
    // Infinity passes through unchanged.
    if (std::isfinite(value) && std::abs(value) > std::numeric_limits<float>::max())
        throw RuntimeError(RuntimeError::Overflow);
    return static_cast<float>(value);
}

std::optional<float> TrySingle(QStringView text, QStringView decimalSeparators) {
    try {
        const float v = ParseSingle(text, decimalSeparators);
        // A value that is not finite falls through to the empty result, like a text that cannot be
        // read.
        if (std::isfinite(v)) return v;
    } catch (const RuntimeError&) {
    }
    return std::nullopt;
}
