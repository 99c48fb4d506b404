#pragma once

#include <cstdint>
#include <string>

// The calendar and zone arithmetic that dates log records: PC times are seconds of local time
// counted from 1 January 1901 00:00; the zone corrections shift a log read in another zone.
namespace recordclock {

struct DateTime {
    int Year, Month, Day, Hour, Minute, Second;
};

std::int64_t PcTimeOf(const DateTime& d);
DateTime DateTimeOf(std::int64_t pcTime);

// This computer's offset from UTC in seconds, as the C library's zone settings give it:
// daylight flag x 3600 - seconds west (read once per run).
std::int32_t CurrentUtcOffset();

// `logZoneOffset` is the offset where the log was read; -1 (unknown) counts as 0.
std::int64_t LocalTimeToRuntime(std::int64_t t, std::int32_t logZoneOffset);
std::int64_t RuntimeToLocalTime(std::int64_t t, std::int32_t logZoneOffset);

// Appends "yyyy-mm-dd  hh:mm:ss" between `open` and `close`.
void AppendDate(std::string& out, std::int64_t pcTime, char open, char close);

}  // namespace recordclock
