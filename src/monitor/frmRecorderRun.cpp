// The recorder window's recording: Start, Pause, Continue and Stop, the sampling cycle with
// its exchange and its wait, the scale panel and the value display.

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>
#include <iterator>

#include "common/NumberText.h"
#include "common/OleDate.h"
#include "common/Palette.h"
#include "link/HartResult.h"
#include "link/RefusedStep.h"
#include "link/clsComm.h"
#include "monitor/RecorderFile.h"
#include "monitor/RecorderSession.h"
#include "monitor/RecorderValues.h"
#include "monitor/frmRecorder.h"
#include "program/ProgramContext.h"
#include "ui/UiBusySteps.h"
#include "ui/WindowRoutines.h"

namespace {

// Seconds between samples by the interval list's index; no selection is one second.
constexpr std::int16_t kIntervalSecs[] = {1, 2, 5, 10, 20, 60, 120, 300, 600, 1800, 3600, 7200, 18000};

// Recipes follow the transmitter's active one from this firmware on.
constexpr std::int32_t kRecipeFollowAfter = 20100111;

// Tries of one sample exchange.
constexpr int kSampleTries = 3;

// Lets the free ReadScalePanel work on this window's line edits without knowing the window. Boxes
// are found by object name at each call and used without a null check, so a name passed in must be
// that of a QLineEdit below this window.
class WindowScaleBoxes : public ScaleBoxes {
public:
    explicit WindowScaleBoxes(QWidget& w) : w_(w) {}
    QString text(const char* box) const override { return edit(box)->text(); }
    void setText(const char* box, const QString& text) override { edit(box)->setText(text); }

private:
    QLineEdit* edit(const char* box) const { return w_.findChild<QLineEdit*>(QString::fromLatin1(box)); }
    QWidget& w_;
};

}  // namespace

QString frmRecorder::nowText() const {
    return WholeSecond(ctx_.clock().wallClock()).toString(kRecorderStampFormat);
}

// The colour is also kept in lampFill_, because afterSample compares against it to make the lamp
// blink. Half the width as corner radius turns the square shape into a disc.
void frmRecorder::setLamp(const QColor& fill) {
    lampFill_ = fill;
    const int radius = Shape3[0]->width() / 2;
    Shape3[0]->setStyleSheet(
        QString("background: %1; border: 1px solid red; border-radius: %2px;").arg(fill.name()).arg(radius));
}

void frmRecorder::setStatusColour(const QColor& background) {
    statusBackground_ = background;
    // Through the palette: a style sheet would take the window's font from the status text.
    QPalette palette = lblLogFile->palette();
    palette.setColor(QPalette::Window, background);
    lblLogFile->setPalette(palette);
    lblLogFile->setAutoFillBackground(true);
}

void frmRecorder::setStatus(const QString& text, const QColor& background) {
    lblLogFile->setText(text);
    setStatusColour(background);
}

void frmRecorder::cmbTimeScale_Click() {
    const int i = cmbTimeScale->currentIndex();
    // Index 3 gives 10 seconds, for example; an index outside the table, such as the -1 of an
    // empty selection, gives 1.
    ctx_.recorder().SampleIntervalSecs = i >= 0 && i < int(std::size(kIntervalSecs)) ? kIntervalSecs[i] : 1;
}

// ---- the scale panel and the value display ---------------------------------------------------

void frmRecorder::ReadScalePanel() {
    RecorderState& rec = ctx_.recorder();
    ScaleFallbacks fallbacks;
    // The fallbacks for loop 1 come from the current recipe. Without a row for it they keep the
    // defaults of ScaleFallbacks, and the recipe table is not indexed.
    if (RecorderState::IsRecipeRow(rec.CurrentRecipe)) {
        const RecorderRecipe& row = rec.RecorderRecipes[std::size_t(rec.CurrentRecipe)];
        fallbacks.Loop1URV = row.URV;
        fallbacks.Loop1LRV = row.LRV;
    }
    const Loop2Settings& loop2 = ctx_.live().Loop2Settings;
    fallbacks.Loop2URV = loop2.UpperRangeValue2;
    fallbacks.Loop2LRV = loop2.LowerRangeValue2;
    WindowScaleBoxes boxes(*this);
    ::ReadScalePanel(boxes, rec.RecScale, fallbacks, ctx_.locale().decimalSeparator);
}

