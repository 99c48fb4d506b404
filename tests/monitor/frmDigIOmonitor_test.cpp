// The digital I/O monitor: its rules as tables, and the window against the simulated transmitter,
// driven through its controls on the virtual clock.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include "io/IOWindowTest.h"
#include "monitor/DigIOMonitor.h"
#include "monitor/frmDigIOmonitor.h"
#include "program/ConfigImage.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiFieldColours.h"
#include "ui/UiLineSketch.h"
#include "ui/WindowRoutines.h"

namespace {

using platform::MsgResult;

// ---- Tables ---------------------------------------------------------------------------------

TEST(DigIOMonitorRules, OnlyBitsZeroToTwoOfAStatesByteCount) {
    using S = std::array<bool, 3>;
    EXPECT_EQ(PinStates(248), (S{false, false, false}));
    EXPECT_EQ(PinStates(7), (S{true, true, true}));
    EXPECT_EQ(PinStates(5), (S{true, false, true}));
    EXPECT_EQ(PinStates(0xFA), (S{false, true, false}));
}

TEST(DigIOMonitorRules, TheClosedBladeShowsWhenExactlyOneOfStateOnAndModeOneHolds) {
    for (int mode : {0, 1, 2}) {
        EXPECT_EQ(BladeClosed(true, mode), mode != 1) << mode;
        EXPECT_EQ(BladeClosed(false, mode), mode == 1) << mode;
    }
}

TEST(DigIOMonitorRules, SetStatePatterns) {
    EXPECT_EQ(RelayTestValue({false, false, false}), 128);
    EXPECT_EQ(RelayTestValue({true, true, true}), 135);
    EXPECT_EQ(RelayTestValue({false, false, true}), 132);
    EXPECT_EQ(RelayTestValue({true, false, false}), 129);
}

// ---- The window -----------------------------------------------------------------------------

constexpr int kPinBase[] = {758, 786, 814};

using iotest::WithSimulator;

class Monitor : protected WithSimulator, public testkit::KalventoTest {
protected:
    Monitor() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->state().IOVariant = 1;
    }
    ~Monitor() override { ctx->windows().unloadAll(); }

    void setTypes(int p1, int p2, int p3) {
        const int types[] = {p1, p2, p3};
        for (int pin = 0; pin < 3; ++pin)
            sim.state().memory.setByte(3, kPinBase[pin], std::uint8_t(types[pin]));
    }
    void setModes(int offset, std::array<int, 3> modes) {
        for (int pin = 0; pin < 3; ++pin)
            sim.state().memory.setByte(3, kPinBase[pin] + offset, std::uint8_t(modes[pin]));
    }
    void setInputs(std::array<std::uint8_t, 3> on) { sim.state().digital.inputs = on; }
    void setRelays(std::array<std::uint8_t, 3> on) { sim.state().digital.outputs = on; }

    frmDigIOmonitor* open() {
        w = ctx->windows().show<frmDigIOmonitor>();
        return w;
    }
    bool loaded() const { return ctx->windows().isLoaded("frmDigIOmonitor"); }
    QStringList log() const { return iotest::MemoryLog(sim); }
    QStringList writes() const { return iotest::Writes(sim); }
    int count(const QString& entry) const { return int(log().count(entry)); }

