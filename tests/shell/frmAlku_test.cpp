#include <gmock/gmock.h>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

#include "diag/frmCurrent.h"
#include "diag/frmLoopTrim.h"
#include "link/modCOMM.h"
#include "monitor/frmDigIOmonitor.h"
#include "platform/WindowFit.h"
#include "recipe/SludgeRecipe.h"
#include "recipe/frmUserfunc.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "sim/MemoryRecords.h"
#include "support/UserInput.h"

namespace {

using platform::MsgResult;
using testing::ElementsAre;

// A stand-in for a window this test does not need for real: records its load, and its unload
// clears the running flag it is given, as the polling windows do.
class Probe : public platform::Form {
public:
    Probe(std::function<void()> onLoad, std::int16_t* flag) : onLoad_(std::move(onLoad)), flag_(flag) {}
    void Form_Load() override {
        if (onLoad_) onLoad_();
    }
    void Form_Unload(bool&) override {
        if (flag_) *flag_ = 0;
    }

private:
    std::function<void()> onLoad_;
    std::int16_t* flag_;
};

class StartWindowTest : public starttest::StartFixture {
protected:
    StartWindowTest() {
        sim.useProfile(sim::Profile::nk());
        alku = ctx->windows().show<frmAlku>();
    }

    void registerProbe(const QString& name, std::int16_t* flag = nullptr, std::function<void()> onLoad = {}) {
        ctx->windows().registerForm(name, [flag, onLoad] { return new Probe(onLoad, flag); });
    }
    template <class T = QWidget>
    T* control(const QString& name) const {
        T* c = alku->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    void press(const QString& name) { testkit::Press(control<QPushButton>(name)); }
    bool shown(const QString& name) const { return control(name)->isVisible(); }
    QString response() const { return alku->txtResponse->toPlainText(); }
    QColor stateBackground() const { return alku->txtState->palette().color(QPalette::Base); }
    void connect() {
        press("cmdLe_Smart");
        ASSERT_TRUE(shown("cmdConfiguration"));
    }

    frmAlku* alku = nullptr;
};

TEST_F(StartWindowTest, LoadShowsTheInitialStateWithTheLanguageTexts) {
    EXPECT_EQ(alku->cmdLe_Smart->text(), "T3");
    EXPECT_EQ(alku->mnuStart->text(), "T3");
    EXPECT_EQ(alku->mnuSettingsTools->title(), "T1079");
    EXPECT_EQ(alku->Lbl1[6]->text(), "T51");
    EXPECT_EQ(alku->Lbl1[5]->text(), "");
    EXPECT_EQ(alku->cmdStartFervelo->text(), "Start Fervelo");
    EXPECT_EQ(alku->lblVersion->text(), "145");
    EXPECT_EQ(alku->lblprgdate->text(), "2017-02-02");
    EXPECT_EQ(alku->mnuProgVer->text(), "T55 145");
    EXPECT_EQ(alku->mnuSetupPackVer->text(), "Setup Package Version: SP118");
    EXPECT_FALSE(alku->mnuOSVersion->isEnabled());

    for (const char* name : {"Frame1", "cmdLe_Smart", "cmdOpenRecordFile", "cmdVDU_Demo", "cmbExit"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name :
         {"cmdConfiguration", "cmdRecorder", "cmdDiagnostic", "cmdCancel", "cmdCalibration", "cmdReadCerti",
          "Lbl1(0)", "Line1(8)", "Command1", "testTrim", "cmdStartFirmwareUpdate", "lblPrgName"})
        EXPECT_FALSE(shown(name)) << name;
    // Every control of the text block exists.
    EXPECT_TRUE(
        platform::ApplyTextBlock(*alku, frmAlku::TextBlock(), [](int) { return QString(); }).isEmpty());
}

// Each tree's branches start on its trunk, and the trunk runs from its first branch to its last,
// as drawn (a line runs across the middle of its frame).
TEST_F(StartWindowTest, TheTreesBranchesStartOnTheirTrunksWhichEndAtTheirLastBranches) {
    connect();
    for (const auto& [trunk, branches] :
         {std::pair{0, std::vector{1, 2, 3, 4}}, std::pair{5, std::vector{6, 7, 8}}}) {
        SCOPED_TRACE(trunk);
        const auto* line = qobject_cast<const QFrame*>(control(QString("Line1(%1)").arg(trunk)));
        const QRect drawn = line->frameRect().translated(line->mapTo(alku, QPoint(0, 0)));
        const auto branch = [&](int i) {
            const QWidget* b = control(QString("Line1(%1)").arg(i));
            return QRect(b->mapTo(alku, QPoint(0, 0)), b->size());
        };
        for (int i : branches) EXPECT_EQ(branch(i).left(), drawn.left() + drawn.width() / 2) << i;
        EXPECT_EQ(drawn.top(), branch(branches.front()).top() + branch(branches.front()).height() / 2);
        EXPECT_EQ(drawn.bottom(), branch(branches.back()).top() + branch(branches.back()).height() / 2);
    }
}

TEST_F(StartWindowTest, StartShowsTheConnectedStateWithTheTransmitter) {
    ctx->state().OfflineMode = 1;
    ctx->state().ConfigFromFile = 1;
    connect();
    EXPECT_EQ(response(), "T42,  NKM,  Serial no.  74565. COM5. Firmware version: 20161214");
    for (const char* name : {"cmdConfiguration", "cmdCalibration", "cmdRecorder", "cmdCancel",
                             "cmdDiagnostic", "cmdVDU_Demo", "Lbl1(7)", "Line1(0)", "Line1(8)"})
        EXPECT_TRUE(shown(name)) << name;
    for (const char* name : {"Frame1", "cmdReadCerti"}) EXPECT_FALSE(shown(name)) << name;
    EXPECT_TRUE(alku->cmdCalibration->isEnabled());
    EXPECT_TRUE(alku->cmdLe_Smart->isEnabled());
    EXPECT_TRUE(alku->mnuStart->isEnabled());
    EXPECT_EQ(alku->txtState->text(), "");
    EXPECT_EQ(stateBackground(), QColor(224, 224, 224));
    EXPECT_EQ(ctx->state().OfflineMode, 0);
    EXPECT_EQ(ctx->state().ConfigFromFile, 0);
    EXPECT_TRUE(portOpen());
}

TEST_F(StartWindowTest, AFailedStartStaysInTheStartGroupOnYellow) {
    sim.inject(sim::Fault::silent());
    testkit::Choose(alku->mnuStart);
    EXPECT_EQ(response(), "T31");
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_FALSE(shown("cmdConfiguration"));
    EXPECT_EQ(stateBackground(), QColor(255, 255, 0));
    EXPECT_TRUE(alku->cmdLe_Smart->isEnabled());
    EXPECT_FALSE(portOpen());
}

TEST_F(StartWindowTest, StartUnloadsRunningWorkWindowsWithoutAsking) {
    RunningWindows& running = ctx->state().RunningWindows;
    registerProbe("frmDevMonitor", &running.DevMonitorRunning);
    ctx->windows().show("frmDevMonitor");
    running.DevMonitorRunning = -1;
    connect();
    EXPECT_FALSE(ctx->windows().isLoaded("frmDevMonitor"));
    EXPECT_EQ(running.DevMonitorRunning, 0);
}

TEST_F(StartWindowTest, NewStartAsksAPollingWindowFirst) {
    ctx->language().LangText[1081] = "Stop the device monitor?";
    RunningWindows& running = ctx->state().RunningWindows;
    registerProbe("frmDevMonitor", &running.DevMonitorRunning);
    connect();
    ctx->windows().show("frmDevMonitor");
    running.DevMonitorRunning = -1;

    dialogs->expectMessage("Stop the device monitor?", MsgResult::No);
    press("cmdCancel");
    EXPECT_TRUE(shown("cmdConfiguration"));
    EXPECT_TRUE(ctx->windows().isLoaded("frmDevMonitor"));

    dialogs->expectMessage("Stop the device monitor?", MsgResult::Yes);
    press("cmdCancel");
    EXPECT_FALSE(ctx->windows().isLoaded("frmDevMonitor"));
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_TRUE(shown("cmdReadCerti"));
    EXPECT_TRUE(shown("Lbl1(0)"));  // the tree stays, under the start group
    for (const char* name :
         {"cmdConfiguration", "cmdCalibration", "cmdDiagnostic", "cmdRecorder", "cmdCancel"})
        EXPECT_FALSE(shown(name)) << name;
    EXPECT_TRUE(portOpen());

    // A new start closes the port and opens it again.
    connect();
    EXPECT_EQ(sim.portLog().count("open"), 2);
}

TEST_F(StartWindowTest, ExitClosesThePortAndEndsTheProgram) {
    connect();
    press("cmbExit");
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(portOpen());
    testkit::Choose(alku->mnuExit);
    EXPECT_EQ(exits, 2);
}

// The start's one-second waits keep the window alive: Exit acts at the next wait and ends the
// program there, and nothing more goes to the transmitter.
TEST_F(StartWindowTest, ExitDuringTheStartActsAtTheNextWaitWithNoMoreTraffic) {
    std::size_t requestsAtExit = 0;
    std::int64_t exitAt = 0;
    int wait = 0;
    clock->duringWait = [&] {
        if (++wait != 3) return;
        // Meanwhile only Exit can act: what would start something else is held back.
        for (const char* name : {"cmdLe_Smart", "cmdOpenRecordFile", "cmdSettings", "cmdProgram_Info",
                                 "cmdStartFervelo", "cmdVDU_Demo"})
            EXPECT_FALSE(control(name)->isEnabled()) << name;
        for (QAction* a : {alku->mnuStart, alku->mnuProgSettings, alku->mnuUserInfo, alku->mnuFirmwareUpdate,
                           alku->mnuFervelo})
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        EXPECT_TRUE(alku->cmbExit->isEnabled());
        requestsAtExit = sim.requests().size();
        exitAt = clock->nowMs();
        // The user's click, delivered by the wait's own event loop.
        QMetaObject::invokeMethod(alku->cmbExit, &QPushButton::click, Qt::QueuedConnection);
    };
    press("cmdLe_Smart");
    EXPECT_EQ(wait, 3);
    EXPECT_EQ(exits, 1);
    EXPECT_GT(requestsAtExit, 0u);
    EXPECT_EQ(sim.requests().size(), requestsAtExit);
    EXPECT_FALSE(portOpen());
    EXPECT_LE(clock->nowMs() - exitAt, 1000);  // the program ended with that wait
    EXPECT_FALSE(shown("cmdConfiguration"));
}

// A click queued while the link excluded input is delivered by the next wait, to the control it
// was meant for: the controls do not move between the display states.
TEST_F(StartWindowTest, TheLayoutStaysTheSameInEveryDisplayState) {
    const char* const names[] = {"Frame1",       "cmdLe_Smart",   "cmdOpenRecordFile", "cmdConfiguration",
                                 "cmdRecorder",  "cmdDiagnostic", "cmdCancel",         "cmdCalibration",
                                 "cmdReadCerti", "Lbl1(0)",       "Lbl1(7)",           "Line1(0)",
                                 "txtState",     "txtResponse",   "cmdSettings",       "cmbExit"};
    const auto geometry = [&] {
        QStringList out{QString("window %1x%2").arg(alku->width()).arg(alku->height())};
        for (const char* name : names) {
            const QRect r = control(name)->geometry();
            const QPoint at = control(name)->mapTo(alku, QPoint(0, 0));
            out << QString("%1 %2,%3 %4x%5").arg(name).arg(at.x()).arg(at.y()).arg(r.width()).arg(r.height());
        }
        return out;
    };
    const QStringList initial = geometry();
    // The layout's 13140 x 8850 twips, stretched as far as the window's font is larger than the
    // 8-point Windows font (dialog base units 6 x 13).
    const QSize base = platform::DialogBaseUnits(alku->font());
    EXPECT_EQ(alku->size(), QSize(int(std::lround(876 * std::max(1.0, base.width() / 6.0))),
                                  int(std::lround(590 * std::max(1.0, base.height() / 13.0)))));
    for (int start = 1; start <= 2; ++start) {
        connect();
        EXPECT_EQ(geometry(), initial) << "connected, start " << start;
        press("cmdCancel");
        EXPECT_EQ(geometry(), initial) << "after New Start, start " << start;
        // The tree lies under the start group: a click there reaches the group, not the tree.
        for (const char* name : {"Lbl1(0)", "Lbl1(7)", "Line1(0)"}) {
            const QWidget* hit = alku->childAt(control(name)->mapTo(alku, control(name)->rect().center()));
            EXPECT_TRUE(hit == alku->Frame1 || alku->Frame1->isAncestorOf(hit)) << name;
        }
    }
}

TEST_F(StartWindowTest, ARecorderFileOpensOfflineUntilTheNextStart) {
    registerProbe("frmRecorder");
    press("cmdOpenRecordFile");
    EXPECT_EQ(ctx->state().OfflineMode, 1);
    EXPECT_TRUE(ctx->windows().isLoaded("frmRecorder"));
    EXPECT_TRUE(sim.requests().empty());
    connect();
    EXPECT_EQ(ctx->state().OfflineMode, 0);
    EXPECT_FALSE(ctx->windows().isLoaded("frmRecorder"));
}

TEST_F(StartWindowTest, TheRecorderIsNotStartedTwice) {
    registerProbe("frmRecorder", &ctx->state().RunningWindows.RecorderRunning);
    connect();
    ctx->windows().show("frmRecorder");
    ctx->state().RunningWindows.RecorderRunning = -1;
    dialogs->expectMessage("T1084");
    press("cmdRecorder");
    EXPECT_EQ(dialogs->messages().back().title, "Kalvento, Recorder window running!");
    EXPECT_TRUE(ctx->windows().isLoaded("frmRecorder"));
}

TEST_F(StartWindowTest, ConfigurationTakesTheBusyWindowAwayWhenTheMenuHasLoaded) {
    registerProbe("frmTrbdConf", nullptr, [this] { ctx->windows().show("frmWait"); });
    connect();
    press("cmdConfiguration");
    EXPECT_TRUE(ctx->windows().isLoaded("frmTrbdConf"));
    EXPECT_FALSE(ctx->windows().isLoaded("frmWait"));
    EXPECT_EQ(alku->txtState->text(), "Ok...");
    EXPECT_TRUE(alku->cmdConfiguration->isEnabled());
}

struct DiagnosticsCase {
    const char* name;
    sim::TransmitterState transmitter;
    const char* window;
    std::vector<std::string> reads;
};

class DiagnosticsButton : public StartWindowTest, public testing::WithParamInterface<DiagnosticsCase> {};

TEST_P(DiagnosticsButton, OpensTheWindowOfTheTransmittersFamily) {
    sim.useProfile(GetParam().transmitter);
    registerProbe("frmDiagnostics");
    registerProbe("frmCurrent");
    connect();
    sim.clearLog();
    ctx->memoryValues().AppTypeCode = 7;
    press("cmdDiagnostic");
    EXPECT_TRUE(ctx->windows().isLoaded(GetParam().window));
    EXPECT_EQ(requestLog(), GetParam().reads);
    EXPECT_EQ(alku->txtState->text(), "Ok...");
}

INSTANTIATE_TEST_SUITE_P(
    Start, DiagnosticsButton,
    testing::Values(DiagnosticsCase{"Maker", sim::Profile::nk(), "frmDiagnostics", {"151 12:0", "151 3:943"}},
                    DiagnosticsCase{
                        "Norlan", sim::Profile::norlan(), "frmDiagnostics", {"151 12:0", "151 3:943"}},
                    DiagnosticsCase{"OtherMaker", sim::Profile::otherMaker(), "frmCurrent", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Another maker's transmitter: the loop test opens, its step test drives the loop, and Exit
// leaves fixed-current mode before the port closes.
TEST_F(StartWindowTest, AnotherMakersTransmitterGetsTheLoopTestWhichExitLeaves) {
    sim.useProfile(sim::Profile::otherMaker());
    connect();
    press("cmdDiagnostic");
    auto* loopTest = ctx->windows().find<frmCurrent>();
    ASSERT_NE(loopTest, nullptr);
    dialogs->expectMessage("");
    testkit::Press(loopTest->cmdStart);
    EXPECT_FLOAT_EQ(sim.state().fixedCurrent, 4);
    clock->runTimersFor(2500);
    EXPECT_FLOAT_EQ(sim.state().fixedCurrent, 8);
    press("cmbExit");
    EXPECT_FALSE(ctx->windows().isLoaded("frmCurrent"));
    EXPECT_FLOAT_EQ(sim.state().fixedCurrent, 0);
    EXPECT_FALSE(portOpen());
}

// Every way the start window closes the port, or starts anew, first returns what the work
// windows force: the loop test's fixed current, the loop trim's fixed second loop and the relays of
// the I/O monitor's test mode. The trim's loops stay fixed when its own Close closed the window
// (then it holds both loops), and are returned all the same. The ways that make the busy check ask
// about the forced loop test and the I/O monitor, and Yes unloads them there.
struct WayOut {
    const char* name;
    const char* control;  // a button or a menu entry of the start window
    bool asks;
    bool portOpenAfter;
};

const WayOut kWaysOut[] = {{"Exit", "mnuExit", false, false},
                           {"ProgramSettings", "cmdSettings", false, false},
                           {"FirmwareUpdate", "mnuFirmwareUpdate", true, false},
                           {"StartFervelo", "cmdStartFervelo", true, false},
                           {"Start", "cmdLe_Smart", false, true},
                           {"NewStart", "cmdCancel", true, true}};

class WaysOut : public StartWindowTest, public testing::WithParamInterface<std::tuple<WayOut, bool>> {
protected:
    // With `trimClosed` the trim holds loop 1 at 15 mA and loop 2 at 9 mA, and its window is
    // closed by its own Close; otherwise it holds loop 2 at 8 mA and stays open.
    void forceEverything(bool trimClosed) {
        sim.state().memory.setByte(3, 786, 2);  // pin 2 drives a relay
        connect();
        ctx->state().IOVariant = 1;

        auto* trim = ctx->windows().show<frmLoopTrim>();
        testkit::Press(trim->cmdStartTrim);
        trim->txtFixedCur2->setText(trimClosed ? "9" : "8");
        testkit::Press(trim->cmdFixedCur2);
        if (trimClosed) {
            trim->txtFixedCur1->setText("15");
            testkit::Press(trim->cmdFixedCur1);
            ASSERT_EQ(sim.state().fixedCurrent, 15.0f);
            testkit::Press(trim->cmdClose);
            ASSERT_FALSE(ctx->windows().isLoaded("frmLoopTrim"));
            ASSERT_EQ(sim.state().fixedCurrent, 15.0f);
        }

        auto* loopTest = ctx->windows().show<frmCurrent>();
        loopTest->txtFixedCur->setText("12");
        dialogs->expectMessage("T111");
        testkit::Press(loopTest->cmdFixedCur);

        auto* monitor = ctx->windows().show<frmDigIOmonitor>();
        dialogs->expectMessage(monitor->TestModePrompt);
        testkit::Press(monitor->cmdStartDOTest);
        testkit::Press(monitor->Option1DOSet[1][1]);

        ASSERT_EQ(sim.state().fixedCurrent, 12.0f);
        ASSERT_EQ(sim.state().loop2.fixedCurrent, trimClosed ? 9.0f : 8.0f);
        ASSERT_EQ(sim.state().memory.byte(13, 75), 130);
    }
    void go(const QString& control) {
        if (auto* button = alku->findChild<QPushButton*>(control))
            testkit::Press(button);
        else
            testkit::Choose(alku->findChild<QAction*>(control));
    }
};

TEST_P(WaysOut, ReturnEveryForcedStateBeforeThePortCloses) {
    const auto& [way, trimClosed] = GetParam();
    for (const char* probe : {"frmSettings", "frmFerveloStart", "frmFirmwareUpdate"}) registerProbe(probe);
    forceEverything(trimClosed);
    if (HasFatalFailure()) return;
    if (way.asks) dialogs->expectMessage("T1086", MsgResult::Yes).expectMessage("T1089", MsgResult::Yes);
    sim.clearLog();
    go(way.control);
    EXPECT_EQ(sim.state().fixedCurrent, 0.0f);
    EXPECT_EQ(sim.state().loop2.fixedCurrent, 0.0f);
    EXPECT_EQ(sim.state().memory.byte(13, 75), 0);
    EXPECT_EQ(sim.state().answerStatus() & 0x08, 0);
    for (const char* name : {"frmCurrent", "frmDigIOmonitor", "frmLoopTrim"})
        EXPECT_FALSE(ctx->windows().isLoaded(name)) << name;
    EXPECT_EQ(portOpen(), way.portOpenAfter);
    // Each loop is returned once, not again by the start window after the trim window did it.
    const std::vector<std::string> log = requestLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "171"), 1);
}

INSTANTIATE_TEST_SUITE_P(StartWindow, WaysOut, testing::Combine(testing::ValuesIn(kWaysOut), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "AfterTheTrimClosed" : "");
                         });

// A loop the trim left fixed that does not answer on the way out: the user is told that it may
// still be held, once, and the program still ends.
TEST_F(StartWindowTest, ExitSaysWhenALoopTheClosedTrimHeldDoesNotReturn) {
    connect();
    ctx->state().IOVariant = 1;
    auto* trim = ctx->windows().show<frmLoopTrim>();
    testkit::Press(trim->cmdStartTrim);
    trim->txtFixedCur2->setText("9");
    testkit::Press(trim->cmdFixedCur2);
    testkit::Press(trim->cmdClose);
    sim.inject(171, sim::Fault::responseCode(16));
    dialogs->expectMessage("Loop 2 did not return to normal mode");
    press("cmbExit");
    EXPECT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(portOpen());
}

// Exit clicked while the start polls a silent port acts after the poll in flight: no further
// poll goes out, no box appears, and the program ends with the port closed.
TEST_F(StartWindowTest, ExitDuringThePollsOfASilentPortActsAfterThePollInFlight) {
    sim.inject(0, sim::Fault::silent());
    int turns = 0;
    clock->duringInputTurn = [&] {
        if (turns++ == 0) testkit::Choose(alku->mnuExit);
    };
    press("cmdLe_Smart");
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(sim.requests().size(), 1u);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(portOpen());
    EXPECT_TRUE(dialogs->messages().empty());
}

// The recipe window on recipe 3 of the first loop, read, ready for a download.
frmUserfunc* OpenRecipeDownload(ProgramContext& ctx, sim::Simulator& sim) {
    sim.state().memory.setI16(3, 756, 7903);
    sim::PutRecipe(sim.state().memory, 3, recipetest::SludgeSpline());
    ctx.state().SelectedLoop = 1;
    auto* w = ctx.windows().show<frmUserfunc>();
    {
        const QSignalBlocker quiet(*w->cmbRecipeControl);
        w->cmbRecipeControl->setCurrentIndex(8);
    }
    testkit::Press(w->cmdRead);
    w->txtRecipeName->setText("MUD");
    return w;
}

// Cancel and a new start clicked in a pause of the recipe window's download close its windows
// only when the download's writes have ended: the status line says so meanwhile, every write goes
// out, and the action is taken then.
TEST_F(StartWindowTest, CancelAndNewStartDuringADownloadActWhenItsWritesEnd) {
    sim.state().setFirmwareDate(20170101);
    for (const char* button : {"cmdCancel", "cmdLe_Smart"}) {
        SCOPED_TRACE(button);
        connect();
        frmUserfunc* w = OpenRecipeDownload(*ctx, sim);
        const int opens = sim.portLog().count("open");
        QString said;
        bool stayed = false;
        clock->duringWait = [&, pressed = false]() mutable {
            if (std::exchange(pressed, true)) return;
            // Clicked twice while it waits: it acts once.
            press(button);
            press(button);
            said = alku->txtState->text();
            stayed = ctx->windows().isLoaded<frmUserfunc>();
        };
        w->cmdWriteTr_Click();
        clock->duringWait = {};
        EXPECT_EQ(said, "Waiting for the writes into the transmitter to end...");
        EXPECT_TRUE(stayed);
        EXPECT_EQ(w->txtNote->text(), "Ok...") << "the download was cut";
        EXPECT_EQ(sim.portLog().count("open"), opens);
        clock->runTimersFor(0);
        EXPECT_FALSE(ctx->windows().isLoaded<frmUserfunc>());
        EXPECT_NE(alku->txtState->text(), said);
        if (QString(button) == "cmdCancel")
            EXPECT_TRUE(shown("cmdReadCerti"));
        else
            EXPECT_EQ(sim.portLog().count("open"), opens + 1);
    }
}

// Exit in a pause of a download ends the program there, as at any wait, but first says what the
// download leaves unwritten; nothing more is sent.
TEST_F(StartWindowTest, ExitDuringADownloadSaysWhatItLeavesUnwritten) {
    sim.state().setFirmwareDate(20170101);
    connect();
    frmUserfunc* w = OpenRecipeDownload(*ctx, sim);
    std::size_t requestsAtExit = 0;
    clock->duringWait = [&, pressed = false]() mutable {
        if (std::exchange(pressed, true)) return;
        requestsAtExit = sim.requests().size();
        press("cmbExit");
    };
    dialogs->expectMessage("Not written: the rest of the recipe download");
    w->cmdWriteTr_Click();
    clock->duringWait = {};
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(sim.requests().size(), requestsAtExit);
    EXPECT_FALSE(portOpen());
}

TEST_F(StartWindowTest, ServiceButtonsOpenTheirWindowWhenThereIsOne) {
    registerProbe("frmRemoteIO");
    press("Command3");
    EXPECT_EQ(ctx->state().IOVariant, 2);
    EXPECT_TRUE(ctx->windows().isLoaded("frmRemoteIO"));
    press("Test");
    EXPECT_TRUE(ctx->windows().isLoaded("frmTrbdConf"));
    press("testTrim");
    EXPECT_TRUE(ctx->windows().isLoaded("frmTrbdTrim"));
}

TEST_F(StartWindowTest, TheCompanionStartLeavesTheTransmitterAndGoesToItsWindow) {
    registerProbe("frmFerveloStart");
    registerProbe("frmFirmwareUpdate");
    connect();
    ctx->windows().show("frmFirmwareUpdate");
    testkit::Choose(alku->mnuFervelo);
    EXPECT_FALSE(portOpen());
    EXPECT_EQ(ctx->state().SettingsCaller, 1);
    EXPECT_EQ(alku->SkipBusyCheck, 0);
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_TRUE(ctx->windows().isLoaded("frmFerveloStart"));
    EXPECT_FALSE(ctx->windows().isLoaded("frmFirmwareUpdate"));

    // The firmware update does the same for its own window.
    testkit::Choose(alku->mnuFirmwareUpdate);
    EXPECT_FALSE(ctx->windows().isLoaded("frmFerveloStart"));
    EXPECT_TRUE(ctx->windows().isLoaded("frmFirmwareUpdate"));
}

TEST_F(StartWindowTest, UnloadingTheWindowClosesThePort) {
    connect();
    ctx->windows().unload("frmAlku");
    EXPECT_FALSE(portOpen());
}

// The language file as the start window meets it: one that is not in the expected form is
// reported once and every caption stays English; one that lacks numbers leaves their captions
// English. No caption goes blank.
class StartWindowLanguage : public starttest::StartFixture {
protected:
    frmAlku* open() { return ctx->windows().show<frmAlku>(); }
};

TEST_F(StartWindowLanguage, AFileNotInTheExpectedFormIsToldOnceAndTheCaptionsStayEnglish) {
    // What a Windows editor writes when it saves "as Unicode".
    const QString text = "3,\"&Aloita HART-yhteys...\"\r\n1079,\"Asetukset\"\r\n";
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    writeProgramFile("Nk-Gb.txt", utf16);
    dialogs->expectMessage("Nk-Gb.txt is not in the expected form");
    frmAlku* alku = open();
    dialogs->verifyDone();
    EXPECT_EQ(alku->cmdLe_Smart->text(), "&Start Hart communication...");
    EXPECT_EQ(alku->mnuSettingsTools->title(), "Settings and tools");
    EXPECT_TRUE(alku->mnuSettingsTools->menuAction()->isVisible());
    // The settings window's restart of the start window reads the file again, without a word.
    ctx->windows().unload<frmAlku>();
    alku = open();
    EXPECT_EQ(alku->cmdLe_Smart->text(), "&Start Hart communication...");
}

TEST_F(StartWindowLanguage, NumbersTheFileLacksKeepTheirEnglishCaptions) {
    writeProgramFile("Nk-Gb.txt", testkit::GeneratedLanguageFile(1, 30));
    frmAlku* alku = open();
    EXPECT_EQ(alku->cmdLe_Smart->text(), "T3");
    EXPECT_EQ(alku->mnuSettingsTools->title(), "Settings and tools");
    for (const platform::TextItem& item : frmAlku::TextBlock()) {
        QObject* c = alku->findChild<QObject*>(item.objectName);
        if (!c) continue;  // the window's title
        QString caption;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) caption = b->text();
        if (auto* l = qobject_cast<QLabel*>(c)) caption = l->text();
        if (auto* m = qobject_cast<QMenu*>(c)) caption = m->title();
        if (auto* a = qobject_cast<QAction*>(c)) caption = a->text();
        EXPECT_FALSE(caption.trimmed().isEmpty()) << item.objectName << " (" << item.number << ")";
    }
}

}  // namespace
