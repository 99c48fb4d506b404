/*
 * Supplies PictureForm with the captions and the drawing of a wiring picture in which a modem taps
 * an existing loop.
 */
#include "shell/frmEx4.h"

#include <QPainter>

namespace {

// Two label names share the table, each counted from its own 0, so a label is told apart by name
// and number together.
const PictureLabel kLabels[] = {
    {"lblConn1", 0, "Do not switch Vsup ON !!!", 404, {34, 50}, QColor(192, 0, 0)},
    {"lblConn1", 1, "Transmitter connected to the automation system", 405, {50, 8}},
    {"lblString",
     0,
     "Connection for transmitter configuration, setup and process value recording",
     406,
     {2, 1}},
    {"lblString", 1, "PC + Kalvento software", 407, {2, 40}},
    {"lblString", 2, "Signal cable to automation system", 408, {58, 55}},
    {"lblString", 3, "USB-cable", 409, {25, 22}},
    {"lblString", 5, "Rendax Hart modem", 410, {34, 42}},
    {"lblString", 7, "Nk Transmitter", 411, {80, 44}},
};

void Draw(QPainter& p) {
    picture::Cable(p, {{24, 28}, {38, 32}});
    // The modem joins the loop in parallel; the loop keeps its own supply.
    picture::Cable(p, {{50, 34}, {70, 34}});
    picture::Cable(p, {{70, 20}, {82, 20}});
    // Runs down x 70 from y 20 to 53, so it meets the modem's cable, which ends at {70, 34}.
    picture::Cable(p, {{70, 20}, {70, 53}, {98, 53}}, QColor(0, 90, 160));
    picture::Pc(p, {2, 14, 22, 24});
    picture::Modem(p, {38, 30, 12, 10});
    picture::Transmitter(p, {80, 10, 16, 32});
}

}  // namespace

frmEx4::frmEx4(ProgramContext& ctx)
    : PictureForm(ctx, "frmEx4", {"Example 4", 403, {660, 500}, kLabels, "&Close", 412, Draw}) {}
