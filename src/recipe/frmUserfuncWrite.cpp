// The recipe window's download: the recipe of the point table (or the linear view) written into
// its record in the transmitter's memory, the unit check, the unit write, the transfer-function
// writes of the calculation-mode list, and the recipe choice.

#include <cmath>

#include "common/RuntimeError.h"
#include "link/DeviceMemoryValues.h"
#include "link/LostLink.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeDownload.h"
#include "recipe/RecipeUpload.h"
#include "recipe/RecipeWindowValues.h"
#include "recipe/UiRecipeBoxes.h"
#include "recipe/UiRecipeExchange.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

using namespace FieldColour;

// Text numbers that cmdWriteTr_Click looks up through ctx_.text for the message that refuses a
// gain of 0.
constexpr int kGainZeroText = 1133, kGainZeroTitle = 1134;

}  // namespace

// Brings the live range unit code in line with the unit chosen on screen. If RepairUnitsMask
// reports a repair, the unit list is rebuilt and its first entry, FTU, is selected before the code
// is looked up, so the code matches the default the message names. When MaskUnitCode yields
// nothing for the selection, RangeUnitsCode keeps its earlier value. WriteUserPValues relies on
// this having run before it tests that code for -1.
void frmUserfunc::CheckUnitsMask(std::int16_t useLinearList) {
    if (RepairUnitsMask(ctx_)) {
        FillList(*cmbUnits, {"FTU", "NTU", "FNU", "mg/l", "g/dm3", "%", "ppm", "%Cs"});
        cmbUnits->setPlaceholderText(QString());
        SelectEntry(*cmbUnits, 0);
        SetBackColor(*cmbUnits, ColorBusy);
        ctx_.dialogs().message({"Unit selection NA!",
                                "Unknown unit selection (NkUnitsMask), unit swithed to default unit (FTU).",
                                platform::MsgButtons::Ok, platform::MsgIcon::Critical});
        ShowRecipeUnits();
    }
    // The flag is compared with -1, not with zero: -1 picks the linear view's list, while 0 or 1
    // picks the table's.
    const QComboBox& list = useLinearList == -1 ? *cmbUnits_Linear : *cmbUnits;
    if (const std::optional<int> code = MaskUnitCode(ctx_.memoryValues().NkUnitsMask, list.currentIndex()))
        ctx_.live().PrimaryOutputInfo.RangeUnitsCode = std::int16_t(*code);
}

