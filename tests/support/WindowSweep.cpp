/*
 * Lists what can be pressed in a window, presses one entry, and answers the boxes that come up, so
 * a sweep can walk through a window unattended. PressableControls() takes a snapshot that holds
 * guarded pointers, because pressing one control may delete others; Press() tests those pointers
 * before use. AnsweringDialogs picks the answer that lets the action proceed for messages, inputs,
 * saves and printers.
 */
#include "support/UserInput.h"
#include "support/WindowSweep.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <algorithm>

#include "platform/SaveFileName.h"
#include "support/CaptureLinePrinter.h"

namespace testkit {

namespace {

void AddMenuEntries(QMenu& menu, std::vector<Pressable>& out) {
    for (QAction* a : menu.actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled()) continue;
        // An entry that opens a submenu is replaced by that submenu's entries, depth first. A
        // disabled or hidden one was skipped above, and its whole submenu with it.
        if (QMenu* sub = a->menu()) {
            AddMenuEntries(*sub, out);
            continue;
        }
        out.push_back({a->objectName().isEmpty() ? a->text() : a->objectName(), nullptr, a});
    }
}

// Where a click presses the button: a check box or radio button takes it on its mark.
QPoint ClickPoint(QAbstractButton& b) {
    // The style needs the button's own rectangle, state and layout direction to place the mark.
    // The centre of a check box much wider than its caption can lie outside the area that takes
    // clicks.
    QStyleOptionButton option;
    option.initFrom(&b);
    if (qobject_cast<QRadioButton*>(&b))
        return b.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &b).center();
    if (qobject_cast<QCheckBox*>(&b))
        return b.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &b).center();
    return b.rect().center();
}

}  // namespace

std::vector<Pressable> PressableControls(QWidget& window) {
    std::vector<Pressable> out;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        // findChildren() also goes into dialogs parented to this window; comparing window() leaves
        // their buttons out.
        if (!b->isVisible() || !b->isEnabled() || b->window() != &window) continue;
        out.push_back({b->objectName().isEmpty() ? b->text() : b->objectName(), b, nullptr});
    }
    // Sorting by name makes the order independent of how the children were created, and equal
    // names keep their child order. Menu entries are appended afterwards and stay in menu order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Pressable& a, const Pressable& b) { return a.name < b.name; });
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        for (QAction* a : bar->actions())
            if (a->isVisible() && a->isEnabled() && a->menu()) AddMenuEntries(*a->menu(), out);
    return out;
}

bool Press(const Pressable& control) {
    if (control.button) {
        testkit::MouseClick(control.button, Qt::LeftButton, {}, ClickPoint(*control.button));
        return true;
    }
    // Both pointers are null when the control was deleted after the list was made.
    if (!control.action) return false;
    // A menu's choice reaches the entry as an event of its own.
    QMetaObject::invokeMethod(control.action, &QAction::trigger, Qt::QueuedConnection);
    // Delivers only the calls queued for this action; unlike the click above, it does not run the
    // rest of the event loop.
    QCoreApplication::sendPostedEvents(control.action, QEvent::MetaCall);
    return true;
}

platform::MsgResult AnsweringDialogs::message(const platform::MessageBox& box) {
    shown_ << box.title + ": " + box.text;
    // The answer is the first button of each set, so YesNoCancel gives Yes and AbortRetryIgnore
    // gives Abort.
    switch (box.buttons) {
        case platform::MsgButtons::Ok:
        case platform::MsgButtons::OkCancel:
            return platform::MsgResult::Ok;
        case platform::MsgButtons::AbortRetryIgnore:
            return platform::MsgResult::Abort;
        case platform::MsgButtons::YesNoCancel:
        case platform::MsgButtons::YesNo:
            return platform::MsgResult::Yes;
        case platform::MsgButtons::RetryCancel:
            return platform::MsgResult::Retry;
    }
    return platform::MsgResult::Ok;
}

std::optional<QString> AnsweringDialogs::input(const QString& title, const QString& prompt,
                                               const QString& value) {
    shown_ << title + ": " + prompt;
    return value;
}

std::optional<QString> AnsweringDialogs::openFile(const platform::FileDialog&) {
    return std::nullopt;
}

std::optional<QString> AnsweringDialogs::saveFile(const platform::FileDialog& dialog) {
    // The counter gives each save its own name, saved1 and then saved2, so a later save does not
    // reuse an earlier file.
    return platform::WithFilterExtension(folder_ + "/saved" + QString::number(++saved_),
                                         platform::FirstFilter(dialog.filter));
}

std::unique_ptr<platform::LinePrinter> AnsweringDialogs::choosePrinter(const QString&) {
    return std::make_unique<CaptureLinePrinter>();
}

std::optional<int> AnsweringDialogs::popupMenu(const platform::PopupMenu&) {
    return std::nullopt;
}

}  // namespace testkit
