#include "shell/frmConnCabels.h"

#include <QPainter>

namespace {

const PictureLabel kLabels[] = {
    {"lblFnote", 5, "Connections, step 3 and 4 ", 59, {2, 1}},
    {"lblFnote", 2, "PC + Kalvento software", 60, {2, 40}},
    {"lblFnote", 3, "Transmitter connection cable", 62, {44, 44}},
    {"lblFnote", 4, "USB cable", 63, {28, 22}},
    {"lblFnote", 6, "Tervik turbidity transmitter", 65, {72, 46}},
    // Emptied when the window loads.
    {"lblFnote", 0, "", 0, {2, 8}},
    {"lblFnote", 1, "", 0, {2, 14}},
    {"lblFnote", 7, "", 0, {50, 54}},
};

void Draw(QPainter& p) {
    // The cables first: they end under the devices drawn over them, so that they meet them.
    picture::Cable(p, {{24, 28}, {50, 28}, {50, 40}, {84, 40}});
    picture::Pc(p, {2, 14, 22, 24});
    picture::Transmitter(p, {76, 10, 16, 34});
}

}  // namespace

frmConnCabels::frmConnCabels(ProgramContext& ctx)
    : PictureForm(ctx, "frmConnCabels",
                  {"Set-up for firmware updating", 58, {660, 500}, kLabels, "Close", 66, Draw}) {}

void frmConnCabels::Form_Load() {
    PictureForm::Form_Load();
    // Whatever the language, these three say nothing.
    for (const int k : {0, 1, 7}) lblFnote[static_cast<std::size_t>(k)]->setText({});
}
