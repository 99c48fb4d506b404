// The recipe window's view of the lab samples a consistency transmitter keeps for each recipe:
// opening it, the upload of the ten samples of the shown recipe, lab-value editing, the
// download of the lab values, deleting samples, the ticked samples as points of the table, and
// leaving the view.

#include <QEvent>
#include <QSignalBlocker>
#include <functional>

#include "common/NumberText.h"
#include "configwin/WriteTries.h"
#include "link/DeviceMemoryValues.h"
#include "link/MemoryMap.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeSampleHistory.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

using namespace TableColour;

// Compared with FirmwareDate as a plain integer: a lower value hides the calibration frame, an
// equal one keeps it. Throughout the sample view row 0 is the H2O sample and rows 1 and up are the
// numbered ones. An upload fills the rows and records a flag for each; these flags decide whether
// the download button is enabled and which rows a download writes. Deleting, and a download
// without failures, end in a new upload, so boxes and flags are read afresh.
constexpr std::int32_t kCalibrationWithSamplesFrom = 20151007;
constexpr int kCalListText = 1104, kDownloadingText = 1122, kUploadingText = 1123;
constexpr int kFirmwareNoteHeader = 1129, kFirmwareNoteFirst = 1130, kFirmwareNoteDate = 1131;
constexpr int kSampleHistoryText = 1073;

// Runs `action` with the watched object on the events of `type` it sees, and lets them pass.
class EventHook : public QObject {
public:
    // The hook becomes a child of the given parent, which deletes it; the callers pass the watched
    // box itself, so hook and box end together.
    EventHook(QObject* parent, QEvent::Type type, std::function<void(QObject*)> action)
        : QObject(parent), type_(type), action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == type_) action_(watched);
        // False hands the event on to the widget. The action has run by then, so a placeholder is
        // cleared before the box handles the click, and Apply is off before a typed key takes
        // effect.
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void(QObject*)> action_;
};

// The note line while a row's exchanges run.
QString RowNote(int row) {
    return row == 0 ? QString("SAMPLEH2O...") : QString("SAMPLE %1...").arg(row);
}

QCheckBox* TickOf(const frmUserfunc& w, int row) {
    // The numbered boxes start at 0 while their rows start at 1: row 3 is chkSample[2].
    return row == 0 ? w.chkSampleH2O : w.chkSample[std::size_t(row - 1)];
}

void Show(QLineEdit& box, const QString& text, std::uint32_t colour) {
    box.setText(text);
    SetBackColor(box, colour);
}

// Marks the box of row `row` that an exchange works on yellow, then shows what it ended with.
SampleFieldStep MarkBoxes(const frmUserfunc& w, int row) {
    // The callback keeps a reference to the window and a copy of the row index, so it must not
    // outlive the window. Called without a text it marks the field as being worked on; called with
    // one it shows the text and removes the mark.
    return [&w, i = std::size_t(row)](SampleField field, const std::optional<QString>& shown) {
        if (field == SampleField::LabValue) {
            // Setting this text also fires the box's textChanged handler, which switches the row's
            // tick on or off.
            if (shown) w.txtLabValue[i]->setText(*shown);
            SetBackColor(*w.txtLabValue[i], shown ? White : Yellow);
            return;
        }
        QLabel& label = field == SampleField::DisplayValue ? *w.lblDisplayValue[i]
                        : field == SampleField::RunTime    ? *w.lblRunTimeValue[i]
                                                           : *w.lblFUValue[i];
        if (shown) label.setText(*shown);
        SetBackColor(label, shown ? White : Yellow);
    };
}

}  // namespace