std::vector<std::pair<const char*, QString>> frmRecorder::valueTexts(const QString& lowerRange,
                                                                     const QString& upperRange,
                                                                     const QString& lowerRange2,
                                                                     const QString& upperRange2) {
    const RecorderSample sample = RecorderSampleOf(ctx_, lowerRange, upperRange, lowerRange2, upperRange2);
    return ::ShowRecorderValues(sample, ctx_.recorder().Extremes, ctx_.state().TempUnitText,
                                ctx_.locale().decimalSeparator);
}

// The ranges are taken as text from the boxes at each call, so a range that followRecipe or the
// user changed counts from the next display on.
void frmRecorder::ShowRecorderValues() {
    const auto texts =
        valueTexts(txtLRange->text(), txtURange->text(), txtLRange2->text(), txtURange2->text());
    for (const auto& [box, text] : texts) setText(box, text);
}

// ---- Start, Pause, Continue, Stop -----------------------------------------------------------

void frmRecorder::cmdStart_Click() {
    startRecording(0);
}

void frmRecorder::StartAtIndex(std::int32_t firstIndex) {
    // The start index is held within the recorded slots: -5 becomes 0, and a number past the end
    // becomes kLastRecorded.
    startRecording(std::clamp<std::int32_t>(firstIndex, 0, SampleStore::kLastRecorded));
}

// Resets the window, the flags and the store, then enters the cycle with runCycle. The flags are
// set to -1 only after the clearing, so the first pass finds an empty store and a fresh index.
void frmRecorder::startRecording(std::int32_t firstIndex) {
    // A recording stopped a moment ago ends before the next begins.
    wait_.endNow();
    // Leaves before any button, flag or sample has been touched, so the former recording stays on
    // view.
    if (AskStopRunningWindows(ctx_)) return;
    RecorderState& rec = ctx_.recorder();
    SampleStore& store = ctx_.samples();

    for (QRadioButton* o : Option1) {
        o->setVisible(true);
        o->setEnabled(false);
    }
    if (!Option1[1]->isChecked()) ShowLoop1Only();
    if (rec.SettingsStale != 0) {
        UiBusySteps steps(ctx_);
        ReadRecorderSettings(ctx_, *this, steps);
    }

    cmdStop->setEnabled(true);
    cmdStart->setEnabled(false);
    mnuSave->setEnabled(false);
    mnuOpen->setEnabled(false);
    cmdContinueLog->setEnabled(false);
    cmdPauseLog->setEnabled(true);
    cmdAlku->setEnabled(true);
    cmbTimeScale->setEnabled(false);
    HScrSelaa->setEnabled(false);
    cmdRefresh->setVisible(false);
    setStatusColour(RgbColour(Palette::Yellow));

    rec.LoopRunning = 0;
    rec.Paused = 0;
    rec.CloseRequested = 0;
    ctx_.state().RunningWindows.RecorderRunning = 0;
    ReadScalePanel();
    store.RecLastIndex = 0;
    rec.Extremes.reset();
    rec.CloseMarker = 0;
    setStatus("", RgbColour(Palette::White));
    const QDateTime start = WholeSecond(ctx_.clock().wallClock());
    txtStartTime->setText(start.toString(kRecorderStampFormat));
    txtStartTime2->setText(txtStartTime->text());
    // One below the first slot, because afterSample raises the index before it stores: a start at
    // 0 sets -1 here and the first sample lands in slot 0.
    rec.NewestIndex = firstIndex - 1;
    // The first wait gets the start as its reference time, just as later waits get the end of the
    // one before.
    rec.LastSampleTime = OleDateOf(start);
    clearChart();

    setStatusColour(RgbColour(Palette::Yellow));
    RecSamples& s = store.RecSamples;
    // A count, not an index: slots 0 to kLastRecorded are cleared, and whatever lies behind them
    // is left alone.
    const auto end = std::size_t(SampleStore::kLastRecorded) + 1;
    std::fill_n(store.RecTime.begin(), end, 0.0);
    std::fill_n(s.L1Value.begin(), end, 0.0f);
    std::fill_n(s.SenTemp.begin(), end, 0.0f);
    setStatusColour(RgbColour(Palette::White));

    ctx_.state().RunningWindows.RecorderRunning = -1;
    // Must be exactly -1, since runCycle ends the loop on any other value, while sampleTry and the
    // wait only test for 0.
    rec.LoopRunning = -1;
    rec.LoggingActive = -1;
    // With no recipe shown, the first followRecipe only fills the recipe box and leaves ranges,
    // units and extremes as they are.
    shownRecipe_.reset();
    cycleActive_ = true;
    // A retry queued by an earlier recording carries the old number and drops out when it no
    // longer matches.
    ++recordingRun_;
    runCycle();
}

