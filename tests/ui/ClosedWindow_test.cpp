// No window is freed while code of the program runs: a window closed in a wait of a handler, in
// a nested dialog or menu, or in the pass of input before a timer step is hidden at once and
// deleted once the program is back in its main loop. Its own code that resumes sends and asks
// nothing more, its timer steps do not run, and its load step does not show it; code of another
// window that held it finds it unloaded, never freed.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "link/clsComm.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/LinePrinter.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/WindowRoutines.h"

namespace {

// A window whose Go runs `handler`, as a window's handler with a wait in it does.
class frmWaiter : public platform::Form {
public:
    explicit frmWaiter(std::function<void(frmWaiter&)> handler = {}) {
        cmdGo = new QPushButton("Go", this);
        cmdClose = new QPushButton("Close", this);
        cmdClose->move(0, 40);
        lblNote = new QLabel(this);
        lblNote->move(0, 80);
        connect(cmdGo, &QPushButton::clicked, this, [this, handler] {
            if (handler) handler(*this);
        });
    }
    void Form_Unload(bool&) override { ++unloads; }

    QPushButton* cmdGo;
    QPushButton* cmdClose;
    QLabel* lblNote;
    int unloads = 0;
};

// What the handler found after its wait, on the window it looked at.
struct AfterWait {
    bool unloaded = false;
    bool hidden = false;
    bool resumedClosed = false;  // the handler's own code counts as resumed on a closed window
};

AfterWait Look(frmWaiter& w) {
    // A freed window ends the test here, under the sanitizers.
    w.lblNote->setText("after the wait");
    return {platform::WindowClosed(&w), !w.isVisible(), platform::RunningWindowClosed()};
}

// A quit by an earlier test leaves every later event loop ending at once, until the
// application's own loop has run.
void ClearQuit() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Back in the main loop: what waits for deletion goes.
void BackInTheMainLoop() {
    QCoreApplication::sendPostedEvents();
}

frmWaiter* Show(platform::WindowRegistry& registry, const char* name) {
    return static_cast<frmWaiter*>(registry.show(name));
}

struct CloseWay {
    const char* name;
    // Closes `window`; `other` is a third window whose button the user may press.
    std::function<void(platform::WindowRegistry&, frmWaiter& window, frmWaiter& other)> close;
};

void PrintTo(const CloseWay& way, std::ostream* os) {
    *os << way.name;
}

std::string WayName(const testing::TestParamInfo<CloseWay>& info) {
    return info.param.name;
}

// The ways a window goes while code runs: the user closes it by its frame or its Close, another
// window's button unloads it (Configuration, Cancel, New start), or a timer step of another
// window does (ShowRuntimeError).
const CloseWay kCloseWays[] = {
    {"ItsFrame", [](platform::WindowRegistry&, frmWaiter& w, frmWaiter&) { testkit::CloseByFrame(&w); }},
    {"ItsOwnClose", [](platform::WindowRegistry&, frmWaiter& w, frmWaiter&) { testkit::Press(w.cmdClose); }},
    {"AnotherWindowsButton",
     [](platform::WindowRegistry&, frmWaiter&, frmWaiter& other) { testkit::Press(other.cmdGo); }},
    {"AnotherWindowsStep",
     [](platform::WindowRegistry& r, frmWaiter& w, frmWaiter& other) {
         // The step runs from the loop as code of the other window.
         QTimer::singleShot(0, &other, [&r, name = w.objectName()] { r.unload(name); });
     }},
};

class WindowsWithAWait : public testing::TestWithParam<CloseWay> {
protected:
    void SetUp() override {
        ClearQuit();
        registry.registerForm("frmWaiter", [this] { return make("frmWaiter"); });
        registry.registerForm("frmHeld", [this] { return make("frmHeld"); });
        // The other window's button unloads the window it is told to.
        registry.registerForm(
            "frmOther", [this] { return new frmWaiter([this](frmWaiter&) { registry.unload(target); }); });
        other = Show(registry, "frmOther");
    }
    frmWaiter* make(const char* name) {
        auto* w = new frmWaiter([this](frmWaiter& self) { handler(self); });
        QObject::connect(w->cmdClose, &QPushButton::clicked, w, [this, name] { registry.unload(name); });
        return w;
    }
    // Waits 100 ms, the user or other code closing `window` 10 ms into the wait.
    void waitClosing(frmWaiter& window) {
        target = window.objectName();
        QTimer::singleShot(10, &scope, [this, &window] { GetParam().close(registry, window, *other); });
        clock.runEventsFor(100);
    }