// Wires up the sample view and the reference buttons. Call it once per window: a second call would
// connect the handlers again and run each of them twice per click.
void frmUserfunc::connectSamples() {
    connect(cmdReadSampleHistoryFromTransmitter, &QPushButton::clicked, this,
            &frmUserfunc::cmdReadSampleHistoryFromTransmitter_Click);
    connect(cmdWriteSampleHistoryToTransmitter, &QPushButton::clicked, this,
            &frmUserfunc::cmdWriteSampleHistoryToTransmitter_Click);
    connect(cmdDeleteSample, &QPushButton::clicked, this, &frmUserfunc::cmdDeleteSample_Click);
    connect(cmdUseCheckedParameters, &QPushButton::clicked, this,
            &frmUserfunc::cmdUseCheckedParameters_Click);
    connect(cmdReturn, &QPushButton::clicked, this, &frmUserfunc::cmdReturn_Click);
    connect(cmdCalibrateRecipeWithSamples, &QPushButton::clicked, this,
            &frmUserfunc::cmdCalibrateRecipeWithSamples_Click);
    connect(cmdMeasReference, &QPushButton::clicked, this, &frmUserfunc::cmdMeasReference_Click);
    connect(cmdReady, &QPushButton::clicked, this, &frmUserfunc::cmdReady_Click);
    // The tick boxes act on every change of their state, the window's own included.
    for (QCheckBox* box : chkRecipeCalSample)
        connect(box, &QCheckBox::toggled, this, [this] { chkRecipeCalSample_Click(); });
    for (int row = 0; row < kSamples; ++row) {
        QLineEdit* lab = txtLabValue[std::size_t(row)];
        QCheckBox* tick = TickOf(*this, row);
        connect(tick, &QCheckBox::toggled, this,
                [tick](bool ticked) { SetBackColor(*tick, ticked ? Yellow : White); });
        // Fires for typed text and for text set by the program alike, so code that sets a lab
        // value and wants another state for the tick must set that state afterwards.
        connect(lab, &QLineEdit::textChanged, this, [this, tick](const QString& text) {
            tick->setEnabled(SingleOfBox(text, ctx_.locale().decimalSeparator).has_value());
        });
        lab->installEventFilter(
            new EventHook(lab, QEvent::MouseButtonPress, [this, row](QObject*) { labValueClicked(row); }));
    }
    // A typed reference or deviation must pass Ready again before Apply or Download.
    for (QLineEdit* box : {txtReference, txtMinusPro, txtPlusPro})
        box->installEventFilter(new EventHook(box, QEvent::KeyPress, [this](QObject*) {
            setApplyEnabled(false);
            setDownloadEnabled(false);
        }));
    // Nothing is known of the stored samples before the first upload.
    cmdWriteSampleHistoryToTransmitter->setEnabled(false);
}

// Hands out a reference, so uploadSampleRow stores through it and the download reads through it.
// The row must lie between 0 and kSamples - 1.
SampleFlag& frmUserfunc::takenFlag(int row) {
    return row == 0 ? SampleH2OTaken : SampleTaken[std::size_t(row - 1)];
}

// Recipe number for the sample exchanges. Firmware without samples per recipe gets 1, whatever is
// shown. Otherwise recipes 1 to 4 are passed through, and another number, such as 5, gives no
// value and leaves a note; callers must then stop before any exchange.
std::optional<int> frmUserfunc::sampleRecipe() {
    if (!HasPerRecipeSamples(ctx_.memoryValues().FirmwareDate)) return 1;
    if (ShownRecipe >= 1 && ShownRecipe <= 4) return int(ShownRecipe);
    txtNote->setText(QString("No sample history to work on: no recipe of the first loop is chosen."));
    SetBackColor(*txtNote, Yellow);
    return std::nullopt;
}

void frmUserfunc::showSampleViewCaption() {
    freSampleView->setTitle(ctx_.text(kSampleHistoryText) + " " + SampleViewRecipeWord + " " +
                            QString::number(ShownRecipe) + ".");
}