// Pausing does not stop the cycle. The transmitter is still asked and the values still shown at
// each interval, but the index stands still, so the same slot is rewritten until Continue.
void frmRecorder::cmdPauseLog_Click() {
    RecorderState& rec = ctx_.recorder();
    setLamp(RgbColour(Palette::Red));
    rec.LoggingActive = 0;
    lblLogFile->setText("Pause...");
    cmdContinueLog->setEnabled(true);
    // The cycle only distinguishes zero from nonzero here.
    rec.Paused = 255;
}

// The scale boxes are read again, so limits edited during the pause apply. Clearing Paused is
// enough to resume: the cycle was running all along, and its next sample takes a new slot.
void frmRecorder::cmdContinueLog_Click() {
    RecorderState& rec = ctx_.recorder();
    ReadScalePanel();
    mnuSave->setEnabled(false);
    lblLogFile->setText(rec.RecorderTexts[1]);
    cmdPauseLog->setEnabled(true);
    rec.Paused = 0;
    cmdContinueLog->setEnabled(false);
}

// Only lowers the flags and sets the buttons. The cycle itself ends later, when runCycle sees that
// LoopRunning is no longer -1 and calls endLoop, so this handler can run while an exchange or a
// wait is pending.
void frmRecorder::cmdStop_Click() {
    RecorderState& rec = ctx_.recorder();
    setLamp(RgbColour(Palette::Red));
    rec.LoopRunning = 0;
    rec.LoggingActive = 0;
    rec.Paused = 0;
    ctx_.state().RunningWindows.RecorderRunning = 0;

    mnuOpen->setEnabled(false);  // the end of the loop enables it again
    cmdStop->setEnabled(false);
    cmdStart->setEnabled(true);
    mnuSave->setEnabled(true);
    cmdContinueLog->setEnabled(false);
    cmdPauseLog->setEnabled(false);
    cmdAlku->setEnabled(true);
    cmdRefresh->setVisible(true);
    cmbTimeScale->setEnabled(true);
    HScrSelaa->setEnabled(true);
    Option1[0]->setEnabled(true);
    Option1[1]->setEnabled(ctx_.state().IOVariant != 0);

    // The history shows the newest samples.
    setHistoryScroll();
    rec.CloseMarker = 0;
    setStatus("Stop...", RgbColour(Palette::LightGrey));
    // LoopRunning is already 0 at this point, so the check handed over in Viive answers false the
    // next time the wait asks it.
    wait_.lookSoon();
}

// ---- the sampling cycle ---------------------------------------------------------------------

void frmRecorder::runCycle() {
    RecorderState& rec = ctx_.recorder();
    if (unloaded_) {
        cycleActive_ = false;
        return;
    }
    if (rec.LoopRunning != -1) {
        endLoop();
        return;
    }
    Mittaa_PT();
}

