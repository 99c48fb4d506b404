/*
 * Splits a date-time at midnight into whole days from the epoch and the milliseconds of that day,
 * and joins them again; the sign of the number belongs to the days, not to the time.
 */
#include "common/OleDate.h"

#include <cmath>

namespace {

constexpr double kMsPerDay = 86'400'000.0;

QDate Epoch() {
    return QDate(1899, 12, 30);
}

}  // namespace

double OleDateOf(const QDateTime& local) {
    const double days = double(Epoch().daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction still counts forward from the day's midnight.
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DateTimeOfOleDate(double oleDate) {
    const double whole = std::trunc(oleDate);
    // For -1.25 the whole part gives 29 December 1899 and the size of the rest, 0.25, gives 06:00.
    auto ms = static_cast<qint64>(std::llround(std::fabs(oleDate - whole) * kMsPerDay));
    QDate date = Epoch().addDays(static_cast<qint64>(whole));
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        date = date.addDays(whole >= 0 ? 1 : -1);
    }
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDateTime WholeSecond(const QDateTime& t) {
    const QTime time = t.time();
    return QDateTime(t.date(), QTime(time.hour(), time.minute(), time.second()));
}