// With withCalibrate false the calibrate button keeps its present state, which the calibration
// code uses throughout. The download button can stay off even when enabled is true, because a
// single row with an unknown flag is enough to hold it back.
void frmUserfunc::setSampleButtonsEnabled(bool enabled, bool withCalibrate) {
    for (QPushButton* b :
         {cmdDeleteSample, cmdUseCheckedParameters, cmdReturn, cmdReadSampleHistoryFromTransmitter})
        b->setEnabled(enabled);
    // Writing the samples back needs the state of every row from one complete upload.
    bool known = SampleH2OTaken != SampleFlag::Unknown;
    for (SampleFlag flag : SampleTaken) known = known && flag != SampleFlag::Unknown;
    cmdWriteSampleHistoryToTransmitter->setEnabled(enabled && known);
    if (withCalibrate) cmdCalibrateRecipeWithSamples->setEnabled(enabled);
}

// Resets only what is displayed. The taken flags keep their values until uploadSampleRow replaces
// them row by row.
void frmUserfunc::ClearSampleTable() {
    for (int row = 0; row < kSamples; ++row) {
        const auto i = std::size_t(row);
        for (QLabel* label : {lblDisplayValue[i], lblRunTimeValue[i], lblFUValue[i]}) label->setText("---");
        txtLabValue[i]->setText("---");
        txtLabValue[i]->setEnabled(true);
        QCheckBox* tick = TickOf(*this, row);
        tick->setChecked(false);
        // Must come after the text is set: the textChanged handler disables the tick when the new
        // text is not a number.
        tick->setEnabled(true);
    }
}

void frmUserfunc::ResetLabValueColors() {
    for (QLineEdit* box : txtLabValue) SetBackColor(*box, White);
}

void frmUserfunc::labValueClicked(int row) {
    // Resetting all boxes first keeps the highlight on one row at a time.
    ResetLabValueColors();
    QLineEdit& box = *txtLabValue[std::size_t(row)];
    SetBackColor(box, Yellow);
    // Only the placeholder is removed, so a real value stays in the box for editing.
    if (box.text() == "---") box.clear();
}

// Opens the sample view and starts an upload. The controls locked here are released when the view
// is left, by cmdReturn_Click or by cmdUseCheckedParameters_Click.
void frmUserfunc::mnuViewAndEditSamples_Click() {
    TestRunning = 0;
    LockCalibControls();
    fraWithOutSample->show();
    freSampleView->show();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdRead, cmdAccept, cmdWriteTr, cmbRecipeControl,
                                                      cmbCalMode, cmbUnits, cmdTest})
        w->setEnabled(false);
    for (QAction* a : {mnuApply, mnuDownload, mnuTest, mnuDisplayMode2->menuAction()}) a->setEnabled(false);
    freRecipeCalWithSamples->show();
    const BusyPointer hourglass;
    // Read before the upload because two things depend on it: whether the calibration frame is
    // offered, and whether samples are kept per recipe.
    ReadFirmwareDate();
    const std::int32_t date = ctx_.memoryValues().FirmwareDate;
    if (date < kCalibrationWithSamplesFrom) {
        lblSampleCalibNoteHeader->setText(ctx_.text(kFirmwareNoteHeader));
        lblFirmwareNotification[0]->setText(ctx_.text(kFirmwareNoteFirst));
        lblFirmwareNotification[1]->setText(ctx_.text(kFirmwareNoteDate) + QString::number(date));
        // Has to be settled before the upload starts, since uploadSampleRow fills the two
        // calibration lists only while this frame is not hidden.
        freRecipeCalWithSamples->hide();
    }
    cmdReadSampleHistoryFromTransmitter_Click();
}

void frmUserfunc::cmdReadSampleHistoryFromTransmitter_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    uploadSamples();
}

