// The recipe window's upload: the recipe the recipe choice names read from the transmitter's
// memory (or, on firmware before 20100112, through the user-curve commands), shown, kept as the
// recipe in use and applied.

#include "common/NumberText.h"
#include "link/DeviceMemoryValues.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeUpload.h"
#include "recipe/RecipeWindowValues.h"
#include "recipe/UiRecipeBoxes.h"
#include "recipe/UiRecipeExchange.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

using namespace TableColour;

constexpr int kCustomUnit = 247;
constexpr int kCurrentRecipeWord = 1075;
constexpr int kHartRoadUnitBits = 12;
constexpr std::int16_t kMeasTypeFu = 6, kConsistency = 28;

// Writes `text` over what a unit list shows (the custom unit's own name).
void SetListText(QComboBox& list, const QString& text) {
    // With no entry chosen the list shows its placeholder, so the text goes there; otherwise it
    // replaces the chosen entry's text in the list.
    if (list.currentIndex() >= 0)
        list.setItemText(list.currentIndex(), text);
    else
        list.setPlaceholderText(text);
}

void FillUnitList(QComboBox& list, const QStringList& entries) {
    FillList(list, entries);
    // Drops a custom name left over from an earlier upload, which would otherwise show whenever no
    // entry is chosen.
    list.setPlaceholderText(QString());
}

void ShowUnitText(frmUserfunc& w, const QString& text) {
    for (QLineEdit* box : {w.txtUserUnit, w.txtOffsUnit[0], w.txtOffsUnit[1]}) box->setText(text);
}

}  // namespace

void frmUserfunc::cmbUnits_Click() {
    ShowUnitText(*this, cmbUnits->currentText());
}

void frmUserfunc::ShowUserUnit() {
    // Trimming comes before the cut, so leading blanks do not use up the eight characters: "
    // mg/l" becomes "MG/L".
    txtUserUnit->setText(ListText(*cmbUnits).trimmed().left(8).toUpper());
    txtOffsUnit[0]->setText(txtUserUnit->text());
    txtOffsUnit[1]->setText(txtUserUnit->text());
}

void frmUserfunc::ReadFirmwareDate() {
    GetFirmwareDate(ctx_);
}

// Copies the texts in order, so one position selects the same unit in both lists; ReadUserPValues
// relies on that. It has to follow the filling of cmbUnits.
void frmUserfunc::ShowRecipeUnits() {
    QStringList entries;
    for (int i = 0; i < cmbUnits->count(); ++i) entries << cmbUnits->itemText(i);
    FillUnitList(*cmbUnits_Linear, entries);
}

void frmUserfunc::cmdRead_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        TestRunning = 0;
        ShowBusyWindow(ctx_.windows());
        txtNote->setText("-");
        SetBackColor(*txtNote, Yellow);
        ClearCalibTable();
        setApplyEnabled(true);
        setDownloadEnabled(false);
        // Read before the branch below, which depends on it: a date from kRecipeRecordsFrom on
        // goes through the recipe record, an earlier one through commands.
        ReadFirmwareDate();
        bool shown = true;
        if (ctx_.memoryValues().FirmwareDate >= kRecipeRecordsFrom) {
            const BusyPointer hourglass;
            shown = ReadUserPValues();
        } else {
            uploadByHart();
        }
        HideBusyWindow(ctx_.windows());
        // When ReadUserPValues returns false it has left its reason in the note, which must not be
        // wiped.
        if (shown) {
            txtNote->clear();
            SetBackColor(*txtNote, White);
        }
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// No value leaves ActiveRecipe as it was. A number that belongs to the other loop is stored but
// not captioned: 5 with loop 1 selected changes ActiveRecipe alone.
void frmUserfunc::showActiveRecipe(std::optional<int> active) {
    if (!active) return;
    ActiveRecipe = std::uint8_t(*active);
    const bool ofTheLoop = ctx_.state().SelectedLoop == 1 ? ActiveRecipe >= 1 && ActiveRecipe <= 4
                                                          : ActiveRecipe == 5 || ActiveRecipe == 6;
    if (ofTheLoop) setCaptionFor(ActiveRecipe);
}

