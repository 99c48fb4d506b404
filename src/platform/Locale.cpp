#include "platform/Locale.h"

#include <QLocale>

namespace platform {

Locale Locale::system() {
    const QLocale l = QLocale::system();
    Locale result;
    const QString sep = l.decimalPoint();
    result.decimalSeparator = sep.isEmpty() ? QChar('.') : sep.at(0);
    result.shortDateFormat = l.dateFormat(QLocale::ShortFormat);
    result.timeFormat = l.timeFormat(QLocale::LongFormat);
    return result;
}

}  // namespace platform
