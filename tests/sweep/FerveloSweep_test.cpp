// Every control of Fervelo on a lost link: connected to the simulated type 126 transmitter, which
// then falls silent, or whose port goes. Each enabled button of both pages of the main window,
// each entry of a pop-up menu a button opens, and each button of a dialog a button opens is
// pressed as the user clicks it; the link thread's passes and the windows' timers then run until
// the link is idle. A press that talked to the port leaves the next one a fresh run, which meets
// the link lost anew. After each press the windows are usable, no box came
// twice, at most one told of the failure, nothing that never reached the transmitter is shown as
// written, and a press that talked to the port said what became of it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <cerrno>
#include <deque>
#include <iostream>
#include <map>
#include <optional>
#include <set>

#include "logreader/program/FerveloContext.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"
#include "support/TappedPort.h"
#include "support/UserInput.h"
#include "support/WindowSweep.h"
#include "support/fervelo/FerveloTest.h"

namespace {

constexpr int kPort = 4;
// The longest a press may keep the link busy on a lost link: every exchange of it timed out.
constexpr int kIdleWithinTicks = 150;  // 30 s
constexpr std::size_t kDeepestPath = 3;

// How the link is lost, and what no box may then give as the cause.
struct Loss {
    const char* name;
    void (*apply)(sim::Simulator&, testkit::PortTap&);
    const char* wrongCause;
};
const Loss kLosses[] = {
    {"silent", [](sim::Simulator& s, testkit::PortTap&) { s.inject(sim::Fault::silent()); }, "is gone"},
    {"port_gone",
     [](sim::Simulator&, testkit::PortTap& tap) {
         tap.readError = EIO;
         tap.readErrorStays = true;
     },
     "no answer"},
};

// A user who goes on, and who chooses the pop-up menu entry the sweep asks for; the boxes and the
// menus' entries are kept.
class UserDialogs : public testkit::AnsweringDialogs {
public:
    using AnsweringDialogs::AnsweringDialogs;
    platform::MsgResult message(const platform::MessageBox& box) override {
        boxes.push_back(box);
        return AnsweringDialogs::message(box);
    }
    std::optional<int> popupMenu(const platform::PopupMenu& menu) override {
        offered.clear();
        for (const platform::PopupMenuEntry& e : menu.entries) {
            if (e.text.isEmpty()) continue;
            if (e.enabled)
                offered.emplace_back(e.command, e.text);
            else
                disabled << e.text;
        }
        return std::exchange(choice, std::nullopt);
    }
    std::vector<platform::MessageBox> boxes;
    std::vector<std::pair<int, QString>> offered;
    QStringList disabled;
    std::optional<int> choice;
};

// One press: a control of a page of the main window (by its tab) or of a top-level window (by
// its name), and the entry chosen from the pop-up menu it opens.
struct Step {
    int tab = -1;
    QString window;
    QString control;
    std::optional<int> entry;
    QString entryText;
    std::string text() const {
        QString where = tab >= 0 ? QStringLiteral("tab %1").arg(tab) : window;
        QString s = where + "/" + control;
        if (entry) s += " > " + entryText;
        return s.toStdString();
    }
};
using Path = std::vector<Step>;
std::string PathText(const Path& path) {
    std::string s;
    for (const Step& step : path) s += (s.empty() ? "" : " then ") + step.text();
    return s;
}

// Outlives the context, whose port refers to it.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::logging(126, 2, 20161214)};
    std::shared_ptr<testkit::PortTap> tap = std::make_shared<testkit::PortTap>();
};