bool frmUserfunc::ReadUserPValues() {
    const BusyPointer hourglass;
    // Stands before the first read, so that stopped() at the end can tell whether the link gave
    // out anywhere in between.
    const LinkSequence sequence(ctx_);
    ProgramState& state = ctx_.state();
    SetBackColor(*cmbUnits, White);
    ShowBusyWindow(ctx_.windows());
    ClearCalibTable();
    setApplyEnabled(true);
    setDownloadEnabled(false);
    mnuDisplayMode2->menuAction()->setEnabled(false);
    UiRecipeExchange view(ctx_.windows(), *txtNote);
    RecipeReadStep(view, 1);

    showActiveRecipe(ReadActiveRecipeOfLoop(ctx_, state.SelectedLoop, MemValueText));
    ReadUnitsMask(ctx_);
    const OfferedUnits units = UnitsOfMask(ctx_.memoryValues().NkUnitsMask);
    FillUnitList(*cmbUnits, units.texts);
    ShowRecipeUnits();

    const std::optional<int> recipe =
        ShownRecipeFor(state.SelectedLoop, cmbRecipeControl->currentIndex(), ActiveRecipe);
    if (!recipe) {
        // Reading some record would show it as another recipe, and Download would write it
        // there: nothing is read.
        txtNote->setText("No recipe to show: " + NoRecipeReason(state.SelectedLoop, ActiveRecipe) + ".");
        SetBackColor(*txtNote, Yellow);
        setDownloadEnabled(false);
        HideBusyWindow(ctx_.windows());
        return false;
    }
    ShownRecipe = std::uint8_t(*recipe);
    lblCurrentRecipe->setText(ctx_.text(kCurrentRecipeWord) + QString::number(ShownRecipe));

    const RecipeRecordRead read =
        ReadRecipeRecord(ctx_, RecordBase(ShownRecipe), state.SelectedLoop, ShownRecipeTF, view);
    if (read.unit) {
        const int position = units.positionOf(std::int16_t(*read.unit));
        selectInCode(*cmbUnits, position, &frmUserfunc::cmbUnits_Click);
        SelectEntry(*cmbUnits_Linear, position);
        // SetListText writes over the chosen entry, so the selection has to come first. The
        // selection may have shown the entry's old text in the unit boxes, hence the ShowUnitText
        // further down.
        if (*read.unit == kCustomUnit) {
            SetListText(*cmbUnits, read.customUnit);
            SetListText(*cmbUnits_Linear, read.customUnit);
        }
    }
    // uploadByHart raises this limit for its longer text. It is set back before setText, which
    // cuts a text to the limit in force.
    txtRecipeName->setMaxLength(int(kRecipeNameSize));
    txtRecipeName->setText(TransmitterText(read.name));
    ShowUnitText(*this, ListText(*cmbUnits));

    ShownRecipeTF = read.transferFunction;
    bool shown = true;
    if (ShownRecipeTF != 0)
        shown = showCurveRecipe(read);
    else
        showLinearRecipe(read);
    HideBusyWindow(ctx_.windows());
    // Checked after the display because a curve recipe has been applied by then and Download may
    // be on. It is turned off again, and false keeps cmdRead_Click from clearing the note.
    if (sequence.stopped()) {
        txtNote->setText(LostLinkText() + " The recipe was not read completely.");
        SetBackColor(*txtNote, Yellow);
        setDownloadEnabled(false);
        return false;
    }
    return shown;
}

