// Every window of Kalvento closed in every wait and step of its work, generated from the window
// registry and the controls each window shows: for each button and menu entry that starts an
// exchange or a wait (and for the window's opening), the program is run again and, at one of the
// passes of events that work runs, the window is closed by its frame, or another open window is,
// or the start window's Cancel, Configuration or New start is pressed. The program lives (the
// sanitizers watch), nothing more is sent by code of a closed window, no closed window shows
// again, and Exit ends the program.

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>
#include <map>
#include <set>

#include "app/UiFormRegistry.h"
#include "link/modCOMM.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"
#include "recipe/SludgeRecipe.h"
#include "shell/frmAlku.h"
#include "sim/InProcessSerial.h"
#include "sim/MemoryRecords.h"
#include "sim/Simulator.h"
#include "support/CaptureLinePrinter.h"
#include "support/RecordingLauncher.h"
#include "support/TappedPort.h"
#include "support/TestServices.h"
#include "support/UserInput.h"

namespace {

constexpr std::int16_t kPort = 5;
constexpr std::uint8_t kAccessRestricted = 16;  // a response code
// How long the work may run after the press, and after the close, on the virtual clock.
constexpr std::int64_t kSettleMs = 30000;
// How many passes of one piece of work the sweep closes at (Points): where input runs, and
// inside exchanges.
constexpr int kMaxPoints = 4;
constexpr int kMaxExchangePoints = 2;

// Every box answered as a user going on with the work would, each a wait of its own; a box asked
// by code of a closed window is not shown, as with the program's own dialogs.
class GoingOnDialogs : public platform::Dialogs {
public:
    explicit GoingOnDialogs(QString folder) : folder_(std::move(folder)) {}
    platform::MsgResult message(const platform::MessageBox& box) override {
        using B = platform::MsgButtons;
        using R = platform::MsgResult;
        if (platform::RunningWindowClosed()) return box.buttons == B::Ok ? R::Ok : R::Cancel;
        const platform::EventPass pass(platform::Application::PassKind::Dialog);
        switch (box.buttons) {
            case B::Ok:
            case B::OkCancel:
                return R::Ok;
            case B::AbortRetryIgnore:
                return R::Ignore;
            case B::YesNoCancel:
            case B::YesNo:
                return R::Yes;
            case B::RetryCancel:
                return R::Cancel;
        }
        return R::Cancel;
    }
    std::optional<QString> input(const QString&, const QString&, const QString& value) override {
        if (platform::RunningWindowClosed()) return std::nullopt;
        const platform::EventPass pass(platform::Application::PassKind::Dialog);
        return value;
    }
    std::optional<QString> openFile(const platform::FileDialog&) override { return std::nullopt; }
    // A save goes ahead (a configuration's save reads the whole transmitter).
    std::optional<QString> saveFile(const platform::FileDialog&) override {
        if (platform::RunningWindowClosed()) return std::nullopt;
        const platform::EventPass pass(platform::Application::PassKind::Dialog);
        return folder_ + "/saved-" + QString::number(++saves_);
    }
    // A print goes ahead too (some reports read the transmitter while they print).
    std::unique_ptr<platform::LinePrinter> choosePrinter(const QString&) override {
        if (platform::RunningWindowClosed()) return nullptr;
        const platform::EventPass pass(platform::Application::PassKind::Dialog);
        return std::make_unique<testkit::CaptureLinePrinter>();
    }
    std::optional<int> popupMenu(const platform::PopupMenu&) override { return std::nullopt; }
    void beep() override {}

private:
    QString folder_;
    int saves_ = 0;
};

platform::Application& App() {
    return *static_cast<platform::Application*>(QCoreApplication::instance());
}

// The transmitter answers, or answers every write with a response code after the start (the
// writes' retries and their pauses then run).
enum class Transmitter { Answering, RefusingWrites };

// One run of the program against an NQ transmitter (consistency) with the integrated I/O and the
// active recipe 3, a spline, started and identified through the start window.
class Program {
public:
    explicit Program(Transmitter transmitter = Transmitter::Answering) {
        sim::TransmitterState t = sim::Profile::nq();
        t.setFirmwareDate(20170101);
        t.memory.setByte(3, 730, 1);
        t.memory.setByte(12, 182, 3);
        sim::PutRecipe(t.memory, 3, recipetest::SludgeSpline());
        sim.useProfile(std::move(t));

        const QString data = folder.path() + "/NkAppData";
        QDir().mkpath(data);
        QFile language(folder.path() + "/Nk-Gb.txt");
        if (language.open(QIODevice::WriteOnly)) language.write("1,\"T1\"\r\n");
        WriteSetupStp(data, QString::number(kPort), 0);
        testkit::ScriptedDialogs* unused = nullptr;
        platform::Services s = testkit::TestServices(
            folder.path(), data, data, std::make_unique<testkit::RecordingLauncher>(), clock, unused);
        s.dialogs = std::make_unique<GoingOnDialogs>(folder.path());
        ctx = std::make_unique<ProgramContext>(std::move(s));
        RegisterKalventoForms(*ctx);
        ctx->services().serialPorts.registerPort(kPort, [this] {
            return std::make_unique<testkit::TappedPort>(std::make_unique<sim::InProcessSerial>(sim, *clock),
                                                         tap);
        });
        ctx->exitProgram = [this] { ++exits; };
        ctx->state().SelectedLoop = 1;
        ctx->windows().show<frmAlku>();
        testkit::Press(start()->cmdLe_Smart);
        clock->runTimersFor(1000);
        if (transmitter == Transmitter::RefusingWrites)
            for (const int command : sim.state().protectedCommands)
                sim.inject(sim::Fault::responseCode(kAccessRestricted), sim::Trigger::onCommand(command));
    }
    ~Program() {
        App().onEventPass({});
        ctx->windows().unloadAll();
        ctx->serial().CommClose(kPort);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    frmAlku* start() const { return ctx->windows().find<frmAlku>(); }
    bool identified() const { return start() && start()->cmdConfiguration->isVisible(); }

    QTemporaryDir folder;
    sim::Simulator sim;
    std::shared_ptr<testkit::PortTap> tap = std::make_shared<testkit::PortTap>();
    platform::VirtualClock* clock = nullptr;
    std::unique_ptr<ProgramContext> ctx;
    int exits = 0;
};

// What the sweep presses: a button or a menu entry, by its name, or the window's opening.
struct Control {
    QString name;
    bool menu = false;
    bool opening() const { return name.isEmpty(); }
    QString text() const { return opening() ? QString("(opening)") : name; }
};

// The enabled buttons and menu entries the window shows.
std::vector<Control> ControlsOf(QWidget& window) {
    std::vector<Control> all{{}};
    std::set<QString> seen;
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (b->objectName().isEmpty() || !b->isEnabled() || !b->isVisibleTo(&window)) continue;
        if (seen.insert(b->objectName()).second) all.push_back({b->objectName()});
    }
    for (QMenuBar* bar : window.findChildren<QMenuBar*>())
        for (QMenu* menu : bar->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (!a->objectName().isEmpty() && !a->menu() && !a->isSeparator() && a->isEnabled() &&
                    a->isVisible() && seen.insert(a->objectName()).second)
                    all.push_back({a->objectName(), true});
    return all;
}

// How the window, or another one, goes at the chosen pass.
enum class Way { ItsFrame, OtherFrame, Cancel, Configuration, NewStart };

struct CloseWay {
    Way way;
    QString other;  // the other window closed by its frame
    QString text() const {
        switch (way) {
            case Way::ItsFrame:
                return "its frame";
            case Way::OtherFrame:
                return other + "'s frame";
            case Way::Cancel:
                return "Cancel";
            case Way::Configuration:
                return "Configuration";
            case Way::NewStart:
                return "New start";
        }
        return {};
    }
};

// What one run saw.
struct Outcome {
    // Each pass of events of the work, in order: its kind (what pass, the window whose code ran,
    // the last command sent), and the other windows shown then.
    std::vector<QString> kinds;
    std::vector<std::vector<QString>> others;
    bool closed = false;  // the close took a window
    bool wrote = false;   // the work sent a write
    std::vector<std::string> faults;
};

// The windows the start window opens itself, after it closed the port: opened by its button.
const std::map<QString, const char*> kOpenedByTheStartWindow = {
    {"frmSettings", "cmdSettings"},
    {"frmFirmwareUpdate", "cmdStartFirmwareUpdate"},
    {"frmFerveloStart", "cmdStartFervelo"},
};

platform::Form* Open(Program& p, const QString& window) {
    const auto button = kOpenedByTheStartWindow.find(window);
    if (button == kOpenedByTheStartWindow.end()) return p.ctx->windows().show(window);
    testkit::Press(p.start()->findChild<QAbstractButton*>(button->second));
    return p.ctx->windows().find(window);
}

QString KindName(platform::Application::PassKind kind) {
    using K = platform::Application::PassKind;
    switch (kind) {
        case K::Exchange:
            return "exchange";
        case K::Input:
            return "input";
        case K::Wait:
            return "wait";
        case K::Dialog:
            return "box";
    }
    return {};
}

// Up to `most` of `points`, spread over them.
std::vector<int> Spread(const std::vector<int>& points, int most) {
    if (int(points.size()) <= most) return points;
    std::vector<int> spread;
    for (int i = 0; i < most; ++i)
        spread.push_back(points[std::size_t(i * (int(points.size()) - 1) / std::max(most - 1, 1))]);
    return spread;
}

// The passes to close at: the first of each kind (what pass, whose code, after which command),
// spread over the work: the waits, turns of input, steps and boxes, where the user's input runs,
// and a few passes inside exchanges, where input may run once the exchange ends.
std::vector<int> Points(const std::vector<QString>& kinds) {
    std::vector<int> user;
    std::vector<int> exchange;
    std::set<QString> seen;
    for (int i = 0; i < int(kinds.size()); ++i)
        if (seen.insert(kinds[std::size_t(i)]).second)
            (kinds[std::size_t(i)].startsWith("exchange") ? exchange : user).push_back(i + 1);
    std::vector<int> points = Spread(user, kMaxPoints);
    for (const int at : Spread(exchange, kMaxExchangePoints)) points.push_back(at);
    std::sort(points.begin(), points.end());
    return points;
}

// A window's controls are swept in parts, which the test program's shards spread.
constexpr int kParts = 3;

struct Swept {
    QString window;
    int part = 0;
    std::string name() const { return window.toStdString() + "_" + std::to_string(part + 1); }
};

void PrintTo(const Swept& s, std::ostream* os) {
    *os << s.name();
}

class CloseSweep : public testing::TestWithParam<Swept> {
protected:
    // Runs the program: opens the window, presses `control` (or only opens the window), and at
    // pass `at` (0: never) closes as `way` says; then lets the work run out and exits.
    Outcome run(Transmitter transmitter, const Control& control, int at, const CloseWay& way) {
        Outcome r;
        {
            Program p(transmitter);
            play(p, control, at, way, r);
        }
        // The program's end deleted every window.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<platform::Form*>(w)) {
                r.faults.push_back(w->objectName().toStdString() + " never deleted");
                delete w;
            }
        return r;
    }

