// The recipe window's calibration with samples: the transmitter works out a recipe's offset and
// gain from one or two of its stored lab samples (command 207: start, then fetch the result).
// The wait between start and fetch runs on the clock's timers, so the window stays live.

#include "common/NumberText.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeSampleHistory.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiFieldColours.h"

namespace {

using namespace TableColour;
using platform::MsgButtons;
using platform::MsgIcon;

// Wait before the first fetch and between later ones. The click handler checks the choices, asks
// for confirmation and sends the start; fetchRecipeCal then runs from the timer until it has a
// finished answer, a refusal or no tries left. Both share sampleCal_, which holds the chosen
// samples, the fetch count and whether a calculation is pending.
constexpr std::int64_t kFetchDelayMs = 2000;
// An unfinished calculation is asked for again this many times before the window gives up.
constexpr int kMoreFetches = 5;
constexpr int kNoChoiceText = 1109, kNoChoiceTitle = 1110, kSameSampleText = 1111, kSameSampleTitle = 1112;
constexpr int kResultFirst = 1113, kTitle = 1115, kGainWord = 1117, kOffsetWord = 1118, kUseResult = 1119;
constexpr int kSecondOnly = 1120, kFailed = 1121, kConfirmFirst = 1124, kConfirmOne = 1125,
              kConfirmTitle = 1126;
constexpr int kConfirmSecond = 1127, kConfirmTwo = 1128, kNotWritten = 1132;

}  // namespace

void frmUserfunc::cmdCalibrateRecipeWithSamples_Click() {
    // A click while the transmitter calculates is ignored.
    if (sampleCal_.waiting) return;
    const auto message = [this](int text, int title, MsgIcon icon = MsgIcon::Exclamation) {
        ctx_.dialogs().message({ctx_.text(title), ctx_.text(text), MsgButtons::Ok, icon});
    };
    const int choice0 = cmbRecipeCalSample[0]->currentIndex(),
              choice1 = cmbRecipeCalSample[1]->currentIndex();
    const bool ticked0 = chkRecipeCalSample[0]->isChecked(), ticked1 = chkRecipeCalSample[1]->isChecked();
    // Refuses only when both ticks or both choices are missing. A ticked box without a choice
    // beside an unticked box with one gets past this and is sorted out by sampleOf below.
    if ((!ticked0 && !ticked1) || (choice0 < 0 && choice1 < 0)) {
        message(kNoChoiceText, kNoChoiceTitle);
        setSampleButtonsEnabled(true, false);
        return;
    }
    // Both lists are filled with the same entries in the same order, so equal indexes mean the
    // same sample. Two unset lists (-1 and -1) cannot get here, because the check above has
    // already returned.
    if (choice0 == choice1) {
        message(kSameSampleText, kSameSampleTitle);
        chkRecipeCalSample[1]->setChecked(false);
        setSampleButtonsEnabled(true, false);
        return;
    }
    // The second argument leaves the calibrate button as it is. It stays clickable during the
    // wait, and the waiting flag is what turns a repeated click away.
    setSampleButtonsEnabled(false, false);
    const auto sampleOf = [this](std::size_t k, bool ticked, int choice) -> std::optional<int> {
        if (!ticked || choice < 0) return std::nullopt;
        // The sample comes from the entry's text, not its index, because rows without a lab value
        // are not listed. If Sample 2 is missing, index 2 is "Sample 3".
        return SampleIndexOfEntry(cmbRecipeCalSample[k]->itemText(choice));
    };
    const std::optional<int> first = sampleOf(0, ticked0, choice0), second = sampleOf(1, ticked1, choice1);
    txtNote->clear();
    if (second && !first) {
        txtNote->setText("!!");
        message(kSecondOnly, kTitle);
        setSampleButtonsEnabled(true, false);
        return;
    }
    // Reached when a box is ticked but its list has no choice, and no second sample is given
    // either.
    if (!first) {
        setSampleButtonsEnabled(true, false);
        return;
    }
    // Filled before the question because sendRecipeCal takes both samples from here. The waiting
    // flag stays false until the start has been accepted.
    sampleCal_ = {false, *first, second.value_or(kOneSample), 0};
    if (!ConfirmSampleCalibration(sampleCal_.first, sampleCal_.second)) {
        txtNote->setText("Function aborted!");
        setSampleButtonsEnabled(true, false);
        return;
    }
    {
        const BusyPointer hourglass;
        txtNote->setText("Calculating...");
        // On failure sendRecipeCal has already shown the reason and enabled the buttons again, so
        // nothing is left to undo here.
        if (!sendRecipeCal(kRecipeCalStart)) return;
    }
    sampleCal_.waiting = true;
    ctx_.clock().startTimer(kFetchDelayMs, this, [this] { fetchRecipeCal(); });
}

