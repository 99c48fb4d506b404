#pragma once

#include <cstdint>
#include <string>

// The calendar arithmetic that dates log records, without a QDateTime per record: PC times are
// seconds of local time counted from 1 January 1901 00:00.
namespace recordclock {

struct DateTime {
    int Year, Month, Day, Hour, Minute, Second;
};

std::int64_t PcTimeOf(const DateTime& d);
DateTime DateTimeOf(std::int64_t pcTime);

// Appends "yyyy-mm-dd  hh:mm:ss" between `open` and `close`.
void AppendDate(std::string& out, std::int64_t pcTime, char open, char close);

}  // namespace recordclock
