#pragma once

#include <QDateTime>

// OLE Automation dates: days since 30 December 1899 as a double, the time of day as the
// fraction, in local time. 0 stands for "no date" where a store uses it so.

double OleDateOf(const QDateTime& local);
QDateTime DateTimeOfOleDate(double oleDate);

// The date and time cut to the whole second.
QDateTime WholeSecond(const QDateTime& t);