    // The names of the pin frames that show.
    QStringList framesShown() const {
        QStringList shown;
        for (int n = 1; n <= 3; ++n)
            for (const QString& name : {QString("fraDigIn%1").arg(n), QString("fraDigOut%1").arg(n)})
                if (!w->findChild<QGroupBox*>(name)->isHidden()) shown << name;
        return shown;
    }
    // The buttons that can be pressed.
    QStringList enabledButtons() const {
        QStringList on;
        for (QPushButton* b : {w->cmdReadIState, w->cmdStop, w->cmdReadDO, w->cmdStopDoRead,
                               w->cmdStartDOTest, w->cmdBackToNormal, w->cmdClose})
            if (b->isEnabled()) on << b->objectName();
        return on;
    }
    // Per pin: "on"/"off" from the state pair, then "closed"/"open" from the blades.
    static QStringList drawn(const std::array<frmDigIOmonitor::Pair, 3>& pairs,
                             const std::array<frmDigIOmonitor::Blades, 3>& blades) {
        QStringList out;
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NE(blades[i][0]->isVisible(), blades[i][1]->isVisible())
                << "exactly one blade, pin " << i + 1;
            EXPECT_NE(pairs[i][0]->isChecked(), pairs[i][1]->isChecked()) << "one state, pin " << i + 1;
            out << QString(pairs[i][1]->isChecked() ? "on" : "off") +
                       (blades[i][1]->isVisible() ? " closed" : " open");
        }
        return out;
    }
    QStringList inputs() const { return drawn(w->Option1DI, w->LineSw); }
    QStringList relays() const { return drawn(w->Option1DO, w->LineDoSw); }
    // Runs the event loop's timers for `ms` of virtual time.
    void run(std::int64_t ms) { clock->runTimersFor(ms); }

    frmDigIOmonitor* w = nullptr;
};

TEST_F(Monitor, OpeningArrangesTheFramesByPinTypeAndWritesOnlyNormalOperation) {
    setTypes(2, 1, 3);
    setRelays({1, 1, 1});
    open();
    EXPECT_EQ(framesShown(), QStringList({"fraDigOut1", "fraDigIn2"}));
    EXPECT_TRUE(w->cmdBackToNormal->isEnabled());
    EXPECT_EQ(writes(), QStringList({"w13:75=0"}));
    EXPECT_EQ(log(), QStringList({"w13:75=0", "r3:781", "r3:809", "r3:837", "r3:758", "r3:786", "r3:814",
                                  "r12:180", "r12:181"}));
    EXPECT_EQ(ctx->image().Values.IOChannelConfig.Pin[2].Type, 3);
    // The test's Set State pairs start from the relays read, and their frames are hidden.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(w->Option1DOSet[i][1]->isChecked());
        EXPECT_TRUE(w->fraDOSet[i]->isHidden());
    }
    EXPECT_EQ(enabledButtons(),
              QStringList({"cmdReadIState", "cmdReadDO", "cmdStartDOTest", "cmdBackToNormal", "cmdClose"}));
    EXPECT_EQ(ctx->state().RunningWindows.DigIOMonitorRunning, 0);
}

TEST_F(Monitor, ATypeAboveThreeHidesBothFramesOfItsPin) {
    setTypes(4, 0, 1);
    open();
    EXPECT_EQ(framesShown(), QStringList({"fraDigIn3"}));
    EXPECT_FALSE(w->cmdBackToNormal->isEnabled());
}

TEST_F(Monitor, TheRemoteDisplayShowsAllSixFramesWithItsOwnTerminals) {
    ctx->state().IOVariant = 2;
    setTypes(0, 0, 0);
    open();
    EXPECT_EQ(framesShown().size(), 6);
    EXPECT_EQ(w->fraDigOut[0]->title(), " Digital Output 1");
    EXPECT_EQ(w->fraDigOut[2]->title(), " Digital Output 3");
    QStringList terminals;
    for (QLabel* l : w->LblDoPin) terminals << l->text();
    EXPECT_EQ(terminals, QStringList({"Pin 10", "Pin 12", "Pin 14", "Pin 11", "Pin 13", "Pin 15"}));
    EXPECT_FALSE(w->cmdBackToNormal->isEnabled());
}

// No control of a test frame lies across the frame's border: each stands in the title's row
// above it or inside it (the activity marks and the divider once cut gaps into it).
TEST_F(Monitor, NoControlCrossesATestFramesBorder) {
    open();
    for (QGroupBox* frame : {w->frmDigInput, w->fraDigOutTest}) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const auto area = [&](QStyle::SubControl part) {
            return frame->style()->subControlRect(QStyle::CC_GroupBox, &option, part, frame);
        };
        // The border runs under the title, above the contents.
        const int titleBottom = area(QStyle::SC_GroupBoxLabel).bottom();
        const int contentsTop = area(QStyle::SC_GroupBoxContents).top();
        for (QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect r = child->geometry();
            EXPECT_TRUE(r.bottom() <= titleBottom || r.top() >= contentsTop)
                << frame->objectName().toStdString() << ": " << child->objectName().toStdString() << " at "
                << r.top() << " to " << r.bottom() << ", border between " << titleBottom << " and "
                << contentsTop;
        }
    }
}

