#pragma once

// One run of Kalvento for the sweeps over every window: the start window's Start against the
// simulated NK transmitter in process, boxes answered as a user who goes on, programs and
// documents recorded instead of started.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <map>
#include <memory>
#include <set>

#include "support/UserInput.h"
#include "platform/UserAction.h"
#include "program/ProgramContext.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "support/RecordingLauncher.h"
#include "support/WindowSweep.h"

namespace sweep {

// What a user sees of every window shown: each label's and text box's text.
inline QStringList Texts() {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisible()) texts << w->objectName() + "/" + l->objectName() + "=" + l->text();
        for (const QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e->isVisible()) texts << w->objectName() + "/" + e->objectName() + "=" + e->text();
        for (const QTextEdit* e : w->findChildren<QTextEdit*>())
            if (e->isVisible()) texts << w->objectName() + "/" + e->objectName() + "=" + e->toPlainText();
        for (const QPlainTextEdit* e : w->findChildren<QPlainTextEdit*>())
            if (e->isVisible()) texts << w->objectName() + "/" + e->objectName() + "=" + e->toPlainText();
    }
    return texts;
}

class Program : public starttest::StartFixture {
public:
    Program() {
        sim.useProfile(sim::Profile::nk());
        sim.state().setFirmwareDate(20170101);
        sim.state().memory.setByte(12, 182, 3);
        ctx->services().launcher = std::make_unique<testkit::RecordingLauncher>();
        scripted_ =
            std::exchange(ctx->services().dialogs, std::make_unique<testkit::AnsweringDialogs>(dataFolder()));
        answers = static_cast<testkit::AnsweringDialogs*>(ctx->services().dialogs.get());
    }
    ~Program() override {
        ctx->windows().unloadAll();
        ctx->services().dialogs = std::move(scripted_);
    }
    void TestBody() override {}

    // The start window's Start; whether the transmitter was identified.
    bool start() {
        auto* alku = ctx->windows().show<frmAlku>();
        testkit::Press(alku->cmdLe_Smart);
        return connected();
    }
    // Whether the start window still holds the connection: the program settings, Cancel, New
    // start and Exit end it.
    bool connected() {
        auto* alku = ctx->windows().find<frmAlku>();
        return !ctx->ending() && portOpen() && alku && alku->isVisible() &&
               alku->cmdConfiguration->isVisible();
    }
    std::vector<QString> windowNames() const { return ctx->windows().names(); }
    // The window shown, as the user's menu choice shows it: an action of its own.
    platform::Form* show(const QString& name) {
        if (platform::Form* w = ctx->windows().find(name); w && w->isVisible()) return w;
        const platform::NewAction choice;
        return ctx->windows().show(name);
    }
    // Every window but the start window closed, each as by its frame.
    void closeOthers() {
        for (const QString& other : ctx->windows().names()) {
            const platform::NewAction close;
            if (other != "frmAlku") ctx->windows().unload(other);
        }
        clock->runTimersFor(10000);
    }

    using KalventoTest::clock;
    using KalventoTest::ctx;
    using StartFixture::sim;
    testkit::AnsweringDialogs* answers = nullptr;

private:
    std::unique_ptr<platform::Dialogs> scripted_;
};

// The sweeps run in parts side by side: the windows of part `part` of `parts`, by their place in
// the registry's order.
inline constexpr int kParts = 4;
inline std::vector<QString> WindowsOfPart(const std::vector<QString>& names, int part) {
    std::vector<QString> mine;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (int(i % kParts) == part) mine.push_back(names[i]);
    return mine;
}

// The state a window shows: its controls that can be pressed and its texts, values left out (a
// running value is no new state).
inline QString StateOf(QWidget& window, const std::vector<testkit::Pressable>& controls) {
    QString state;
    for (const testkit::Pressable& c : controls) state += c.name + ";";
    for (const QString& text : Texts())
        if (text.startsWith(window.objectName() + "/")) state += text + ";";
    // A value's digits; those of a text's number ("T745" of a generated language file) stay.
    state.remove(QRegularExpression("(?<![A-Za-z0-9])[0-9.,:]*[0-9]"));
    return state;
}

// Whether the control leaves what the window is doing: a user tries the others first.
inline bool IsWayOut(const testkit::Pressable& c) {
    for (const char* word : {"Close", "Cancel", "Exit"})
        if (c.name.contains(word, Qt::CaseInsensitive)) return true;
    return false;
}

// Presses the controls of the window `name` that show and are enabled, one after another, in one
// run of the program after another (a new run when a control ended the connection or the
// program): each control once in each state of the window it is met in, up to three times, the
// ways out last, so that the steps of a sequence of buttons (a trim's OK after OK) are reached.
// `press` learns whether the control is pressed for the first time.
template <class Run, class Press>
void PressEach(const QString& name, const Press& press) {
    std::map<QString, std::set<QString>> pressedIn;
    auto program = std::make_unique<Run>();
    for (int presses = 0; presses < 300; ++presses) {
        if (!program->connected()) program = std::make_unique<Run>();
        platform::Form* window = program->show(name);
        ASSERT_NE(window, nullptr);
        std::vector<testkit::Pressable> controls = testkit::PressableControls(*window);
        const QString state = StateOf(*window, controls);
        std::erase_if(controls, [&](const testkit::Pressable& c) {
            const std::set<QString>& states = pressedIn[c.name];
            return states.size() >= 3 || states.count(state) > 0;
        });
        if (controls.empty()) return;
        std::stable_partition(controls.begin(), controls.end(),
                              [](const testkit::Pressable& c) { return !IsWayOut(c); });
        const testkit::Pressable& control = controls.front();
        const bool first = pressedIn[control.name].empty();
        pressedIn[control.name].insert(state);
        SCOPED_TRACE(control.name.toStdString());
        press(*program, control, first);
    }
    ADD_FAILURE() << "still more to press after 300 presses";
}

}  // namespace sweep
