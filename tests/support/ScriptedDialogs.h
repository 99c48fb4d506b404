#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"

namespace testkit {

// The Dialogs seam for tests: a script of the boxes a test expects, in order, with their
// answers. A box that the script does not expect fails the test with its text and is
// answered Cancel (or nothing); a script left unanswered fails the test at the end.
class ScriptedDialogs : public platform::Dialogs {
public:
    ~ScriptedDialogs() override;

    // A message box whose text holds `textPart` (any text when empty).
    ScriptedDialogs& expectMessage(const QString& textPart, platform::MsgResult answer = platform::MsgResult::Ok);
    ScriptedDialogs& expectInput(const QString& promptPart, std::optional<QString> answer);
    ScriptedDialogs& expectOpenFile(std::optional<QString> path);
    // `path` as the user types it, the first filter chosen: a name without an extension gets
    // the filter's, as the program's own save dialog gives it.
    ScriptedDialogs& expectSaveFile(std::optional<QString> path);
    // The printer dialog answers with `printer`, or is cancelled when it is null.
    ScriptedDialogs& expectPrinter(std::unique_ptr<platform::LinePrinter> printer);
    // A pop-up menu, answered with the command `choice` (nullopt: closed without a choice).
    ScriptedDialogs& expectMenu(std::optional<int> choice);
    // The colour dialog, answered with `choice` (nullopt: cancelled); `customColors` (when given)
    // are what the user leaves as the custom colours.
    ScriptedDialogs& expectColor(std::optional<std::uint32_t> choice,
                                 std::optional<std::array<std::uint32_t, 16>> customColors = std::nullopt);
    // The default printer is asked for and is `printer`, or there is none when it is null.
    ScriptedDialogs& expectDefaultPrinter(std::unique_ptr<platform::LinePrinter> printer);

    platform::MsgResult message(const platform::MessageBox& box) override;
    std::optional<QString> input(const QString& title, const QString& prompt, const QString& value) override;
    std::optional<QString> openFile(const platform::FileDialog& dialog) override;
    std::optional<QString> saveFile(const platform::FileDialog& dialog) override;
    std::unique_ptr<platform::LinePrinter> choosePrinter(const QString& documentName) override;
    std::optional<int> popupMenu(const platform::PopupMenu& menu) override;
    std::optional<std::uint32_t> chooseColor(platform::ColorDialog& dialog) override;
    std::unique_ptr<platform::LinePrinter> defaultPrinter(const QString& documentName) override;
    void beep() override { ++beeps; }
    int beeps = 0;

    // Everything shown so far.
    const std::vector<platform::MessageBox>& messages() const { return messages_; }
    const std::vector<platform::FileDialog>& fileDialogs() const { return fileDialogs_; }
    const std::vector<platform::PopupMenu>& menus() const { return menus_; }
    // The colour dialogs as they were opened.
    const std::vector<platform::ColorDialog>& colorDialogs() const { return colorDialogs_; }
    bool done() const { return script_.empty(); }
    // Fails the test for each expected box that was not shown, and forgets them.
    void verifyDone();

private:
    enum class Kind { Message, Input, OpenFile, SaveFile, Printer, Menu, Color, DefaultPrinter };
    struct Step {
        Kind kind = Kind::Message;
        QString textPart;
        platform::MsgResult answer = platform::MsgResult::Ok;
        std::optional<QString> text;
        std::shared_ptr<std::unique_ptr<platform::LinePrinter>> printer;
    };
    // Takes the next step when it is of `kind` and matches `shown`; otherwise fails the test.
    bool take(Kind kind, const QString& shown, Step& step);

    std::deque<Step> script_;
    std::vector<platform::MessageBox> messages_;
    std::vector<platform::FileDialog> fileDialogs_;
    std::vector<platform::PopupMenu> menus_;
    std::deque<std::optional<int>> menuChoices_;  // one per expected menu, in order
    struct ColorChoice {
        std::optional<std::uint32_t> color;
        std::optional<std::array<std::uint32_t, 16>> customColors;
    };
    std::deque<ColorChoice> colorChoices_;
    std::vector<platform::ColorDialog> colorDialogs_;
};

}  // namespace testkit
