// The recipe window's configuration files: opening one into the file image, and saving the
// transmitter's configuration into one.

#include "image/ConfigFileSequences.h"
#include "image/UiConfigFileSequences.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiFieldColours.h"

void frmUserfunc::cmdOpen_Click() {
    Measuring = 0;
    // The table is cleared only for a file that was read: a cancelled or failed open keeps the
    // user's edits, and the window goes on showing the transmitter.
    const ConfigOpenResult opened = OpenConfigFile(ctx_, "Open file: (*.cfg)");
    if (opened.outcome == ConfigOpenResult::Outcome::ReadFailed) {
        txtNote->setText(QString("Error while opening data file! Error number %1: %2")
                             .arg(opened.errorNumber)
                             .arg(opened.errorDescription));
        SetBackColor(*txtNote, FieldColour::ColorBusy);
    }
    if (opened.outcome != ConfigOpenResult::Outcome::Read) return;
    ClearCalibTable();
    if (ctx_.state().OfflineMode == 1) lblCap[20]->hide();
    txtPreUnit->setText("-");
    DispReadFile();
    txtNote->setText("Values read from saved file:  ' " + ctx_.image().ConfigFileName + " ' .");
    SetBackColor(*txtNote, FieldColour::ColorBusy);
}

void frmUserfunc::cmdSave_Click() {
    ConfigSaveOptions options;
    options.folderErrorText = "Error while creating folder!";
    const ConfigSaveResult saved = SaveConfigFile(ctx_, options);
    switch (saved.outcome) {
        case ConfigSaveResult::Outcome::WriteFailed:
            ctx_.dialogs().message({"Kalvento", "Error while saving to disk !"});
            break;
        case ConfigSaveResult::Outcome::ReadOutLostLink:
            ctx_.dialogs().message({"Kalvento", ConfigSaveFailureText(saved)});
            break;
        default:
            break;
    }
}
