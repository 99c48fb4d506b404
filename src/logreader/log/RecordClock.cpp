/*
 * Converts between calendar fields and seconds since 1901, and writes the result as text. Both
 * directions go through a day count from 1970, shifted by kEpochDays, and round down so that times
 * before 1901 work too. AppendDate builds on DateTimeOf, which remembers the last day it converted
 * on each thread.
 */
#include "logreader/log/RecordClock.h"

#include <charconv>
#include <limits>

namespace recordclock {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first: year -1 falls in era
    // -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Days before the month, counted from March: 0 for March, 31 for April, 61 for May.
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out leap days before dividing by 365. On the last day of an era,
    // 146096, they give 145999 / 365 = 399; without the final term it would be 400, a year too
    // far.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

constexpr std::int64_t kEpochDays = DaysFromCivil(1901, 1, 1);
constexpr std::int64_t kDay = 86400;

// Rounds down where `/` truncates: one second before the epoch is day -1, leaving 86399 seconds,
// hence 23:59:59.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

void AppendNumber(std::string& out, std::int64_t v, int width) {
    char buf[24];
    char* p = buf;
    if (v < 0) {
        *p++ = '-';
        v = -v;
        // The sign takes up one place of the width, so -5 at width 4 becomes "-005".
        --width;
    }
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    for (int pad = width - static_cast<int>(r.ptr - digits); pad > 0; --pad) *p++ = '0';
    out.append(buf, p);
    out.append(digits, r.ptr);
}

// Two decimal digits of 0 to 99.
void PutTwoDigits(char* at, int v) {
    at[0] = static_cast<char>('0' + v / 10);
    at[1] = static_cast<char>('0' + v % 10);
}

}  // namespace

std::int64_t PcTimeOf(const DateTime& d) {
    // Months outside 1..12 roll into the neighbouring years, as the C library's mktime does.
    const std::int64_t months = std::int64_t{d.Year} * 12 + (d.Month - 1);
    // Month 13 of 2020 becomes January 2021, and month 0 becomes December 2019.
    const std::int64_t year = FloorDiv(months, 12);
    const unsigned month = static_cast<unsigned>(months - year * 12 + 1);
    // The day is added to the first of the month, so 31 April comes out as 1 May.
    const std::int64_t days = DaysFromCivil(year, month, 1) + (d.Day - 1) - kEpochDays;
    return days * kDay + std::int64_t{d.Hour} * 3600 + std::int64_t{d.Minute} * 60 + d.Second;
}

DateTime DateTimeOf(std::int64_t pcTime) {
    const std::int64_t days = FloorDiv(pcTime, kDay);
    const std::int64_t secs = pcTime - days * kDay;
    // Records come in runs of one day: its date is worked out once per run and thread.
    thread_local std::int64_t lastDays = std::numeric_limits<std::int64_t>::min();
    thread_local std::int64_t y = 0;
    thread_local unsigned m = 0, d = 0;
    // The starting value of lastDays is one no day count can reach, so a thread's first call does
    // the conversion.
    if (days != lastDays) {
        CivilFromDays(days + kEpochDays, y, m, d);
        lastDays = days;
    }
    return {static_cast<int>(y),
            static_cast<int>(m),
            static_cast<int>(d),
            static_cast<int>(secs / 3600),
            static_cast<int>(secs / 60 % 60),
            static_cast<int>(secs % 60)};
}

void AppendDate(std::string& out, std::int64_t pcTime, char open, char close) {
    const DateTime d = DateTimeOf(pcTime);
    // The fixed template below has four year digits and no sign; other years take this longer
    // path.
    if (d.Year < 0 || d.Year > 9999) {
        out += open;
        AppendNumber(out, d.Year, 4);
        char rest[] = "-mm-dd  hh:mm:ss";
        PutTwoDigits(rest + 1, d.Month);
        PutTwoDigits(rest + 4, d.Day);
        PutTwoDigits(rest + 8, d.Hour);
        PutTwoDigits(rest + 11, d.Minute);
        PutTwoDigits(rest + 14, d.Second);
        out.append(rest, sizeof rest - 1);
        out += close;
        return;
    }
    // One append of the whole text: a list dates every record.
    char text[] = "?yyyy-mm-dd  hh:mm:ss?";
    text[0] = open;
    // The year goes in as two pairs: 2024 is 20 and 24.
    PutTwoDigits(text + 1, d.Year / 100);
    PutTwoDigits(text + 3, d.Year % 100);
    PutTwoDigits(text + 6, d.Month);
    PutTwoDigits(text + 9, d.Day);
    PutTwoDigits(text + 13, d.Hour);
    PutTwoDigits(text + 16, d.Minute);
    PutTwoDigits(text + 19, d.Second);
    text[21] = close;
    out.append(text, sizeof text - 1);
}

}  // namespace recordclock