// Fills the table from a record with a non-zero transfer function. Selections and panels come
// first, as their handlers empty rows and switch buttons; then the values, the sort direction, the
// copy of the values in use, and last Apply, which works on them. False means showRecipeNotRead
// has emptied the display.
bool frmUserfunc::showCurveRecipe(const RecipeRecordRead& read) {
    const DeviceMemoryValues& m = ctx_.memoryValues();
    const QChar sep = ctx_.locale().decimalSeparator;
    if (ShownRecipeTF == 4) selectInCode(*cmbLinFunc, 0, &frmUserfunc::cmbLinFunc_Click);
    if (ShownRecipeTF == 5) selectInCode(*cmbLinFunc, 1, &frmUserfunc::cmbLinFunc_Click);
    // The rows are filled only for a count the transmitter gave.
    int count = 0;
    if (read.pointCount) {
        count = ShownPointCount(*read.pointCount);
        txtUserPoint->setText(QString::number(count));
        selectPointCount(count);
    }
    showPointTableView();
    if (DisplayModeAllowed) mnuDisplayMode2->menuAction()->setEnabled(true);
    // Keeps cmbCalMode_Click from uploading again. The handler clears the flag itself, but it may
    // not run when the table entry is already chosen, so it is cleared here too; a flag left set
    // would swallow the user's next pick.
    SkipCalModeClick = -1;
    selectInCode(*cmbCalMode, kCalModeTable, &frmUserfunc::cmbCalMode_Click);
    SkipCalModeClick = 0;

    if (const std::optional<std::vector<float>>& range = read.range) {
        txtUpperRange->setText(SingleText((*range)[0], sep));
        txtRecipeURV->setText(SingleText((*range)[0], sep));
        txtLowerRange->setText(SingleText((*range)[1], sep));
        txtRecipeLRV->setText(SingleText((*range)[1], sep));
        txtRecipeOffset->setText(SingleText((*range)[2], sep));
        txtRecipeGain->setText(SingleText((*range)[3], sep));
    }
    if (count == 0) {
        showRecipeNotRead("The point count of the recipe could not be read: no points are shown.");
        return false;
    }
    if (!read.range || !read.pointsRead) {
        showRecipeNotRead("The recipe could not be read from the transmitter: nothing of it is shown.");
        return false;
    }
    const auto& x = read.x;
    const auto& y = read.y;
    for (int i = 0; i < count; ++i) {
        const auto r = std::size_t(i);
        txtCons[r]->setText(SingleText(x[r], sep));
        txtOffset[r]->setText(SingleText(y[r], sep));
        txtCons[r]->setEnabled(true);
        txtOffset[r]->setEnabled(true);
    }
    UserCalibration& cal = ctx_.live().UserCalibration;
    cal.CurveFirstDisplay = y[0];
    cal.CurveLastDisplay = y[std::size_t(count - 1)];
    cmdRead->setEnabled(true);
    // The choice rests on the first and last x. The option is selected before the second button
    // may be disabled, and both come before Apply, which takes SortDirection.
    const SortChoice sort = UploadSortChoice(m.FirmwareDate, ShownRecipeTF, x[0], x[std::size_t(count - 1)]);
    selectSortOption(sort.lowToHigh ? 0 : 1);
    if (!sort.highToLowAllowed) Option1[1]->setEnabled(false);
    const std::vector<float> outputs = UploadedOutputs(std::span(y).first(std::size_t(count)));
    for (int i = 0; i < count; ++i) {
        const auto r = std::size_t(i);
        txtOut[r]->setText(SingleText(outputs[r], sep));
        SetBackColor(*txtCons[r], White);
        SetBackColor(*txtOffset[r], White);
    }
    // Reads the boxes, so it runs while they still hold the uploaded values; Apply may rewrite
    // them.
    CopyCurrentCalibParameters();
    cmdAccept_Click();
    return true;
}

void frmUserfunc::showRecipeNotRead(const QString& note) {
    // Nothing of a recipe read in part is offered: neither its values nor the curve shown before.
    ClearCalibTable();
    for (QLineEdit* box :
         {txtUpperRange, txtRecipeURV, txtLowerRange, txtRecipeLRV, txtRecipeOffset, txtRecipeGain})
        box->clear();
    // Assigns the base part of the window alone, resetting the copied calibration values to their
    // defaults and leaving the other members untouched.
    static_cast<CurrentCalibCopy&>(*this) = CurrentCalibCopy{};
    clearPlot();
    setApplyEnabled(false);
    setDownloadEnabled(false);
    setTestEnabled(false);
    txtNote->setText(note);
    SetBackColor(*txtNote, Yellow);
}