void frmRecorder::afterSample() {
    RecorderState& rec = ctx_.recorder();
    SampleStore& store = ctx_.samples();
    // A requested close comes before storing, so the sample just taken is not filed.
    if (rec.CloseRequested == -1) {
        closeFromLoop();
        return;
    }
    // Running, each sample moves to the next slot and the lamp swaps between red and white. Paused
    // at index 4, each new sample overwrites slot 4, and the first one after Continue goes to slot
    // 5.
    if (rec.Paused == 0) {
        ++rec.NewestIndex;
        setLamp(lampFill_ == RgbColour(Palette::Red) ? RgbColour(Palette::White) : RgbColour(Palette::Red));
    } else if (rec.NewestIndex < 0) {
        // Paused before the first sample: it goes to the first slot all the same.
        rec.NewestIndex = 0;
    }
    // afterWait compares this with kLastRecorded to notice that the store is full.
    store.RecLastIndex = rec.NewestIndex;
    storeSample(rec.NewestIndex);
    LiveRedraw();
    // The comparison is strict: 20100111 itself does not follow the recipe, 20100112 does.
    if (ctx_.memoryValues().FirmwareDate > kRecipeFollowAfter) followRecipe();
    Viive();
}

void frmRecorder::Mittaa_PT() {
    sampleTry(0);
}

// Makes one exchange and, on an error, queues the next through a zero timer instead of looping, so
// events are handled in between. With kSampleTries at 3 the attempts are 0, 1 and 2; after the
// last failure the cycle carries on with the values at hand.
void frmRecorder::sampleTry(int attempt) {
    RecorderState& rec = ctx_.recorder();
    if (unloaded_) {
        cycleActive_ = false;
        return;
    }
    // Stopped between two tries: no further exchange is made, and the cycle runs on to the wait,
    // whose check then fails.
    if (rec.LoopRunning == 0) return afterSample();
    RefusedStep step(ctx_);
    const HartResult result = ctx_.comm().haCommand(198);
    // The callback carries the same attempt number, so repeating a refused step does not use up
    // one of the three tries.
    if (step.retry(this, recordingRun_, [this, attempt] { sampleTry(attempt); })) return;
    rec.CurrentRecipe = ctx_.live().Cmd198States.ActiveRecipe;
    rec.LastSampleStamp = nowText();
    if (result != hart::SUCCESS) setStatus("HART ERROR!", RgbColour(Palette::Red));
    // A closing window gets neither another try nor a new display; afterSample does the closing.
    if (rec.CloseRequested == -1) return afterSample();
    if (result == hart::SUCCESS) {
        // While paused the "Pause..." text stays; only an exchange error replaces it.
        if (rec.Paused == 0) setStatus(rec.RecorderTexts[11], RgbColour(Palette::White));
    } else if (attempt < kSampleTries - 1) {
        ctx_.clock().startTimer(0, this, [this, attempt, run = recordingRun_] {
            if (run == recordingRun_) sampleTry(attempt + 1);
        });
        return;
    }
    ShowRecorderValues();
    afterSample();
}

void frmRecorder::Viive() {
    RecorderState& rec = ctx_.recorder();
    // The wait starts from LastSampleTime, not from the present moment. The three callbacks are
    // the check that the recording still runs, the clock display, and the end of the wait.
    wait_.start(DateTimeOfOleDate(rec.LastSampleTime), rec.SampleIntervalSecs,
                {[this] { return !unloaded_ && ctx_.recorder().LoopRunning != 0; },
                 [this](const QDateTime& now) {
                     txtNowTime->setText(WholeSecond(now).toString(kRecorderStampFormat));
                 },
                 [this](bool completed, const QDateTime& now) {
                     // Only a completed wait moves the reference time; one that was broken off
                     // leaves it unchanged.
                     if (completed) ctx_.recorder().LastSampleTime = OleDateOf(WholeSecond(now));
                     afterWait();
                 }});
}