    void play(Program& p, const Control& control, int at, const CloseWay& way, Outcome& r) {
        if (!p.identified()) {
            r.faults.push_back("the transmitter was not identified");
            return;
        }
        const QString window = GetParam().window;
        QPointer<platform::Form> target;
        std::vector<QPointer<QObject>> closed;  // the windows the close took
        const auto act = [&] {
            std::vector<QPointer<platform::Form>> before;
            for (const QString& n : p.ctx->windows().names())
                if (platform::Form* f = p.ctx->windows().find(n)) before.emplace_back(f);
            frmAlku* start = p.start();
            switch (way.way) {
                case Way::ItsFrame:
                    if (target && target->isVisible()) testkit::CloseByFrame(target);
                    break;
                case Way::OtherFrame:
                    if (platform::Form* f = p.ctx->windows().find(way.other); f && f->isVisible())
                        testkit::CloseByFrame(f);
                    break;
                case Way::Cancel:
                    testkit::Press(start->cmdCancel);
                    break;
                case Way::Configuration:
                    testkit::Press(start->cmdConfiguration);
                    break;
                case Way::NewStart:
                    testkit::Press(start->cmdLe_Smart);
                    break;
            }
            for (const QPointer<platform::Form>& f : before)
                if (f && platform::WindowClosed(f)) closed.emplace_back(f.data());
            r.closed = !closed.empty();
        };
        // Code of a closed window sends nothing more.
        p.tap->beforeWrite = [&] {
            if (closed.empty()) return;
            QObject* code = platform::RunningWindow();
            if (code && !platform::WindowClosed(code)) return;
            r.faults.push_back("request " + std::to_string(p.tap->writes.size()) + " sent by " +
                               (code ? code->objectName() : QString("code of no window")).toStdString() +
                               " after the close");
        };
        // A closed window never shows again.
        struct ShowWatch : QObject {
            std::function<void(QObject*)> shown;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Show) shown(o);
                return false;
            }
        } watch;
        watch.shown = [&](QObject* o) {
            for (const QPointer<QObject>& c : closed)
                if (c == o) r.faults.push_back(o->objectName().toStdString() + " shown again");
        };
        qApp->installEventFilter(&watch);
        bool acting = false;
        const auto pass = [&](platform::Application::PassKind kind) {
            if (acting || r.closed) return;
            QObject* code = platform::RunningWindow();
            const std::vector<int> sent = p.sim.commands();
            r.kinds.push_back(KindName(kind) + " " + (code ? code->objectName() : QString("-")) + " " +
                              (sent.empty() ? QString("-") : QString::number(sent.back())));
            std::vector<QString> shown;
            for (const QString& n : p.ctx->windows().names())
                if (platform::Form* f = p.ctx->windows().find(n);
                    f && f != target && n != "frmAlku" && f->isVisible())
                    shown.push_back(n);
            r.others.push_back(shown);
            if (int(r.kinds.size()) != at) return;
            acting = true;
            act();
            acting = false;
        };
        std::size_t sentBefore = p.sim.commands().size();
        if (control.opening()) {
            App().onEventPass(pass);
            target = Open(p, window);
        } else {
            target = Open(p, window);
            p.clock->runTimersFor(2000);
            sentBefore = p.sim.commands().size();
            App().onEventPass(pass);
            if (!target) {
                r.faults.push_back("the window did not open");
            } else if (control.menu) {
                testkit::Choose(target->findChild<QAction*>(control.name));
            } else {
                testkit::Press(target->findChild<QAbstractButton*>(control.name));
            }
        }
        p.clock->runTimersFor(kSettleMs);
        App().onEventPass({});
        const std::vector<int> sent = p.sim.commands();
        for (std::size_t i = sentBefore; i < sent.size(); ++i)
            r.wrote |= p.sim.state().protectedCommands.contains(sent[i]);
        qApp->removeEventFilter(&watch);
        if (p.ctx->ending()) return;  // the control was Exit
        if (frmAlku* start = p.start()) {
            testkit::Press(start->cmbExit);
            if (p.exits != 1) r.faults.push_back("Exit did not end the program");
        } else {
            r.faults.push_back("no start window to exit from");
        }
    }
};

