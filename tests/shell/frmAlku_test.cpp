#include <gmock/gmock.h>
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>

#include "link/modCOMM.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"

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
    void press(const QString& name) { control<QPushButton>(name)->click(); }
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
    alku->mnuStart->trigger();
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
    alku->mnuExit->trigger();
    EXPECT_EQ(exits, 2);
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

TEST_F(StartWindowTest, ServiceButtonsOpenTheirWindowWhenThereIsOne) {
    registerProbe("frmRemoteIO");
    press("Command3");
    EXPECT_EQ(ctx->state().IOVariant, 2);
    EXPECT_TRUE(ctx->windows().isLoaded("frmRemoteIO"));
    press("Test");  // no configuration menu in this build: nothing happens
    EXPECT_FALSE(ctx->windows().isLoaded("frmTrbdConf"));
}

TEST_F(StartWindowTest, TheCompanionStartLeavesTheTransmitterAndGoesToItsWindow) {
    registerProbe("frmFerveloStart");
    registerProbe("frmFirmwareUpdate");
    connect();
    ctx->windows().show("frmFirmwareUpdate");
    alku->mnuFervelo->trigger();
    EXPECT_FALSE(portOpen());
    EXPECT_EQ(ctx->state().SettingsCaller, 1);
    EXPECT_EQ(alku->SkipBusyCheck, 0);
    EXPECT_TRUE(shown("Frame1"));
    EXPECT_TRUE(ctx->windows().isLoaded("frmFerveloStart"));
    EXPECT_FALSE(ctx->windows().isLoaded("frmFirmwareUpdate"));

    // The firmware update does the same for its own window.
    alku->mnuFirmwareUpdate->trigger();
    EXPECT_FALSE(ctx->windows().isLoaded("frmFerveloStart"));
    EXPECT_TRUE(ctx->windows().isLoaded("frmFirmwareUpdate"));
}

TEST_F(StartWindowTest, UnloadingTheWindowClosesThePort) {
    connect();
    ctx->windows().unload("frmAlku");
    EXPECT_FALSE(portOpen());
}

}  // namespace
