/*
 * Supplies the data of a picture window: title, size, labels, close button and drawing function
 * all go to the PictureForm constructor, and nothing else is done here.
 */
#include "shell/frmSetSwitch.h"

#include <QPainter>

namespace {

const PictureLabel kLabels[] = {
    {"lblPnote", 3, "Step 2", 628, {2, 1}},
    {"lblPnote", 0, "Open transmitter side plate", 629, {2, 7}},
    {"lblPnote", 1, "USB connector", 630, {56, 12}},
    {"lblPnote", 2, "Set switch position for programming = ON", 631, {56, 40}},
    {"lblPnote", 4, "Housin type ", 998, {6, 53}},
    {"lblPnote", 5, "Housing type H", 998, {30, 53}},
    {"lblPnote", 6, "N", 0, {20, 53}},
    {"lblPnote", 7, "H", 0, {44, 53}},
};

// Two housings with their side plates open; red frames and lines point at the connector
// and the switch.
void Draw(QPainter& p) {
    // The second pass repeats the housing 24 units to the right. Each marker surrounds its part by
    // one unit: at x = 30 the connector spans 35 to 40 and its marker 34 to 41.
    for (const double x : {6.0, 30.0}) {
        picture::Device(p, {x, 16, 18, 34}, QColor(180, 190, 200));
        picture::Device(p, {x + 3, 20, 12, 24}, QColor(40, 120, 60));
        picture::Device(p, {x + 5, 22, 5, 3}, QColor(220, 220, 220));  // USB connector
        picture::Device(p, {x + 5, 36, 4, 5}, QColor(30, 30, 30));     // switch
        picture::Marker(p, {x + 4, 21, 7, 5});
        picture::Marker(p, {x + 4, 35, 6, 7});
    }
    // The pointers start at the right edges of the second housing's markers, 30 + 4 + 7 = 41 and
    // 30 + 4 + 6 = 40, and end beside the labels at (56, 12) and (56, 40); moving either means
    // moving these.
    picture::Pointer(p, {41, 23}, {56, 14});
    picture::Pointer(p, {40, 38}, {56, 42});
}

}  // namespace

frmSetSwitch::frmSetSwitch(ProgramContext& ctx)
    : PictureForm(ctx, "frmSetSwitch",
                  {"Switch setting for firmware updating", 627, {660, 500}, kLabels, "&Close", 632, Draw}) {}
