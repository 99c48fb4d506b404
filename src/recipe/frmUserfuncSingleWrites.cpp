// The recipe window's single writes: the range (with offset, gain and unit) of the linear view,
// the offset and gain of the point table, and the recipe name, each into the shown recipe's
// record; transmitters older than the range fields take the linear range through commands.

#include "common/NumberText.h"
#include "common/RuntimeError.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeDownload.h"
#include "recipe/RecipeUpload.h"
#include "recipe/UiRecipeBoxes.h"
#include "recipe/UiRecipeExchange.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

using namespace FieldColour;

constexpr std::int32_t kRangeFieldsFrom = 20091223;
constexpr int kGainZeroText = 1133, kGainZeroTitle = 1134;

// The box of a value the linear view writes.
QLineEdit& LinearBox(frmUserfunc& w, RecipeValue value) {
    // Everything but the three named values lands on the gain box, Unit included, so a caller that
    // may be handed Unit has to sort it out first, as writeRangeByHart does.
    switch (value) {
        case RecipeValue::LowerRange:
            return *w.txtLowerRange;
        case RecipeValue::UpperRange:
            return *w.txtUpperRange;
        case RecipeValue::Offset:
            return *w.txtRecipeOffset_Linear;
        default:
            return *w.txtRecipeGain_Linear;
    }
}

}  // namespace