    QObject scope;  // ends the close's timer with the test
    platform::SystemClock clock;
    platform::WindowRegistry registry;
    frmWaiter* other = nullptr;
    QString target;
    std::function<void(frmWaiter&)> handler;
};

TEST_P(WindowsWithAWait, AWindowClosedInItsOwnHandlersWaitGoesOnceTheHandlerReturned) {
    AfterWait seen;
    handler = [&](frmWaiter& self) {
        waitClosing(self);
        seen = Look(self);
    };
    QPointer<frmWaiter> w = Show(registry, "frmWaiter");
    testkit::Press(w->cmdGo);

    EXPECT_TRUE(seen.unloaded);
    EXPECT_TRUE(seen.hidden);
    EXPECT_TRUE(seen.resumedClosed) << "the resumed handler would go on sending";
    EXPECT_FALSE(registry.isLoaded("frmWaiter"));
    BackInTheMainLoop();
    EXPECT_TRUE(w.isNull()) << "kept after its handler returned";
}

// The busy window that a handler holds across a write's pause: unloaded under it, it stays
// until the handler has returned, and the handler's own code goes on.
TEST_P(WindowsWithAWait, AWindowAnotherWindowsHandlerHoldsAcrossItsWaitIsUnloadedNotFreed) {
    AfterWait seen;
    QPointer<frmWaiter> held;
    handler = [&](frmWaiter&) {
        frmWaiter& busy = *Show(registry, "frmHeld");
        held = &busy;
        waitClosing(busy);
        seen = Look(busy);
        // An event of its own still waiting to be delivered does not keep it.
        QCoreApplication::postEvent(&busy, new QEvent(QEvent::User));
    };
    QPointer<frmWaiter> w = Show(registry, "frmWaiter");
    testkit::Press(w->cmdGo);

    EXPECT_TRUE(seen.unloaded);
    EXPECT_TRUE(seen.hidden);
    EXPECT_FALSE(seen.resumedClosed) << "the handler's own window is open";
    EXPECT_FALSE(registry.isLoaded("frmHeld"));
    BackInTheMainLoop();
    EXPECT_TRUE(held.isNull()) << "kept after the handler returned";
    EXPECT_FALSE(w.isNull());
}

INSTANTIATE_TEST_SUITE_P(Kit, WindowsWithAWait, testing::ValuesIn(kCloseWays), WayName);

// The nested dialogs and menus are waits: a window unloaded while one is open goes only once
// its code has returned, and its code asks nothing more.
struct Nested {
    const char* name;
    std::function<void(platform::Dialogs&)> open;
};

void PrintTo(const Nested& n, std::ostream* os) {
    *os << n.name;
}

const Nested kNested[] = {
    {"MessageBox",
     [](platform::Dialogs& d) {
         d.message({"Kalvento", "A box"});
     }},
    {"PopUpMenu",
     [](platform::Dialogs& d) {
         d.popupMenu({{{1, "One"}, {2, "Two"}}, QPoint(10, 10)});
     }},
    {"ColourDialog",
     [](platform::Dialogs& d) {
         platform::ColorDialog colour;
         d.chooseColor(colour);
     }},
    {"PrintDialog", [](platform::Dialogs& d) { d.choosePrinter("Report"); }},
};

class NestedDialog : public testing::TestWithParam<Nested> {};

TEST_P(NestedDialog, CountsAsAWait) {
    ClearQuit();
    QObject scope;
    platform::QtDialogs dialogs;
    platform::WindowRegistry registry;
    AfterWait seen;
    int shown = 0;
    // Closes whatever dialog or menu is open, as the user would.
    const auto closeOpen = [&] {
        QWidget* open = QApplication::activePopupWidget();
        if (!open) open = QApplication::activeModalWidget();
        if (open) {
            ++shown;
            open->close();
        }
    };
    registry.registerForm("frmWaiter", [&] {
        return new frmWaiter([&](frmWaiter& self) {
            QTimer::singleShot(50, &scope, [&] {
                registry.unload("frmWaiter");
                closeOpen();
            });
            GetParam().open(dialogs);
            seen = Look(self);
            // Code of the closed window asks nothing more: nothing opens.
            QTimer::singleShot(50, &scope, closeOpen);
            GetParam().open(dialogs);
        });
    });
    QPointer<frmWaiter> w = Show(registry, "frmWaiter");
    testkit::Press(w->cmdGo);

    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(seen.unloaded);
    EXPECT_TRUE(seen.hidden);
    EXPECT_TRUE(seen.resumedClosed);
    BackInTheMainLoop();
    EXPECT_TRUE(w.isNull());
}

INSTANTIATE_TEST_SUITE_P(Kit, NestedDialog, testing::ValuesIn(kNested),
                         [](const testing::TestParamInfo<Nested>& info) {
                             return std::string(info.param.name);
                         });

// The step's timer fires from the main loop with the Close pending as input: the pass of input
// before the step takes it, the step of the unloaded window does not run, and the window goes
// once the program is back in its main loop.
TEST(ClosedWindowStep, AStepWhoseWindowWasClosedInThePassBeforeItDoesNotRun) {
    ClearQuit();
    platform::SystemClock clock;
    platform::WindowRegistry registry;
    registry.registerForm("frmWaiter", [] { return new frmWaiter; });
    QPointer<frmWaiter> w = Show(registry, "frmWaiter");
    bool ran = false;
    clock.startTimer(0, w, [&] { ran = true; });

    struct CloseWhenDue : QObject {
        frmWaiter* window;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Timer) QCoreApplication::postEvent(window, new QCloseEvent);
            return false;
        }
    } closeWhenDue;
    closeWhenDue.window = w;
    auto* timer = w->findChild<QTimer*>();
    ASSERT_NE(timer, nullptr);
    timer->installEventFilter(&closeWhenDue);

    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_FALSE(registry.isLoaded("frmWaiter"));
    EXPECT_FALSE(ran) << "the step ran on its unloaded window";
    EXPECT_TRUE(w.isNull()) << "kept in the main loop";
}

