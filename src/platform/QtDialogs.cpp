/*
 * Shows message boxes and the input, file, printer, menu and colour dialogs with Qt's widgets and
 * turns each answer into a plain result. Those that wait for the user share an order: held input
 * is taken first, then a closed running window gives the cancelled answer with nothing shown, and
 * only then does the dialog run, inside an event pass marked as a dialog's. Leaving a dialog
 * without a choice gives an empty result; a message box falls back to the answer for closing it.
 */
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <vector>

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/QtLinePrinter.h"
#include "platform/SaveFileName.h"

namespace platform {

namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    MsgResult result;
};

// The order counts: the default button of a box is an index into this list.
std::vector<ButtonChoice> ButtonsOf(MsgButtons buttons) {
    using B = QMessageBox;
    switch (buttons) {
        case MsgButtons::Ok: return {{B::Ok, MsgResult::Ok}};
        case MsgButtons::OkCancel: return {{B::Ok, MsgResult::Ok}, {B::Cancel, MsgResult::Cancel}};
        case MsgButtons::AbortRetryIgnore:
            return {{B::Abort, MsgResult::Abort}, {B::Retry, MsgResult::Retry}, {B::Ignore, MsgResult::Ignore}};
        case MsgButtons::YesNoCancel:
            return {{B::Yes, MsgResult::Yes}, {B::No, MsgResult::No}, {B::Cancel, MsgResult::Cancel}};
        case MsgButtons::YesNo: return {{B::Yes, MsgResult::Yes}, {B::No, MsgResult::No}};
        case MsgButtons::RetryCancel: return {{B::Retry, MsgResult::Retry}, {B::Cancel, MsgResult::Cancel}};
    }
    return {{B::Ok, MsgResult::Ok}};
}

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical: return QMessageBox::Critical;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::Exclamation: return QMessageBox::Warning;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The answer when the box is closed without a button: Cancel where there is one, else the
// only button (Ok), as the message-box call answered.
MsgResult EscapeAnswer(const std::vector<ButtonChoice>& choices) {
    for (const ButtonChoice& c : choices)
        if (c.result == MsgResult::Cancel) return c.result;
    // Yes/No and Abort/Retry/Ignore thus answer Cancel, which is none of their buttons, so a
    // caller must expect it.
    return choices.size() == 1 ? choices.front().result : MsgResult::Cancel;
}

}  // namespace

MsgResult QtDialogs::message(const MessageBox& box) {
    const std::vector<ButtonChoice> choices = ButtonsOf(box.buttons);
    // Input made before the box and held by an exchange goes to the windows it was meant for.
    TakeHeldInput();
    // The code of a window closed under it asks nothing more: its box goes as Esc would end it.
    if (RunningWindowClosed()) return EscapeAnswer(choices);
    QMessageBox m(IconOf(box.icon), box.title, box.text);
    QMessageBox::StandardButtons all;
    for (const ButtonChoice& c : choices) all |= c.button;
    m.setStandardButtons(all);
    // defaultButton counts from 1: 2 on a Yes/No box is index 1, No. Zero and below mean the first
    // button, and a number past the last sets no default here.
    const std::size_t def = static_cast<std::size_t>(std::max(1, box.defaultButton)) - 1;
    if (def < choices.size()) m.setDefaultButton(choices[def].button);
    const EventPass pass(Application::PassKind::Dialog);
    const int clicked = m.exec();
    for (const ButtonChoice& c : choices)
        if (c.button == clicked) return c.result;
    return EscapeAnswer(choices);
}

std::optional<QString> QtDialogs::input(const QString& title, const QString& prompt, const QString& value) {
    TakeHeldInput();
    if (RunningWindowClosed()) return std::nullopt;
    bool ok = false;
    const EventPass pass(Application::PassKind::Dialog);
    const QString text = QInputDialog::getText(nullptr, title, prompt, QLineEdit::Normal, value, &ok);
    // An accepted empty text is returned as a value; only a cancelled dialog gives nothing.
    if (!ok) return std::nullopt;
    return text;
}