// Kept apart from the button handler so that cmdDeleteSample_Click, which has already asked about
// running windows, can reload the table without asking again.
void frmUserfunc::uploadSamples() {
    txtNote->setText(ctx_.text(kUploadingText));
    setSampleButtonsEnabled(false);
    for (std::size_t k = 0; k < 2; ++k) {
        // The rows append their entries one by one, so the lists must start empty or a second
        // upload would list the samples twice.
        cmbRecipeCalSample[k]->clear();
        SetBackColor(*cmbRecipeCalSample[k], White);
        cmbRecipeCalSample[k]->setEnabled(false);
        chkRecipeCalSample[k]->setChecked(false);
    }
    ResetLabValueColors();
    ClearSampleTable();
    // Makes the shown number agree with the 1 that sampleRecipe returns for such firmware; the
    // caption and the calibration request both use ShownRecipe.
    if (!HasPerRecipeSamples(ctx_.memoryValues().FirmwareDate)) ShownRecipe = 1;
    const std::optional<int> recipe = sampleRecipe();
    if (!recipe) {
        setSampleButtonsEnabled(true);
        return;
    }
    showSampleViewCaption();
    txtOffsUnit[2]->setText(txtOffsUnit[1]->text());
    txtOffsUnit[3]->setText(txtOffsUnit[1]->text());
    for (int row = 0; row < kSamples; ++row) {
        if (row > 0) SetBackColor(*lblSampHeader[std::size_t(row - 1)], White);
        txtNote->setText(RowNote(row));
        if (row == 0) SetBackColor(*txtNote, Yellow);
        SetBackColor(*lblSampHeader[std::size_t(row)], Yellow);
        uploadSampleRow(row, *recipe);
    }
    // Each pass clears the header of the row before it, so the last header has to be cleared after
    // the loop.
    SetBackColor(*lblSampHeader[kSamples - 1], White);
    setSampleButtonsEnabled(true);
    Show(*txtNote, "Ok...", White);
    // A second sample must differ from the first, so with no entry or just one the second tick is
    // switched off. From two entries on it stays available.
    if (cmbRecipeCalSample[0]->count() <= 1) {
        chkRecipeCalSample[1]->setChecked(false);
        chkRecipeCalSample[1]->setEnabled(false);
    }
}

void frmUserfunc::uploadSampleRow(int row, int recipe) {
    const auto i = std::size_t(row);
    const SampleRowRead read = ReadSampleRow(ctx_, recipe, row, MarkBoxes(*this, row));
    // Stored for every outcome, Unknown included, since the download button depends on the flags
    // of all rows.
    takenFlag(row) = read.flag;
    QCheckBox* tick = TickOf(*this, row);
    QLineEdit& lab = *txtLabValue[i];
    if (read.flag == SampleFlag::Empty) {
        tick->setEnabled(false);
        lab.setEnabled(false);
    }
    // A row that is neither taken nor empty stops here and keeps the state ClearSampleTable gave
    // it, apart from what the read itself displayed.
    if (read.flag != SampleFlag::Taken) return;
    lab.setEnabled(true);
    const QChar sep = ctx_.locale().decimalSeparator;
    // A tick offers the row as a table point, which needs both an FU value and a lab value. The
    // textChanged handler looks at the lab value alone, so this stricter test is applied after the
    // text has been set.
    tick->setEnabled(read.labTaken && SingleOfBox(lab.text(), sep) &&
                     SingleOfBox(lblFUValue[i]->text(), sep));
    if (read.labTaken && !freRecipeCalWithSamples->isHidden()) {
        const QString entry = row == 0 ? QString("SampleH2O") : QString("Sample %1").arg(row);
        for (std::size_t k = 0; k < 2; ++k) {
            QComboBox& list = *cmbRecipeCalSample[k];
            // Adding the first entry to an empty combo box makes it current. The blocker keeps
            // that from being signalled, and the index is then put back to -1 so that no sample
            // counts as chosen until the user picks one.
            const QSignalBlocker quiet(list);
            list.addItem(entry);
            list.setCurrentIndex(-1);
            list.setEditText(ctx_.text(kCalListText));
            SetBackColor(list, Yellow);
            chkRecipeCalSample[k]->setEnabled(true);
        }
        if (row > 0) chkRecipeCalSample_Click();
    }
}

