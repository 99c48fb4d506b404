#include "platform/Locale.h"

#include <QLocale>

namespace platform {

namespace {

// The time form without the time zone, as the Windows long time form has it ("HH:mm:ss" where
// Qt's long form is "HH:mm:ss t").
QString WithoutTimeZone(const QString& form) {
    QString result;
    bool quoted = false;
    for (const QChar c : form) {
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u't') result += c;
    }
    return result.trimmed();
}

}  // namespace

Locale Locale::system() {
    const QLocale l = QLocale::system();
    Locale result;
    const QString sep = l.decimalPoint();
    result.decimalSeparator = sep.isEmpty() ? QChar('.') : sep.at(0);
    result.shortDateFormat = l.dateFormat(QLocale::ShortFormat);
    result.timeFormat = WithoutTimeZone(l.timeFormat(QLocale::LongFormat));
    return result;
}

}  // namespace platform