void frmUserfunc::cmdWriteRange_Click() {
    // Ends a running measuring loop: measureStep sees the cleared flag at its next step and starts
    // no further read.
    Measuring = 0;
    txtPreUnit->setText("-");
    const std::array<QLineEdit*, 4> boxes{txtLowerRange, txtUpperRange, txtRecipeOffset_Linear,
                                          txtRecipeGain_Linear};
    for (QLineEdit* box : boxes) SetBackColor(*box, White);
    txtNote->setText("Downloading range settings...");
    SetBackColor(*txtNote, ColorBusy);
    // isHidden() asks about the frame itself, not its parents, so the frame still counts as shown
    // while a panel around it is hidden.
    const bool offsetGainShown = !freLinearTFRecipeOffsetGain->isHidden();
    // The empty check covers all four boxes even when the offset and gain frame is hidden, while
    // the numbers of those two are tested just when it is shown. The conditions stop at the first
    // failure, so one empty box ends the check before AllNumbers looks at any text.
    const bool checked =
        std::none_of(boxes.begin(), boxes.end(), [](QLineEdit* b) { return b->text().isEmpty(); }) &&
        AllNumbers(std::array{txtLowerRange, txtUpperRange}) &&
        (!offsetGainShown || AllNumbers(std::array{txtRecipeOffset_Linear, txtRecipeGain_Linear}));
    if (!checked) {
        txtNote->setText("!!");
        SetBackColor(*txtNote, ColorResponseIdle);
        return;
    }
    const bool kept = RangeKeptByRecipe(ctx_.live());
    try {
        // The comparison is a strict less-than, so firmware dated exactly kRangeFieldsFrom already
        // takes its range through the record.
        if (ctx_.memoryValues().FirmwareDate < kRangeFieldsFrom)
            writeRangeByHart(kept);
        else
            writeRangeToMemory(kept);
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::writeRangeByHart(bool guarded) {
    UiRecipeExchange view(ctx_.windows(), *txtNote, [this](RecipeValue value) {
        SetBackColor(value == RecipeValue::Unit ? static_cast<QWidget&>(*cmbUnits) : LinearBox(*this, value),
                     ColorWritten);
    });
    const RangeOutcome outcome =
        WriteRangeByCommands(ctx_, NumberOf(*txtLowerRange), NumberOf(*txtUpperRange), guarded, view);
    if (outcome == RangeOutcome::Protected) {
        // The boxes go back to the transmitter's range.
        const PrimaryOutputInfo& out = ctx_.live().PrimaryOutputInfo;
        const QChar sep = ctx_.locale().decimalSeparator;
        txtLowerRange->setText(SingleText(out.LowerRangeValue, sep));
        txtUpperRange->setText(SingleText(out.UpperRangeValue, sep));
        txtNote->setText("!!");
        SetBackColor(*txtNote, ColorResponseIdle);
    }
}

void frmUserfunc::writeRangeToMemory(bool guarded) {
    const std::optional<std::int32_t> record = writtenRecord();
    if (!record) return;
    const std::int32_t base = *record;
    txtNote->setText("Downloading range values to the transmitter...");
    if (guarded) return;

    // Offset and gain start as absent and are filled in just when their frame is shown, so the
    // texts of a hidden frame are not handed to the write.
    RangeRecordValues values{NumberOf(*txtLowerRange), NumberOf(*txtUpperRange), std::nullopt};
    if (!freLinearTFRecipeOffsetGain->isHidden())
        values.offsetGain = std::pair{NumberOf(*txtRecipeOffset_Linear), NumberOf(*txtRecipeGain_Linear)};
    std::function<QString()> unitStep;
    // isEnabledTo(this) leaves the window's own state out of the answer. A list that
    // showLinearRecipe disabled for a fixed unit gets no unit step, while a window disabled for
    // the moment does not drop the step.
    if (cmbUnits_Linear->isEnabledTo(this)) {
        // Runs when WriteRangeToRecord calls it, hence base is captured by value. The unit code is
        // fetched after CheckUnitsMask, so that a change made there counts. An empty string means
        // nothing to report; code -1 names the unit as failed.
        unitStep = [this, base] {
            CheckUnitsMask(-1);
            const std::int16_t unit = ctx_.live().PrimaryOutputInfo.RangeUnitsCode;
            WriteRecipeUnit(unit, base, -1);
            return unit == -1 ? QString("the unit (no unit code)") : QString();
        };
    }
    UiRecipeExchange view(ctx_.windows(), *txtNote,
                          [this](RecipeValue value) { SetBackColor(LinearBox(*this, value), ColorWritten); });
    if (const QString failed = WriteRangeToRecord(ctx_, base, values, view, unitStep); !failed.isEmpty())
        txtNote->setText(failed);
}

void frmUserfunc::cmdWOG_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        // Only numbers are written; a box without one shows "?".
        if (!AllNumbers(std::array{txtRecipeOffset, txtRecipeGain})) return;
        if (NumberOf(*txtRecipeGain) == 0.0f) {
            ctx_.dialogs().message({ctx_.text(kGainZeroTitle), ctx_.text(kGainZeroText),
                                    platform::MsgButtons::Ok, platform::MsgIcon::Critical});
            return;
        }
        txtNote->setText("-");
        TestRunning = 0;
        SetBackColor(*txtRecipeOffset, ColorBusy);
        SetBackColor(*txtRecipeGain, ColorBusy);
        const std::optional<std::int32_t> record = writtenRecord();
        if (!record) return;
        const float offset = NumberOf(*txtRecipeOffset), gain = NumberOf(*txtRecipeGain);
        UiRecipeExchange view(ctx_.windows(), *txtNote, [this](RecipeValue value) {
            SetBackColor(value == RecipeValue::Offset ? *txtRecipeOffset : *txtRecipeGain, WindowBackground);
        });
        const OffsetGainWrite written = WriteOffsetGain(ctx_, *record, offset, gain, view);
        // Each copy follows its own result: if the offset is written and the gain fails,
        // CurrentCalibOffset takes the new value and CurrentCalibGain keeps the old one.
        if (written.offset == hart::SUCCESS) CurrentCalibOffset = offset;
        if (written.gain == hart::SUCCESS) CurrentCalibGain = gain;
        // Applies the table with the new values and decides afresh whether Download is on, which
        // typing in these boxes had turned off.
        cmdAccept_Click();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::cmdWriteRecipeName_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        // Created after the question, so it does not cover the user's answer. It lives to the end
        // of the try block and is gone before the catch shows its message.
        const BusyPointer hourglass;
        const std::optional<std::int32_t> record = writtenRecord();
        if (!record) return;
        UiRecipeExchange view(ctx_.windows(), *txtNote, [this](RecipeValue) {
            txtRecipeName->clear();
            SetBackColor(*txtRecipeName, ColorWritten);
        });
        // text() hands over a copy of the typed name before the call begins, so the callback may
        // empty the box without losing it. What appears afterwards is the name read back, not the
        // typed one.
        if (const auto name =
                WriteRecipeName(ctx_, *record + RecipeOffset::RecipeName, txtRecipeName->text(), view)) {
            txtRecipeName->setText(TransmitterText(*name));
            SetBackColor(*txtRecipeName, White);
        } else {
            // Nothing read back: the box stays empty and the note says why.
            SetBackColor(*txtRecipeName, ColorBusy);
            txtNote->setText("The name could not be read back.");
            SetBackColor(*txtNote, ColorBusy);
        }
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}