// Each pin draws with its own mode: mode 1 closes the contact while the state is off, and a mode
// of 2 draws (and is named) like 0.
TEST_F(Monitor, EachContactFollowsItsStateAndItsOwnSwitchMode) {
    setTypes(1, 1, 2);
    setModes(PinOffset::InSwitch, {0, 1, 2});
    setInputs({1, 0, 0});
    open();
    EXPECT_EQ(inputs(), QStringList({"on closed", "off closed", "off open"}));
    EXPECT_EQ(w->LblInSwMode[0]->text(), w->LblInSwMode[2]->text());
    EXPECT_EQ(w->LblInSwMode[1]->text(), w->SwitchModeText[1]);
    EXPECT_EQ(w->LblInSwMode[0]->text(), w->SwitchModeText[0]);

    // The output modes are read when the output monitor starts.
    setModes(PinOffset::Switch, {1, 0, 1});
    setRelays({0, 1, 1});
    testkit::Press(w->cmdReadDO);
    run(3000);
    EXPECT_EQ(relays(), QStringList({"off closed", "on closed", "on open"}));
    EXPECT_EQ(w->LblDoSw[0]->text(), w->SwitchModeText[1]);
    EXPECT_EQ(w->LblDoSw[1]->text(), w->SwitchModeText[0]);
}

TEST_F(Monitor, AFailedStatesReadKeepsWhatTheWindowShowed) {
    setTypes(1, 1, 1);
    setInputs({1, 0, 1});
    open();
    sim.inject(sim::Fault::responseCode(2), sim::Trigger::onMemory(12, 180));
    setInputs({0, 1, 0});
    testkit::Press(w->cmdReadIState);
    run(50);
    EXPECT_EQ(inputs(), QStringList({"on closed", "off open", "on closed"}));
    testkit::Press(w->cmdStop);
}

// The input monitor reads 12:180 round after round, the event loop running between two
// reads, until Stop; the activity box alternates its colour.
TEST_F(Monitor, TheInputMonitorReadsBackToBackUntilStop) {
    setTypes(1, 1, 1);
    open();
    sim.clearLog();
    testkit::Press(w->cmdReadIState);
    EXPECT_EQ(ctx->state().RunningWindows.DigIOMonitorRunning, -1);
    EXPECT_EQ(enabledButtons(), QStringList({"cmdStop", "cmdClose"}));
    // The mode reads, one per step of the event loop.
    for (int read = 1; read <= 3; ++read) {
        EXPECT_EQ(log().size(), read - 1);
        run(0);
    }
    EXPECT_EQ(log(), QStringList({"r3:781", "r3:809", "r3:837"}));

    int roundsAtStop = -1;
    clock->startTimer(5000, w, [&] {
        roundsAtStop = count("r12:180");
        testkit::Press(w->cmdStop);
    });
    // One round at a time: the box alternates between button face and cyan.
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < 4; ++i) {
        run(1);
        colours.push_back(BackColor(*w->txtDiAct));
    }
    EXPECT_EQ(count("r12:180"), 4);
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0x00FFFF00u, FieldColour::ButtonFace, 0x00FFFF00u,
                                                   FieldColour::ButtonFace}));
    run(10000);
    EXPECT_GE(roundsAtStop, 6);
    EXPECT_EQ(count("r12:180"), roundsAtStop);
    EXPECT_EQ(log().mid(3), QStringList(roundsAtStop, "r12:180"));
    EXPECT_EQ(ctx->state().RunningWindows.DigIOMonitorRunning, 0);
    EXPECT_EQ(enabledButtons(), QStringList({"cmdReadIState", "cmdReadDO", "cmdStartDOTest", "cmdClose"}));
}

