#include "logreader/log/RecordClock.h"

#include <charconv>

namespace recordclock {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

constexpr std::int64_t kEpochDays = DaysFromCivil(1901, 1, 1);
constexpr std::int64_t kDay = 86400;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void AppendNumber(std::string& out, std::int64_t v, int width) {
    char buf[24];
    char* p = buf;
    if (v < 0) {
        *p++ = '-';
        v = -v;
        --width;
    }
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    for (int pad = width - static_cast<int>(r.ptr - digits); pad > 0; --pad) *p++ = '0';
    out.append(buf, p);
    out.append(digits, r.ptr);
}

}  // namespace

std::int64_t PcTimeOf(const DateTime& d) {
    // Months outside 1..12 roll into the neighbouring years, as the C library's mktime does.
    const std::int64_t months = std::int64_t{d.Year} * 12 + (d.Month - 1);
    const std::int64_t year = FloorDiv(months, 12);
    const unsigned month = static_cast<unsigned>(months - year * 12 + 1);
    const std::int64_t days = DaysFromCivil(year, month, 1) + (d.Day - 1) - kEpochDays;
    return days * kDay + std::int64_t{d.Hour} * 3600 + std::int64_t{d.Minute} * 60 + d.Second;
}

DateTime DateTimeOf(std::int64_t pcTime) {
    const std::int64_t days = FloorDiv(pcTime, kDay);
    const std::int64_t secs = pcTime - days * kDay;
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(days + kEpochDays, y, m, d);
    return {static_cast<int>(y),
            static_cast<int>(m),
            static_cast<int>(d),
            static_cast<int>(secs / 3600),
            static_cast<int>(secs / 60 % 60),
            static_cast<int>(secs % 60)};
}

void AppendDate(std::string& out, std::int64_t pcTime, char open, char close) {
    const DateTime d = DateTimeOf(pcTime);
    out += open;
    AppendNumber(out, d.Year, 4);
    out += '-';
    AppendNumber(out, d.Month, 2);
    out += '-';
    AppendNumber(out, d.Day, 2);
    out += "  ";
    AppendNumber(out, d.Hour, 2);
    out += ':';
    AppendNumber(out, d.Minute, 2);
    out += ':';
    AppendNumber(out, d.Second, 2);
    out += close;
}

}  // namespace recordclock
