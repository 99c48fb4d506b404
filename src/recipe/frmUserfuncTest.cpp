// The recipe window's test: reads the transmitter's live values again and again, applies the
// table afresh and marks where the transmitter works on the curve. The loop runs a pass at a
// time from the event loop, so that the user's clicks and Close act between passes.

#include <QPointer>

#include "common/ByteOrder.h"
#include "common/RuntimeError.h"
#include "image/DeviceExchange.h"
#include "link/LinkPauses.h"
#include "link/MemoryMap.h"
#include "program/ProgramContext.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

constexpr std::int32_t kLastDateWithoutConsistencyGates = 20121114;
constexpr std::int16_t kConsistency = 28;
constexpr std::int32_t kFailedReadPauseMs = 200;

// The caption of Test at rest (0) and while the test runs (1); the layout's texts when no
// language file gave them.
QString Caption(const frmUserfunc& w, int running) {
    const QString& text = w.TestCaption[std::size_t(running)];
    if (!text.isEmpty()) return text;
    return running ? QString("Stop test") : QString("Test...");
}

}  // namespace

void frmUserfunc::cmdTest_Click() {
    CalcError = 0;
    // The caption decides: another action may have ended the loop and left it reading "running".
    if (cmdTest->text() != Caption(*this, 0))
        stopTest();
    else
        startTest();
}

void frmUserfunc::stopTest() {
    cmdTest->setText(Caption(*this, 0));
    mnuTest->setText(Caption(*this, 0));
    TestRunning = 0;
    setDownloadEnabled(true);
    setApplyEnabled(true);
    cmdRead->setEnabled(true);
    cmdWOG->setEnabled(true);
    if (DisplayModeAllowed == -1) mnuDisplayMode2->menuAction()->setEnabled(true);
    const DeviceMemoryValues& m = ctx_.memoryValues();
    if (m.FirmwareDate > kLastDateWithoutConsistencyGates && m.MeasType == kConsistency &&
        ctx_.state().SelectedLoop == 1)
        mnuViewAndEditSamples->setVisible(true);
    cmbRecipeControl->setEnabled(true);
    for (int r = 0; r < kRows; ++r) {
        cmdMeasure[std::size_t(r)]->setEnabled(true);
        cmdDel[std::size_t(r)]->setEnabled(true);
    }
    txtNote->clear();
    SetBackColor(*txtNote, FieldColour::White);
    txtNote->repaint();
    try {
        // Redraws the curve without the live point.
        if (!ApplyCalibTable() || curveUnusable_) setDownloadEnabled(false);
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::startTest() {
    if (AskStopRunningWindows(ctx_)) return;
    Measuring = 0;
    TestRunning = -1;
    cmdTest->setText(Caption(*this, 1));
    mnuTest->setText(Caption(*this, 1));
    setDownloadEnabled(false);
    setApplyEnabled(false);
    cmdRead->setEnabled(false);
    cmdWOG->setEnabled(false);
    mnuViewAndEditSamples->setVisible(false);
    mnuDisplayMode2->menuAction()->setEnabled(false);
    cmbRecipeControl->setEnabled(false);
    for (int r = 0; r < kRows; ++r) {
        cmdMeasure[std::size_t(r)]->setEnabled(false);
        cmdDel[std::size_t(r)]->setEnabled(false);
    }
    SetBackColor(*txtNote, FieldColour::ColorBusy);
    TestLoop();
}

void frmUserfunc::TestLoop() {
    const int run = ++testRun_;
    ctx_.clock().startTimer(0, this, [this, run] { testPass(run); });
}

// One pass of the loop: the pending events have run before it, as the timer fires from the
// event loop.
void frmUserfunc::testPass(int run) {
    if (run != testRun_ || TestRunning != -1) return;
    SetBackColor(*txtNote, FieldColour::ColorBusy);
    txtNote->setText("Reading...");
    txtNote->repaint();
    const QPointer<frmUserfunc> alive(this);
    LinkWatch watch;
    const auto bytes = ReadMemoryBlock(ctx_, Mem::LiveValues.area, Mem::LiveValues.address, 4, 5, watch);
    if (!alive) return;
    if (!bytes) {
        txtNote->setText("?????");
        ctx_.linkState().WaitMsCount = kFailedReadPauseMs;
        WaitMs(ctx_.clock(), kFailedReadPauseMs);
    } else {
        // The fourth value is the measured value (X), the fifth the process value.
        const float x = bytes::GetFloatLE(bytes->subspan(12, 4));
        const float pv = bytes::GetFloatLE(bytes->subspan(16, 4));
        try {
            DrawTestPoint(pv, x);
        } catch (const RuntimeError& e) {
            TestRunning = 0;
            ShowRuntimeError(ctx_, e.number(), e.description());
        }
    }
    if (run == testRun_ && TestRunning == -1)
        ctx_.clock().startTimer(0, this, [this, run] { testPass(run); });
}

void frmUserfunc::DrawTestPoint(float PV, float X) {
    if (TestRunning == 0) return;
    // The curve is drawn afresh from the table, which also erases the last live point.
    ApplyCalibTable();
    if (CalcError != 0) {
        TestRunning = 0;
        cmdTest_Click();
    }
    if (TestRunning == 0) return;
    recipeplot::DrawTestPoint(*this, PV, X, ctx_.locale().decimalSeparator);
    repaintPlot();
}
