#pragma once

#include <QDateTime>
#include <array>
#include <optional>
#include <span>

#include "diag/LoopSteps.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The loop test window: a fixed current on the first loop, or a step test that sets the loop
// from the minimum to the maximum level and back, one step per step time, until stopped. The
// steps run on timers of the clock; every closing leaves fixed-current mode.
class frmCurrent : public platform::Form {
    Q_OBJECT
public:
    explicit frmCurrent(ProgramContext& ctx);
    ~frmCurrent() override;

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    // The step wait: fires the next step once the step time has passed since StepStart.
    void Viive();

    QComboBox *cmbE_Level, *cmbS_Level, *cmbStepCount, *cmbStepTime;
    QPushButton *cmdStart, *cmdPause, *cmdCont, *cmdStop;
    QLabel *lblStepOut, *lblmA1, *txtMa2;
    QLineEdit* txtFixedCur;
    QPushButton *cmdFixedCur, *cmdSetNormal, *cmdClose;
    QFrame* Shape1;
    QLabel* lblFixedWar;
    std::array<QLabel*, 7> lblCaption{};

    int runState() const { return RunState; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void cmbE_Level_Click() { LevelRule(true); }
    void cmbS_Level_Click() { LevelRule(false); }
    void LevelRule(bool maximumClicked);
    void cmbStepTime_Click();
    void cmdStart_Click();
    void cmdPause_Click();
    void cmdCont_Click();
    void cmdStop_Click();
    void cmdFixedCur_Click();
    void cmdSetNormal_Click();
    // One pass of the step loop: sends the next level, then waits.
    void Step();
    // Sends a step's level; a refused exchange sends it again once the link is free.
    void sendLevel();
    std::optional<float> Level(QComboBox* box) const;
    void markInvalid(QComboBox* box);
    void setStepControls(bool running);
    void setShape(bool fixed);
    // Command 40 with `ma`. Leaving fixed mode (0) is done only when the transmitter answered:
    // otherwise, when this window may have fixed the loop, a box says it may still be fixed, and
    // the result is false.
    bool SendFixedCurrent(float ma);
    // CurrentRunning: -1 while the step test runs or the loop may be held at a fixed current.
    void updateRunning();
    QDateTime nowWholeSeconds() const;

    ProgramContext& ctx_;
    std::int16_t StepTime = 2;
    std::int16_t RunState = 0;
    QDateTime StepStart;
    std::int32_t StepElapsed = 0;
    std::int16_t Closing = 0;
    // True from a current other than 0 sent until an answered 0.
    bool MaybeFixed = false;
    std::array<QString, 3> LoopTestTexts;
    std::optional<LoopSteps> steps_;
    // The step's level until the transmitter was sent it (its exchange was not refused).
    std::optional<float> unsent_;
    // Tells the timer of a wait from an older one that Pause, Stop or a new step time dropped.
    int waitNumber_ = 0;
};
