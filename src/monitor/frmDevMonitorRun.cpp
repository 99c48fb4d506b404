// The device monitor's cycle: Start, Pause, Continue and Stop, the six exchanges of a cycle on
// the clock's timers, the rows of the log and the cycle limits.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "common/NumberText.h"
#include "common/OleDate.h"
#include "common/Palette.h"
#include "link/LinkPauses.h"
#include "link/RefusedStep.h"
#include "monitor/frmDevMonitor.h"
#include "program/ProgramContext.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

// With a log file the cycle after this one ends the run before its row; without one the run
// ends after the cycle that passes this count.
constexpr std::int32_t kLastLoggedCycle = 32760;
constexpr std::int32_t kCycleLimit = 32000;
constexpr int kFailureWaitMs = 200;

const QString kCycleLimitText = QStringLiteral("Max. point 32000, recording stopped.");
const QString kRowLimitText =
    QStringLiteral("Max. row count reached: writing to the log file stopped and the file was closed.");
const QString kWriteFailedText = QStringLiteral(
    "A row could not be written to the log file: logging stopped; the rows before it are in the file.");

}  // namespace

void frmDevMonitor::setStatusColour(std::uint32_t colour) {
    statusBackground_ = ToQColor(colour);
    SetBackColor(*Label1, colour);
}

void frmDevMonitor::setStatus(const QString& text, std::uint32_t colour) {
    Label1->setText(text);
    setStatusColour(colour);
}

void frmDevMonitor::setGaugeColour(std::uint32_t colour) {
    gaugeColour_ = ToQColor(colour);
    QPalette p = Gauge1->palette();
    p.setColor(QPalette::Highlight, gaugeColour_);
    Gauge1->setPalette(p);
}

void frmDevMonitor::showWriting() {
    if (Logging == 1)
        setStatus(MonitorTexts[0] + " " + LogFileName + "  ...", Palette::Cyan);
    else
        setStatus(MonitorTexts[1], Palette::Silver);
}

// ---- Start, Pause, Continue, Stop ------------------------------------------------------------

void frmDevMonitor::cmdStart_Click() {
    startCycles(0);
}

void frmDevMonitor::StartAfterCycles(std::int32_t cycles) {
    startCycles(std::max<std::int32_t>(cycles, 0));
}

void frmDevMonitor::startCycles(std::int32_t cycles) {
    if (AskStopRunningWindows(ctx_)) return;
    // A run stopped a moment ago whose last step is still due ends here.
    ++run_;
    Polling = -1;
    ctx_.state().RunningWindows.DevMonitorRunning = -1;
    cycle_ = cycles;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdStart, cmdSave, cmdContinueLog, cmbPauseInterval})
        w->setEnabled(false);
    cmdStop->setEnabled(true);
    txtCount->setText("0");
    RowsSinceContinue = 1;
    Logging = logging() ? 1 : 0;
    if (Logging == 1) cmdPauseLog->setEnabled(true);
    showWriting();
    cycleActive_ = true;
    step_ = 0;
    Upload();
    // The first read comes once the events pending now have run.
    scheduleStep();
}

void frmDevMonitor::openingStep() {
    try {
        if (opening_.next()) return;
    } catch (const RuntimeError&) {
        // An error skips what was left of the reads; the cycle starts all the same.
    }
    endOpening();
    Gauge1->setValue(0);
    LoggedRows = 0;
    CycleValues.FT.reset();
    // The cycle starts all the same; it shows its own marks while the link stays lost.
    if (openingLinkLost_) setStatus(LostLinkText() + " The settings were not all read.", Palette::Yellow);
}

void frmDevMonitor::endOpening() {
    opening_.reset();
    if (openingBusy_) openingBusy_->end();
    openingBusy_.reset();
    hourglass_.reset();
}

void frmDevMonitor::cmdPauseLog_Click() {
    RowsSinceContinue = 1;
    setStatus(MonitorTexts[2] + LogFileName + "  ...", Palette::Yellow);
    txtNote->clear();
    cmdContinueLog->setEnabled(true);
    cmbPauseInterval->setEnabled(true);
    LogPaused = 255;
    cmdPauseLog->setEnabled(false);
}

void frmDevMonitor::cmdContinueLog_Click() {
    cmdPauseLog->setEnabled(true);
    LogPaused = 0;
    RowsSinceContinue = 1;
    cmdContinueLog->setEnabled(false);
    cmbPauseInterval->setEnabled(false);
    showWriting();
}

void frmDevMonitor::cmdStop_Click() {
    if (Logging == 1) {
        const platform::MsgResult answer = ctx_.dialogs().message(
            {"Kalvento," + MonitorTexts[9], MonitorTexts[10], platform::MsgButtons::OkCancel});
        KeepMsgAnswer(ctx_.state(), int(answer));
        if (answer != platform::MsgResult::Ok) return;
    }
    Polling = 0;
    ctx_.state().RunningWindows.DevMonitorRunning = 0;
    LogPaused = 0;
    for (QPushButton* b : {cmdStop, cmdContinueLog, cmdPauseLog}) b->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdStart, cmdSave, cmbPauseInterval})
        w->setEnabled(true);
    Gauge1->setValue(0);
    if (Logging != 1) {
        setStatus(MonitorTexts[4], FieldColour::ButtonFace);
        return;
    }
    setStatus(MonitorTexts[3] + LogFileName, FieldColour::ButtonFace);
    stamps_.RecTime[0] = 0;
    closeLog();
}