// Against the simulated transmitter: what a handler or a load step sends after its wait.
class ResumedCode : public testkit::KalventoTest {
protected:
    ResumedCode() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->windows().registerForm("frmOther", [this] {
            return new frmWaiter([this](frmWaiter&) { ctx->windows().unload("frmWaiter"); });
        });
    }

    struct Outcome {
        HartResult result = -1;
        int waits = 0;  // of the two waits the handler asked for
    };
    // Waits (WaitSeconds) with `during` acting in the wait, then reads the transmitter's identity
    // and waits again.
    Outcome waitSendWait(const std::function<void()>& during) {
        Outcome outcome;
        clock->duringWait = during;
        ctx->state().DelaySecs = 1;
        WaitSeconds(*ctx);
        clock->duringWait = nullptr;
        outcome.result = ctx->comm().haCommand(0);
        WaitSeconds(*ctx);
        outcome.waits = clock->eventWaits();
        return outcome;
    }
    // Clicks Go on a window whose handler waits and sends.
    Outcome runHandler(const std::function<void(frmWaiter&)>& during) {
        Outcome outcome;
        ctx->windows().registerForm("frmWaiter", [&] {
            return new frmWaiter([&](frmWaiter& self) { outcome = waitSendWait([&] { during(self); }); });
        });
        testkit::Press(static_cast<frmWaiter*>(ctx->windows().show("frmWaiter"))->cmdGo);
        return outcome;
    }

    sim::Simulator sim;
};

TEST_F(ResumedCode, AHandlerSendsNothingAndWaitsNoMoreAfterItsWindowWasClosedInTheWait) {
    const Outcome o = runHandler([](frmWaiter& w) { testkit::CloseByFrame(&w); });
    EXPECT_EQ(o.result, hart::NO_ANSWER);
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(o.waits, 1);
    // The program goes on: code of other windows sends as before.
    EXPECT_FALSE(ctx->ending());
    EXPECT_EQ(ctx->comm().haCommand(0), hart::SUCCESS);
}

// Code that closes its own window knows it: what it sends after the close still goes out.
TEST_F(ResumedCode, AHandlerThatClosesItsOwnWindowGoesOn) {
    HartResult result = -1;
    ctx->windows().registerForm("frmWaiter", [&] {
        return new frmWaiter([&](frmWaiter& self) {
            self.close();
            result = ctx->comm().haCommand(0);
        });
    });
    testkit::Press(static_cast<frmWaiter*>(ctx->windows().show("frmWaiter"))->cmdGo);
    EXPECT_FALSE(ctx->windows().isLoaded("frmWaiter"));
    EXPECT_EQ(result, hart::SUCCESS);
}

TEST_F(ResumedCode, WithItsWindowOpenAHandlerSendsAndWaits) {
    const Outcome o = runHandler([](frmWaiter&) {});
    EXPECT_EQ(o.result, hart::SUCCESS);
    EXPECT_EQ(sim.commands(), std::vector<int>{0});
    EXPECT_EQ(o.waits, 2);
}

// A window that waits in its load step and shows itself at its end, as the recipe window does.
class frmSlowLoad : public frmWaiter {
public:
    explicit frmSlowLoad(std::function<void()> load) : load_(std::move(load)) {}
    void Form_Load() override {
        load_();
        show();
    }
    void showEvent(QShowEvent*) override { ++shows; }
    int shows = 0;

private:
    std::function<void()> load_;
};

// Unloaded during its own load (by another window's button, as New start does), the window
// stays unloaded: its load sends nothing more and it is never shown.
TEST_F(ResumedCode, AWindowUnloadedInItsLoadsWaitIsNeverShown) {
    auto* other = static_cast<frmWaiter*>(ctx->windows().show("frmOther"));
    Outcome outcome;
    QPointer<frmSlowLoad> loading;
    ctx->windows().registerForm("frmWaiter", [&] {
        auto* w = new frmSlowLoad([&] { outcome = waitSendWait([&] { testkit::Press(other->cmdGo); }); });
        loading = w;
        return w;
    });
    EXPECT_EQ(ctx->windows().show("frmWaiter"), nullptr);
    EXPECT_EQ(outcome.result, hart::NO_ANSWER);
    EXPECT_TRUE(sim.requests().empty());
    ASSERT_FALSE(loading.isNull());
    EXPECT_EQ(loading->shows, 0);
    EXPECT_FALSE(loading->isVisible());
    BackInTheMainLoop();
    EXPECT_TRUE(loading.isNull());
}

}  // namespace