// A run of Fervelo connected to the transmitter, with a configuration edited and not yet written.
class Run : protected WithSimulator, public testkit::FerveloTest {
public:
    Run() {
        scripted_ = std::exchange(ctx->services().dialogs, std::make_unique<UserDialogs>(dataFolder()));
        answers = static_cast<UserDialogs*>(ctx->services().dialogs.get());
        ctx->services().sysfsRoot = root_.path() + "/no-sys";
        ctx->services().serialPorts.registerPort(kPort, [this] {
            return std::make_unique<testkit::TappedPort>(std::make_unique<sim::InProcessSerial>(sim, *clock),
                                                         tap);
        });
        writeFile(kalventoDataFolder() + "/ports/COM4", {});
        writeFile(dataFolder() + "/Fervelo.ini", "[Settings]\nPort=COM4\nConnection=USB\n");
        app = std::make_unique<TFVLApp>(*ctx);
        app->InitMainWindow();
        // The port list's probe, carried by the passes the sweep runs.
        page().ProbePort = [this](int index) {
            LinkState& link = page().Link;
            const bool usb = link.UseUsb;
            const int port = link.PortIndex;
            link.UseUsb = true;
            link.PortIndex = index;
            int type = 0;
            if (link.SetCommand(word::kProbe)) {
                for (int i = 0; i < 200 && link.CommandWord != word::kNone; ++i) page().Thread().RunPass();
                type = link.DeviceType;
            }
            link.UseUsb = usb;
            link.PortIndex = port;
            return type;
        };
        page().Link.PortIndex = kPort - 1;
        page().Link.UseUsb = true;
        testkit::Press(page().ConnectButton);
        EXPECT_TRUE(Settle() && page().Link.Connected) << "the transmitter was not connected";
        page().ConfigModifiedFlag = true;
        main().UpdateCaption();
        // A value typed where the page asks for one (the fixed FU).
        for (QLineEdit* e : main().findChildren<QLineEdit*>())
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly() && e->text().isEmpty())
                testkit::KeyClicks(e, QStringLiteral("1"));
    }
    ~Run() override {
        app.reset();
        ctx->services().dialogs = std::move(scripted_);
    }
    void TestBody() override {}

    TFVLMainDialog& main() { return app->MainWindow()->Client(); }
    TFVLLogDialog& page() { return *main().LogDialog; }
    void lose(const Loss& loss) { loss.apply(sim, *tap); }
    std::size_t portWrites() const { return tap->writes.size(); }

    // 200 ms of the link thread's passes, then a tick of every timer of the windows shown.
    void Tick() {
        const std::int64_t until = clock->nowMs() + TFVLLogDialog::kTimerMs;
        while (clock->nowMs() < until) page().Thread().RunPass();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                for (QTimer* t : w->findChildren<QTimer*>()) QMetaObject::invokeMethod(t, "timeout");
    }
    bool Idle() {
        const LinkState& link = page().Link;
        return link.CommandWord == word::kNone && !link.Reading && !link.FixedFuPending &&
               !link.MessagePending;
    }
    // Ticks until the link is idle and the windows have seen it; false when it stays busy.
    bool Settle() {
        for (int i = 0; i < kIdleWithinTicks; ++i) {
            Tick();
            if (Idle()) {
                Tick();
                Tick();
                return Idle();
            }
        }
        return false;
    }

    QWidget* window(const Step& step) {
        if (step.tab < 0) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->objectName() == step.window) return w;
            return nullptr;
        }
        main().TabControl->setCurrentIndex(step.tab);
        return main().CurrentTab() == step.tab ? app->MainWindow() : nullptr;
    }

    std::unique_ptr<TFVLApp> app;
    UserDialogs* answers = nullptr;

private:
    std::unique_ptr<platform::Dialogs> scripted_;
};

// What the user sees: the caption, the windows' button texts and text boxes.
QStringList Texts() {
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        texts << w->windowTitle();
        for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible()) texts << b->objectName() + "=" + b->text() + (b->isEnabled() ? "" : "/off");
        for (const QLineEdit* e : w->findChildren<QLineEdit*>())
            if (e->isVisible()) texts << e->objectName() + "=" + e->text();
    }
    return texts;
}
QStringList VisibleWindows() {
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) names << w->objectName();
    return names;
}

// A box that tells of a write or an erase made, or of a success.
bool SaysDone(const QString& text) {
    static const QRegularExpression done("success|(?<!not )(?<!be )\\b(written|erased)\\b",
                                         QRegularExpression::CaseInsensitiveOption);
    return text.contains(done);
}

// The controls of one window (a page of the main window, or a dialog reached by `prefix`),
// pressed one after another as a user clicks through them. A press that talked to the port or
// opened a window leaves the next control a fresh run, in which the link is lost anew; so does a
// control the run no longer offers (the link went, the window closed).
struct Group {
    Path prefix;
    int tab = -1;
    QString window;
    std::deque<Step> items;
};

