/*
 * Converts between calendar dates, PC times and printed text, and shifts times between the log's
 * zone and the current one. Times are whole seconds, apart from the millisecond keys that
 * FormatRuntime takes. The short overloads of the zone functions fetch the current offset through
 * CurrentUtcOffset, which caches it per thread, and pass it to the long ones.
 */
#include "logreader/log/TimeHelpers.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/Clock.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
const QDate kPcEpoch(1901, 1, 1);

// Rounds down where C++ division rounds towards zero: -1 second over 86400 gives day -1, not 0.
// FormatDateTime needs this for times before 1901, where -1 becomes 1900-12-31 23:59:59.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int32_t KnownOffset(std::int32_t logZoneOffset) {
    return logZoneOffset == -1 ? 0 : logZoneOffset;
}

}  // namespace

std::int64_t PcTimeOf(const QDateTime& local) {
    // 1901-01-02 00:01:00 gives 86400 + 60 = 86460; fractions of a second are dropped.
    return kPcEpoch.daysTo(local.date()) * kSecondsPerDay + local.time().msecsSinceStartOfDay() / 1000;
}

std::int64_t PcTimeNow(const platform::Clock& clock) {
    return PcTimeOf(clock.wallClock());
}

QString FormatRuntime(std::int64_t timeKeyMs, int precision) {
    // Unsigned, so that the magnitude of the most negative key fits too.
    const std::uint64_t magnitude = timeKeyMs < 0 ? 0 - std::uint64_t(timeKeyMs) : std::uint64_t(timeKeyMs);
    const std::uint64_t seconds = magnitude / 1000;
    const std::uint64_t rest = seconds % kSecondsPerDay;
    QString text = QString::asprintf("%s%05llu-%02llu:%02llu:%02llu", timeKeyMs < 0 ? "-" : "",
                                     static_cast<unsigned long long>(seconds / kSecondsPerDay),
                                     static_cast<unsigned long long>(rest / 3600),
                                     static_cast<unsigned long long>(rest / 60 % 60),
                                     static_cast<unsigned long long>(rest % 60));
    // Digits are cut off, not rounded, so a fraction never carries into the seconds: key -1999 is
    // "-00000-00:00:01.99" with precision 2 and ends in ".9" with precision 1.
    const int hundredths = int(magnitude % 1000 / 10);
    if (precision == 2) text += QString::asprintf(".%02d", hundredths);
    if (precision == 1) text += QString::asprintf(".%d", hundredths / 10);
    return text;
}

QString FormatDateTime(std::int64_t pcTime, bool parentheses, bool oneBlank) {
    const std::int64_t days = FloorDiv(pcTime, kSecondsPerDay);
    const std::int64_t second = pcTime - days * kSecondsPerDay;
    const QDate date = kPcEpoch.addDays(days);
    const QString text =
        QString::asprintf("%04d-%02d-%02d%s%02d:%02d:%02d", date.year(), date.month(), date.day(),
                          oneBlank ? " " : "  ", int(second / 3600), int(second / 60 % 60), int(second % 60));
    return parentheses ? "(" + text + ")" : text;
}

std::int32_t CurrentUtcOffset() {
    // tzset() re-reads the zone file on every call when TZ is unset (microseconds each), and
    // records are dated at a million a second: ask again only when TZ itself changed. Each thread
    // remembers what it last saw, so the common call neither allocates nor locks.
    static std::mutex mutex;
    thread_local bool known = false;
    thread_local bool tzSet = false;
    thread_local std::string lastTz;
    thread_local std::int32_t offset = 0;
    const char* tz = std::getenv("TZ");
    // The flag tells an unset TZ from an empty one, as both leave `lastTz` empty.
    if (known && tzSet == (tz != nullptr) && (!tz || lastTz == tz)) return offset;
    // tzset() writes the process-wide `daylight` and `timezone`, so they are read under the same
    // lock.
    const std::lock_guard lock(mutex);
    tzset();
    // One hour east of UTC with a summer time: 1 * 3600 - (-3600) = 7200.
    offset = std::int32_t(daylight * 3600 - timezone);
    known = true;
    tzSet = tz != nullptr;
    lastTz = tz ? tz : "";
    return offset;
}

// Undoes RuntimeToLocalTime for the same two offsets: with log zone 7200 and current offset 3600,
// this one subtracts 3600 and the other adds it.
std::int64_t LocalTimeToRuntime(std::int64_t t, std::int32_t logZoneOffset, std::int32_t currentOffset) {
    return t - KnownOffset(logZoneOffset) + currentOffset;
}

std::int64_t RuntimeToLocalTime(std::int64_t t, std::int32_t logZoneOffset, std::int32_t currentOffset) {
    return t + KnownOffset(logZoneOffset) - currentOffset;
}

std::int64_t LocalTimeToRuntime(std::int64_t t, std::int32_t logZoneOffset) {
    return LocalTimeToRuntime(t, logZoneOffset, CurrentUtcOffset());
}

std::int64_t RuntimeToLocalTime(std::int64_t t, std::int32_t logZoneOffset) {
    return RuntimeToLocalTime(t, logZoneOffset, CurrentUtcOffset());
}
