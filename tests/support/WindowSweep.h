#pragma once

// What the sweeps over every window need: the controls a user can press in a window now, pressed
// as the window system delivers a click, and boxes answered as a user who goes on would answer.

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QString>
#include <vector>

#include "platform/Dialogs.h"

namespace testkit {

// A button of a window or an entry of its menu bar.
struct Pressable {
    QString name;  // the objectName, or the caption where there is none
    QPointer<QAbstractButton> button;
    QPointer<QAction> action;
};

// The controls of `window` a user can press now: its buttons (push, radio, check) that show and
// are enabled, then the enabled entries of its menu bar's menus, submenus included.
std::vector<Pressable> PressableControls(QWidget& window);

// Presses the control as the user does: the click (or the menu's choice) is delivered through
// the application's event delivery, so that its handler runs as one action and as code of its
// window. False when the control went meanwhile.
bool Press(const Pressable& control);

// The boxes of a user who goes on: every message box answered with its first button, an input
// box with the value it proposes, a save dialog with a file in `folder`, a printer dialog with a
// printer that keeps the lines; an open dialog, a pop-up menu and the colour dialog are
// cancelled. Each box's text is kept.
class AnsweringDialogs : public platform::Dialogs {
public:
    explicit AnsweringDialogs(QString folder) : folder_(std::move(folder)) {}
    platform::MsgResult message(const platform::MessageBox& box) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& value) override;
    std::optional<QString> openFile(const platform::FileDialog& dialog) override;
    std::optional<QString> saveFile(const platform::FileDialog& dialog) override;
    std::unique_ptr<platform::LinePrinter> choosePrinter(const QString& documentName) override;
    std::optional<int> popupMenu(const platform::PopupMenu& menu) override;
    void beep() override {}

    // The texts of the boxes shown so far (message and input boxes, with their titles).
    const QStringList& shown() const { return shown_; }

private:
    QString folder_;
    QStringList shown_;
    int saved_ = 0;
};

}  // namespace testkit