TEST_P(CloseSweep, EveryWaitAndStepOfTheWindowsWork) {
    const QString window = GetParam().window;
    std::vector<Control> controls;
    {
        Program p;
        ASSERT_TRUE(p.identified());
        platform::Form* w = Open(p, window);
        ASSERT_NE(w, nullptr);
        p.clock->runTimersFor(2000);
        const std::vector<Control> all = ControlsOf(*w);
        for (std::size_t i = std::size_t(GetParam().part); i < all.size(); i += kParts)
            controls.push_back(all[i]);
    }
    int runs = 0;
    int unreached = 0;
    std::vector<std::string> passless;  // controls whose work runs no pass of events
    for (const Control& control : controls) {
        const std::string what = window.toStdString() + " " + control.text().toStdString();
        for (const Transmitter transmitter : {Transmitter::Answering, Transmitter::RefusingWrites}) {
            // The passes the work runs, undisturbed.
            const Outcome dry = run(transmitter, control, 0, {Way::Cancel, {}});
            for (const std::string& f : dry.faults) ADD_FAILURE() << what << ": " << f;
            if (dry.kinds.empty()) passless.push_back(control.text().toStdString());
            for (const int at : Points(dry.kinds)) {
                std::vector<CloseWay> ways{
                    {Way::ItsFrame, {}}, {Way::Cancel, {}}, {Way::Configuration, {}}, {Way::NewStart, {}}};
                for (const QString& other : dry.others[std::size_t(at - 1)])
                    ways.push_back({Way::OtherFrame, other});
                for (const CloseWay& way : ways) {
                    const Outcome r = run(transmitter, control, at, way);
                    ++runs;
                    unreached += !r.closed;
                    for (const std::string& f : r.faults)
                        ADD_FAILURE()
                            << what << (transmitter == Transmitter::RefusingWrites ? ", writes refused" : "")
                            << ", pass " << at << " of " << dry.kinds.size() << " ("
                            << dry.kinds[std::size_t(at - 1)].toStdString() << "), "
                            << way.text().toStdString() << ": " << f;
                }
            }
            // Refused writes matter only to work that writes.
            if (!dry.wrote) break;
        }
    }
    std::cout << GetParam().name() << ": " << controls.size() << " controls, " << runs << " closes, "
              << unreached << " of them closed nothing (the window held, or the button disabled)";
    if (!passless.empty()) std::cout << "; no pass to close at:";
    for (const std::string& c : passless) std::cout << " " << c;
    std::cout << "\n";
}

std::vector<Swept> SweptWindows() {
    QTemporaryDir folder;
    platform::VirtualClock* clock = nullptr;
    testkit::ScriptedDialogs* dialogs = nullptr;
    ProgramContext ctx(testkit::TestServices(folder.path(), folder.path(), folder.path(),
                                             std::make_unique<testkit::RecordingLauncher>(), clock, dialogs));
    RegisterKalventoForms(ctx);
    std::vector<Swept> all;
    for (const QString& name : ctx.windows().names())
        for (int part = 0; part < kParts; ++part) all.push_back({name, part});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Kalvento, CloseSweep, testing::ValuesIn(SweptWindows()),
                         [](const testing::TestParamInfo<Swept>& info) { return info.param.name(); });

}  // namespace