void frmUserfunc::chkRecipeCalSample_Click() {
    // Each list can be used only while its own box is ticked. uploadSampleRow also calls this
    // directly, because a tick whose state did not change sends no signal.
    for (std::size_t k = 0; k < 2; ++k) cmbRecipeCalSample[k]->setEnabled(chkRecipeCalSample[k]->isChecked());
}

// Writes the rows one after another and goes on after a failure. Only a run without failures ends
// in a new upload; otherwise the typed values stay in their boxes.
void frmUserfunc::cmdWriteSampleHistoryToTransmitter_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    txtNote->setText(ctx_.text(kDownloadingText));
    setSampleButtonsEnabled(false);
    ResetLabValueColors();
    if (HasPerRecipeSamples(ctx_.memoryValues().FirmwareDate)) showSampleViewCaption();
    const std::optional<int> recipe = sampleRecipe();
    if (!recipe) {
        setSampleButtonsEnabled(true);
        return;
    }
    bool written = false;
    HartResult failure = hart::SUCCESS;
    for (int row = 0; row < kSamples; ++row) {
        if (row > 0) SetBackColor(*lblSampHeader[std::size_t(row - 1)], White);
        txtNote->setText(RowNote(row));
        if (row == 0) SetBackColor(*txtNote, Yellow);
        SetBackColor(*lblSampHeader[std::size_t(row)], Yellow);
        // What the transmitter holds for such a row was never learned, so nothing is written over
        // it.
        if (takenFlag(row) == SampleFlag::Unknown) continue;
        QLineEdit& lab = *txtLabValue[std::size_t(row)];
        const HartResult r =
            WriteSampleRow(ctx_, *recipe, row, takenFlag(row), lab.text(), MarkBoxes(*this, row));
        // A row that failed stays yellow, which shows the user which values were not written.
        SetBackColor(lab, r == hart::SUCCESS ? White : Yellow);
        if (r == hart::SUCCESS)
            written = true;
        else if (failure == hart::SUCCESS)
            failure = r;
    }
    SetBackColor(*lblSampHeader[kSamples - 1], White);
    Show(*txtNote, "-", White);
    // Done even when some rows failed, because one written row already changes the stored samples.
    if (written) MarkSamplesChanged(ctx_);
    setSampleButtonsEnabled(true);
    if (failure != hart::SUCCESS) {
        // An upload now would put the transmitter's values over the typed ones: they stay for
        // another try.
        if (failure == hart::IN_WRITE_PROTECT_MODE)
            ShowProtectNote(ctx_, "No access to transmitter. Write protect is set: 'ON' ");
        Show(*txtNote, QString("Not written: the sample history (result %1).").arg(failure), Yellow);
        return;
    }
    // Reads everything back, so the table shows the values the transmitter now holds and not the
    // text that was typed.
    cmdReadSampleHistoryFromTransmitter_Click();
    Show(*txtNote, "Ok...", White);
}

void frmUserfunc::cmdDeleteSample_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    setSampleButtonsEnabled(false);
    if (HasPerRecipeSamples(ctx_.memoryValues().FirmwareDate)) showSampleViewCaption();
    const std::optional<int> recipe = sampleRecipe();
    // The entry chosen in the list can stand for several rows or for none; with none the handler
    // ends before it asks anything.
    const std::vector<int> rows = RowsToDelete(cmbDeleteSample->currentIndex());
    if (!recipe || rows.empty()) {
        setSampleButtonsEnabled(true);
        return;
    }
    Show(*txtNote, "?", Yellow);
    const platform::MsgResult answer = ctx_.dialogs().message(
        {DeleteSampleTitle, DeleteSampleQuestion, platform::MsgButtons::YesNo, platform::MsgIcon::Question});
    if (answer == platform::MsgResult::Yes) {
        Show(*txtNote, "-", Yellow);
        const BusyPointer hourglass;
        for (int row : rows) {
            const auto i = std::size_t(row);
            txtNote->setText(RowNote(row));
            SetBackColor(*lblSampHeader[i], Yellow);
            DeleteSampleRow(ctx_, *recipe, row, MarkBoxes(*this, row));
            SetBackColor(*lblSampHeader[i], White);
            txtNote->setText("-");
        }
        MarkSamplesChanged(ctx_);
        // Reloads the flags together with the values. Without this a deleted row would keep its
        // old flag, and a later download would use it.
        uploadSamples();
        Show(*txtNote, "Ok...", White);
    }
    Show(*txtNote, "-", White);
    setSampleButtonsEnabled(true);
}

