/*
 * Describes one wiring picture as data, a table of placed captions and a drawing function, and
 * hands both with the title, size and close caption to PictureForm, whose behaviour the class
 * leaves as it is.
 */
#include "shell/frmEx2.h"

#include <QPainter>

namespace {

const PictureLabel kLabels[] = {
    {"lblString", 0, "Connection for transmitter 4... 20 mA output trim (D/A trim)", 383, {2, 1}},
    {"lblString", 1, "PC + Kalvento software", 384, {2, 40}},
    {"lblString", 2, "Measurement cables", 385, {56, 50}},
    {"lblString", 3, "USB-cable", 386, {25, 22}},
    {"lblString", 4, "Transmitter connection cable", 387, {50, 8}},
    {"lblString", 5, "Transmitter", 388, {80, 44}},
    {"lblString", 6, "Digital voltmeter", 389, {56, 37}},
    {"lblString", 7, "Rendax Hart modem", 390, {36, 23}},
    {"lblFnote", 1, "Line to DC adapter", 391, {24, 55}},
};

void Draw(QPainter& p) {
    picture::Cable(p, {{24, 28}, {36, 32}});
    // Starts at the modem's right edge, 36 + 12 = 48, and ends at 82, two units inside the
    // transmitter's left edge of 80, so the transmitter must be drawn later to cover the end.
    picture::Cable(p, {{48, 32}, {70, 32}, {70, 18}, {82, 18}});
    // The voltmeter reads the loop current over the shunt of the modem.
    picture::Cable(p, {{44, 39}, {44, 46}, {58, 46}}, Qt::red);
    picture::Cable(p, {{46, 39}, {46, 48}, {58, 48}}, Qt::black);
    picture::Cable(p, {{34, 52}, {40, 52}, {40, 39}}, Qt::darkGray);
    picture::Pc(p, {2, 14, 22, 24});
    picture::Modem(p, {36, 28, 12, 11});
    picture::Meter(p, {58, 40, 14, 9});
    picture::Transmitter(p, {80, 8, 16, 34});
    picture::PowerAdapter(p, {26, 49, 8, 6});
}

}  // namespace

frmEx2::frmEx2(ProgramContext& ctx)
    : PictureForm(ctx, "frmEx2", {"Example 2", 382, {660, 500}, kLabels, "&Close", 392, Draw}) {}
