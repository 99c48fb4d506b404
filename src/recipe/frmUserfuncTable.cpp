// The recipe window's point table: point count, calculation mode, curve kind and sort
// direction, Apply, measuring a point, deleting a row, and the shared user curve.

#include <QSignalBlocker>

#include "common/ByteOrder.h"
#include "common/NumberText.h"
#include "common/RuntimeError.h"
#include "image/DeviceExchange.h"
#include "link/MemoryMap.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeWindowValues.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

using namespace TableColour;

constexpr std::int32_t kLastDateWithoutConsistencyGates = 20121114;
constexpr std::int32_t kSplineBothDirectionsFrom = 20120410;
constexpr std::int16_t kConsistency = 28;

// stopTest spells out the same condition with its own copies of the two constants, so a change
// here has to be made there too.
bool ConsistencyGate(const DeviceMemoryValues& m) {
    return m.FirmwareDate > kLastDateWithoutConsistencyGates && m.MeasType == kConsistency;
}

TableCell CellOf(const QLineEdit& box) {
    return {box.text(), BackColor(box)};
}

void Show(QLineEdit& box, const TableCell& cell) {
    box.setText(cell.text);
    SetBackColor(box, cell.colour);
}

// Takes a copy of the table for ApplyPointTable to work on, so its intermediate changes do not set
// off the textChanged handlers of the boxes. The label lists are left as constructed, which is why
// ShowView needs to be told whether they were filled.
PointTableView ViewOf(const frmUserfunc& w) {
    PointTableView view;
    for (std::size_t r = 0; r < std::size_t(kTableRows); ++r) {
        view.x[r] = CellOf(*w.txtCons[r]);
        view.y[r] = CellOf(*w.txtOffset[r]);
        view.out[r] = CellOf(*w.txtOut[r]);
    }
    view.offset = CellOf(*w.txtRecipeOffset);
    view.gain = CellOf(*w.txtRecipeGain);
    view.lrv = CellOf(*w.txtRecipeLRV);
    view.urv = CellOf(*w.txtRecipeURV);
    view.note = CellOf(*w.txtNote);
    view.userPoint = w.txtUserPoint->text();
    view.measureRows = -1;
    return view;
}

// A box whose text changes here turns Download off through its textChanged handler, so a caller
// that wants Download on has to enable it after this call, as cmdAccept_Click does.
void ShowView(frmUserfunc& w, const PointTableView& view, bool labels) {
    for (std::size_t r = 0; r < std::size_t(kTableRows); ++r) {
        // The measured value first: emptying it empties the display value of its row.
        Show(*w.txtCons[r], view.x[r]);
        Show(*w.txtOffset[r], view.y[r]);
        Show(*w.txtOut[r], view.out[r]);
        if (view.measureRows >= 0) w.cmdMeasure[r]->setVisible(int(r) < view.measureRows);
    }
    Show(*w.txtRecipeOffset, view.offset);
    Show(*w.txtRecipeGain, view.gain);
    Show(*w.txtRecipeLRV, view.lrv);
    Show(*w.txtRecipeURV, view.urv);
    Show(*w.txtNote, view.note);
    w.txtUserPoint->setText(view.userPoint);
    if (!labels) return;
    for (std::size_t k = 0; k < view.mALabels.size(); ++k) {
        w.Label27[4 + k]->setText(view.mALabels[k]);
        w.Label15[k]->setText(view.percentLabels[k]);
    }
}

}  // namespace

