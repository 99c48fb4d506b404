// The recipe window's configuration files: opening one into the file image, and saving the
// transmitter's configuration into one.

#include <QDate>

#include "common/RuntimeError.h"
#include "image/ConfigFile.h"
#include "image/UiReadOut.h"
#include "io/IOConfigFile.h"
#include "platform/Clock.h"
#include "program/ProgramContext.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiFieldColours.h"

void frmUserfunc::cmdOpen_Click() {
    Measuring = 0;
    ProgramState& state = ctx_.state();
    // A cancelled or failed open changes nothing: the table keeps its edits.
    const std::int16_t fromFile = state.ConfigFromFile;
    if (!OpenIOConfigFile(ctx_, "Open file: (*.cfg)")) {
        state.ConfigFromFile = fromFile;
        return;
    }
    state.ConfigFromFile = 1;
    ClearCalibTable();
    if (state.OfflineMode == 1) lblCap[20]->hide();
    txtPreUnit->setText("-");
    DispReadFile();
    txtNote->setText("Values read from saved file:  ' " + ctx_.image().ConfigFileName + " ' .");
    SetBackColor(*txtNote, FieldColour::ColorBusy);
}

void frmUserfunc::cmdSave_Click() {
    const ConfigSaveResult result = SaveConfigFile(ctx_);
    if (result.outcome == ConfigSaveResult::Outcome::WriteFailed)
        ctx_.dialogs().message({"Kalvento", "Error while saving to disk !"});
}
