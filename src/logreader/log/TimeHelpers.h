#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace platform {
class Clock;
}

// Fervelo's three time scales: a PC time is seconds of local time counted from 1901-01-01 00:00
// (log files carry it so); a runtime is the transmitter's operating seconds; a time key is
// milliseconds of runtime.

// Seconds from 1901-01-01 00:00 to 1970-01-01 00:00.
inline constexpr std::int64_t kPcTimeOf1970 = 2'177'452'800;

// The PC time of a local date and time (its zone is not looked at).
std::int64_t PcTimeOf(const QDateTime& local);
// The PC time now, from the clock's wall-clock date and time.
std::int64_t PcTimeNow(const platform::Clock& clock);

// "ddddd-hh:mm:ss" of a time key, with ".hh" hundredths for precision 2 or ".t" tenths for
// precision 1; a negative key is its magnitude with a leading "-".
QString FormatRuntime(std::int64_t timeKeyMs, int precision);

// "yyyy-mm-dd  hh:mm:ss" of a PC time, with one blank between date and time when `oneBlank`,
// enclosed in parentheses when `parentheses`. No zone conversion: a PC time is local already.
QString FormatDateTime(std::int64_t pcTime, bool parentheses, bool oneBlank);

// The PC's offset from UTC in seconds as the C library's zone settings give it: the daylight flag
// times 3600 minus the zone's seconds west of UTC. The daylight flag says that the zone has a
// summer time, not that it is in force, so in winter this is an hour more than the true offset;
// log files carry the value so, and it is only ever used as a difference of two such values.
std::int32_t CurrentUtcOffset();

// Zone corrections between the zone a log was read in (`logZoneOffset`, -1 when unknown, which
// counts as 0) and the current zone (`currentOffset`, CurrentUtcOffset unless given: a run over
// many records asks for it once).
std::int64_t LocalTimeToRuntime(std::int64_t t, std::int32_t logZoneOffset);
std::int64_t RuntimeToLocalTime(std::int64_t t, std::int32_t logZoneOffset);
std::int64_t LocalTimeToRuntime(std::int64_t t, std::int32_t logZoneOffset, std::int32_t currentOffset);
std::int64_t RuntimeToLocalTime(std::int64_t t, std::int32_t logZoneOffset, std::int32_t currentOffset);
