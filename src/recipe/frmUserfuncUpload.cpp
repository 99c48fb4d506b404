// The recipe window's upload: the recipe the recipe choice names read from the transmitter's
// memory (or, on firmware before 20100112, through the user-curve commands), shown, kept as the
// recipe in use and applied.

#include <QSignalBlocker>

#include "common/NumberText.h"
#include "image/DeviceExchange.h"
#include "link/DeviceMemoryValues.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeUpload.h"
#include "recipe/RecipeWindowValues.h"
#include "recipe/UiRecipeBoxes.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

using namespace TableColour;

constexpr std::int32_t kMemoryRoadFrom = 20100112;
constexpr int kCustomUnit = 247;
constexpr int kCurrentRecipeWord = 1075;
constexpr int kMemoryRoadSteps = 8;
constexpr int kHartRoadUnitBits = 12;
constexpr std::int16_t kMeasTypeFu = 6, kConsistency = 28;

// Writes `text` over what a unit list shows (the custom unit's own name).
void SetListText(QComboBox& list, const QString& text) {
    if (list.currentIndex() >= 0)
        list.setItemText(list.currentIndex(), text);
    else
        list.setPlaceholderText(text);
}

void FillUnitList(QComboBox& list, const QStringList& entries) {
    FillList(list, entries);
    list.setPlaceholderText(QString());
}

void ShowUnitText(frmUserfunc& w, const QString& text) {
    for (QLineEdit* box : {w.txtUserUnit, w.txtOffsUnit[0], w.txtOffsUnit[1]}) box->setText(text);
}

// A point count outside 2 to 16 shows as 2.
int ShownPointCount(int count) {
    return count < 2 || count > frmUserfunc::kRows ? 2 : count;
}

// Busy-window step k of the memory road.
void Progress(ProgramContext& ctx, int k) {
    frmWait* wait = ctx.windows().load<frmWait>();
    wait->setGauge(double(k) * 100.0 / kMemoryRoadSteps);
    wait->setReceiveArrow(k % 2 != 0);
    wait->refresh();
}

// The recipe-choice entry that 3:531 names on old firmware: -1 when it names none.
int RecipeControlEntry(int mode) {
    if (mode & 0x80) return 0;
    if (mode & 0x40) return 1;
    const int fixed = mode & 7;
    return fixed >= 1 && fixed <= 4 ? fixed + 1 : -1;
}

}  // namespace

void frmUserfunc::cmbUnits_Click() {
    ShowUnitText(*this, cmbUnits->currentText());
}

void frmUserfunc::ShowUserUnit() {
    txtUserUnit->setText(ListText(*cmbUnits).trimmed().left(8).toUpper());
    txtOffsUnit[0]->setText(txtUserUnit->text());
    txtOffsUnit[1]->setText(txtUserUnit->text());
}

void frmUserfunc::ReadFirmwareDate() {
    GetFirmwareDate(ctx_);
}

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
        ReadFirmwareDate();
        bool shown = true;
        if (ctx_.memoryValues().FirmwareDate >= kMemoryRoadFrom) {
            const BusyPointer hourglass;
            shown = ReadUserPValues();
        } else {
            uploadByHart();
        }
        HideBusyWindow(ctx_.windows());
        if (shown) {
            txtNote->clear();
            SetBackColor(*txtNote, White);
        }
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