bool frmUserfunc::ConfirmSampleCalibration(int first, int second) {
    // Looks the value up for the recipe instead of copying the table's box, which may hold an edit
    // that was not downloaded. The busy pointer lasts only for the lookup and is gone before the
    // question opens.
    const auto labValue = [this](int sample) {
        const BusyPointer hourglass;
        const std::optional<int> recipe = sampleRecipe();
        return recipe ? ReadSampleLabValue(ctx_, *recipe, sample) : QString();
    };
    const QString unit = txtOffsUnit[3]->text();
    QString question = ctx_.text(kConfirmFirst) + labValue(first) + unit + " ";
    if (second == kOneSample)
        question += ctx_.text(kConfirmOne);
    else
        question += ctx_.text(kConfirmSecond) + labValue(second) + unit + " " + ctx_.text(kConfirmTwo);
    return ctx_.dialogs().message({ctx_.text(kConfirmTitle), question, MsgButtons::YesNo,
                                   MsgIcon::Question}) == platform::MsgResult::Yes;
}

// One exchange of the calculation; none, with the box saying why, when it failed or the
// transmitter refused the request.
std::optional<RecipeCalAnswer> frmUserfunc::sendRecipeCal(int action) {
    const RecipeCalAnswer answer =
        RequestRecipeCal(ctx_, action, ShownRecipe, sampleCal_.first, sampleCal_.second);
    const std::optional<QString> why = answer.refusal();
    if (!why) return answer;
    // Ends the wait, so a new click is accepted and a fetch that still fires returns at once.
    sampleCal_.waiting = false;
    txtNote->setText("!!");
    ctx_.dialogs().message(
        {ctx_.text(kTitle), ctx_.text(kFailed) + *why, MsgButtons::Ok, MsgIcon::Exclamation});
    setSampleButtonsEnabled(true, false);
    return std::nullopt;
}

void frmUserfunc::fetchRecipeCal() {
    if (!sampleCal_.waiting) return;
    ++sampleCal_.fetches;
    std::optional<RecipeCalAnswer> answer;
    {
        const BusyPointer hourglass;
        answer = sendRecipeCal(kRecipeCalFetch);
        if (!answer) return;
    }
    // Until the calculation is finished the window asks again.
    if (!answer->finished()) {
        // The count already includes this fetch. Fetches 1 to 5 each arm another timer and the
        // sixth gives up, so the window waits at least 12 seconds after the start.
        if (sampleCal_.fetches <= kMoreFetches) {
            ctx_.clock().startTimer(kFetchDelayMs, this, [this] { fetchRecipeCal(); });
            return;
        }
        sampleCal_.waiting = false;
        txtNote->setText("Calculation not finished");
        SetBackColor(*txtNote, Yellow);
        setSampleButtonsEnabled(true, false);
        return;
    }
    sampleCal_.waiting = false;
    txtNote->clear();
    const QChar sep = ctx_.locale().decimalSeparator;
    // Formatted once, so the message and the recipe boxes show the same digits.
    const QString offset = SingleText(answer->offset, sep), gain = SingleText(answer->gain, sep);
    ctx_.dialogs().message({ctx_.text(kTitle),
                            ctx_.text(kResultFirst) + QString::number(ShownRecipe) + ctx_.text(kOffsetWord) +
                                offset + ctx_.text(kGainWord) + gain,
                            MsgButtons::Ok, MsgIcon::Information});
    const platform::MsgResult use = ctx_.dialogs().message(
        {ctx_.text(kTitle), ctx_.text(kUseResult), MsgButtons::OkCancel, MsgIcon::Information});
    if (use == platform::MsgResult::Ok) {
        cmdReturn->setEnabled(true);
        // Return closes the sample view and runs cmdRead_Click. Offset and gain are entered only
        // after it, since that read could otherwise replace them, and Accept then works on the new
        // pair.
        cmdReturn_Click();
        txtRecipeOffset->setText(offset);
        txtRecipeGain->setText(gain);
        cmdAccept_Click();
        SetBackColor(*txtRecipeOffset, Yellow);
        SetBackColor(*txtRecipeGain, Yellow);
        txtNote->setText(ctx_.text(kNotWritten));
    }
    setSampleButtonsEnabled(true, false);
}
