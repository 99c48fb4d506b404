/*
 * Plays a queue of expected boxes against the boxes the code under test shows. The expect methods
 * append steps and return the object for chaining; each dialog method hands its kind and visible
 * text to take(), which pops the front step on a match or reports a test failure. Menu and colour
 * answers wait in queues of their own, which must advance in step with the script. Message boxes,
 * file dialogs, menus and colour dialogs are recorded before matching, so unexpected ones are kept
 * too.
 */
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "platform/SaveFileName.h"

namespace testkit {

namespace {
const char* KindName(int kind) {
    // Indexed by the value of Kind, so the order must follow that enum: Kind::Menu is 5 and gives
    // "pop-up menu". A new kind needs its name at the same position, or the lookup reads the wrong
    // entry or past the end.
    static const char* names[] = {"message box", "input box", "open-file dialog", "save-file dialog",
                                  "printer dialog", "pop-up menu", "colour dialog", "default printer"};
    return names[kind];
}
}  // namespace

ScriptedDialogs::~ScriptedDialogs() { verifyDone(); }

void ScriptedDialogs::verifyDone() {
    for (const Step& s : script_)
        ADD_FAILURE() << "expected " << KindName(static_cast<int>(s.kind)) << " not shown: \""
                      << s.textPart.toStdString() << "\"";
    // Emptying the script keeps the destructor from reporting the same steps again after an
    // explicit call. The two answer queues go with it, since a leftover choice would be given to a
    // later menu or colour dialog.
    script_.clear();
    menuChoices_.clear();
    colorChoices_.clear();
}

ScriptedDialogs& ScriptedDialogs::expectMessage(const QString& textPart, platform::MsgResult answer) {
    script_.push_back({Kind::Message, textPart, answer, {}, {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectInput(const QString& promptPart, std::optional<QString> answer) {
    script_.push_back({Kind::Input, promptPart, platform::MsgResult::Ok, std::move(answer), {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenFile(std::optional<QString> path) {
    script_.push_back({Kind::OpenFile, {}, platform::MsgResult::Ok, std::move(path), {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveFile(std::optional<QString> path) {
    script_.push_back({Kind::SaveFile, {}, platform::MsgResult::Ok, std::move(path), {}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrinter(std::unique_ptr<platform::LinePrinter> printer) {
    // The shared_ptr keeps Step copyable although the printer itself is move-only. It is set even
    // for a null printer, so choosePrinter() can dereference it without a check.
    script_.push_back({Kind::Printer, {}, platform::MsgResult::Ok, {},
                       std::make_shared<std::unique_ptr<platform::LinePrinter>>(std::move(printer))});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectDefaultPrinter(std::unique_ptr<platform::LinePrinter> printer) {
    script_.push_back({Kind::DefaultPrinter, {}, platform::MsgResult::Ok, {},
                       std::make_shared<std::unique_ptr<platform::LinePrinter>>(std::move(printer))});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectMenu(std::optional<int> choice) {
    script_.push_back({Kind::Menu, {}, platform::MsgResult::Ok, {}, {}});
    // Pushed together with its Menu step, so the nth choice belongs to the nth expected menu.
    menuChoices_.push_back(choice);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectColor(std::optional<std::uint32_t> choice,
                                              std::optional<std::array<std::uint32_t, 16>> customColors) {
    script_.push_back({Kind::Color, {}, platform::MsgResult::Ok, {}, {}});
    colorChoices_.push_back({choice, customColors});
    return *this;
}

bool ScriptedDialogs::take(Kind kind, const QString& shown, Step& step) {
    // An empty textPart is contained in any text, so such a step matches on kind alone. On a
    // mismatch the front step stays: if a menu comes up while a message is expected, the test
    // fails but the message is still next.
    if (script_.empty() || script_.front().kind != kind || !shown.contains(script_.front().textPart)) {
        QString expected = "nothing";
        if (!script_.empty())
            expected = QString("%1 \"%2\"").arg(KindName(static_cast<int>(script_.front().kind)),
                                                script_.front().textPart);
        ADD_FAILURE() << "unexpected " << KindName(static_cast<int>(kind)) << ": \"" << shown.toStdString()
                      << "\" (expected " << expected.toStdString() << ")";
        return false;
    }
    step = std::move(script_.front());
    script_.pop_front();
    return true;
}

platform::MsgResult ScriptedDialogs::message(const platform::MessageBox& box) {
    messages_.push_back(box);
    Step step;
    return take(Kind::Message, box.text, step) ? step.answer : platform::MsgResult::Cancel;
}

std::optional<QString> ScriptedDialogs::input(const QString& title, const QString& prompt, const QString& value) {
    (void)title;
    (void)value;
    Step step;
    if (!take(Kind::Input, prompt, step)) return std::nullopt;
    return step.text;
}

std::optional<QString> ScriptedDialogs::openFile(const platform::FileDialog& dialog) {
    fileDialogs_.push_back(dialog);
    Step step;
    if (!take(Kind::OpenFile, dialog.title, step)) return std::nullopt;
    return step.text;
}

std::optional<QString> ScriptedDialogs::saveFile(const platform::FileDialog& dialog) {
    fileDialogs_.push_back(dialog);
    Step step;
    // A scripted cancel returns here too, before an extension is added to a name that does not
    // exist.
    if (!take(Kind::SaveFile, dialog.title, step) || !step.text) return std::nullopt;
    // As the program's own dialog: the first filter is the chosen one.
    return platform::WithFilterExtension(*step.text, platform::FirstFilter(dialog.filter));
}

std::unique_ptr<platform::LinePrinter> ScriptedDialogs::choosePrinter(const QString& documentName) {
    Step step;
    if (!take(Kind::Printer, documentName, step)) return nullptr;
    return std::move(*step.printer);
}

std::unique_ptr<platform::LinePrinter> ScriptedDialogs::defaultPrinter(const QString& documentName) {
    Step step;
    if (!take(Kind::DefaultPrinter, documentName, step)) return nullptr;
    return std::move(*step.printer);
}

std::optional<int> ScriptedDialogs::popupMenu(const platform::PopupMenu& menu) {
    menus_.push_back(menu);
    QString entries;
    // Joins the captions, as in "Copy|Paste|", so that a failure report shows which menu came up.
    for (const platform::PopupMenuEntry& e : menu.entries) entries += e.text + "|";
    Step step;
    if (!take(Kind::Menu, entries, step)) return std::nullopt;
    // Read only after take() has removed a Menu step; popping on a mismatch would shift the
    // answers of later menus.
    const std::optional<int> choice = menuChoices_.front();
    menuChoices_.pop_front();
    return choice;
}

std::optional<std::uint32_t> ScriptedDialogs::chooseColor(platform::ColorDialog& dialog) {
    // Copied before the custom colours are overwritten below, so the record keeps the values the
    // caller passed in.
    colorDialogs_.push_back(dialog);
    Step step;
    if (!take(Kind::Color, {}, step)) return std::nullopt;
    const ColorChoice choice = colorChoices_.front();
    colorChoices_.pop_front();
    if (choice.customColors) dialog.customColors = *choice.customColors;
    return choice.color;
}

}  // namespace testkit