class Sweep {
public:
    explicit Sweep(const Loss& loss) : loss_(loss) {}

    // The controls of both pages of the main window, right after the start.
    std::vector<Group> Roots() {
        std::vector<Group> roots;
        Run run;
        for (int tab = 0; tab < 2; ++tab) {
            QWidget* w = run.window({tab, {}, {}, {}, {}});
            if (!w) {
                ADD_FAILURE() << "tab " << tab << " not shown";
                continue;
            }
            Group group{{}, tab, {}, {}};
            for (const testkit::Pressable& c : testkit::PressableControls(*w))
                group.items.push_back({tab, {}, c.name, {}, {}});
            noteUnpressed(*w, QStringLiteral("tab %1").arg(tab).toStdString());
            roots.push_back(std::move(group));
        }
        return roots;
    }

    void Walk(std::deque<Group> todo) {
        while (!todo.empty()) {
            Group group = std::move(todo.front());
            todo.pop_front();
            std::unique_ptr<Run> run;
            bool fresh = false;
            if (group.tab < 0) {
                // A dialog's controls as a fresh run shows it.
                run = start(group.prefix);
                fresh = true;
                QWidget* w = run ? run->window({-1, group.window, {}, {}, {}}) : nullptr;
                if (!w) {
                    ADD_FAILURE() << PathText(group.prefix) << " no longer opens "
                                  << group.window.toStdString();
                    continue;
                }
                for (const testkit::Pressable& c : testkit::PressableControls(*w))
                    group.items.push_back({-1, group.window, c.name, {}, {}});
                noteUnpressed(*w, PathText(group.prefix) + " then " + group.window.toStdString());
            }
            while (!group.items.empty()) {
                const Step step = group.items.front();
                group.items.pop_front();
                Path path = group.prefix;
                path.push_back(step);
                SCOPED_TRACE(PathText(path));
                std::optional<testkit::Pressable> control;
                for (int attempt = 0; attempt < 2 && !control; ++attempt) {
                    if (!run || attempt > 0) {
                        if (fresh) break;
                        run = start(group.prefix);
                        fresh = true;
                        if (!run) break;
                    }
                    control = pressable(*run, step);
                }
                if (!control) {
                    unpressed_[{
                        PathText(group.prefix) + (group.tab >= 0 ? "tab " + std::to_string(group.tab) : ""),
                        run ? "disabled or hidden when its turn came" : "its window did not open"}]
                        << step.control;
                    run.reset();
                    continue;
                }
                fresh = false;
                const Outcome out = press(*run, *control, step);
                ++pressed_;
                if (!step.entry)
                    for (const auto& [command, text] : out.offered) {
                        Step entry = step;
                        entry.entry = command;
                        entry.entryText = text;
                        group.items.push_back(entry);
                    }
                for (const QString& name : out.disabledEntries)
                    unpressed_[{PathText(path), "menu entry not enabled"}] << name;
                for (QWidget* top : out.opened)
                    if (swept_.insert(top->objectName()).second && path.size() < kDeepestPath)
                        todo.push_back({path, -1, top->objectName(), {}});
                if (out.talked || !out.opened.empty()) run.reset();
            }
        }
    }

    int pressed() const { return pressed_; }
    void printUnpressed() const {
        for (const auto& [where, names] : unpressed_)
            std::cout << "  not pressed, " << where.second << ": " << where.first << ": "
                      << names.join(' ').toStdString() << "\n";
    }

private:
    struct Outcome {
        bool talked = false;
        std::vector<std::pair<int, QString>> offered;
        QStringList disabledEntries;
        std::vector<QWidget*> opened;
    };

    // A fresh run with the link lost, the steps of `prefix` taken; null when one was not offered.
    std::unique_ptr<Run> start(const Path& prefix) {
        auto run = std::make_unique<Run>();
        run->lose(loss_);
        for (const Step& step : prefix) {
            const std::optional<testkit::Pressable> control = pressable(*run, step);
            if (!control) return nullptr;
            run->answers->choice = step.entry;
            testkit::Press(*control);
            run->Settle();
        }
        return run;
    }
    static std::optional<testkit::Pressable> pressable(Run& run, const Step& step) {
        QWidget* w = run.window(step);
        if (!w) return std::nullopt;
        for (const testkit::Pressable& c : testkit::PressableControls(*w))
            if (c.name == step.control) return c;
        return std::nullopt;
    }

