#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "link/HartResult.h"

class UnwrittenWrites;

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class ProgramContext;

// What the pin editors share on the window side: whether they show a configuration file, and
// their note line, which tells where the values shown come from.

// Whether a pin-selection window is in file mode (the integrated one asked first, then the
// remote display unit's). Asking loads
// no window.
bool PinEditorsFromFile(ProgramContext& ctx);

// The note line's caption on `colour`, repainted at once.
void SetEditorNote(QLabel& note, const QString& text, std::uint32_t colour);
// "Values read from saved file:  ' <file> ' ." on yellow.
void ShowFileNote(QLabel& note, const QString& fileName);
// The note after a transfer, on the button face: `success`, or "Error no. " and the result of
// the first failed exchange; a transfer that lost the link says so instead, and a download what
// it left unwritten.
void ShowTransferNote(QLabel& note, HartResult result, const QString& success, bool linkLost = false,
                      const UnwrittenWrites* unwritten = nullptr);
// What a transfer that stopped at a lost link says; a download adds what it left unwritten.
QString LostTransferText(const UnwrittenWrites* unwritten = nullptr);

// The foot every pin editor has: Upload, Download, Open and Close in a row, the note line below.
struct EditorFoot {
    QPushButton *cmdUpload, *cmdDownload, *cmdOpenFile, *cmdClose;
    QLabel* LblNote;
};
struct EditorFootCaptions {
    const char *upload, *download, *openFile;
};
// Adds the foot to `column` of `window`; each button's click runs its handler.
EditorFoot AddEditorFoot(QWidget& window, QVBoxLayout& column, const EditorFootCaptions& captions,
                         const std::function<void()>& upload, const std::function<void()>& download,
                         const std::function<void()>& openFile, const std::function<void()>& close);
