#include "io/UiPinEditor.h"

#include <QLabel>

#include "io/frmIOsetting.h"
#include "ui/UiFieldColours.h"

bool PinEditorsFromFile(ProgramContext& ctx) {
    return frmIOsetting::IOSettingsFromFile(ctx);
}

void SetEditorNote(QLabel& note, const QString& text, std::uint32_t colour) {
    note.setText(text);
    SetBackColor(note, colour);
    note.repaint();
}

void ShowFileNote(QLabel& note, const QString& fileName) {
    SetEditorNote(note, "Values read from saved file:  ' " + fileName + " ' .", FieldColour::ColorBusy);
}

void ShowTransferNote(QLabel& note, HartResult result, const QString& success) {
    SetEditorNote(note, result == hart::SUCCESS ? success : "Error no. " + QString::number(result),
                  FieldColour::ButtonFace);
}
