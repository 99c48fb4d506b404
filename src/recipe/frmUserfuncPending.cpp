// Handlers of the recipe window whose work is not built yet. Each leaves this file for a file
// of its own when its work is built; until then the window runs without it.

#include "recipe/frmUserfunc.h"

void frmUserfunc::ShowOutputBarsFrame() {}
void frmUserfunc::DrawOutputBars() {}
void frmUserfunc::cmdTest_Click() {}
void frmUserfunc::DrawXYZ() {}
void frmUserfunc::DrawXY() {}
void frmUserfunc::DrawSpline() {}