void frmUserfunc::showLinearRecipe(const RecipeRecordRead& read) {
    const QChar sep = ctx_.locale().decimalSeparator;
    // A range that could not be read is shown as empty boxes, not as zeros.
    const auto text = [&](std::size_t i) {
        return read.range ? SingleText((*read.range)[i], sep) : QString();
    };
    txtUpperRange->setText(text(0));
    txtLowerRange->setText(text(1));
    txtRecipeOffset->setText(text(2));
    txtRecipeGain->setText(text(3));
    // cmdWriteRange_Click and writeRangeToMemory look at whether this frame is hidden, so showing
    // it makes offset and gain part of the range write.
    freLinearTFRecipeOffsetGain->show();
    txtRecipeOffset_Linear->setText(text(2));
    txtRecipeGain_Linear->setText(text(3));

    const std::int16_t measType = ctx_.memoryValues().MeasType;
    // This type has the fixed unit FU, and the disabled list keeps writeRangeToMemory from writing
    // a unit. If the list lacks FU, findText gives -1 and SetListText puts the text on show
    // instead.
    if (measType == kMeasTypeFu) {
        const int fu = cmbUnits_Linear->findText("FU");
        SelectEntry(*cmbUnits_Linear, fu);
        if (fu < 0) SetListText(*cmbUnits_Linear, "FU");
        cmbUnits_Linear->setEnabled(false);
    } else if (measType == kConsistency) {
        cmbUnits_Linear->setEnabled(true);
    }
    if (read.pointCount) {
        const int count = ShownPointCount(*read.pointCount);
        txtUserPoint->setText(QString::number(count));
        selectPointCount(count);
    }
    // Its handler writes the linear transfer function and uploads once more; that upload finds
    // the linear entry already chosen and goes no deeper.
    selectInCode(*cmbCalMode, kCalModeLinear, &frmUserfunc::cmbCalMode_Click);

    showLinearView();
    freRecipeRangeCover->show();
    cmdClose->setEnabled(true);
    cmbPoints->setEnabled(false);
    for (QLineEdit* box : {txtUpperRange, txtLowerRange, txtRecipeOffset_Linear, txtRecipeGain_Linear})
        SetBackColor(*box, White);
}