bool frmUserfunc::ReadUserPValues() {
    const BusyPointer hourglass;
    const LinkSequence sequence(ctx_);
    ProgramState& state = ctx_.state();
    DeviceMemoryValues& m = ctx_.memoryValues();
    SetBackColor(*cmbUnits, White);
    ShowBusyWindow(ctx_.windows());
    ClearCalibTable();
    setApplyEnabled(true);
    setDownloadEnabled(false);
    mnuDisplayMode2->menuAction()->setEnabled(false);
    Progress(ctx_, 1);

    if (state.SelectedLoop == 1) {
        ActiveRecipe = std::uint8_t(std::clamp(ReadActiveRecipe(ctx_, MemValueText), 0, 255));
        if (ActiveRecipe >= 1 && ActiveRecipe <= 4) setCaptionFor(ActiveRecipe);
    } else if (state.SelectedLoop == 2) {
        ActiveRecipe = std::uint8_t(ReadPv2ActiveRecipe(ctx_));
        if (ActiveRecipe == 5 || ActiveRecipe == 6) setCaptionFor(ActiveRecipe);
    }

    LinkWatch watch;
    if (const std::optional<QString> mask = ReadMemoryText(ctx_, Mem::NkUnitsMask, watch))
        m.NkUnitsMask = TextToInt16(*mask);
    const OfferedUnits units = UnitsOfMask(m.NkUnitsMask);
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
    const std::int32_t base = RecordBase(ShownRecipe);
    lblCurrentRecipe->setText(ctx_.text(kCurrentRecipeWord) + QString::number(ShownRecipe));

    if (const std::optional<int> unit = ReadRecordByte(ctx_, base + RecipeOffset::ReadPvUnitsCode)) {
        const int position = units.positionOf(std::int16_t(*unit));
        selectInCode(*cmbUnits, position, &frmUserfunc::cmbUnits_Click);
        SelectEntry(*cmbUnits_Linear, position);
        if (*unit == kCustomUnit) {
            QString custom;
            if (state.SelectedLoop == 1) {
                ctx_.comm().haCommand(176);
                const std::string_view text = ctx_.live().UserUnit_text.view();
                custom = TransmitterText(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            } else if (state.SelectedLoop == 2) {
                ReadUnitsTxt2(ctx_);
                const std::string bytes = platform::UnicodeToAnsi(m.UnitsTxt2);
                custom = TransmitterText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            }
            SetListText(*cmbUnits, custom);
            SetListText(*cmbUnits_Linear, custom);
        }
    }
    txtRecipeName->setMaxLength(int(kRecipeNameSize));
    txtRecipeName->setText(TransmitterText(ReadRecordName(ctx_, base + RecipeOffset::RecipeName)));
    ShowUnitText(*this, ListText(*cmbUnits));
    Progress(ctx_, 2);

    ShownRecipeTF =
        std::uint8_t(ReadRecordByte(ctx_, base + RecipeOffset::TransferFunctionCode).value_or(ShownRecipeTF));
    bool shown = true;
    if (ShownRecipeTF != 0)
        shown = showCurveRecipe(base);
    else
        showLinearRecipe(base);
    HideBusyWindow(ctx_.windows());
    if (sequence.stopped()) {
        txtNote->setText(LostLinkText() + " The recipe was not read completely.");
        SetBackColor(*txtNote, Yellow);
        setDownloadEnabled(false);
        return false;
    }
    return shown;
}

bool frmUserfunc::showCurveRecipe(std::int32_t base) {
    const DeviceMemoryValues& m = ctx_.memoryValues();
    const QChar sep = ctx_.locale().decimalSeparator;
    if (ShownRecipeTF == 4) selectInCode(*cmbLinFunc, 0, &frmUserfunc::cmbLinFunc_Click);
    if (ShownRecipeTF == 5) selectInCode(*cmbLinFunc, 1, &frmUserfunc::cmbLinFunc_Click);
    // The rows are filled only for a count the transmitter gave.
    int count = 0;
    if (const std::optional<int> read = ReadRecordByte(ctx_, base + RecipeOffset::CalibCurvePoints)) {
        count = ShownPointCount(*read);
        txtUserPoint->setText(QString::number(count));
        selectPointCount(count);
    }
    showPointTableView();
    if (DisplayModeAllowed) mnuDisplayMode2->menuAction()->setEnabled(true);
    SkipCalModeClick = -1;
    selectInCode(*cmbCalMode, kCalModeTable, &frmUserfunc::cmbCalMode_Click);
    SkipCalModeClick = 0;

    ShowBusyWindow(ctx_.windows());
    Progress(ctx_, 3);
    const std::optional<std::vector<float>> range =
        ReadRecordFloats(ctx_, base + RecipeOffset::UpperRangeValue, 4);
    if (range) {
        txtUpperRange->setText(SingleText((*range)[0], sep));
        txtRecipeURV->setText(SingleText((*range)[0], sep));
        txtLowerRange->setText(SingleText((*range)[1], sep));
        txtRecipeLRV->setText(SingleText((*range)[1], sep));
        txtRecipeOffset->setText(SingleText((*range)[2], sep));
        txtRecipeGain->setText(SingleText((*range)[3], sep));
    }
    bool pointsRead = true;
    std::array<float, kRecipeCurvePoints> x{}, y{};
    for (int k = 0; k < 8; ++k) {
        const std::optional<std::vector<float>> pair =
            ReadRecordFloats(ctx_, base + RecipeOffset::CurveX(2 * k), 4);
        if (pair) {
            x[std::size_t(2 * k)] = (*pair)[0];
            y[std::size_t(2 * k)] = (*pair)[1];
            x[std::size_t(2 * k + 1)] = (*pair)[2];
            y[std::size_t(2 * k + 1)] = (*pair)[3];
        } else if (2 * k < count) {
            pointsRead = false;
        }
        if (k % 2 == 0) Progress(ctx_, 4 + k / 2);
    }
    // The seventeenth pair is read and not shown.
    ReadRecordFloats(ctx_, base + RecipeOffset::CurveX(16), 2);

    if (count == 0) {
        showRecipeNotRead("The point count of the recipe could not be read: no points are shown.");
        return false;
    }
    if (!range || !pointsRead) {
        showRecipeNotRead("The recipe could not be read from the transmitter: nothing of it is shown.");
        return false;
    }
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
    static_cast<CurrentCalibCopy&>(*this) = CurrentCalibCopy{};
    clearPlot();
    setApplyEnabled(false);
    setDownloadEnabled(false);
    setTestEnabled(false);
    txtNote->setText(note);
    SetBackColor(*txtNote, Yellow);
}

void frmUserfunc::showLinearRecipe(std::int32_t base) {
    DeviceMemoryValues& m = ctx_.memoryValues();
    const QChar sep = ctx_.locale().decimalSeparator;
    // A range that could not be read is shown as empty boxes, not as zeros.
    const std::optional<std::vector<float>> read =
        ReadRecordFloats(ctx_, base + RecipeOffset::UpperRangeValue, 4);
    const auto text = [&](std::size_t i) { return read ? SingleText((*read)[i], sep) : QString(); };
    txtUpperRange->setText(text(0));
    txtLowerRange->setText(text(1));
    txtRecipeOffset->setText(text(2));
    txtRecipeGain->setText(text(3));
    freLinearTFRecipeOffsetGain->show();
    txtRecipeOffset_Linear->setText(text(2));
    txtRecipeGain_Linear->setText(text(3));

    if (const QString measType = ReadMeasType(ctx_); !measType.isEmpty()) m.MeasType = TextToInt16(measType);
    if (m.MeasType == kMeasTypeFu) {
        const int fu = cmbUnits_Linear->findText("FU");
        SelectEntry(*cmbUnits_Linear, fu);
        if (fu < 0) SetListText(*cmbUnits_Linear, "FU");
        cmbUnits_Linear->setEnabled(false);
    } else if (m.MeasType == kConsistency) {
        cmbUnits_Linear->setEnabled(true);
    }
    if (const std::optional<int> read = ReadRecordByte(ctx_, base + RecipeOffset::CalibCurvePoints)) {
        const int count = ShownPointCount(*read);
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
    DeviceMemoryValues& m = ctx_.memoryValues();
    LiveDeviceData& live = ctx_.live();
    UserCalibration& cal = live.UserCalibration;
    const QChar sep = ctx_.locale().decimalSeparator;
    ShowBusyWindow(ctx_.windows());
    ActiveRecipe = std::uint8_t(std::clamp(ReadActiveRecipe(ctx_, MemValueText), 0, 255));
    LinkWatch watch;
    if (const std::optional<QString> mask = ReadMemoryText(ctx_, Mem::NkUnitsMask, watch))
        m.NkUnitsMask = TextToInt16(*mask);
    const OfferedUnits units = UnitsOfMask(m.NkUnitsMask, kHartRoadUnitBits);
    FillUnitList(*cmbUnits, units.texts);
    if (ctx_.comm().haCommand(15) == 0) {
        const PrimaryOutputInfo& out = live.PrimaryOutputInfo;
        selectInCode(*cmbUnits, units.positionOf(out.RangeUnitsCode), &frmUserfunc::cmbUnits_Click);
        txtUpperRange->setText(SingleText(out.UpperRangeValue, sep));
        txtLowerRange->setText(SingleText(out.LowerRangeValue, sep));
    }
    ShowUnitText(*this, ListText(*cmbUnits));

    if (live.PrimaryOutputInfo.TransferFunctionCode == 0) {
        selectInCode(*cmbCalMode, kCalModeLinear, &frmUserfunc::cmbCalMode_Click);
        showLinearView();
        return;
    }

    if (ctx_.comm().haCommand(165) == 0) {
        cal.CalibCurvePoints = std::int16_t(ShownPointCount(cal.CalibCurvePoints));
        txtUserPoint->setText(QString::number(cal.CalibCurvePoints));
        selectPointCount(cal.CalibCurvePoints);
    }
    showPointTableView();
    selectInCode(*cmbCalMode, kCalModeTable, &frmUserfunc::cmbCalMode_Click);

    const std::int32_t nameAddress = ActiveRecipe >= 1 && ActiveRecipe <= 4 ? RecordBase(ActiveRecipe) : 0;
    // The name carries the recipe number here, longer than a name the user types.
    txtRecipeName->setMaxLength(32767);
    txtRecipeName->setText(TransmitterText(ReadRecordName(ctx_, nameAddress)) + " No.:" +
                           QString::number(ActiveRecipe));
    if (const std::optional<QString> mode = ReadMemoryText(
            ctx_, {MemArea::Config, Mem::RecipeControlMode.address, HgsFormat::Int16}, watch))
        if (const int entry = RecipeControlEntry(TextToInt16(*mode)); entry >= 0) {
            SkipRecipeControlClick = -1;
            selectInCode(*cmbRecipeControl, entry, &frmUserfunc::cmbRecipeControl_Click);
            SkipRecipeControlClick = 0;
        }

    // A count the transmitter did not give is never taken past the table's rows.
    const int points = std::clamp<int>(cal.CalibCurvePoints, 0, kRows);
    int successes = 0;
    for (int n = 1; n <= points; ++n) {
        const auto r = std::size_t(n - 1);
        cal.UserPointIndex[0] = std::int16_t(n);
        if (ctx_.comm().haCommand(142) != 0) {
            txtCons[r]->clear();
            txtOffset[r]->clear();
        } else {
            txtCons[r]->setText(SingleText(cal.CalibCurve[r], sep));
            txtOffset[r]->setText(SingleText(cal.CalibCurve[r + 17], sep));
            txtCons[r]->setEnabled(true);
            txtOffset[r]->setEnabled(true);
            ++successes;
        }
        frmWait* wait = ctx_.windows().load<frmWait>();
        wait->setGauge(double(successes) * 100.0 / 16.0);
        wait->setReceiveArrow((n - 1) % 2 != 0);
        wait->refresh();
        ctx_.clock().runPendingEvents();
        if (UploadCancel) {
            UploadCancel = 0;
            break;
        }
    }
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
        CurrentCalibPoints = points;
        for (int i = 0; i < points; ++i) {
            const auto r = std::size_t(i);
            CurrentCalibX[r] = ParseSingle(txtCons[r]->text().trimmed(), sep);
            CurrentCalibY[r] = ParseSingle(txtOffset[r]->text().trimmed(), sep);
        }
    } catch (const RuntimeError& e) {
        ctx_.dialogs().message({"Kalvento, Error in function CopyCurrentCalibParameters!",
                                "Kalvento, Error while reading calibration parameters! Error number: " +
                                    QString::number(e.number()) + ", " + e.description() + ".",
                                platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    }
}
