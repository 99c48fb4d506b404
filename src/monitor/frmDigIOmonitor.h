#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "link/ExchangeSteps.h"
#include "monitor/DigIOMonitor.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SketchLine;

// The digital I/O monitor: how the three I/O pins are set up as digital inputs or relay outputs,
// the switch mode of each and the live state of each input and relay. On request it polls the
// inputs or the relays round after round, and in its test mode the user forces the relays on or
// off. Whenever the window goes, the relays return to normal operation.
//
// A running monitor is a chain of rounds on the clock's timers: between two rounds the event
// loop handles the user's input, so Stop, the test start, Close and any unload end it before the
// next read.
class frmDigIOmonitor : public platform::Form {
    Q_OBJECT
public:
    explicit frmDigIOmonitor(ProgramContext& ctx);

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    void ReadType();
    void Read_DI();
    void Read_DO();
    void Set_DO();

    // One state pair: index 0 Off, index 1 On.
    using Pair = std::array<QRadioButton*, 2>;
    // One contact drawing: index 0 the open blade, index 1 the closed (red) one.
    using Blades = std::array<SketchLine*, 2>;

    QGroupBox *frmDigInput, *fraDigOutTest;
    QLineEdit *txtDiAct, *txtAct;
    QPushButton *cmdReadIState, *cmdStop, *cmdReadDO, *cmdStopDoRead, *cmdStartDOTest, *cmdBackToNormal,
        *cmdClose;
    std::array<QGroupBox*, 3> fraDigIn{}, fraDigOut{}, fraDIRead{}, fraDOSet{};
    std::array<Pair, 3> Option1DI{}, Option1DO{}, Option1DOSet{};
    std::array<Blades, 3> LineSw{}, LineDoSw{};
    std::array<QLabel*, 3> LblDiSwName{}, LblInSwMode{}, LblDoSw{}, LblDoSwName{};
    std::array<QLabel*, 6> LblSwMode{}, LblSw{}, LblDoPin{};

    std::int16_t MonitorRunning = 0;
    std::int16_t CloseRequested = 0;
    // From the OK of the test box until the relays are back in normal operation.
    bool TestModeOn = false;
    std::array<QString, 2> SwitchModeText{"Direct", "Inverted"};
    QString TestModePrompt;

private:
    enum class Monitor { Input, Output };

    void build();
    QGroupBox* buildInputPin(int n);
    QGroupBox* buildOutputPin(int n);

    void cmdReadIState_Click();
    void cmdStop_Click();
    void cmdReadDO_Click();
    void cmdStopDoRead_Click();
    // What both stops do: the start buttons back, the monitor's flags cleared.
    void stopMonitor(QLineEdit& activity);
    void cmdStartDOTest_Click();
    void cmdBackToNormal_Click();
    void cmdClose_Click();

    // A monitor's start and its rounds.
    void startMonitor(Monitor monitor);
    ExchangeSteps StartReads(Monitor monitor);
    void scheduleStartStep(Monitor monitor);
    void startStep(Monitor monitor);
    void scheduleRead(Monitor monitor);
    void readRound(Monitor monitor);
    void beginRound(Monitor monitor);
    void endMonitor();
    void monitorError();

    // The states of one side: its pairs and blades after the states byte, each pin drawn with its
    // own mode.
    void showStates(int statesByte, std::array<Pair, 3>& pairs, std::array<Blades, 3>& blades, bool outputs);
    void setModeLabel(QLabel& label, int mode);
    void setSetStateEnabled(bool enabled);
    void showSetState(bool shown);
    // 13:75 := 0, tried up to three times; a warning when the relays this window forced may still
    // be forced. True when the transmitter took it.
    bool relaysToNormal();
    bool relaysReturned(const RelayReturn& returned);

    ProgramContext& ctx_;
    int rounds_ = 0;
    // Counts the monitor starts: a round of an earlier run does nothing.
    unsigned run_ = 0;
    bool warnedForced_ = false;
    // The window forced the relays (a Set State write) and has not seen them back in normal
    // operation since.
    bool forced_ = false;
    // The start's exchanges while they run, one per step.
    ExchangeSteps startReads_;
};