// Turns the ticked samples into the points of the calibration table, leaves the sample view and
// applies the table with cmdAccept_Click. With no tick set the view stays open and the table is
// not touched.
void frmUserfunc::cmdUseCheckedParameters_Click() {
    setSampleButtonsEnabled(false);
    UnlockCalibControls();
    ResetLabValueColors();
    std::vector<int> rows;
    for (int row = 0; row < kSamples; ++row)
        if (TickOf(*this, row)->isChecked()) rows.push_back(row);
    if (rows.empty()) {
        Show(*txtNote, "No samples selected!", White);
    } else {
        fraTablecover->hide();
        freRecipeRangeCover->hide();
        ClearCalibTable();
        // The table gets at least two points. One ticked sample gives a count of 2 with the second
        // line left as ClearCalibTable made it; four ticked samples give 4.
        const int count = std::max(int(rows.size()), 2);
        txtUserPoint->setText(QString::number(count));
        selectPointCount(count);
        const QChar sep = ctx_.locale().decimalSeparator;
        const auto formatted = [sep](const QString& text) {
            const std::optional<float> value = SingleOfBox(text, sep);
            // Text that is not a number is carried over unchanged instead of being dropped.
            return value ? MeasuredValueText(*value, sep) : text;
        };
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const auto row = std::size_t(rows[k]);
            txtCons[k]->setText(formatted(lblFUValue[row]->text()));
            txtOffset[k]->setText(formatted(txtLabValue[row]->text()));
        }
        for (QWidget* w : std::initializer_list<QWidget*>{fraTablecover, freRecipeRangeCover,
                                                          fraWithOutSample, freSampleView})
            w->hide();
        fra2_16->show();
        for (QWidget* w : std::initializer_list<QWidget*>{cmdRead, cmdAccept, cmdWriteTr, cmbRecipeControl,
                                                          cmbCalMode, cmbUnits, cmdTest, cmdClose})
            w->setEnabled(true);
        for (QAction* a : {mnuApply, mnuDownload, mnuTest}) a->setEnabled(true);
        // Runs once the table is complete and the controls are enabled again, as it works on what
        // the window then holds.
        cmdAccept_Click();
        SetBackColor(*txtNote, White);
        for (int row = 0; row < kSamples; ++row) {
            TickOf(*this, row)->setChecked(false);
            TickOf(*this, row)->setEnabled(false);
        }
    }
    setSampleButtonsEnabled(true);
    cmbLinFunc->setEnabled(true);
}

// Leaves the view without using its samples: it hides the frames, enables the controls locked on
// opening and finishes with cmdRead_Click under the busy pointer. fetchRecipeCal calls it too and
// enters its results afterwards, so the read must remain part of this call and not be put off to a
// timer.
void frmUserfunc::cmdReturn_Click() {
    for (QWidget* w :
         std::initializer_list<QWidget*>{fraTablecover, freRecipeRangeCover, fraWithOutSample, freSampleView})
        w->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{cmdRead, cmdAccept, cmdWriteTr, cmbRecipeControl,
                                                      cmbCalMode, cmbUnits, cmdTest, cmdClose})
        w->setEnabled(true);
    for (QAction* a : {mnuApply, mnuDownload, mnuTest}) a->setEnabled(true);
    ResetLabValueColors();
    UnlockCalibControls();
    const BusyPointer hourglass;
    cmdRead_Click();
}