// Counts the paints of the widgets it watches.
class PaintCount : public QObject {
  public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The monitor reads every round: a round that finds the states the window shows already repaints
// none of the pin frames, and a state that changes repaints them.
TEST_F(Monitor, ARoundWithUnchangedStatesRepaintsNoPinFrame) {
    setTypes(1, 1, 1);
    setInputs({1, 0, 1});
    open();
    w->cmdReadIState->click();
    const auto rounds = [&](int n) {
        for (int i = 0; i < n; ++i) {
            run(1);
            QCoreApplication::processEvents();
        }
    };
    for (int mode = 0; mode < 3; ++mode) run(0);
    rounds(2);
    ASSERT_EQ(inputs(), QStringList({"on closed", "off open", "on closed"}));
    PaintCount frames;
    for (int n = 1; n <= 3; ++n) w->findChild<QGroupBox*>(QString("fraDigIn%1").arg(n))->installEventFilter(&frames);
    rounds(4);
    EXPECT_EQ(frames.paints, 0);
    setInputs({0, 0, 1});
    rounds(2);
    EXPECT_GT(frames.paints, 0);
    w->cmdStop->click();
}

TEST_F(Monitor, TheOutputMonitorReturnsTheRelaysToNormalThenReadsTheirModesAndStates) {
    setTypes(2, 2, 2);
    open();
    sim.clearLog();
    testkit::Press(w->cmdReadDO);
    EXPECT_EQ(enabledButtons(), QStringList({"cmdStopDoRead", "cmdStartDOTest", "cmdClose"}));
    run(5000);
    const QStringList l = log();
    EXPECT_EQ(l.mid(0, 4), QStringList({"w13:75=0", "r3:760", "r3:788", "r3:816"}));
    EXPECT_GE(l.count("r12:181"), 3);
    testkit::Press(w->cmdStopDoRead);
    const int rounds = count("r12:181");
    run(500);
    EXPECT_EQ(count("r12:181"), rounds);
}

// Another window's busy check may end the running monitor by unloading it.
TEST_F(Monitor, ABusyCheckAnsweredYesUnloadsARunningMonitorWhichReturnsTheRelays) {
    setTypes(1, 2, 0);
    open();
    testkit::Press(w->cmdReadIState);
    run(20);
    dialogs->expectMessage("", MsgResult::Yes);
    EXPECT_FALSE(AskStopRunningWindows(*ctx));
    EXPECT_FALSE(loaded());
    EXPECT_EQ(writes(), QStringList({"w13:75=0", "w13:75=0"}));
    const int rounds = count("r12:180");
    run(500);
    EXPECT_EQ(count("r12:180"), rounds);
}

TEST_F(Monitor, CloseInTheMiddleOfARunEndsItAndWritesNormalOperationTwice) {
    setTypes(1, 1, 1);
    open();
    testkit::Press(w->cmdReadIState);
    clock->startTimer(3000, w, [&] { testkit::Press(w->cmdClose); });
    run(3000);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(ctx->state().RunningWindows.DigIOMonitorRunning, 0);
    EXPECT_EQ(writes(), QStringList({"w13:75=0", "w13:75=0", "w13:75=0"}));
    const int rounds = count("r12:180");
    EXPECT_GT(rounds, 1);
    run(500);
    EXPECT_EQ(count("r12:180"), rounds);
}

// The title bar's close unloads the window once.
TEST_F(Monitor, TheTitleBarCloseWritesNormalOperationOnce) {
    setTypes(2, 0, 0);
    open();
    testkit::CloseByFrame(w);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(writes(), QStringList({"w13:75=0", "w13:75=0"}));
}

TEST_F(Monitor, ATestStartEndsTheOutputMonitorAndCancelLeavesOnlyBackToNormalAndClose) {
    setTypes(2, 2, 2);
    open();
    testkit::Press(w->cmdReadDO);
    run(30);
    dialogs->expectMessage(w->TestModePrompt, MsgResult::Cancel);
    const int reads = int(log().size());
    testkit::Press(w->cmdStartDOTest);
    run(500);
    EXPECT_EQ(int(log().size()), reads);
    EXPECT_EQ(dialogs->messages().back().title, "Test mode");
    EXPECT_EQ(enabledButtons(), QStringList({"cmdBackToNormal", "cmdClose"}));
    for (QGroupBox* f : w->fraDOSet) EXPECT_TRUE(f->isHidden());
    EXPECT_EQ(ctx->state().RunningWindows.DigIOMonitorRunning, 0);
}

// In the test mode each Set State click forces all three relays; a second later the window shows
// what the transmitter reports. Back to normal returns them.
TEST_F(Monitor, TestModeForcesTheRelaysAndBackToNormalReturnsThem) {
    setTypes(2, 2, 2);
    setRelays({0, 1, 0});
    open();
    dialogs->expectMessage("", MsgResult::Ok);
    testkit::Press(w->cmdStartDOTest);
    for (QGroupBox* f : w->fraDOSet) EXPECT_FALSE(f->isHidden());
    EXPECT_TRUE(w->Option1DOSet[0][0]->isEnabled());
    EXPECT_TRUE(w->Option1DOSet[1][1]->isChecked());  // the preset from the relays read

    sim.clearLog();
    testkit::Press(w->Option1DOSet[2][1]);
    EXPECT_EQ(log(), QStringList({"w13:75=134"}));
    run(999);
    EXPECT_EQ(log().size(), 1);
    run(1);
    EXPECT_EQ(log(), QStringList({"w13:75=134", "r12:181"}));
    EXPECT_EQ(relays(), QStringList({"off open", "on closed", "on closed"}));

    testkit::Press(w->Option1DOSet[1][0]);
    run(1000);
    EXPECT_EQ(writes().last(), "w13:75=132");
    EXPECT_EQ(relays(), QStringList({"off open", "off open", "on closed"}));

    testkit::Press(w->cmdBackToNormal);
    EXPECT_EQ(writes().last(), "w13:75=0");
    EXPECT_EQ(sim.state().memory.byte(13, 75), 0);
    EXPECT_EQ(ctx->state().RunningWindows.DigIOMonitorRunning, 0);
    for (QGroupBox* f : w->fraDOSet) EXPECT_TRUE(f->isHidden());
    EXPECT_EQ(enabledButtons(), QStringList({"cmdReadIState", "cmdReadDO", "cmdStartDOTest", "cmdClose"}));
}

// The test mode counts as running, so another window's busy check offers to end it. Back to normal
// operation that the transmitter does not take keeps the test mode, from which it can be tried again.
TEST_F(Monitor, TheTestModeCountsAsRunningUntilTheRelaysAreBackInNormalOperation) {
    setTypes(2, 0, 0);
    open();
    dialogs->expectMessage(w->TestModePrompt);
    testkit::Press(w->cmdStartDOTest);
    EXPECT_EQ(ctx->state().RunningWindows.DigIOMonitorRunning, -1);
    testkit::Press(w->Option1DOSet[0][1]);
    EXPECT_EQ(sim.state().memory.byte(13, 75), 129);

    const int fault = sim.inject(sim::Fault::responseCode(2), sim::Trigger::onMemory(13, 75));
    dialogs->expectMessage("may still be forced");
    testkit::Press(w->cmdBackToNormal);
    EXPECT_EQ(enabledButtons(), QStringList({"cmdBackToNormal", "cmdClose"}));
    for (QGroupBox* f : w->fraDOSet) EXPECT_FALSE(f->isHidden());
    EXPECT_EQ(ctx->state().RunningWindows.DigIOMonitorRunning, -1);
    sim.removeFault(fault);

    dialogs->expectMessage("", MsgResult::Yes);
    EXPECT_FALSE(AskStopRunningWindows(*ctx));
    EXPECT_FALSE(loaded());
    EXPECT_EQ(sim.state().memory.byte(13, 75), 0);
    EXPECT_EQ(ctx->state().RunningWindows.DigIOMonitorRunning, 0);
}

// Normal operation the transmitter does not take back is tried three times; the user is warned
// only of relays this window forced.
TEST_F(Monitor, NormalOperationThatCannotBeWrittenIsTriedThreeTimesAndWarnedOnlyAfterForcing) {
    setTypes(2, 0, 0);
    const int fault = sim.inject(sim::Fault::responseCode(2), sim::Trigger::onMemory(13, 75));
    open();
    EXPECT_EQ(writes(), QStringList(3, "w13:75=0"));
    sim.removeFault(fault);
    dialogs->expectMessage(w->TestModePrompt);
    testkit::Press(w->cmdStartDOTest);
    testkit::Press(w->Option1DOSet[0][1]);
    sim.inject(sim::Fault::responseCode(2), sim::Trigger::onMemory(13, 75));
    sim.clearLog();
    // Through Close the value is written twice; one warning is enough.
    dialogs->expectMessage("may still be forced");
    testkit::Press(w->cmdClose);
    EXPECT_EQ(writes(), QStringList(6, "w13:75=0"));
    EXPECT_EQ(dialogs->messages().size(), 2u);
}

// On a silent transmitter the relays this window never forced are not written back at the cost
// of a wait: one unanswered try ends the tries, and no box speaks of them; relays it forced are
// tried until the link is lost, get one more try at the Close, and the box says the link was
// lost.
TEST_F(Monitor, OnALostLinkOnlyForcedRelaysAreTriedAndWarnedOf) {
    for (const bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced" : "never forced");
        sim.clearFaults();
        setTypes(2, 0, 0);
        open();
        if (forced) {
            dialogs->expectMessage(w->TestModePrompt);
            testkit::Press(w->cmdStartDOTest);
            testkit::Press(w->Option1DOSet[0][1]);
            run(1000);
        }
        sim.inject(sim::Fault::silent());
        sim.clearLog();
        // Forced, three unanswered tries lose the link; never forced, one try is enough.
        if (forced) dialogs->expectMessage(LostLinkText() + " The output relays could not be returned");
        testkit::Press(w->cmdBackToNormal);
        EXPECT_EQ(writes(), QStringList(forced ? 3 * 3 : 3, "w13:75=0"));
        EXPECT_EQ(enabledButtons().contains("cmdStartDOTest"), !forced);
        sim.clearLog();
        if (forced) dialogs->expectMessage(LostLinkText());
        testkit::Press(w->cmdClose);
        // Close and the unload write once between them: one try's three attempts.
        EXPECT_EQ(writes(), QStringList(3, "w13:75=0"));
        EXPECT_FALSE(loaded());
        dialogs->verifyDone();
    }
}

// ---- From the start window ------------------------------------------------------------------

class MonitorFromStart : public starttest::StartFixture {};

// The start window's hidden I/O monitor button opens the monitor; its Exit unloads the monitor
// before the port closes, so forced relays return to normal operation.
TEST_F(MonitorFromStart, ExitInTestModeWritesNormalOperationBeforeThePortCloses) {
    sim.useProfile(sim::Profile::nk());
    sim.state().memory.setByte(3, 786, 2);
    auto* alku = ctx->windows().show<frmAlku>();
    testkit::Press(alku->cmdLe_Smart);
    ASSERT_TRUE(alku->cmdConfiguration->isVisible());
    testkit::Press(alku->cmdIOMonitor);
    auto* w = ctx->windows().find<frmDigIOmonitor>();
    ASSERT_NE(w, nullptr);
    dialogs->expectMessage("", MsgResult::Ok);
    testkit::Press(w->cmdStartDOTest);
    testkit::Press(w->Option1DOSet[2][1]);
    EXPECT_EQ(sim.state().memory.byte(13, 75), 132);
    sim.clearLog();
    testkit::Press(alku->cmbExit);
    EXPECT_EQ(iotest::Writes(sim), QStringList({"w13:75=0"}));
    EXPECT_EQ(sim.state().memory.byte(13, 75), 0);
    EXPECT_FALSE(portOpen());
    EXPECT_EQ(exits, 1);
}

}  // namespace