// ---- The cycle -------------------------------------------------------------------------------

// Lets the window's pending events run before the next step: the next step comes from the
// event loop.
void frmDevMonitor::scheduleStep() {
    ctx_.clock().startTimer(0, this, [this, run = run_] {
        if (run == run_) nextStep();
    });
}

// The check between two steps: the loop ends when Stop or the closing of the window cleared
// Polling.
bool frmDevMonitor::leaveLoop() {
    return unloaded_ || Closing == -1 || Polling == 0;
}

void frmDevMonitor::endLoop() {
    cycleActive_ = false;
}

void frmDevMonitor::nextStep() {
    if (leaveLoop()) {
        endOpening();
        // Left before the cycle's first exchange or after its detector block.
        if (!unloaded_ && (step_ == 0 || step_ == 4)) setStatusColour(Palette::LightCyan);
        endLoop();
        return;
    }
    if (opening_.running()) {
        // A read refused while another exchange holds the link would show as unread.
        if (WaitForLink(ctx_, this, run_, [this] { nextStep(); })) return;
        openingStep();
        scheduleStep();
        return;
    }
    if (step_ == 0) {
        ++cycle_;
        if (cycle_ <= DevMonitorStamps::kLastSlot)
            stamps_.RecTime[std::size_t(cycle_)] = OleDateOf(ctx_.clock().wallClock());
    }
    if (step_ < kCycleExchanges) {
        if (!runExchange(step_)) {
            // The cycle begins again when its first exchange runs.
            if (step_ == 0) --cycle_;
            return;
        }
        ++step_;
        scheduleStep();
        return;
    }
    step_ = 0;
    afterCycle();
}

bool frmDevMonitor::runExchange(int exchange) {
    setGaugeColour(Palette::PaleCyan);
    Gauge1->setValue(10 * (exchange + 1));
    RefusedStep step(ctx_);
    const CycleStepResult result = RunMonitorExchange(ctx_, exchange, CycleValues);
    if (unloaded_) return true;
    if (step.retry(this, run_, [this] { nextStep(); })) return false;
    for (const auto& [box, text] : result.texts) setText(box, text);
    if (!result.ok) {
        setGaugeColour(Palette::Red);
        Gauge1->repaint();
        ctx_.linkState().WaitMsCount = kFailureWaitMs;
        WaitMs(ctx_.clock(), kFailureWaitMs);
    }
    return true;
}

void frmDevMonitor::afterCycle() {
    if (Logging == 1) {
        if (cycle_ > kLastLoggedCycle) {
            closeLog();
            Polling = 0;
            cmdStop_Click();
            endLoop();
            reportLimit(kRowLimitText);
            return;
        }
        RowNote = txtNote->text();
        if (LogPaused == 0) writeRow();
    } else if (cycle_ > kCycleLimit) {
        Polling = 0;
        cmdStop_Click();
        endLoop();
        reportLimit(kCycleLimitText);
        return;
    }
    scheduleStep();
}

void frmDevMonitor::writeRow() {
    ++LoggedRows;
    txtCount->setText(QString::number(LoggedRows));
    const DynamicVariables& d = ctx_.live().DynamicVariables;
    const ::CycleValues& v = CycleValues;
    const DevMonitorRow row{RowNote,
                            v.D1,
                            v.D1R,
                            v.D2,
                            v.D2R,
                            v.RCV,
                            v.AV,
                            v.SensorTempAd,
                            v.CV,
                            v.FT,
                            v.UT,
                            v.PV,
                            d.QVValue,
                            d.SVValue,
                            d.LoopCurrent,
                            ctx_.live().Loop2Values.Loop2Current,
                            ctx_.clock().wallClock()};
    if (!log_->writeRow(row)) {
        // Rows that cannot be written are not written on the quiet: logging ends, the cycle goes on.
        closeLog();
        cmdPauseLog->setEnabled(false);
        cmdContinueLog->setEnabled(false);
        LogPaused = 0;
        setStatus(MonitorTexts[1], Palette::Silver);
        reportLimit(kWriteFailedText);
        return;
    }
    ShowLoggedRow(QString::number(LoggedRows), RowNote, SingleText(v.PV, ctx_.locale().decimalSeparator));
    if (PauseRows != 0) {
        if (RowsSinceContinue >= PauseRows) cmdPauseLog_Click();
        ++RowsSinceContinue;
    }
}

void frmDevMonitor::reportLimit(const QString& text) {
    ctx_.dialogs().message({"Kalvento", text, platform::MsgButtons::Ok, platform::MsgIcon::Information});
}
