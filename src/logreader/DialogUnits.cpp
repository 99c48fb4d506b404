/*
 * Takes the base units of a font and scales dialog measures by them, rounding to the nearest whole
 * number.
 */
#include "logreader/DialogUnits.h"

#include "platform/WindowFit.h"

DialogUnits::DialogUnits(const QFont& font) {
    const QSize base = platform::DialogBaseUnits(font);
    baseWidth_ = base.width();
    baseHeight_ = base.height();
}

// Halves round away from zero, the same for both signs: 5 x 7 / 4 = 8.75 gives 9, and -5 gives -9.
// The 64-bit product avoids overflow.
int DialogUnits::Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return int(product >= 0 ? (product + half) / divisor : -((-product + half) / divisor));
}
