// The recipe window's plot: the views of the applied table and the output bars, drawn into the
// pictures' item lists and painted by the window.

#include "program/ProgramContext.h"
#include "recipe/RecipeWindowValues.h"
#include "recipe/UiTwipsPainter.h"
#include "recipe/frmUserfunc.h"

// Ties each plot widget to its own item list at a fixed logical size. The drawing methods below
// only change those lists, and the widgets show the result at their next paint, so a change to a
// list has to be followed by update(), as repaintPlot() does for the main picture.
void frmUserfunc::installPlotPainters() {
    new TwipsPainter(*Picture1, plotPicture, QSizeF(kPlotPictureWidth, kPlotPictureHeight));
    for (std::size_t i = 0; i < pctOutput.size(); ++i)
        new TwipsPainter(*pctOutput[i], outputPictures[i], QSizeF(kOutputBarWidth, kPlotPictureHeight));
}

CurveInput frmUserfunc::curveInput() const {
    const QChar sep = ctx_.locale().decimalSeparator;
    // Text that gives no number falls back to offset 0 and gain 1, the same pair cmdReady_Click
    // enters, so a half-typed box does not stop the drawing.
    return {*this,
            *this,
            SingleOfBox(txtRecipeOffset->text().trimmed(), sep).value_or(0.0f),
            SingleOfBox(txtRecipeGain->text().trimmed(), sep).value_or(1.0f),
            SortDirection,
            sep};
}

void frmUserfunc::repaintPlot() {
    Picture1->update();
}

void frmUserfunc::clearPlot() {
    plotPicture.clear(kPlotPictureWidth, kPlotPictureHeight);
    repaintPlot();
}

// Shared ending of a refused plot. The picture is repainted before the message opens, so it is
// already up to date behind the dialog. Only the Unusable result sets curveUnusable_; another
// refusal leaves it false but still reports the error.
void frmUserfunc::refuseCurve(recipeplot::PlotCheck check) {
    repaintPlot();
    curveUnusable_ = check == recipeplot::PlotCheck::Unusable;
    ctx_.dialogs().message({"Calculation error",
                            "Calculation not possible with these parameters, please check...",
                            platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    // DrawSpline returns at once while this is not zero, so no spline is drawn after a refusal.
    CalcError = -1;
}

void frmUserfunc::DrawXYZ() {
    // Cleared before the check so that a refusal of an earlier table does not stick to this one.
    curveUnusable_ = false;
    const recipeplot::PlotCheck check = recipeplot::DrawXYZ(*this, curveInput());
    if (check != recipeplot::PlotCheck::Drawable) return refuseCurve(check);
    repaintPlot();
    lblCurrentRecipe->show();
}

void frmUserfunc::DrawXY() {
    curveUnusable_ = false;
    const recipeplot::PlotCheck check = recipeplot::DrawXY(*this, curveInput());
    if (check != recipeplot::PlotCheck::Drawable) return refuseCurve(check);
    repaintPlot();
}

void frmUserfunc::DrawSpline() {
    if (CalcError != 0) return;
    recipeplot::DrawSpline(*this, curveInput());
    repaintPlot();
    lblCurrentRecipe->show();
}

void frmUserfunc::CalcPlotScale() {
    recipeplot::CalcPlotScale(*this, curveInput());
}

void frmUserfunc::PXline() {
    recipeplot::PXline(plotPicture);
    repaintPlot();
}

void frmUserfunc::Spline(std::int16_t mode) {
    recipeplot::Spline(*this, curveInput(), mode);
}

void frmUserfunc::SpInt() {
    recipeplot::SpInt(*this, SortDirection);
}

void frmUserfunc::ShowOutputBarsFrame() {
    lblCap[22]->hide();
    txtmA->hide();
    for (QLineEdit* out : txtOut) out->hide();
    if (cmbCalMode->currentIndex() != kCalModeLinear) freRecipeRangeCover->hide();
    for (QFrame* bar : pctOutput) bar->show();
}

void frmUserfunc::DrawOutputBars() {
    show();
    const QChar sep = ctx_.locale().decimalSeparator;
    // The two range limits are passed on as optional values: a box without a number arrives as no
    // value, not as 0.
    recipeplot::DrawOutputBars(*this, SingleOfBox(txtRecipeLRV->text().trimmed(), sep),
                               SingleOfBox(txtRecipeURV->text().trimmed(), sep));
    for (QFrame* bar : pctOutput) bar->update();
}