void frmUserfunc::uploadByHart() {
    UserCalibration& cal = ctx_.live().UserCalibration;
    const QChar sep = ctx_.locale().decimalSeparator;
    ShowBusyWindow(ctx_.windows());
    const CommandUploadHead head = ReadRecipeHeadByCommands(ctx_, MemValueText);
    ActiveRecipe = std::uint8_t(head.activeRecipe);
    const OfferedUnits units = UnitsOfMask(ctx_.memoryValues().NkUnitsMask, kHartRoadUnitBits);
    FillUnitList(*cmbUnits, units.texts);
    if (head.rangeRead) {
        const PrimaryOutputInfo& out = ctx_.live().PrimaryOutputInfo;
        selectInCode(*cmbUnits, units.positionOf(out.RangeUnitsCode), &frmUserfunc::cmbUnits_Click);
        txtUpperRange->setText(SingleText(out.UpperRangeValue, sep));
        txtLowerRange->setText(SingleText(out.LowerRangeValue, sep));
    }
    ShowUnitText(*this, ListText(*cmbUnits));

    if (head.linear) {
        selectInCode(*cmbCalMode, kCalModeLinear, &frmUserfunc::cmbCalMode_Click);
        showLinearView();
        return;
    }
    if (head.countRead) {
        txtUserPoint->setText(QString::number(cal.CalibCurvePoints));
        selectPointCount(cal.CalibCurvePoints);
    }
    showPointTableView();
    // The skip flag is not set on this path, so a change of entry runs the whole handler with a
    // nested upload; that one finds the table entry chosen and goes on to read the points.
    selectInCode(*cmbCalMode, kCalModeTable, &frmUserfunc::cmbCalMode_Click);

    const CommandUploadName named = ReadRecipeNameByCommands(ctx_, ActiveRecipe);
    // The name carries the recipe number here, longer than a name the user types.
    txtRecipeName->setMaxLength(32767);
    txtRecipeName->setText(TransmitterText(named.name) + " No.:" + QString::number(ActiveRecipe));
    if (named.controlEntry) {
        // Set around the selection and cleared afterwards, so the flag cannot outlast it even if
        // the handler does not run.
        SkipRecipeControlClick = -1;
        selectInCode(*cmbRecipeControl, *named.controlEntry, &frmUserfunc::cmbRecipeControl_Click);
        SkipRecipeControlClick = 0;
    }

    // Keeps the row index within the sixteen rows whatever the live count holds: -1 gives 0, 20
    // gives 16.
    const int points = std::clamp<int>(cal.CalibCurvePoints, 0, kRows);
    UiRecipeExchange view(ctx_.windows(), *txtNote);
    const auto shown = [&](int row, bool read) {
        const auto r = std::size_t(row);
        // A row that was not read is emptied rather than left with a value from before. A row that
        // was read takes x at its index and y 17 further on, so row 2 uses 2 and 19.
        if (!read) {
            txtCons[r]->clear();
            txtOffset[r]->clear();
            return;
        }
        txtCons[r]->setText(SingleText(cal.CalibCurve[r], sep));
        txtOffset[r]->setText(SingleText(cal.CalibCurve[r + 17], sep));
        txtCons[r]->setEnabled(true);
        txtOffset[r]->setEnabled(true);
    };
    // exchange returns the cancel flag and clears it in one go, so a cancel stops this upload and
    // does not carry over to the next.
    ReadPointsByCommands(ctx_, points, view, shown, [this] { return std::exchange(UploadCancel, 0) != 0; });
    // front() and back() below need at least one value. CopyCurrentCalibParameters is skipped too,
    // so the earlier copy stays.
    if (points == 0) return;
    std::vector<float> y;
    for (int i = 0; i < points; ++i) y.push_back(cal.CalibCurve[std::size_t(i + 17)]);
    cal.CurveFirstDisplay = y.front();
    cal.CurveLastDisplay = y.back();
    cmdRead->setEnabled(true);
    const std::vector<float> outputs = UploadedOutputs(y);
    for (int i = 0; i < points; ++i) {
        const auto r = std::size_t(i);
        txtOut[r]->setText(SingleText(outputs[r], sep));
        SetBackColor(*txtCons[r], White);
        SetBackColor(*txtOffset[r], White);
    }
    CopyCurrentCalibParameters();
}

void frmUserfunc::CopyCurrentCalibParameters() {
    // Starts from neutral values, which remain wherever the reading does not get to: if the gain
    // does not parse, the offset is already taken, the gain stays 1, the count 1 and the points 0.
    for (int i = 0; i < kRows; ++i) CurrentCalibX[std::size_t(i)] = CurrentCalibY[std::size_t(i)] = 0;
    CurrentCalibOffset = 0;
    CurrentCalibGain = 1;
    CurrentCalibPoints = 1;
    const QString sep(ctx_.locale().decimalSeparator);
    try {
        CurrentCalibOffset = ParseSingle(txtRecipeOffset->text().trimmed(), sep);
        CurrentCalibGain = ParseSingle(txtRecipeGain->text().trimmed(), sep);
        const auto points = RoundToInteger<std::int16_t>(ParseNumber(txtUserPoint->text().trimmed(), sep));
        // The table has sixteen rows: a larger count is refused before any row is read.
        if (points > kRows) throw RuntimeError(RuntimeError::SubscriptOutOfRange);
        // Stored before the rows are read. If the x of row 2 does not parse with five points, the
        // count is 5, rows 0 and 1 hold their values and the rest stay 0.
        CurrentCalibPoints = points;
        for (int i = 0; i < points; ++i) {
            const auto r = std::size_t(i);
            CurrentCalibX[r] = ParseSingle(txtCons[r]->text().trimmed(), sep);
            CurrentCalibY[r] = ParseSingle(txtOffset[r]->text().trimmed(), sep);
        }
    } catch (const RuntimeError& e) {
        // The error ends here and is not passed on, so the caller continues; showCurveRecipe goes
        // on to Apply.
        ctx_.dialogs().message({"Kalvento, Error in function CopyCurrentCalibParameters!",
                                "Kalvento, Error while reading calibration parameters! Error number: " +
                                    QString::number(e.number()) + ", " + e.description() + ".",
                                platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    }
}
