#include "shell/frmEx1.h"

#include <QPainter>

namespace {

const PictureLabel kLabels[] = {
    {"lblString", 0, "Connection for transmitter basic configuration and setup", 374, {2, 1}},
    {"lblString", 1, "PC +  Kalvento software", 375, {2, 40}},
    {"lblString", 2, "Transmitter", 376, {86, 44}},  // right of the adapter's line up to the probe
    {"lblString", 3, "USB-cable", 377, {25, 22}},
    {"lblString", 4, "Transmitter connection cable", 378, {50, 18}},
    {"lblString", 5, "Rendax Hart modem", 379, {36, 42}},
    {"lblFnote", 1, "Line to DC adapter", 380, {42, 55}},
};

void Draw(QPainter& p) {
    // The cables first: they end under the devices drawn over them, so that they meet them.
    picture::Cable(p, {{24, 28}, {40, 34}});
    picture::Cable(p, {{52, 34}, {66, 34}, {66, 22}, {78, 22}});
    picture::Cable(p, {{60, 52}, {84, 52}, {84, 40}}, Qt::darkGray);
    picture::Pc(p, {2, 14, 22, 24});
    picture::Modem(p, {40, 30, 12, 9});
    picture::Transmitter(p, {76, 10, 16, 32});
    picture::PowerAdapter(p, {52, 49, 8, 6});
}

}  // namespace

frmEx1::frmEx1(ProgramContext& ctx)
    : PictureForm(ctx, "frmEx1", {"Example 1", 373, {660, 500}, kLabels, "&Close", 381, Draw}) {}