    // Presses the control, lets the link work, and checks what the user is left with.
    Outcome press(Run& run, const testkit::Pressable& control, const Step& step) {
        const QStringList windowsBefore = VisibleWindows();
        const QStringList textsBefore = Texts();
        const std::size_t boxesBefore = run.answers->boxes.size();
        const std::size_t writesBefore = run.portWrites();
        const bool markedBefore = run.page().ConfigModifiedFlag;
        run.answers->offered.clear();
        run.answers->disabled.clear();
        run.answers->choice = step.entry;
        testkit::Press(control);
        EXPECT_TRUE(run.Settle()) << "the link was still busy " << kIdleWithinTicks / 5
                                  << " s after the press";

        // Usable again: every window enabled, no busy cursor left.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible()) {
                EXPECT_TRUE(top->isEnabled()) << top->objectName().toStdString() << " left disabled";
            }
        }
        EXPECT_NE(run.main().cursor().shape(), Qt::BusyCursor) << "the busy cursor stayed";
        // One box at most tells of the lost link; none comes twice; none tells of a success.
        QStringList told, all;
        for (std::size_t b = boxesBefore; b < run.answers->boxes.size(); ++b) {
            const platform::MessageBox& box = run.answers->boxes[b];
            const QString text = box.title + ": " + box.text;
            EXPECT_FALSE(all.contains(text)) << "a box came twice: " << text.toStdString();
            EXPECT_FALSE(SaysDone(box.text)) << "shown as done: " << text.toStdString();
            EXPECT_FALSE(box.text.contains(QLatin1String(loss_.wrongCause)))
                << "the wrong cause: " << text.toStdString();
            all << text;
            if (box.buttons == platform::MsgButtons::Ok) told << text;
        }
        EXPECT_LE(told.size(), 1) << "boxes for one lost link: " << told.join(" | ").toStdString();
        EXPECT_TRUE(!markedBefore || run.page().ConfigModifiedFlag)
            << "the configuration shown as written: " << run.main().window()->windowTitle().toStdString();
        Outcome out;
        out.talked = run.portWrites() > writesBefore;
        if (out.talked) {
            EXPECT_TRUE(!told.isEmpty() || Texts() != textsBefore)
                << "the press talked to the port and said nothing";
        }

        out.offered = run.answers->offered;
        out.disabledEntries = run.answers->disabled;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && !windowsBefore.contains(top->objectName())) out.opened.push_back(top);
        return out;
    }

    // The buttons of the window shown that cannot be pressed, and why.
    void noteUnpressed(QWidget& window, const std::string& where) {
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
            if (b->window() != &window || !b->parentWidget()->isVisible() ||
                (b->isVisible() && b->isEnabled()))
                continue;
            const QString name = b->objectName().isEmpty() ? b->text() : b->objectName();
            unpressed_[{where, b->isVisible() ? "disabled" : "hidden"}] << name;
        }
    }

    const Loss& loss_;
    // By the window (or the path to it) and the reason: the controls' names.
    std::map<std::pair<std::string, std::string>, QStringList> unpressed_;
    std::set<QString> swept_;
    int pressed_ = 0;
};

class FerveloLostLink : public testing::TestWithParam<Loss> {};

TEST_P(FerveloLostLink, EveryControlLeavesTheWindowsUsableAndShowsNothingAsDone) {
    Sweep sweep(GetParam());
    const std::vector<Group> roots = sweep.Roots();
    ASSERT_FALSE(roots.empty());
    sweep.Walk({roots.begin(), roots.end()});
    std::cout << GetParam().name << ": " << sweep.pressed() << " presses\n";
    sweep.printUnpressed();
}

INSTANTIATE_TEST_SUITE_P(Fervelo, FerveloLostLink, testing::ValuesIn(kLosses),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
