// The recipe window's single writes: the range (with offset, gain and unit) of the linear view,
// the offset and gain of the point table, and the recipe name, each into the shown recipe's
// record; transmitters older than the range fields take the linear range through commands.

#include "common/NumberText.h"
#include "common/RuntimeError.h"
#include "configwin/BasicConfigLink.h"
#include "configwin/WriteTries.h"
#include "image/DeviceExchange.h"
#include "link/DeviceMemoryValues.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeDownload.h"
#include "recipe/RecipeUpload.h"
#include "recipe/UiRecipeBoxes.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

using namespace FieldColour;

constexpr std::int32_t kRangeFieldsFrom = 20091223;
constexpr int kGainZeroText = 1133, kGainZeroTitle = 1134;
const char* const kProtectedText = "No access to transmitter. Write protect is set = ON";

// The text of the box that tells why command 35 refused the range.
QString RangeRefusal(HartResult r) {
    switch (r) {
        case hart::IN_WRITE_PROTECT_MODE: return kProtectedText;
        case hart::SPAN_TOO_SMALL: return "Span Too Low";
        case hart::BOTH_RANGE_VALUES_OUT_OF_LIMITS:
        case hart::LOWER_RANGE_VALUE_TOO_HIGH:
        case hart::UPPER_RANGE_VALUE_TOO_HIGH: return "Range values out of limits";
        case hart::LOWER_RANGE_VALUE_TOO_LOW: return "Range Lower Value Too Low";
        default: return QString();
    }
}

// A curve recipe of the maker's or NORLAN's transmitters keeps its range.
bool RangeGuarded(const LiveDeviceData& live) {
    const int tf = live.PrimaryOutputInfo.TransferFunctionCode;
    return TakesMakersCommands(live) && (tf == 4 || tf == 5 || tf == 244 || tf == 245);
}

}  // namespace

