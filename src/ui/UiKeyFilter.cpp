/*
 * Puts a key rule in front of a text field. An event filter on the line edit turns a key press
 * into a character code, lets FilterKey judge it, and then passes the key on, swallows it or types
 * another character in its place. The same pass can empty the field, set the caller's paste marker
 * and run the caller's callback. The filter is a child of its line edit and is deleted with it.
 */
#include "ui/UiKeyFilter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "program/ProgramState.h"

namespace {

class KeyFilter : public QObject {
public:
    KeyFilter(QLineEdit& edit, KeyRule rule, const ProgramState& state, std::function<void()> onKey,
              int* pasteMarker, bool keysKeepMarker)
        : QObject(&edit), edit_(edit), rule_(rule), state_(state), onKey_(std::move(onKey)),
          pasteMarker_(pasteMarker), keysKeepMarker_(keysKeepMarker) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        auto* key = static_cast<QKeyEvent*>(event);
        const int code = CharacterCode(*key);
        // Keys that type no character (arrows, Delete, function keys) are not filtered.
        if (code < 0) return false;
        // Reset before the outcome is applied, so that a paste made by this very key still leaves
        // 255.
        if (pasteMarker_ && !keysKeepMarker_ && rule_ == KeyRule::CheckNumKeyClear) *pasteMarker_ = 0;
        const KeyOutcome out = FilterKey(rule_, code, state_.DecimalMode);
        if (out.clearField) edit_.clear();
        if (out.pasteMarked && pasteMarker_) *pasteMarker_ = 255;
        bool consumed = false;
        if (out.key == 0) {
            consumed = true;
        } else if (out.key != code) {
            edit_.insert(QString(QChar(out.key)));
            consumed = true;
        }
        // A key passed on unchanged has not yet changed the text when onKey_ runs, while a
        // replacement character is already in.
        if (out.key != 0 && onKey_) onKey_();
        return consumed;
    }

private:
    // The character a key types, as a code 0-255 (Backspace 8, Ctrl+V 22); -1 for none.
    static int CharacterCode(const QKeyEvent& key) {
        if (key.key() == Qt::Key_Backspace) return 8;
        if (key.modifiers() & Qt::ControlModifier) {
            // A letter's place in the alphabet is its control code: for Ctrl+V, 86 - 65 + 1 = 22.
            if (key.key() >= Qt::Key_A && key.key() <= Qt::Key_Z) return key.key() - Qt::Key_A + 1;
            return -1;
        }
        const QString text = key.text();
        if (text.size() != 1) return -1;
        const ushort c = text.at(0).unicode();
        return c >= 32 || c == 8 ? int(c) : -1;
    }

    QLineEdit& edit_;
    KeyRule rule_;
    const ProgramState& state_;
    std::function<void()> onKey_;
    int* pasteMarker_;
    bool keysKeepMarker_;
};

}  // namespace

void InstallKeyFilter(QWidget& field, KeyRule rule, const ProgramState& state, std::function<void()> onKey,
                      int* pasteMarker, bool keysKeepMarker) {
    QLineEdit* edit = qobject_cast<QLineEdit*>(&field);
    if (!edit)
        if (auto* combo = qobject_cast<QComboBox*>(&field)) edit = combo->lineEdit();
    // A combo box that is not editable has no line edit, and gets no filter.
    if (!edit) return;
    edit->installEventFilter(new KeyFilter(*edit, rule, state, std::move(onKey), pasteMarker, keysKeepMarker));
}
