#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/LinePrinter.h"

namespace platform {

// Buttons and answers keep the values of the message-box calls the programs were written
// against, so that stored answers (MsgAnswer) compare as before.
enum class MsgButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageBox {
    QString title;
    QString text;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 1;  // 1 = first button, 2 = second, 3 = third
};

struct FileDialog {
    QString title;
    QString folder;      // start folder
    QString fileName;    // proposed name (save) or empty
    QString filter;      // Qt form: "Configuration files (*.cfg);;All files (*)"
};

// A pop-up menu: its entries in order (an entry without text is a separator) and where its
// top-left corner goes, in screen coordinates.
struct PopupMenuEntry {
    int command = 0;
    QString text;
    bool enabled = true;
    bool checked = false;  // shown with a check mark
};
struct PopupMenu {
    std::vector<PopupMenuEntry> entries;
    QPoint at;
};

// The colour dialog: colours are 0x00BBGGRR (red in the low byte). It starts on `color` and
// offers `customColors`, which it gives back as the user left them.
struct ColorDialog {
    std::uint32_t color = 0;
    std::array<std::uint32_t, 16> customColors{};
};

// Every modal box the programs show. Production: Qt's dialogs. Tests: a script of expected
// boxes and their answers; an unexpected box fails the test with its text.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MsgResult message(const MessageBox& box) = 0;
    // nullopt when the user cancels.
    virtual std::optional<QString> input(const QString& title, const QString& prompt, const QString& value) = 0;
    virtual std::optional<QString> openFile(const FileDialog& dialog) = 0;
    virtual std::optional<QString> saveFile(const FileDialog& dialog) = 0;
    // The printer dialog: a printer ready for a document titled `documentName`, or null when
    // the user cancels.
    virtual std::unique_ptr<LinePrinter> choosePrinter(const QString& documentName) = 0;
    // The command of the entry the user chose, or nullopt when the menu was closed without one.
    virtual std::optional<int> popupMenu(const PopupMenu& menu) = 0;
    // The chosen colour, or nullopt when the user cancels; the custom colours are kept either way.
    virtual std::optional<std::uint32_t> chooseColor(ColorDialog& dialog) {
        (void)dialog;
        return std::nullopt;
    }
    // The computer's warning sound.
    virtual void beep() = 0;
};

class QtDialogs : public Dialogs {
public:
    void beep() override;
    MsgResult message(const MessageBox& box) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& value) override;
    std::optional<QString> openFile(const FileDialog& dialog) override;
    std::optional<QString> saveFile(const FileDialog& dialog) override;
    std::unique_ptr<LinePrinter> choosePrinter(const QString& documentName) override;
    std::optional<int> popupMenu(const PopupMenu& menu) override;
    std::optional<std::uint32_t> chooseColor(ColorDialog& dialog) override;
};

}  // namespace platform
