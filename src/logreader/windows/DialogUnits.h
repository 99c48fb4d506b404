#pragma once

#include <QFont>
#include <QRect>

// The layouts of Fervelo's dialogs are given in dialog units: a quarter of the font's average
// character width across, an eighth of its height down. This maps them to pixels of a font.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseWidth, int baseHeight) : baseWidth_(baseWidth), baseHeight_(baseHeight) {}

    int x(int units) const { return Scale(units, baseWidth_, 4); }
    int y(int units) const { return Scale(units, baseHeight_, 8); }
    QRect rect(int left, int top, int width, int height) const {
        return QRect(x(left), y(top), x(width), y(height));
    }

private:
    // units * base / divisor, rounded to the nearest pixel.
    static int Scale(int units, int base, int divisor);

    int baseWidth_;
    int baseHeight_;
};