// Only tells the user. It stops nothing, so a caller has to return by itself afterwards; the "NA!"
// left in the note is what cmdWriteTr_Click later leaves standing.
void frmUserfunc::refuseUnit() {
    txtNote->setText("NA!");
    SetBackColor(*txtNote, ColorError);
    ctx_.dialogs().message(
        {"Unit NA!",
         "Unit not available / unknown with the current unit selection! Please select another one.",
         platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    SetBackColor(*cmbUnits, ColorError);
}

// Blanks are trimmed before the cut, so leading ones do not use up the eight characters: "  mg/l"
// becomes "MG/L".
QString frmUserfunc::customUnitText(std::int16_t useLinearList) const {
    const QComboBox& list = useLinearList == -1 ? *cmbUnits_Linear : *cmbUnits;
    return ListText(list).trimmed().left(8).toUpper();
}

// Brings the window in line with a finished unit write. A write-protected transmitter takes the
// busy window down here, since WriteRecipeUnit does not hide it itself.
void frmUserfunc::showUnitWrite(const RecipeUnitWrite& unit) {
    if (unit.customWritten) ShowUserUnit();
    if (unit.result == hart::IN_WRITE_PROTECT_MODE) HideBusyWindow(ctx_.windows());
}

// The code -1 stands for a unit without a code and is refused before the transmitter is touched.
// Otherwise recordBase must be the start of the record that is to receive the unit.
void frmUserfunc::WriteRecipeUnit(std::int16_t unitCode, std::int32_t recordBase,
                                  std::int16_t useLinearList) {
    if (unitCode == -1) {
        refuseUnit();
        return;
    }
    showUnitWrite(WriteRecipeUnitCode(ctx_, recordBase, unitCode, customUnitText(useLinearList),
                                      ctx_.state().SelectedLoop));
}

// Finds the start of the record a write goes to, from the selected loop, the recipe list and the
// active recipe. On success ShownRecipe changes as a side effect. On failure it stays as it was
// and the note already holds the reason, so callers only have to skip their write.
std::optional<std::int32_t> frmUserfunc::writtenRecord() {
    const std::optional<int> recipe =
        ShownRecipeFor(ctx_.state().SelectedLoop, cmbRecipeControl->currentIndex(), ActiveRecipe);
    if (!recipe) {
        txtNote->setText("Nothing written: no recipe is chosen (" +
                         NoRecipeReason(ctx_.state().SelectedLoop, ActiveRecipe) + ").");
        SetBackColor(*txtNote, ColorBusy);
        return std::nullopt;
    }
    ShownRecipe = std::uint8_t(*recipe);
    return RecordBase(ShownRecipe);
}

// Collects the window's contents into one plain structure, so that both download roads work from
// the same values. Nothing is checked here; the callers test the boxes and the unit themselves.
RecipeDownloadValues frmUserfunc::downloadValues() const {
    RecipeDownloadValues v;
    v.table = cmbCalMode->currentIndex() != kCalModeLinear;
    v.name = txtRecipeName->text();
    v.offset = NumberOf(*txtRecipeOffset);
    v.gain = NumberOf(*txtRecipeGain);
    v.upperRange = NumberOf(*txtRecipeURV);
    v.lowerRange = NumberOf(*txtRecipeLRV);
    v.curvePosition = cmbLinFunc->currentIndex();
    // Rounds to the nearest whole number, so 4.6 in the box counts as 5 points.
    v.pointCount = std::lround(NumberOf(*txtUserPoint));
    // All kRows rows are copied whatever the point count says, so rows behind the count can hold
    // leftovers of the boxes.
    for (std::size_t i = 0; i < std::size_t(kRows); ++i) {
        v.x[i] = NumberOf(*txtCons[i]);
        v.y[i] = NumberOf(*txtOffset[i]);
    }
    v.customUnitText = customUnitText(0);
    v.loop = ctx_.state().SelectedLoop;
    return v;
}

// Writes the recipe straight into its record. The returned text steers cmdWriteTr_Click: empty
// means done, "NA!" means refused with the note already set, and anything else is a failure text
// still to be shown. Each early return has to hide the busy window first.
QString frmUserfunc::WriteUserPValues() {
    SetBackColor(*cmbUnits, White);
    ShowBusyWindow(ctx_.windows());
    const std::optional<std::int32_t> record = writtenRecord();
    if (!record) {
        HideBusyWindow(ctx_.windows());
        return "NA!";
    }
    const bool table = cmbCalMode->currentIndex() != kCalModeLinear;
    // The values and the unit are checked before anything is written: a box that holds no
    // number, or a recipe without a unit code, is refused.
    if (table) {
        std::vector<QLineEdit*> boxes{txtRecipeOffset};
        // The range boxes have to hold numbers only when the download will write them. The gain
        // box is not in the list because cmdWriteTr_Click has checked it before coming here.
        if (DownloadWritesRange(ctx_.memoryValues())) boxes.insert(boxes.end(), {txtRecipeURV, txtRecipeLRV});
        if (!AllNumbers(boxes)) {
            HideBusyWindow(ctx_.windows());
            txtNote->setText("Nothing written: a value box holds no number.");
            SetBackColor(*txtNote, ColorBusy);
            return "NA!";
        }
        // Has to come before the test below, because it sets RangeUnitsCode from the table's unit
        // list.
        CheckUnitsMask(0);
        if (ctx_.live().PrimaryOutputInfo.RangeUnitsCode == -1) {
            HideBusyWindow(ctx_.windows());
            refuseUnit();
            return "NA!";
        }
    }
    // The download calls this back with the value concerned; whatever is not the offset colours
    // the gain box.
    UiRecipeExchange view(ctx_.windows(), *txtNote, [this](RecipeValue value) {
        SetBackColor(value == RecipeValue::Offset ? *txtRecipeOffset : *txtRecipeGain,
                     TableColour::WindowBackground);
    });
    const RecipeDownloadResult result = DownloadRecipeToRecord(ctx_, *record, downloadValues(), view);
    showUnitWrite(result.unit);
    HideBusyWindow(ctx_.windows());
    return result.failure;
}

// The road for firmware older than the recipe records. It looks up no record and leaves
// ShownRecipe alone, and its result text follows the same convention as that of WriteUserPValues.
QString frmUserfunc::downloadByHart() {
    const bool table = cmbCalMode->currentIndex() != kCalModeLinear;
    // Command 44 takes the unit by its text; a unit without a code is refused before anything
    // is sent.
    const std::int16_t unit = table ? HartRoadUnitCode(ListText(*cmbUnits).trimmed()) : std::int16_t(240);
    // Only a table can be refused here: linear mode passes 240 without looking up the unit text.
    // The busy window is not up yet, so there is none to hide.
    if (unit == -1) {
        refuseUnit();
        return "NA!";
    }
    ShowBusyWindow(ctx_.windows());
    UiRecipeExchange view(ctx_.windows(), *txtNote,
                          [this](RecipeValue) { SetBackColor(*cmbUnits, ColorWritten); });
    const CommandDownloadResult result = DownloadRecipeByCommands(ctx_, downloadValues(), unit, view);
    HideBusyWindow(ctx_.windows());
    return result.failure;
}

// Locks the controls that could start another action or change the recipe during a download. Each
// call with true needs one with false on every way out, the error path included, or the window
// stays locked.
void frmUserfunc::setDownloadRunning(bool running) {
    for (QWidget* c : std::initializer_list<QWidget*>{cmdAccept, cmdRead, cmdWOG, cmbRecipeControl,
                                                      cmbCalMode, cmdTest, cmdClose})
        c->setEnabled(!running);
    for (QAction* a : {mnuApply, mnuTest}) a->setEnabled(!running);
    for (int i = 0; i < kRows; ++i) {
        cmdMeasure[std::size_t(i)]->setEnabled(!running);
        cmdDel[std::size_t(i)]->setEnabled(!running);
    }
    // Ending the download must not open this menu where the display mode is not allowed, hence the
    // second condition.
    mnuDisplayMode2->menuAction()->setEnabled(!running && DisplayModeAllowed != 0);
}

void frmUserfunc::cmdWriteTr_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        // A gain box without a number shows "?", a gain of 0 its box; either way nothing is sent.
        if (!AllNumbers(std::array{txtRecipeGain})) return;
        if (NumberOf(*txtRecipeGain) == 0.0f) {
            ctx_.dialogs().message({ctx_.text(kGainZeroTitle), ctx_.text(kGainZeroText),
                                    platform::MsgButtons::Ok, platform::MsgIcon::Critical});
            return;
        }
        const BusyPointer hourglass;
        txtNote->setText("-");
        SetBackColor(*txtNote, White);
        TestRunning = 0;
        setDownloadEnabled(false);
        setDownloadRunning(true);
        // The firmware date has to be fresh before the next line, which picks the road by it.
        ReadFirmwareDate();
        const bool memoryRoad = ctx_.memoryValues().FirmwareDate >= kRecipeRecordsFrom;
        const LinkSequence sequence(ctx_);
        const QString failure = memoryRoad ? WriteUserPValues() : downloadByHart();
        // Tested before the failure text, because after a lost link the record may be half written
        // whatever the download returned.
        if (sequence.stopped()) {
            txtNote->setText(LostLinkText() + " The recipe was not written completely.");
            SetBackColor(*txtNote, ColorBusy);
        } else if (failure == "NA!") {
            // refused before anything was written: the note says so already
        } else if (!failure.isEmpty()) {
            txtNote->setText(failure);
            SetBackColor(*txtNote, ColorBusy);
        } else if (memoryRoad) {
            CopyCurrentCalibParameters();
            // Called directly, so it runs although its button is still disabled. The note is set
            // afterwards, so "Ok..." is what remains.
            cmdAccept_Click();
            txtNote->setText("Ok...");
            SetBackColor(*txtNote, White);
        } else if (cmbCalMode->currentIndex() != kCalModeLinear) {
            // The older road keeps its own notes.
            CopyCurrentCalibParameters();
            // Reached for a table only; a linear download over the commands ends without the
            // accept step.
            cmdAccept_Click();
            SetBackColor(*txtNote, White);
        }
        HideBusyWindow(ctx_.windows());
        ctx_.windows().load<frmWait>()->setGauge(0);
        setDownloadRunning(false);
        setDownloadEnabled(false);
    } catch (const RuntimeError& e) {
        // The controls are released before the error is shown, since the normal release above was
        // skipped by the exception.
        setDownloadRunning(false);
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::cmbRecipeControl_Click() {
    // Offline there is nothing to set or read; the old-firmware upload only shows what it read.
    if (SkipRecipeControlClick || ctx_.state().OfflineMode) return;
    try {
        TestRunning = 0;
        ShowBusyWindow(ctx_.windows());
        txtRecipeName->clear();
        UiRecipeExchange view(ctx_.windows(), *txtNote);
        // The choice is made and shown first; the upload below then reads with the new recipe
        // active.
        showActiveRecipe(ChooseRecipe(ctx_, ctx_.state().SelectedLoop, cmbRecipeControl->currentIndex(),
                                      MemValueText, view));
        // Firmware before the recipe records takes the recipe through the user-curve commands.
        if (ctx_.memoryValues().FirmwareDate >= kRecipeRecordsFrom)
            ReadUserPValues();
        else
            uploadByHart();
        HideBusyWindow(ctx_.windows());
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// The index serves both as the menu position and as the mode number sent, so the order of the
// entries must match the transmitter's modes.
void frmUserfunc::mnuDisplayMode2List_Click(int index) {
    const QString caption = mnuDisplayMode2List[std::size_t(index)]->text();
    const platform::MsgResult answer =
        ctx_.dialogs().message({"Display mode setting", "Display mode " + caption + "?",
                                platform::MsgButtons::OkCancel, platform::MsgIcon::Question});
    if (answer != platform::MsgResult::Ok) {
        ctx_.dialogs().message(
            {"Cancel", "Cancel", platform::MsgButtons::Ok, platform::MsgIcon::Information});
        return;
    }
    if (WriteDisplayMode(ctx_, index) != hart::SUCCESS)
        ctx_.dialogs().message({"Display mode write function failed", "Fail!", platform::MsgButtons::Ok,
                                platform::MsgIcon::Critical});
    else
        ctx_.dialogs().message({"Display mode: " + QString::number(index), "Ok!", platform::MsgButtons::Ok,
                                platform::MsgIcon::Information});
}

void frmUserfunc::ActivateUSERTransferFunction() {
    ShowBusyWindow(ctx_.windows());
    frmWait* wait = ctx_.windows().load<frmWait>();
    const std::optional<std::int32_t> record = writtenRecord();
    if (!record) {
        // the note says so
    } else if (cmbCalMode->currentIndex() != kCalModeLinear) {
        wait->setSendArrow(true);
        wait->setGauge(50);
        // The list position is shifted by 4: the first entry writes code 4, the third code 6.
        // Reordering the list would change what is written.
        const std::int16_t code = std::int16_t(cmbLinFunc->currentIndex() + 4);
        txtNote->setText(QString(" Writing TransferFunctionCode = %1 (USER)...").arg(code));
        // The note is cleared on success only; after any other result the "Writing" text stays
        // visible.
        if (WriteTransferFunctionCode(ctx_, *record, code) == hart::SUCCESS) txtNote->clear();
    } else {
        txtNote->clear();
    }
    HideBusyWindow(ctx_.windows());
    wait->setGauge(0);
}

// The linear counterpart of ActivateUSERTransferFunction: it writes code 0, and only while linear
// mode is selected. It picks the recipe by its own rule instead of through writtenRecord, so the
// recipe list has no influence here.
void frmUserfunc::ChangeToLinearTF() {
    ShowBusyWindow(ctx_.windows());
    frmWait* wait = ctx_.windows().load<frmWait>();
    // The linear range always goes to recipe 1 of the first loop; the second loop's to its
    // active recipe.
    std::optional<int> recipe;
    if (ctx_.state().SelectedLoop == 1)
        recipe = 1;
    else if (ctx_.state().SelectedLoop == 2 && (ActiveRecipe == 5 || ActiveRecipe == 6))
        recipe = ActiveRecipe;
    // Reached, for example, with loop 2 and active recipe 3: the second loop accepts just 5 and 6,
    // so nothing is written and ShownRecipe stays.
    if (!recipe) {
        txtNote->setText("Nothing written: no recipe is chosen.");
        SetBackColor(*txtNote, ColorBusy);
    } else {
        // Set even when the mode is not linear and no write follows.
        ShownRecipe = std::uint8_t(*recipe);
        if (cmbCalMode->currentIndex() == kCalModeLinear) {
            wait->setSendArrow(true);
            wait->setGauge(50);
            txtNote->setText(" Writing TransferFunctionCode = 0...");
            const HartResult r = WriteTransferFunctionCode(ctx_, RecordBase(ShownRecipe), 0);
            wait->setSendArrow(false);
            if (r == hart::SUCCESS) txtNote->clear();
        } else {
            txtNote->clear();
        }
    }
    HideBusyWindow(ctx_.windows());
    wait->setGauge(0);
}
