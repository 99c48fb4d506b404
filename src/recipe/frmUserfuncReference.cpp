// The recipe window's one-reference calibration: the reference measured (or typed) in FU, and
// Ready, which builds a three-point recipe around it from the display value and the two
// deviations. The measurement reads the live FU value one read per event-loop pass.

#include "common/ByteOrder.h"
#include "common/NumberText.h"
#include "image/DeviceExchange.h"
#include "link/MemoryMap.h"
#include "program/ProgramContext.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiFieldColours.h"

namespace {

using namespace TableColour;

constexpr int kPrimaryOutputInfo = 15;

}  // namespace

void frmUserfunc::cmdMeasReference_Click() {
    if (Measuring == -1) {
        Measuring = 0;
        cmdMeasReference->setText("Start ");
        txtNote->clear();
    } else {
        Measuring = -1;
        cmdMeasReference->setText("Stop ");
    }
    LinkWatch watch;
    if (SendCommand(ctx_, kPrimaryOutputInfo, watch) == hart::SUCCESS) {
        SetBackColor(*txtNote, Yellow);
        txtNote->setText("HART Ok...");
    } else {
        txtNote->setText("Error on reading URV/LRV:");
    }
    if (Measuring == -1) {
        const int run = ++referenceRun_;
        ctx_.clock().startTimer(0, this, [this, run] { referenceStep(run); });
    } else {
        txtNote->clear();
    }
}

// One pass of the measurement: a read of the live FU value, then the next pass from the event
// loop, until Measuring is cleared (by the button, by Close, or by another of the window's
// actions).
void frmUserfunc::referenceStep(int run) {
    if (run != referenceRun_) return;
    if (Measuring != -1) {
        txtNote->clear();
        return;
    }
    setApplyEnabled(false);
    setDownloadEnabled(false);
    LinkWatch watch;
    const auto bytes = ReadMemoryBlock(ctx_, Mem::LiveFuValue.area, Mem::LiveFuValue.address, 4, 1, watch);
    if (bytes) {
        txtReference->setText(MeasuredValueText(bytes::GetFloatLE(*bytes), ctx_.locale().decimalSeparator));
        SetBackColor(*txtReference, Yellow);
        txtNote->setText("Reading value... ");
    } else {
        txtReference->setText("?");
        txtNote->setText("Error reading value... ");
    }
    ctx_.clock().startTimer(0, this, [this, run] { referenceStep(run); });
}

void frmUserfunc::cmdReady_Click() {
    txtRecipeOffset->setText("0");
    txtRecipeGain->setText("1");
    txtNote->clear();
    for (QLineEdit* box : {txtReference, txtMinusPro, txtPlusPro}) SetBackColor(*box, WindowBackground);
    const QChar sep = ctx_.locale().decimalSeparator;
    const auto number = [sep](QLineEdit* box) -> std::optional<float> {
        const std::optional<float> value = SingleOfBox(box->text().trimmed(), sep);
        if (!value) {
            box->setText("?");
            SetBackColor(*box, Yellow);
        }
        return value;
    };
    const std::optional<float> reference = number(txtReference);
    if (!reference) return;
    if (!ReferenceInLimits(*reference)) {
        ctx_.dialogs().message({QString(), "Reference FU-value out of limits (100 to 10000). "});
        return;
    }
    std::optional<float> minus, plus, display;
    if (!(minus = number(txtMinusPro)) || !(plus = number(txtPlusPro)) || !(display = number(txtMidDisplay)))
        return;
    const ReferenceEnds ends = ReferenceEndsOf(*reference, *minus, *plus, *display);
    txtMinusAD->setText(SingleText(ends.minusFu, sep));
    txtPlusAD->setText(SingleText(ends.plusFu, sep));
    txtMinusDisplay->setText(SingleText(ends.minusDisplay, sep));
    txtPlusDisplay->setText(SingleText(ends.plusDisplay, sep));
    const std::pair<QLineEdit*, QLineEdit*> rows[] = {
        {txtMinusAD, txtMinusDisplay}, {txtReference, txtMidDisplay}, {txtPlusAD, txtPlusDisplay}};
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        txtCons[r]->setText(rows[r].first->text());
        txtOffset[r]->setText(rows[r].second->text());
    }
    cmdAccept->show();
    cmdWriteTr->show();
    setApplyEnabled(true);
    setDownloadEnabled(true);
    fraTablecover->hide();
    cmdAccept_Click();
}
