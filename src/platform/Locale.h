#pragma once

#include <QChar>
#include <QString>

namespace platform {

// The user's number and date forms, read once from the system; tests set their own.
struct Locale {
    QChar decimalSeparator = '.';
    QString shortDateFormat = "dd.MM.yyyy";
    QString timeFormat = "HH:mm:ss";

    static Locale system();
    static Locale point() { return Locale{}; }
    static Locale comma() { return Locale{',', "dd.MM.yyyy", "HH:mm:ss"}; }
};

}  // namespace platform