std::optional<QString> QtDialogs::openFile(const FileDialog& dialog) {
    TakeHeldInput();
    if (RunningWindowClosed()) return std::nullopt;
    const QString start = dialog.fileName.isEmpty() ? dialog.folder : dialog.folder + "/" + dialog.fileName;
    const EventPass pass(Application::PassKind::Dialog);
    const QString path = QFileDialog::getOpenFileName(nullptr, dialog.title, start, dialog.filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::saveFile(const FileDialog& dialog) {
    TakeHeldInput();
    if (RunningWindowClosed()) return std::nullopt;
    const QString start = dialog.fileName.isEmpty() ? dialog.folder : dialog.folder + "/" + dialog.fileName;
    // A dialog object of its own rather than Qt's static call, because the suffix has to follow
    // the filter while the dialog is open.
    SaveFileDialog d(nullptr, dialog.title, start, dialog.filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // The dialog adds the chosen filter's extension before it asks about replacing a file.
    const auto takeSuffix = [&d](const QString& filter) { d.setDefaultSuffix(FilterExtension(filter)); };
    // filterSelected is emitted only when the user picks a filter, so the one selected at the
    // start is taken by hand.
    takeSuffix(d.selectedNameFilter());
    QObject::connect(&d, &QFileDialog::filterSelected, &d, takeSuffix);
    const EventPass pass(Application::PassKind::Dialog);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = d.selectedFiles().constFirst();
    if (path.isEmpty()) return std::nullopt;
    // The filter is read after exec, so it is the one the user ended on.
    return WithFilterExtension(path, d.selectedNameFilter());
}

std::unique_ptr<LinePrinter> QtDialogs::choosePrinter(const QString& documentName) {
    TakeHeldInput();
    if (RunningWindowClosed()) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(documentName);
    // The dialog writes the user's choices into this printer without owning it; the line printer
    // takes it over after acceptance.
    QPrintDialog dialog(printer.get());
    const EventPass pass(Application::PassKind::Dialog);
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return std::make_unique<QtLinePrinter>(std::move(printer));
}

std::unique_ptr<LinePrinter> QtDialogs::defaultPrinter(const QString& documentName) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // A system without a default printer gives null, so the caller has to check.
    if (info.isNull()) return nullptr;
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setDocName(documentName);
    return std::make_unique<QtLinePrinter>(std::move(printer));
}

void QtDialogs::beep() {
    QApplication::beep();
}

std::optional<int> QtDialogs::popupMenu(const PopupMenu& menu) {
    TakeHeldInput();
    if (RunningWindowClosed()) return std::nullopt;
    QMenu m;
    for (const PopupMenuEntry& e : menu.entries) {
        if (e.text.isEmpty()) {
            m.addSeparator();
            continue;
        }
        QAction* action = m.addAction(e.text);
        action->setData(e.command);
        action->setEnabled(e.enabled);
        if (e.checked) {
            // Qt ignores setChecked on an action that is not checkable, so this comes first.
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    const EventPass pass(Application::PassKind::Dialog);
    // The menu owns its actions, so the command is read from the chosen one before the menu goes
    // out of scope.
    const QAction* chosen = m.exec(menu.at);
    if (!chosen) return std::nullopt;
    return chosen->data().toInt();
}

namespace {

// Red is the low byte: 0xFF8000 gives red 0, green 128 and blue 255. The top byte is ignored.
QColor FromColorRef(std::uint32_t c) {
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

std::uint32_t ToColorRef(const QColor& c) {
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

}  // namespace

std::optional<std::uint32_t> QtDialogs::chooseColor(ColorDialog& dialog) {
    TakeHeldInput();
    if (RunningWindowClosed()) return std::nullopt;
    // Qt keeps the custom colours for the whole application, so they are put in before the dialog
    // and copied back after it. Entries past the smaller count stay as they are.
    const int count = std::min<int>(QColorDialog::customCount(), int(dialog.customColors.size()));
    for (int i = 0; i < count; ++i) QColorDialog::setCustomColor(i, FromColorRef(dialog.customColors[std::size_t(i)]));
    QColor chosen;
    {
        const EventPass pass(Application::PassKind::Dialog);
        chosen = QColorDialog::getColor(FromColorRef(dialog.color));
    }
    // Done before the test for a choice, so custom colours changed in a cancelled dialog are kept
    // as well.
    for (int i = 0; i < count; ++i) dialog.customColors[std::size_t(i)] = ToColorRef(QColorDialog::customColor(i));
    if (!chosen.isValid()) return std::nullopt;
    return ToColorRef(chosen);
}

}  // namespace platform