void frmUserfunc::connectPointTable() {
    // A user's pick runs the handler; the window's own selections call it themselves.
    connect(cmbPoints, &QComboBox::activated, this, [this] { cmbPoints_Click(); });
    connect(cmbCalMode, &QComboBox::activated, this, [this] { cmbCalMode_Click(); });
    connect(cmbLinFunc, &QComboBox::activated, this, [this] { cmbLinFunc_Click(); });
    connect(cmbUnits, &QComboBox::activated, this, [this] { cmbUnits_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    connect(cmdRead, &QPushButton::clicked, this, &frmUserfunc::cmdRead_Click);
    for (int r = 0; r < kRows; ++r) {
        const auto i = std::size_t(r);
        connect(cmdMeasure[i], &QPushButton::clicked, this, [this, r] { cmdMeasure_Click(r); });
        connect(cmdDel[i], &QPushButton::clicked, this, [this, r] { cmdDel_Click(r); });
        // An edit makes the download wait for the next Apply; emptying one value of a row
        // empties the other.
        connect(txtCons[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // Runs for texts set by code as well as for typing. The mutual clearing ends by
            // itself: clearing a box that is already empty emits no textChanged.
            setDownloadEnabled(false);
            if (text.isEmpty()) txtOffset[i]->clear();
        });
        connect(txtOffset[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            setDownloadEnabled(false);
            if (text.isEmpty()) txtCons[i]->clear();
        });
    }
    for (QLineEdit* box : {txtRecipeOffset, txtRecipeGain, txtRecipeLRV, txtRecipeURV})
        connect(box, &QLineEdit::textChanged, this, [this] { setDownloadEnabled(false); });
}

void frmUserfunc::selectPointCount(int count) {
    {
        const QSignalBlocker quiet(*cmbPoints);
        // The list starts at two points: a count of 2 is entry 0 and 16 is entry 14. A count of 1
        // gives -1, no selection, and cmbPoints_Click then leaves without a change.
        cmbPoints->setCurrentIndex(count - 2);
    }
    cmbPoints_Click();
}

// The point table with its instructions, Apply and Download.
void frmUserfunc::showPointTableView() {
    fraWithOutSample->hide();
    fra1_Sample->hide();
    fraTablecover->hide();
    fra2_16->show();
    cmbPoints->setEnabled(true);
    cmbLinFunc->setEnabled(true);
    cmdAccept->show();
    cmdWriteTr->show();
    setApplyEnabled(true);
    setDownloadEnabled(true);
}

// The linear range panel over the covered table.
void frmUserfunc::showLinearView() {
    fraTablecover->show();
    fraWithOutSample->show();
    fra1_Sample->hide();
    fra2_16->hide();
    txtUserPoint->clear();
    // Goes before the lines that switch Apply off, because a change of entry runs
    // cmbLinFunc_Click, and that switches Apply on.
    selectInCode(*cmbLinFunc, 0, &frmUserfunc::cmbLinFunc_Click);
    cmbLinFunc->setEnabled(false);
    cmdAccept->hide();
    cmdWriteTr->hide();
    mnuApply->setEnabled(false);
    mnuDownload->setEnabled(false);
}

void frmUserfunc::cmbPoints_Click() {
    const int n = cmbPoints->currentIndex() + 2;
    if (n < 2) return;
    ctx_.live().UserCalibration.CalibCurvePoints = std::int16_t(n);
    setDownloadEnabled(false);
    cmbLinFunc->setEnabled(true);
    clearPlot();
    txtNote->clear();
    SetBackColor(*txtNote, WindowBackground);
    for (int r = 0; r < kRows; ++r) {
        const auto i = std::size_t(r);
        // For n = 5, rows 0 to 4 keep their texts and turn white, while rows 5 to 15 are emptied
        // and turn grey. The output column is emptied in every row.
        const bool used = r < n;
        cmdMeasure[i]->setVisible(used);
        if (used) {
            txtCons[i]->setEnabled(true);
            txtOffset[i]->setEnabled(true);
        } else {
            txtCons[i]->clear();
            txtOffset[i]->clear();
        }
        SetBackColor(*txtCons[i], used ? White : Grey);
        SetBackColor(*txtOffset[i], used ? White : Grey);
        txtOut[i]->clear();
        SetBackColor(*txtOut[i], Grey);
    }
    // Needs the loop above to be done, as it empties these boxes. The first point stands at 4 and
    // the last at 20; with two points these are rows 0 and 1.
    Show(*txtOut[0], {"4", LightGreen});
    Show(*txtOut[std::size_t(n - 1)], {"20", LightGreen});
    setApplyEnabled(true);
}

void frmUserfunc::cmbCalMode_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    txtNote->clear();
    const DeviceMemoryValues& m = ctx_.memoryValues();
    int entry = cmbCalMode->currentIndex();
    if (entry == kCalModeOneReference && ConsistencyGate(m)) {
        ctx_.dialogs().message({"Kalvento, Option not available", "Option not available with consistency transmitters!",
                                platform::MsgButtons::Ok, platform::MsgIcon::Information});
        // The entry is put back without a signal and the local copy changed with it, so the table
        // branch below runs within this same call.
        const QSignalBlocker quiet(*cmbCalMode);
        cmbCalMode->setCurrentIndex(kCalModeTable);
        entry = kCalModeTable;
    }
    const auto testOff = [this] {
        TestRunning = 0;
        setTestEnabled(false);
        cmdTest->hide();
    };
    const auto tableOff = [this] {
        cmdAccept->hide();
        cmdWriteTr->hide();
        mnuApply->setEnabled(false);
        mnuDownload->setEnabled(false);
    };
    if (entry == kCalModeLinear) {
        // The transmitter is switched first and read last, so that the panel ends up with what it
        // holds after the change.
        ChangeToLinearTF();
        fraTablecover->show();
        fraWithOutSample->show();
        fra1_Sample->hide();
        fra2_16->hide();
        txtUserPoint->clear();
        cmbPoints->setEnabled(false);
        cmbLinFunc->setEnabled(false);
        tableOff();
        lblCap[27]->hide();
        cmbUnits->hide();
        testOff();
        cmdRead_Click();
    } else if (entry == kCalModeOneReference) {
        fraWithOutSample->hide();
        fra2_16->hide();
        fraTablecover->show();
        fra1_Sample->show();
        txtUserPoint->clear();
        // Entry 1 is three points (1 + 2). A change runs cmbPoints_Click, which enables the curve
        // kind and Apply, so the controls are set and hidden after it.
        selectInCode(*cmbPoints, 1, &frmUserfunc::cmbPoints_Click);
        cmbPoints->setEnabled(false);
        cmbLinFunc->setEnabled(true);
        selectInCode(*cmbLinFunc, 0, &frmUserfunc::cmbLinFunc_Click);
        tableOff();
        lblCap[27]->show();
        cmbUnits->show();
        testOff();
    } else if (entry == kCalModeTable) {
        showPointTableView();
        cmdTest->show();
        setTestEnabled(true);
        lblCap[27]->show();
        cmbUnits->show();
        TestRunning = 0;
        txtUserPoint->setText(QString::number(ctx_.live().UserCalibration.CalibCurvePoints));
        const BusyPointer hourglass;
        // showCurveRecipe sets this flag when the upload itself picks the table entry. Without it,
        // the handler would activate the user curve and upload again from inside the upload. A
        // user's pick finds the flag at 0 and does both.
        if (SkipCalModeClick) {
            SkipCalModeClick = 0;
        } else {
            ActivateUSERTransferFunction();
            cmdRead_Click();
        }
    }
}

void frmUserfunc::cmbLinFunc_Click() {
    // On older firmware entry 1 goes with the first direction alone. The choice is moved there
    // before the other button is disabled, so the checked button is not the disabled one.
    if (ctx_.memoryValues().FirmwareDate < kSplineBothDirectionsFrom && cmbLinFunc->currentIndex() == 1) {
        selectSortOption(0);
        Option1[1]->setEnabled(false);
    } else {
        Option1[0]->setEnabled(true);
        Option1[1]->setEnabled(true);
    }
    setDownloadEnabled(false);
    setApplyEnabled(true);
}

void frmUserfunc::selectSortOption(int index) {
    Option1[std::size_t(index)]->setChecked(true);
    Option1_Click(index);
}

void frmUserfunc::Option1_Click(int index) {
    // The sign is handed to ApplyPointTable: 1 for low to high, -1 for high to low, as
    // showCurveRecipe picks them.
    SortDirection = index == 1 ? -1.0f : 1.0f;
}

// Wraps ApplyCalibTable for the Apply button, with the other actions switched off meanwhile. It
// ends a running test, so the test's own passes call ApplyCalibTable directly.
void frmUserfunc::cmdAccept_Click() {
    const auto enableAgain = [this] {
        setApplyEnabled(true);
        setTestEnabled(true);
        cmdClose->setEnabled(true);
    };
    try {
        TestRunning = 0;
        setDownloadEnabled(false);
        setApplyEnabled(false);
        setTestEnabled(false);
        cmdClose->setEnabled(false);
        lblCurrentRecipe->hide();
        mnuDisplayMode2->menuAction()->setEnabled(false);
        lblTrendWithoutOffsetAndGain->show();
        CalcError = 0;
        const bool applied = ApplyCalibTable();
        enableAgain();
        // Set after ApplyCalibTable, since the boxes it rewrites turn Download off. On an
        // exception this line is skipped and Download stays off.
        setDownloadEnabled(applied && !curveUnusable_);
        mnuDisplayMode2->menuAction()->setEnabled(DisplayModeAllowed == -1);
    } catch (const RuntimeError& e) {
        // The window stays usable after an error in the drawing.
        enableAgain();
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// Works on a copy of the table and shows the result even when it was not completed, so that marks
// and note reach the user. Only a completed one has its end values stored in the live record and
// its curve drawn. Callers use the result to decide about Download.
bool frmUserfunc::ApplyCalibTable() {
    ShowUserUnit();
    const DeviceMemoryValues& m = ctx_.memoryValues();
    PointTableView view = ViewOf(*this);
    const ApplyOutcome outcome =
        ApplyPointTable(view, *this, *this, {SortDirection, ConsistencyGate(m), ctx_.locale().decimalSeparator});
    ShowView(*this, view, outcome.labelsSet);
    if (!outcome.completed) {
        setDownloadEnabled(false);
        setApplyEnabled(true);
        return false;
    }
    UserCalibration& cal = ctx_.live().UserCalibration;
    cal.CurveFirstDisplay = outcome.CurveFirstDisplay;
    cal.CurveLastDisplay = outcome.CurveLastDisplay;
    for (int r = 0; r < kRows; ++r) {
        txtCons[std::size_t(r)]->setEnabled(true);
        txtOffset[std::size_t(r)]->setEnabled(true);
    }
    if (cmbLinFunc->currentIndex() == 0) {
        DrawXYZ();
    } else {
        DrawXY();
        DrawSpline();
    }
    // The idle caption tells that no test is running. Test passes come through here too, and the
    // samples menu that startTest hid must not reappear while they go on.
    if (ShownRecipeTF != 0 && ConsistencyGate(m)) {
        const QString idle = TestCaption[0].isEmpty() ? QString("Test...") : TestCaption[0];
        if (cmdTest->text() == idle && ctx_.state().SelectedLoop == 1) mnuViewAndEditSamples->setVisible(true);
        ShowOutputBarsFrame();
        DrawOutputBars();
    }
    return true;
}

void frmUserfunc::cmdDel_Click(int index) {
    // Clearing one box already empties the other through textChanged and turns Download off. The
    // rows below are not moved up.
    txtCons[std::size_t(index)]->clear();
    txtOffset[std::size_t(index)]->clear();
}

void frmUserfunc::cmdMeasure_Click(int index) {
    if (AskStopRunningWindows(ctx_)) return;
    TestRunning = 0;
    if (Measuring == -1) {
        // Any measure button stops the running loop, which ends at its next step.
        Measuring = 0;
        txtNote->clear();
        SetBackColor(*txtNote, ButtonFace);
        return;
    }
    Measuring = -1;
    SetBackColor(*txtNote, LightCyan);
    // The new number outdates a step still waiting from an earlier run. Say run 1 is stopped and a
    // button is clicked again before its last step fires: Measuring is -1 once more, yet that step
    // carries 1 while measureRun_ is 2, so it returns and a single loop remains.
    measureStep(index, ++measureRun_);
}

// One read of the measuring loop. The loop runs from the event loop, a step at a time, so the
// user's clicks and Close act between reads.
void frmUserfunc::measureStep(int index, int run) {
    if (run != measureRun_) return;
    // The normal end of the loop. Apply comes back on, while Download stays off until the table
    // with its measured values has been applied.
    if (Measuring != -1) {
        setApplyEnabled(true);
        return;
    }
    setDownloadEnabled(false);
    setApplyEnabled(false);
    Show(*txtNote, {"Reading value...  ", LightCyan});
    // repaint() draws at once; a queued update would have to wait until the read below is over and
    // the event loop runs again.
    txtNote->repaint();
    LinkWatch watch;
    const auto bytes = ReadMemoryBlock(ctx_, Mem::LiveFuValue.area, Mem::LiveFuValue.address, 4, 1, watch);
    QLineEdit& cell = *txtCons[std::size_t(index)];
    if (!bytes) {
        cell.setText("?");
        txtNote->setText("Error on reading value... ");
    } else {
        const float value = bytes::GetFloatLE(*bytes);
        cell.setText(MeasuredValueText(value, ctx_.locale().decimalSeparator));
        SetBackColor(cell, Yellow);
        txtNote->setText("Reading value... ");
    }
    ctx_.clock().startTimer(0, this, [this, index, run] { measureStep(index, run); });
}

void frmUserfunc::Userdisp() {
    ClearCalibTable();
    setApplyEnabled(false);
    setDownloadEnabled(false);
    UserCalibration& cal = ctx_.live().UserCalibration;
    // A count outside 2 to 16 becomes 2, so 0 and 17 both do, and the corrected count is stored in
    // the live record.
    if (cal.CalibCurvePoints < 2 || cal.CalibCurvePoints > kRows) cal.CalibCurvePoints = 2;
    const int n = cal.CalibCurvePoints;
    txtUserPoint->setText(QString::number(n));
    selectPointCount(n);
    const QChar sep = ctx_.locale().decimalSeparator;
    const auto x = [&](int r) { return cal.CalibCurve[std::size_t(r)]; };
    // The array holds the x values from index 0 and the y values from 17: row 0 uses 0 and 17, row
    // 15 uses 15 and 32.
    const auto y = [&](int r) { return cal.CalibCurve[std::size_t(r + 17)]; };
    for (int r = 0; r < kRows; ++r) {
        txtCons[std::size_t(r)]->setText(SingleText(x(r), sep));
        txtOffset[std::size_t(r)]->setText(SingleText(y(r), sep));
    }
    cal.CurveFirstDisplay = y(0);
    cal.CurveLastDisplay = y(n - 1);
    // Scales the display values to 4 to 20. With y of 0, 5 and 10 the span is 10, and the middle
    // row gives 4 + 5 * 16 / 10 = 12. Equal ends would divide by zero; a span of 1 gives 4 for
    // both.
    float span = cal.CurveLastDisplay - cal.CurveFirstDisplay;
    if (span == 0) span = 1;
    for (int r = 0; r < n; ++r) {
        const auto i = std::size_t(r);
        txtOut[i]->setText(SingleText(4.0f + (y(r) - y(0)) * 16.0f / span, sep));
        SetBackColor(*txtCons[i], White);
        SetBackColor(*txtOffset[i], White);
    }
}
