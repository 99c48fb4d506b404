/*
 * Writes the pin editors' note line and builds the button row above it. ShowFileNote and
 * ShowTransferNote choose a text and a colour and hand both to SetEditorNote, while AddEditorFoot
 * creates the widgets and returns the pointers for the window to keep. Nothing is stored here
 * between calls.
 */
#include "io/UiPinEditor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "io/frmIOsetting.h"
#include "io/frmRemoteIO.h"
#include "program/UnwrittenWrites.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

bool PinEditorsFromFile(ProgramContext& ctx) {
    // The remote display unit's window is asked just when the integrated one answers no.
    return frmIOsetting::IOSettingsFromFile(ctx) || frmRemoteIO::IOSettingsFromFile(ctx);
}

void SetEditorNote(QLabel& note, const QString& text, std::uint32_t colour) {
    note.setText(text);
    SetBackColor(note, colour);
    // repaint() draws at once; the update that setText() schedules would wait for the event loop.
    note.repaint();
}

void ShowFileNote(QLabel& note, const QString& fileName) {
    SetEditorNote(note, "Values read from saved file:  ' " + fileName + " ' .", FieldColour::ColorBusy);
}

void ShowTransferNote(QLabel& note, HartResult result, const QString& success, bool linkLost,
                      const UnwrittenWrites* unwritten) {
    // A lost link is tested first, so its text replaces `success` even when `result` is SUCCESS.
    const QString text = linkLost                  ? LostTransferText(unwritten)
                         : result == hart::SUCCESS ? success
                                                   : "Error no. " + QString::number(result);
    SetEditorNote(note, text, FieldColour::ButtonFace);
}

QString LostTransferText(const UnwrittenWrites* unwritten) {
    const QString text = LostLinkText() + " The transfer stopped before its end.";
    return unwritten && unwritten->any() ? text + " Not written: " + unwritten->text() + "." : text;
}

EditorFoot AddEditorFoot(QWidget& window, QVBoxLayout& column, const EditorFootCaptions& captions,
                         const std::function<void()>& upload, const std::function<void()>& download,
                         const std::function<void()>& openFile, const std::function<void()>& close) {
    const auto button = [&window](const char* name, const char* caption, const std::function<void()>& click) {
        auto* b = new QPushButton(caption, &window);
        b->setObjectName(name);
        // `click` is copied into the connection, since the handlers come in by reference and may
        // end with the call.
        QObject::connect(b, &QPushButton::clicked, &window, [click] { click(); });
        return b;
    };
    // The braces run left to right: the buttons are created in the order of the struct's members,
    // which is also their tab order.
    EditorFoot foot{button("cmdUpload", captions.upload, upload),
                    button("cmdDownload", captions.download, download),
                    button("cmdOpenFile", captions.openFile, openFile), button("cmdClose", "&Close", close),
                    new QLabel(&window)};
    foot.LblNote->setObjectName("LblNote");
    foot.LblNote->setFrameShape(QFrame::Panel);
    foot.LblNote->setFrameShadow(QFrame::Sunken);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {foot.cmdUpload, foot.cmdDownload, foot.cmdOpenFile, foot.cmdClose})
        buttons->addWidget(b);
    column.addLayout(buttons);
    column.addWidget(foot.LblNote);
    return foot;
}