// The order of the checks matters: an unloaded window must not have its controls touched, and a
// requested close must come before a new sample.
void frmRecorder::afterWait() {
    RecorderState& rec = ctx_.recorder();
    if (unloaded_) {
        cycleActive_ = false;
        return;
    }
    if (rec.CloseRequested == -1) {
        closeFromLoop();
        return;
    }
    txtNowTime->setText(nowText());
    txtNowTime2->setText(txtNowTime->text());
    // The last slot is filled, so the recording stops itself. cmdStop_Click restores the controls,
    // and endLoop follows after the message because this path never returns to runCycle, which
    // would otherwise call it.
    if (ctx_.samples().RecLastIndex >= SampleStore::kLastRecorded) {
        rec.LoopRunning = 0;
        cmdStop_Click();
        ctx_.dialogs().message({"Kalvento, Recorder", rec.RecorderTexts[10] + " (" + nowText() + ")",
                                platform::MsgButtons::Ok, platform::MsgIcon::Information});
        endLoop();
        return;
    }
    runCycle();
}

// Completes what cmdStop_Click leaves open: mnuOpen becomes available only now, when no later step
// of the cycle can write into the store.
void frmRecorder::endLoop() {
    cycleActive_ = false;
    ctx_.recorder().LoggingActive = 0;
    ctx_.state().RunningWindows.RecorderRunning = 0;
    cmdStop->setEnabled(false);
    cmdStart->setEnabled(true);
    mnuSave->setEnabled(true);
    mnuOpen->setEnabled(true);
    setStatusColour(RgbColour(Palette::LightGrey));
}

// cycleActive_ falls before the unload, so code run by the unload already finds the cycle ended. A
// window that is already unloaded is not unloaded twice.
void frmRecorder::closeFromLoop() {
    cycleActive_ = false;
    if (!unloaded_) ctx_.windows().unload("frmRecorder");
}

void frmRecorder::storeSample(std::int32_t i) {
    // An index outside the slots is dropped silently.
    if (SampleStore::IsSlot(i)) PutRecorderRow(ctx_.samples(), std::size_t(i), RecorderRowNow(ctx_));
}

void frmRecorder::followRecipe() {
    RecorderState& rec = ctx_.recorder();
    const int r = rec.CurrentRecipe;
    // A number without a row changes nothing: the boxes keep the recipe they show.
    if (!RecorderState::IsRecipeRow(r)) return;
    const RecorderRecipe& row = rec.RecorderRecipes[std::size_t(r)];
    // For the first sample, or when none was shown yet, the recipe is only noted. Ranges, units
    // and extremes change only when a later sample brings a different number.
    if (rec.NewestIndex == 0 || !shownRecipe_) {
        txtRecipe->setText(RecipeBoxText(row, r));
        shownRecipe_ = r;
        return;
    }
    if (*shownRecipe_ == r) return;
    txtRecipe->setText(RecipeBoxText(row, r));
    txtRecipe->repaint();
    // The PV extremes collected so far belong to the former recipe, whose unit and range may
    // differ.
    rec.Extremes.resetPv();
    const QString unit =
        HasRecipeUnit(row.TransferFunctionCode) ? PvRecipeUnitText(ctx_, row.UnitLoop) : "FU";
    txtPunit->setText(unit);
    txtLoop1Unit->setText(unit);
    const QChar sep = ctx_.locale().decimalSeparator;
    txtURange->setText(SingleText(row.URV, sep));
    txtLoop1URV->setText(txtURange->text());
    txtLRange->setText(SingleText(row.LRV, sep));
    txtLoop1LRV->setText(txtLRange->text());
    shownRecipe_ = r;
    // Reads the box back, so the scale holds the number as displayed, including any rounding in
    // the text. If the text is no number, the recipe's value goes into both box and scale.
    const auto take = [&](QLineEdit* box, float recipeValue, float& member) {
        if (const auto v = TrySingle(box->text().trimmed(), QStringView(&sep, 1))) {
            member = *v;
        } else {
            box->setText(SingleText(recipeValue, sep));
            member = recipeValue;
        }
    };
    take(txtLoop1URV, row.URV, rec.RecScale.Loop1URV);
    take(txtLoop1LRV, row.LRV, rec.RecScale.Loop1LRV);
}
