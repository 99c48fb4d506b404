// A window closed while its own code runs (in a wait of its handler, or in the pass of input
// before one of its timer steps) goes only once that code has returned; the code that resumes
// sends nothing more, and a timer step of a closed window does not run.

#include <gtest/gtest.h>
#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "link/clsComm.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "sim/Simulator.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/WindowRoutines.h"

namespace {

// A window whose Go runs `handler`, as a window's handler with a wait in it does.
class frmWaiter : public platform::Form {
public:
    explicit frmWaiter(std::function<void(frmWaiter&)> handler) {
        cmdGo = new QPushButton("Go", this);
        cmdClose = new QPushButton("Close", this);
        cmdClose->move(0, 40);
        lblNote = new QLabel(this);
        lblNote->move(0, 80);
        connect(cmdGo, &QPushButton::clicked, this, [this, handler] { handler(*this); });
    }
    void Form_Unload(bool&) override { ++unloads; }

    QPushButton* cmdGo;
    QPushButton* cmdClose;
    QLabel* lblNote;
    int unloads = 0;
};

// What the handler found after its wait.
struct AfterWait {
    bool unloaded = false;
    bool hidden = false;
    bool resumedClosed = false;
};

struct CloseWay {
    const char* name;
    std::function<void(platform::WindowRegistry&, frmWaiter&)> close;
};

void PrintTo(const CloseWay& way, std::ostream* os) {
    *os << way.name;
}

// A quit by an earlier test leaves every later event loop ending at once, until the
// application's own loop has run.
void ClearQuit() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

class CloseDuringWait : public testing::TestWithParam<CloseWay> {
protected:
    void SetUp() override { ClearQuit(); }
};

TEST_P(CloseDuringWait, TheWindowGoesOnlyOnceItsHandlerReturned) {
    QObject scope;  // ends the close's timer with the test
    platform::SystemClock clock;
    platform::WindowRegistry registry;
    AfterWait seen;
    registry.registerForm("frmWaiter", [&] {
        auto* w = new frmWaiter([&](frmWaiter& self) {
            // The user closes the window 10 ms into the wait: another event of the loop.
            QTimer::singleShot(10, &scope, [&] { GetParam().close(registry, self); });
            clock.runEventsFor(100);
            // A freed window would end the test here, under the sanitizers.
            self.lblNote->setText("after the wait");
            seen = {platform::WindowClosed(&self), !self.isVisible(), platform::RunningWindowClosed()};
        });
        QObject::connect(w->cmdClose, &QPushButton::clicked, w,
                         [&registry] { registry.unload("frmWaiter"); });
        return w;
    });
    QPointer<frmWaiter> w = static_cast<frmWaiter*>(registry.show("frmWaiter"));
    QTest::mouseClick(w->cmdGo, Qt::LeftButton);

    EXPECT_TRUE(seen.unloaded);
    EXPECT_TRUE(seen.hidden);
    EXPECT_TRUE(seen.resumedClosed) << "the resumed handler would go on sending";
    EXPECT_FALSE(registry.isLoaded("frmWaiter"));
    ASSERT_FALSE(w.isNull()) << "deleted under its handler";
    EXPECT_EQ(w->unloads, 1);
    EXPECT_EQ(w->lblNote->text(), "after the wait");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "kept after its handler returned";
}

INSTANTIATE_TEST_SUITE_P(
    Kit, CloseDuringWait,
    testing::Values(CloseWay{"FrameClose", [](platform::WindowRegistry&, frmWaiter& w) { w.close(); }},
                    CloseWay{"ItsOwnClose",
                             [](platform::WindowRegistry&, frmWaiter& w) {
                                 QTest::mouseClick(w.cmdClose, Qt::LeftButton);
                             }},
                    // Another window's Exit unloads it.
                    CloseWay{"UnloadedByOtherCode",
                             [](platform::WindowRegistry& r, frmWaiter&) { r.unload("frmWaiter"); }}),
    [](const testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

// The step's timer fires with the Close pending as input: the pass of input before the step
// takes it, and the step of the unloaded window must not run.
TEST(ClosedWindowStep, AStepWhoseWindowWasClosedInThePassBeforeItDoesNotRun) {
    ClearQuit();
    platform::SystemClock clock;
    platform::WindowRegistry registry;
    registry.registerForm("frmWaiter", [] { return new frmWaiter([](frmWaiter&) {}); });
    QPointer<frmWaiter> w = static_cast<frmWaiter*>(registry.show("frmWaiter"));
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

    clock.runEventsFor(50);
    EXPECT_FALSE(registry.isLoaded("frmWaiter"));
    EXPECT_FALSE(ran) << "the step ran on its unloaded window";
    EXPECT_TRUE(w.isNull()) << "kept after the step's turn";
}

// Against the simulated transmitter: what a handler sends after its wait.
class ResumedHandler : public testkit::KalventoTest {
protected:
    ResumedHandler() { testkit::ConnectSimulator(*ctx, sim, *clock); }

    struct Outcome {
        HartResult result = -1;
        int waits = 0;  // of the two waits the handler asked for
    };
    // Clicks Go on a window whose handler waits (WaitSeconds), `during` acting in the wait, then
    // reads the transmitter's identity and waits again.
    Outcome runHandler(const std::function<void(frmWaiter&)>& during) {
        Outcome outcome;
        ctx->windows().registerForm("frmWaiter", [&] {
            return new frmWaiter([&](frmWaiter& self) {
                clock->duringWait = [&] { during(self); };
                ctx->state().DelaySecs = 1;
                WaitSeconds(*ctx);
                clock->duringWait = nullptr;
                outcome.result = ctx->comm().haCommand(0);
                WaitSeconds(*ctx);
                outcome.waits = clock->eventWaits();
            });
        });
        auto* w = static_cast<frmWaiter*>(ctx->windows().show("frmWaiter"));
        QTest::mouseClick(w->cmdGo, Qt::LeftButton);
        return outcome;
    }

    sim::Simulator sim;
};

TEST_F(ResumedHandler, SendsNothingAndWaitsNoMoreAfterItsWindowWasClosedInTheWait) {
    const Outcome o = runHandler([](frmWaiter& w) { w.close(); });
    EXPECT_EQ(o.result, hart::NO_ANSWER);
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(o.waits, 1);
    // The program goes on: code of other windows sends as before.
    EXPECT_FALSE(ctx->ending());
    EXPECT_EQ(ctx->comm().haCommand(0), hart::SUCCESS);
}

TEST_F(ResumedHandler, WithItsWindowOpenItSendsAndWaits) {
    const Outcome o = runHandler([](frmWaiter&) {});
    EXPECT_EQ(o.result, hart::SUCCESS);
    EXPECT_EQ(sim.commands(), std::vector<int>{0});
    EXPECT_EQ(o.waits, 2);
}

}  // namespace
