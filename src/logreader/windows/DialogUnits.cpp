/*
 * Measures a font once and converts dialog units to its pixels.
 */
#include "logreader/windows/DialogUnits.h"

#include <QFontMetrics>

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width =
        metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    // width / 26 is twice the average of the 52 letters; adding 1 before halving rounds it.
    baseWidth_ = (width / 26 + 1) / 2;
    baseHeight_ = metrics.height();
}

// Halves round away from zero: 3 units at base 6 over 4 are 4.5 and give 5, and -3 units give -5.
int DialogUnits::Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return int(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}