void frmUserfunc::cmdWriteRange_Click() {
    Measuring = 0;
    txtPreUnit->setText("-");
    const std::array<QLineEdit*, 4> boxes{txtLowerRange, txtUpperRange, txtRecipeOffset_Linear, txtRecipeGain_Linear};
    for (QLineEdit* box : boxes) SetBackColor(*box, White);
    txtNote->setText("Downloading range settings...");
    SetBackColor(*txtNote, ColorBusy);
    const bool offsetGainShown = !freLinearTFRecipeOffsetGain->isHidden();
    const bool checked = std::none_of(boxes.begin(), boxes.end(), [](QLineEdit* b) { return b->text().isEmpty(); }) &&
                         AllNumbers(std::array{txtLowerRange, txtUpperRange}) &&
                         (!offsetGainShown || AllNumbers(std::array{txtRecipeOffset_Linear, txtRecipeGain_Linear}));
    if (!checked) {
        txtNote->setText("!!");
        SetBackColor(*txtNote, ColorResponseIdle);
        return;
    }
    const bool guarded = RangeGuarded(ctx_.live());
    try {
        if (ctx_.memoryValues().FirmwareDate < kRangeFieldsFrom)
            writeRangeByHart(guarded);
        else
            writeRangeToMemory(guarded);
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::writeRangeByHart(bool guarded) {
    PrimaryOutputInfo& out = ctx_.live().PrimaryOutputInfo;
    out.TransferFunctionCode = 0;
    ctx_.comm().haCommand(47);
    out.RangeUnitsCode = 240;
    HartResult unit = hart::SUCCESS;
    for (int attempt = 0; attempt < 3; ++attempt) {
        unit = ctx_.comm().haCommand(44);
        if (unit == hart::SUCCESS) {
            SetBackColor(*cmbUnits, ColorWritten);
            break;
        }
        if (unit == hart::IN_WRITE_PROTECT_MODE) {
            // The boxes go back to the transmitter's range.
            ShowProtectNote(ctx_, "No access to transmitter. Write protect is set: 'ON' ");
            ctx_.comm().haCommand(15);
            const QChar sep = ctx_.locale().decimalSeparator;
            txtLowerRange->setText(SingleText(out.LowerRangeValue, sep));
            txtUpperRange->setText(SingleText(out.UpperRangeValue, sep));
            txtNote->setText("!!");
            SetBackColor(*txtNote, ColorResponseIdle);
            return;
        }
        txtNote->setText("Wait.");
        ctx_.state().DelaySecs = 1;
        WaitSeconds(ctx_);
        txtNote->setText("Wait..");
    }
    out.LowerRangeValue = NumberOf(*txtLowerRange);
    out.UpperRangeValue = NumberOf(*txtUpperRange);
    txtNote->setText("Downloading range values to the transmitter...");
    if (guarded) return;
    const HartResult r = ctx_.comm().haCommand(35);
    if (r != hart::SUCCESS) {
        ShowProtectNote(ctx_, RangeRefusal(r));
        return;
    }
    SetBackColor(*txtLowerRange, ColorWritten);
    SetBackColor(*txtUpperRange, ColorWritten);
    txtNote->setText("Wait, new reading, status: 0");
    ctx_.state().DelaySecs = 1;
    WaitSeconds(ctx_);
    // The range went in, the unit did not: the note says so rather than "Ok".
    txtNote->setText(unit == hart::SUCCESS ? QString("Ok") : QString("Unit not written (result %1).").arg(unit));
}

void frmUserfunc::writeRangeToMemory(bool guarded) {
    const std::optional<std::int32_t> record = writtenRecord();
    if (!record) return;
    const std::int32_t base = *record;
    txtNote->setText("Downloading range values to the transmitter...");
    if (guarded) return;

    QString failed;  // the first value not written
    // A failed write gets its box; a written value its colour, then the pause for the transmitter.
    const auto write = [&](QLineEdit& box, std::int32_t offset, const QString& what, const QString& refusal) {
        const HartResult r = WriteRecordFloat(ctx_, base + offset, NumberOf(box));
        if (r != hart::SUCCESS) {
            ShowProtectNote(ctx_, r == hart::IN_WRITE_PROTECT_MODE ? QString(kProtectedText) : refusal);
            if (failed.isEmpty()) failed = QString("%1 (result %2)").arg(what).arg(r);
            return false;
        }
        SetBackColor(box, ColorWritten);
        txtNote->setText("Wait, new reading, status: 0");
        ctx_.state().DelaySecs = 1;
        WaitSeconds(ctx_);
        txtNote->setText("Ok");
        return true;
    };
    const QString rangeRefused = "Unable to set the range with given values. Please check and try again.";
    write(*txtLowerRange, RecipeOffset::LowerRangeValue, "the lower range value", rangeRefused);
    write(*txtUpperRange, RecipeOffset::UpperRangeValue, "the upper range value", rangeRefused);
    if (cmbUnits_Linear->isEnabledTo(this)) {
        CheckUnitsMask(-1);
        const std::int16_t unit = ctx_.live().PrimaryOutputInfo.RangeUnitsCode;
        WriteRecipeUnit(unit, base, -1);
        if (unit == -1 && failed.isEmpty()) failed = "the unit (no unit code)";
    }
    if (!freLinearTFRecipeOffsetGain->isHidden()) {
        if (NumberOf(*txtRecipeGain_Linear) == 0.0f) {
            ctx_.dialogs().message({ctx_.text(kGainZeroTitle), ctx_.text(kGainZeroText),
                                    platform::MsgButtons::Ok, platform::MsgIcon::Critical});
            if (failed.isEmpty()) failed = "the offset and the gain (a gain of 0)";
        } else {
            write(*txtRecipeOffset_Linear, RecipeOffset::OffsetValue, "the offset",
                  "Unable to set the offset. Please check and try again.");
            // The gain is the last value: a refused gain ends the action with the summary below.
            write(*txtRecipeGain_Linear, RecipeOffset::GainValue, "the gain",
                  "Unable to set the gain. Please check and try again.");
        }
    }
    if (!failed.isEmpty()) txtNote->setText("Not written: " + failed + ".");
}

void frmUserfunc::cmdWOG_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        // Only numbers are written; a box without one shows "?".
        if (!AllNumbers(std::array{txtRecipeOffset, txtRecipeGain})) return;
        if (NumberOf(*txtRecipeGain) == 0.0f) {
            ctx_.dialogs().message({ctx_.text(kGainZeroTitle), ctx_.text(kGainZeroText), platform::MsgButtons::Ok,
                                    platform::MsgIcon::Critical});
            return;
        }
        txtNote->setText("-");
        TestRunning = 0;
        SetBackColor(*txtRecipeOffset, ColorBusy);
        SetBackColor(*txtRecipeGain, ColorBusy);
        const std::optional<std::int32_t> record = writtenRecord();
        if (!record) return;
        const std::int32_t base = *record;
        const float offset = NumberOf(*txtRecipeOffset), gain = NumberOf(*txtRecipeGain);
        if (WriteRecordFloat(ctx_, base + RecipeOffset::OffsetValue, offset) == hart::SUCCESS) {
            SetBackColor(*txtRecipeOffset, WindowBackground);
            CurrentCalibOffset = offset;
        }
        if (WriteRecordFloat(ctx_, base + RecipeOffset::GainValue, gain) == hart::SUCCESS) {
            SetBackColor(*txtRecipeGain, WindowBackground);
            CurrentCalibGain = gain;
        }
        cmdAccept_Click();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmUserfunc::cmdWriteRecipeName_Click() {
    try {
        if (AskStopRunningWindows(ctx_)) return;
        const BusyPointer hourglass;
        const std::optional<std::int32_t> record = writtenRecord();
        if (!record) return;
        const std::int32_t base = *record + RecipeOffset::RecipeName;
        WriteRecordName(ctx_, base, txtRecipeName->text());
        ctx_.state().DelaySecs = 1;
        WaitSeconds(ctx_);
        txtRecipeName->clear();
        SetBackColor(*txtRecipeName, ColorWritten);
        LinkWatch watch;
        if (const auto name = ReadMemoryBlock(ctx_, MemArea::Config, base, 1, 8, watch); name && name->size() >= 8) {
            txtRecipeName->setText(TransmitterText(name->first(8)));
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
