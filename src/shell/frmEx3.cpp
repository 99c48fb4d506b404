/*
 * Hands PictureForm the captions and the drawing for one wiring picture; the form adds no
 * behaviour of its own.
 */
#include "shell/frmEx3.h"

#include <QPainter>

namespace {

// The second value is part of a label's identity, not its row here: the numbers skip 6 and 8.
const PictureLabel kLabels[] = {
    {"lblString", 0, "Connection for transmitter range settins", 394, {2, 1}},
    {"lblString", 1, "PC + Kalvento software", 395, {2, 40}},
    {"lblString", 2, "Sample pot", 396, {80, 55}},
    {"lblString", 3, "USB-cable", 397, {25, 22}},
    {"lblString", 4, "Transmitter connection cable", 398, {50, 8}},
    {"lblString", 5, "Pressure calibrator", 0, {56, 50}},
    {"lblString", 7, "Transmitter", 399, {62, 14}},
    {"lblString", 9, "Rendax Hart modem", 400, {34, 42}},
    {"lblFnote", 1, "Line to DC adapter", 401, {24, 55}},
};

void Draw(QPainter& p) {
    picture::Cable(p, {{24, 28}, {38, 32}});
    picture::Cable(p, {{50, 32}, {64, 32}, {64, 22}, {80, 22}});
    // Up beside the modem's caption, into its side.
    picture::Cable(p, {{30, 49}, {30, 35}, {38, 35}}, Qt::darkGray);
    picture::Pc(p, {2, 14, 22, 24});
    picture::Modem(p, {38, 30, 12, 10});
    // Stands from y 10 to 40 and has to come before the fluid, which starts at y 36 and so covers
    // its lowest four units.
    picture::Transmitter(p, {78, 10, 16, 30});
    // The probe dips into the sample fluid.
    picture::Device(p, {76, 36, 20, 18}, QColor(190, 220, 240));
    picture::PowerAdapter(p, {26, 49, 8, 6});
}

}  // namespace

frmEx3::frmEx3(ProgramContext& ctx)
    : PictureForm(ctx, "frmEx3", {"Example 3", 393, {660, 500}, kLabels, "&Close", 402, Draw}) {}
