// The recipe window's controls and their places: the recipe bar on top, the point table on
// the left, the plot on the right, the calculation-mode panels below the plot, the note line
// and the buttons at the bottom.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "recipe/UiTwipsPainter.h"
#include "recipe/frmUserfunc.h"
#include "ui/UiFieldColours.h"
#include "ui/UiGridAxis.h"

namespace {

constexpr int kTwipsPerPixel = 15;
// Both divisions are whole: 8175 / 15 = 545 and 4680 / 15 = 312 pixels. They are integer
// divisions, so a size that is no multiple of 15 would lose its fraction.
constexpr int kPlotWidth = 8175 / kTwipsPerPixel, kPlotHeight = 4680 / kTwipsPerPixel;

// Hands the object back with its own type, so a control can be created, named, stored in its
// member and put in a layout within one expression.
template <class T>
T* Named(T* object, const QString& name) {
    object->setObjectName(name);
    return object;
}

// Builds the object name of one element of an array: "txtCons" and 3 give "txtCons(3)". Whoever
// looks a control up by name depends on this form.
QString Indexed(const char* name, int index) {
    return QString("%1(%2)").arg(name).arg(index);
}

// Gives only the shape and the name; the caller has to place the rule in a layout or hide it.
QFrame* Line(QWidget* parent, const QString& name, QFrame::Shape shape) {
    auto* line = Named(new QFrame(parent), name);
    line->setFrameShape(shape);
    return line;
}

}  // namespace

// Runs at the start of build, which hangs the finished bar on the window's layout as its last
// stage. The bar and its menus own the entries they create; the members merely point at them.
void frmUserfunc::buildMenus() {
    menuBar = Named(new QMenuBar(this), "menuBar");
    mnuMenu = Named(menuBar->addMenu("Menu"), "mnuMenu");
    mnuApply = Named(mnuMenu->addAction("Apply"), "mnuApply");
    mnuLine1 = Named(mnuMenu->addSeparator(), "mnuLine1");
    mnuDownload = Named(mnuMenu->addAction("Download"), "mnuDownload");
    mnuLine2 = Named(mnuMenu->addSeparator(), "mnuLine2");
    mnuTest = Named(mnuMenu->addAction("Test..."), "mnuTest");
    mnuLine4 = Named(mnuMenu->addSeparator(), "mnuLine4");
    mnuExit = Named(mnuMenu->addAction("Exit..."), "mnuExit");
    mnuDisplayMode2 = Named(menuBar->addMenu("Display mode settings"), "mnuDisplayMode2");
    // The texts count from 0 and the entries from 1, so entry i takes modes[i - 1]:
    // mnuDisplayMode2List(1) shows "1: PV1". Slot 0 of the member array is not filled here.
    const char* modes[] = {"1: PV1", "2: PV1 (10sec) + PV2 (4sec)", "3: PV1 (4sec) + PV2 (10sec)", "4: PV2"};
    for (int i = 1; i <= 4; ++i)
        mnuDisplayMode2List[std::size_t(i)] =
            Named(mnuDisplayMode2->addAction(modes[i - 1]), Indexed("mnuDisplayMode2List", i));
    // An action placed directly on the bar, without a menu beneath it: a click on the title
    // triggers it.
    mnuViewAndEditSamples =
        Named(menuBar->addAction("View / Edit sample history (Consistency)"), "mnuViewAndEditSamples");
}

// Creates the controls group by group and joins the groups under one root layout at the end. It is
// meant to run once for a window: a second run would point the members at a second set of
// controls, and Qt refuses a second layout on the same widget. The members it fills must not be
// used before it has run.
void frmUserfunc::build() {
    const auto label = [](QWidget* parent, const QString& name, const QString& text) {
        return Named(new QLabel(text, parent), name);
    };
    // The index is the caption's identity, not its position on the window: the numbers below
    // follow no order. Each may be used once, since a second use would overwrite the pointer to
    // the first caption.
    const auto cap = [&](QWidget* parent, int index, const QString& text) {
        return lblCap[std::size_t(index)] = label(parent, Indexed("lblCap", index), text);
    };
    const auto edit = [](QWidget* parent, const QString& name, const QString& text = QString()) {
        return Named(new QLineEdit(text, parent), name);
    };
    const auto button = [](QWidget* parent, const QString& name, const QString& text) {
        return Named(new QPushButton(text, parent), name);
    };
    const auto list = [](QWidget* parent, const QString& name) { return Named(new QComboBox(parent), name); };
    const auto frame = [](QWidget* parent, const QString& name, const QString& title) {
        return Named(new QGroupBox(title, parent), name);
    };

    buildMenus();

    // The recipe bar.
    auto* bar = new QGridLayout;
    // Captions stand in row 0 and their controls below them in row 1. The member is assigned
    // inside the call that places the control, so the two cannot drift apart.
    bar->addWidget(cap(this, 24, "Recipe selection"), 0, 0);
    bar->addWidget(cmbRecipeControl = list(this, "cmbRecipeControl"), 1, 0);
    bar->addWidget(cap(this, 25, "Recipe name"), 0, 1);
    bar->addWidget(txtRecipeName = edit(this, "txtRecipeName"), 1, 1);
    // The limit also applies to text set by the program: QLineEdit cuts anything longer to 8
    // characters.
    txtRecipeName->setMaxLength(8);
    bar->addWidget(cmdWriteRecipeName = button(this, "cmdWriteRecipeName", "Write"), 1, 2);
    bar->addWidget(cap(this, 17, "Transfer function"), 0, 3);
    bar->addWidget(cmbCalMode = list(this, "cmbCalMode"), 1, 3);
    bar->addWidget(cmdRead = button(this, "cmdRead", "&Upload values from transmitter"), 1, 4);
    // Only the columns of the two lists stretch, with equal weight, so they share the spare width
    // while the name box and the buttons keep theirs.
    bar->setColumnStretch(0, 2);
    bar->setColumnStretch(3, 2);

    // The point table, with the cover that hides it outside the point-table mode.
    auto* tablePage = new QWidget(this);
    auto* table = new QGridLayout(tablePage);
    // The page is a widget with a layout of its own; without this its margins would be added to
    // the window's and set the table in from the boxes below it.
    table->setContentsMargins(0, 0, 0, 0);
    table->setVerticalSpacing(1);
    // The counter goes down the table, and `row++` stands in the last call of each line. A control
    // added to a line must come before that call, or it lands one row lower.
    int row = 0;
    table->addWidget(cap(tablePage, 19, "Sample points"), row, 0, 1, 2);
    table->addWidget(cmbPoints = list(tablePage, "cmbPoints"), row, 2);
    table->addWidget(txtUserPoint = edit(tablePage, "txtUserPoint"), row++, 3);
    table->addWidget(cmbLinFunc = list(tablePage, "cmbLinFunc"), row, 0, 1, 2);
    // Both buttons have the page as parent, which is what makes Qt treat them as alternatives:
    // checking one clears the other. Another radio button put directly on this page would join the
    // same choice.
    Option1[0] = Named(new QRadioButton("Low To High", tablePage), "Option1(0)");
    Option1[1] = Named(new QRadioButton("High to Low", tablePage), "Option1(1)");
    Option1[0]->setChecked(true);
    table->addWidget(Option1[0], row, 2);
    // Across the output column and the one of the Del buttons, which hold nothing in this row: the
    // output column, hidden for consistency recipes, takes no more room than its boxes then.
    table->addWidget(Option1[1], row++, 3, 1, 2);
    table->addWidget(cap(tablePage, 34, "Measured"), row, 1);
    table->addWidget(cap(tablePage, 20, "Display value"), row, 2);
    table->addWidget(cap(tablePage, 22, "Output"), row++, 3);
    table->addWidget(cap(tablePage, 26, "value"), row, 1);
    table->addWidget(cap(tablePage, 23, "Unit"), row++, 0);
    table->addWidget(txtPreUnit = edit(tablePage, "txtPreUnit", "FU"), row, 1);
    table->addWidget(txtUserUnit = edit(tablePage, "txtUserUnit", "-"), row, 2);
    table->addWidget(txtmA = edit(tablePage, "txtmA", "mA"), row++, 3);
    // Kept because the loop moves `row` on and the cover needs the start. The header takes rows 0
    // to 4, so this is 5.
    const int firstRow = row;
    // Names count from 0 and the button texts from 1: for r = 3 the boxes are txtCons(3),
    // txtOffset(3) and txtOut(3), the button reads "Meas.4", and all stand in grid row 8.
    for (int r = 0; r < kRows; ++r, ++row) {
        const auto i = std::size_t(r);
        table->addWidget(
            cmdMeasure[i] = button(tablePage, Indexed("cmdMeasure", r), QString("Meas.%1").arg(r + 1)), row,
            0);
        table->addWidget(txtCons[i] = edit(tablePage, Indexed("txtCons", r)), row, 1);
        table->addWidget(txtOffset[i] = edit(tablePage, Indexed("txtOffset", r)), row, 2);
        table->addWidget(txtOut[i] = edit(tablePage, Indexed("txtOut", r)), row, 3);
        // Read-only bars typing alone; the program can still set the text.
        txtOut[i]->setReadOnly(true);
        table->addWidget(cmdDel[i] = button(tablePage, Indexed("cmdDel", r), "Del"), row, 4);
    }
    // Shares the grid cells of the point rows and spans all five columns. It is created after the
    // controls under it, which puts it above them in the stacking order, and its filled background
    // is what hides them. The header rows stay in view.
    fraTablecover = Named(new QFrame(tablePage), "fraTablecover");
    fraTablecover->setAutoFillBackground(true);
    table->addWidget(fraTablecover, firstRow, 0, kRows, 5);

    // The recipe's unit, offset, gain and range.
    auto* recipeBox = new QGridLayout;
    recipeBox->addWidget(cap(this, 27, "Unit selection"), 0, 0);
    recipeBox->addWidget(cmbUnits = list(this, "cmbUnits"), 0, 1);
    recipeBox->addWidget(cap(this, 21, "Range settings"), 1, 0, 1, 3);
    recipeBox->addWidget(cap(this, 28, "Offset (default = 0)"), 2, 0);
    recipeBox->addWidget(txtRecipeOffset = edit(this, "txtRecipeOffset", "0"), 2, 1);
    recipeBox->addWidget(cap(this, 29, "Gain (default = 1)"), 3, 0);
    recipeBox->addWidget(txtRecipeGain = edit(this, "txtRecipeGain", "1"), 3, 1);
    // Slots 0 and 1 of the unit boxes belong here, beside the offset (row 2) and the gain (row 3).
    // Slots 2 and 3 are filled later, in the header of the sample table.
    for (int i = 0; i < 2; ++i)
        recipeBox->addWidget(txtOffsUnit[std::size_t(i)] = edit(this, Indexed("txtOffsUnit", i), "-"), 2 + i,
                             2);
    // Spans rows 2 and 3, as one button serves both the offset and the gain.
    recipeBox->addWidget(cmdWOG = button(this, "cmdWOG", "Write"), 2, 3, 2, 1);
    recipeBox->addWidget(cap(this, 30, "Lower range value (4 mA)"), 4, 0);
    recipeBox->addWidget(txtRecipeLRV = edit(this, "txtRecipeLRV"), 4, 1);
    recipeBox->addWidget(cap(this, 31, "Upper range value (20 mA)"), 5, 0);
    recipeBox->addWidget(txtRecipeURV = edit(this, "txtRecipeURV"), 5, 1);
    // The same method as the table's cover: made after the two range boxes and laid over their
    // rows 4 and 5, so offset, gain and the write button remain visible.
    freRecipeRangeCover = Named(new QFrame(this), "freRecipeRangeCover");
    freRecipeRangeCover->setAutoFillBackground(true);
    recipeBox->addWidget(freRecipeRangeCover, 4, 0, 2, 3);

    auto* left = new QVBoxLayout;
    left->addWidget(tablePage);
    left->addLayout(recipeBox);
    // The stretch takes the spare height, which keeps the table and the boxes together at the top.
    left->addStretch(1);

    // The plot with its axes, and the output bars of consistency recipes.
    auto* plot = new QGridLayout;
    plot->addWidget(Label16 = label(this, "Label16", "Display"), 0, 1);
    plot->addWidget(Label28 = label(this, "Label28", "value"), 0, 2);
    // Label27 serves two purposes: 1 and 3 head the outer columns, and 4 to 14 are the mA figures
    // of the axis below. Slots 0 and 2 are not filled here.
    for (int k : {1, 3}) Label27[std::size_t(k)] = label(this, Indexed("Label27", k), "Output");
    plot->addWidget(Label27[1], 0, 0);
    plot->addWidget(Label27[3], 0, 4);
    // The axes' labels stand on the plot's grid: label k at the height 600 + 360 k of the picture,
    // the top and the bottom grid lines at k 0 and 10. The output bars share the plot's heights.
    Picture1 = Named(new QFrame(this), "Picture1");
    // The fixed size holds the scale of the picture steady: resizing the window moves the plot but
    // does not stretch it.
    Picture1->setFixedSize(kPlotWidth, kPlotHeight);
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setAutoFillBackground(true);
    SetBackColor(*Picture1, FieldColour::White);
    // Captures the pointer and reads the frame's size at each call, so the axes use the same
    // transform as the painter of the picture, whatever size the frame has then.
    const auto toPixels = [picture = Picture1] {
        return TwipsToPixels(picture->size(), QSizeF(kPlotPictureWidth, kPlotPictureHeight));
    };
    auto* mAxis = Named(new GridAxis(*Picture1, toPixels, this), "mAxis");
    auto* percentAxis = Named(new GridAxis(*Picture1, toPixels, this), "percentAxis");
    // Eleven labels a side, one for each grid line. At k = 0 they read 20.0 and 100, at k = 5 they
    // read 12.0 and 50, at k = 10 they read 4.0 and 0. The mA label for k is Label27(4 + k), so
    // the middle one is Label27(9).
    for (int k = 0; k <= 10; ++k) {
        const float y = kPlotTopLine + (kPlotBottomLine - kPlotTopLine) * float(k) / 10;
        auto* mA = Label27[std::size_t(4 + k)] =
            label(this, Indexed("Label27", 4 + k), QString::number(20 - 1.6 * k, 'f', 1));
        // This axis stands left of the plot, so its figures are set against their right edge, next
        // to the frame.
        mA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mAxis->addLabel(mA, y);
        percentAxis->addLabel(
            Label15[std::size_t(k)] = label(this, Indexed("Label15", k), QString::number(100 - 10 * k)), y);
    }
    // The axes, the plot and the bars are all aligned to the top of the same grid row. Centring
    // one of them would shift its heights against the grid lines.
    plot->addWidget(mAxis, 1, 0, Qt::AlignTop);
    plot->addWidget(Picture1, 1, 1, 1, 3, Qt::AlignTop);
    plot->addWidget(percentAxis, 1, 4, Qt::AlignTop);
    // Wide enough for the bars' end labels right of the bar.
    const int barWidth = std::max(40, 2 * (fontMetrics().horizontalAdvance("20.0") + 6));
    for (int i = 0; i < 2; ++i) {
        pctOutput[std::size_t(i)] = Named(new QFrame(this), Indexed("pctOutput", i));
        pctOutput[std::size_t(i)]->setFrameShape(QFrame::Box);
        pctOutput[std::size_t(i)]->setFixedSize(barWidth, kPlotHeight);
        plot->addWidget(pctOutput[std::size_t(i)], 1, 5 + i, Qt::AlignTop);
    }
    plot->addWidget(lblSampleAxis = label(this, "lblSampleAxis", "FU value"), 2, 1, 1, 3, Qt::AlignHCenter);
    // This and the two labels after it are the key to the plot. The colours are named in plain
    // text, so a change to the colours drawn has to be repeated here.
    plot->addWidget(
        LblOGkorjaus = label(this, "LblOGkorjaus", "Red line = Corrected plot using  Offset and Gain values"),
        3, 1, 1, 3);
    plot->addWidget(lblTrendWithoutOffsetAndGain = label(this, "lblTrendWithoutOffsetAndGain",
                                                         "Blue line = Plot without Offset and Gain values"),
                    4, 1, 1, 3);
    plot->addWidget(
        lblCurrentRecipe = label(this, "lblCurrentRecipe", "Black line = Currently active Recipe curve "), 5,
        1, 1, 3);

    // The point-table instructions.
    fra2_16 = frame(this, "fra2_16", QString());
    auto* steps = new QVBoxLayout(fra2_16);
    steps->addWidget(cap(fra2_16, 0, "Calibration with 2...16 points"));
    // The order shown is the order of this array, not of the indexes: caption 18 is the third
    // step, between captions 2 and 3. The step numbers are part of the texts and must be
    // renumbered by hand when a step is added.
    const std::pair<int, const char*> stepTexts[] = {{1, "1. Choose the count of sample points"},
                                                     {2, "2. Measure or give the measured values"},
                                                     {18, "3. Give the display values"},
                                                     {3, "4. Choose interpolation or spline"},
                                                     {4, "5. Apply"},
                                                     {5, "6. Download to the transmitter"}};
    for (const auto& [index, text] : stepTexts) steps->addWidget(cap(fra2_16, index, text));

    // The linear range panel; the sample history is shown inside it.
    fraWithOutSample = frame(this, "fraWithOutSample", QString());
    auto* linear = new QGridLayout(fraWithOutSample);
    linear->addWidget(cap(fraWithOutSample, 43, "Set linear transfer function range values:"), 0, 0, 1, 3);
    linear->addWidget(cap(fraWithOutSample, 42, "Lower range value"), 1, 0);
    linear->addWidget(txtLowerRange = edit(fraWithOutSample, "txtLowerRange"), 1, 1);
    linear->addWidget(cap(fraWithOutSample, 41, "Upper range value"), 2, 0);
    linear->addWidget(txtUpperRange = edit(fraWithOutSample, "txtUpperRange"), 2, 1);
    linear->addWidget(cmbUnits_Linear = list(fraWithOutSample, "cmbUnits_Linear"), 1, 2);
    linear->addWidget(
        cmdWriteRange = button(fraWithOutSample, "cmdWriteRange", "&Download values to transmitter"), 3, 0, 1,
        3);
    // Kept in a frame of its own so that offset and gain can be shown or hidden together without
    // touching the range boxes above.
    freLinearTFRecipeOffsetGain = frame(fraWithOutSample, "freLinearTFRecipeOffsetGain", QString());
    auto* linearOffsetGain = new QGridLayout(freLinearTFRecipeOffsetGain);
    linearOffsetGain->addWidget(cap(freLinearTFRecipeOffsetGain, 36, "Offset (default = 0)"), 0, 0);
    linearOffsetGain->addWidget(
        txtRecipeOffset_Linear = edit(freLinearTFRecipeOffsetGain, "txtRecipeOffset_Linear"), 0, 1);
    linearOffsetGain->addWidget(cap(freLinearTFRecipeOffsetGain, 35, "Gain (default = 1)"), 1, 0);
    linearOffsetGain->addWidget(
        txtRecipeGain_Linear = edit(freLinearTFRecipeOffsetGain, "txtRecipeGain_Linear"), 1, 1);
    linear->addWidget(freLinearTFRecipeOffsetGain, 4, 0, 1, 3);

    // The sample history.
    freSampleView = frame(fraWithOutSample, "freSampleView", "Sample history");
    auto* sampleView = new QGridLayout(freSampleView);
    // The samples get their own frame and grid, so the widths of their six columns do not depend
    // on the buttons underneath.
    freSampleTable = Named(new QFrame(freSampleView), "freSampleTable");
    auto* samples = new QGridLayout(freSampleTable);
    samples->setVerticalSpacing(1);
    samples->addWidget(lblSampleNameHeader = label(freSampleTable, "lblSampleNameHeader", "Sample name"), 0,
                       0);
    samples->addWidget(
        lblDisplayValueHeader = label(freSampleTable, "lblDisplayValueHeader", "Display value"), 0, 1);
    samples->addWidget(
        lblTotalRunTimeHeader = label(freSampleTable, "lblTotalRunTimeHeader", "Run time [hh:mm:ss]"), 0, 2);
    samples->addWidget(lblFUValueHeader = label(freSampleTable, "lblFUValueHeader", "FU value"), 0, 3);
    // Covers two columns, the lab value box and the tick beside it.
    samples->addWidget(lblLabValueHEader = label(freSampleTable, "lblLabValueHEader", "Lab value"), 0, 4, 1,
                       2);
    // The second header row: unit box 2 goes under "Display value" (column 1) and unit box 3 under
    // "Lab value" (column 4).
    for (int i = 2; i <= 3; ++i)
        samples->addWidget(txtOffsUnit[std::size_t(i)] = edit(freSampleTable, Indexed("txtOffsUnit", i), "-"),
                           1, i == 2 ? 1 : 4);
    // Sample n stands in grid row 2 + n, below the two header rows. Sample 0 is the water sample,
    // the others are called by their number: n = 1 is "Sample 1." in row 3.
    for (int n = 0; n < kSamples; ++n) {
        const auto i = std::size_t(n);
        const int r = 2 + n;
        const QString name = n == 0 ? QString("Sample H2O.") : QString("Sample %1.").arg(n);
        samples->addWidget(lblSampHeader[i] = label(freSampleTable, Indexed("lblSampHeader", n), name), r, 0);
        samples->addWidget(lblDisplayValue[i] = label(freSampleTable, Indexed("lblDisplayValue", n), "-"), r,
                           1);
        samples->addWidget(lblRunTimeValue[i] = label(freSampleTable, Indexed("lblRunTimeValue", n), "-"), r,
                           2);
        samples->addWidget(lblFUValue[i] = label(freSampleTable, Indexed("lblFUValue", n), "-"), r, 3);
        samples->addWidget(txtLabValue[i] = edit(freSampleTable, Indexed("txtLabValue", n)), r, 4);
        // The water sample has a tick of its own, so the array of ticks is one behind the other
        // arrays: sample 3 has txtLabValue(3) but chkSample(2). Code that goes from a tick to its
        // row has to add 1.
        QCheckBox* tick =
            n == 0 ? (chkSampleH2O = Named(new QCheckBox(freSampleTable), "chkSampleH2O"))
                   : (chkSample[i - 1] = Named(new QCheckBox(freSampleTable), Indexed("chkSample", n - 1)));
        samples->addWidget(tick, r, 5);
    }
    sampleView->addWidget(freSampleTable, 0, 0, 1, 3);
    sampleView->addWidget(
        cmdReadSampleHistoryFromTransmitter = button(freSampleView, "cmdReadSampleHistoryFromTransmitter",
                                                     "Upload sample history from transmitter"),
        1, 0);
    sampleView->addWidget(
        cmdWriteSampleHistoryToTransmitter = button(freSampleView, "cmdWriteSampleHistoryToTransmitter",
                                                    "Download sample history to transmitter"),
        1, 1);
    sampleView->addWidget(
        lblDeleteSamplesHeader = label(freSampleView, "lblDeleteSamplesHeader", "Delete samples:"), 2, 0);
    sampleView->addWidget(cmbDeleteSample = list(freSampleView, "cmbDeleteSample"), 2, 1);
    sampleView->addWidget(cmdDeleteSample = button(freSampleView, "cmdDeleteSample", "Delete"), 2, 2);
    sampleView->addWidget(cmdUseCheckedParameters = button(freSampleView, "cmdUseCheckedParameters",
                                                           "Use checked samples in recipe"),
                          3, 0, 1, 2);
    sampleView->addWidget(cmdReturn = button(freSampleView, "cmdReturn", "Return to calibration"), 3, 2);
    sampleView->addWidget(lblSampleCalibNoteHeader = label(freSampleView, "lblSampleCalibNoteHeader", "-"), 4,
                          0, 1, 3);
    for (int i = 0; i < 2; ++i)
        sampleView->addWidget(lblFirmwareNotification[std::size_t(i)] =
                                  label(freSampleView, Indexed("lblFirmwareNotification", i), "-"),
                              5 + i, 0, 1, 3);
    freRecipeCalWithSamples =
        frame(freSampleView, "freRecipeCalWithSamples", "Select 1. and 2. recipe calibration sample:");
    auto* withSamples = new QGridLayout(freRecipeCalWithSamples);
    const char* headers[] = {"1. Cal. point:", "2. Cal. point:"};
    // Each calibration point takes one row with its heading, tick and list; column 3 is left for
    // the one button that spans both rows.
    for (int i = 0; i < 2; ++i) {
        const auto k = std::size_t(i);
        withSamples->addWidget(
            lblRecipeCalSampleHeader[k] =
                label(freRecipeCalWithSamples, Indexed("lblRecipeCalSampleHeader", i), headers[i]),
            i, 0);
        withSamples->addWidget(chkRecipeCalSample[k] = Named(new QCheckBox(freRecipeCalWithSamples),
                                                             Indexed("chkRecipeCalSample", i)),
                               i, 1);
        withSamples->addWidget(
            cmbRecipeCalSample[k] = list(freRecipeCalWithSamples, Indexed("cmbRecipeCalSample", i)), i, 2);
        // An editable list can show a text that is none of its entries. It has none at this point,
        // so "SAMPLES" stands there as a prompt, and reading the box before a choice is made
        // returns that word.
        cmbRecipeCalSample[k]->setEditable(true);
        cmbRecipeCalSample[k]->setEditText("SAMPLES");
    }
    // All four are created, so every slot holds a valid pointer, but only the first gets a place
    // in the layout. The others must stay hidden, or they would appear in the frame's top left
    // corner.
    for (int i = 0; i < 4; ++i)
        Line8[std::size_t(i)] = Line(freRecipeCalWithSamples, Indexed("Line8", i), QFrame::HLine);
    withSamples->addWidget(Line8[0], 2, 0, 1, 4);
    withSamples->addWidget(cmdCalibrateRecipeWithSamples =
                               button(freRecipeCalWithSamples, "cmdCalibrateRecipeWithSamples", "Calibrate"),
                           0, 3, 2, 1);
    for (int i = 1; i < 4; ++i) Line8[std::size_t(i)]->hide();  // drawn as one rule here
    sampleView->addWidget(freRecipeCalWithSamples, 7, 0, 1, 3);
    linear->addWidget(freSampleView, 5, 0, 1, 3);

    // One reference value.
    fra1_Sample = frame(this, "fra1_Sample",
                        " Calibration using one reference value (sample or known process value)  ");
    auto* reference = new QGridLayout(fra1_Sample);
    // The position in this array is the label's index, which the placing below relies on. It is
    // not the order of the steps: the text at 0 begins with "4." and the one at 9 with "1.".
    const char* ot[] = {
        "4. Give deviation from reference value (in plus %) for 20 mA output",
        "3. Give deviation from reference value (in minus %) for 4 mA output",
        "Measure reference FU-value, click 'Start' -button or give reference FU-value directly to "
        "the 'Reference' text field:",
        "Calculated FU-value (-%)",
        "Calculated FU-value (+%)",
        "5. When Reference value and minus and plus deviation percent are given, click 'Ready' "
        "button.",
        "2. Give Display value",
        "Calculated displ.value (-%)",
        "Calculated displ.value (+%)",
        "1.Ref. value (0...10000FU)"};
    for (int i = 0; i < 10; ++i) {
        lblOt[std::size_t(i)] = label(fra1_Sample, Indexed("lblOt", i), ot[i]);
        lblOt[std::size_t(i)]->setWordWrap(true);
    }
    reference->addWidget(lblOt[2], 0, 0, 1, 3);
    reference->addWidget(lblOt[9], 1, 0);
    reference->addWidget(txtReference = edit(fra1_Sample, "txtReference"), 1, 1);
    reference->addWidget(cmdMeasReference = button(fra1_Sample, "cmdMeasReference", "Start / Stop"), 1, 2);
    // Row 5 leaves rows 2 to 4 free for the inputs, which the loop below places; the computed
    // values follow in rows 6 to 9.
    reference->addWidget(lblOt[5], 5, 0);
    reference->addWidget(cmdReady = button(fra1_Sample, "cmdReady", "Ready"), 5, 1);
    // The inputs, then the computed ends, each beside its label.
    const std::pair<int, QLineEdit**> boxes[] = {
        {6, &txtMidDisplay}, {1, &txtMinusPro},     {0, &txtPlusPro},    {3, &txtMinusAD},
        {4, &txtPlusAD},     {7, &txtMinusDisplay}, {8, &txtPlusDisplay}};
    const char* boxNames[] = {"txtMidDisplay", "txtMinusPro",     "txtPlusPro",    "txtMinusAD",
                              "txtPlusAD",     "txtMinusDisplay", "txtPlusDisplay"};
    const int boxRows[] = {2, 3, 4, 6, 7, 8, 9};
    // The three arrays are read with one index and must stay the same length and order. For i = 3
    // the box is txtMinusAD, with label 3, in row 6.
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        reference->addWidget(lblOt[std::size_t(boxes[i].first)], boxRows[i], 0);
        reference->addWidget(*boxes[i].second = edit(fra1_Sample, boxNames[i]), boxRows[i], 1);
    }
    // Has to follow the loop: the list copies the pointers as they are now, and before it they
    // would not yet point to the boxes.
    for (QLineEdit* computed : {txtMinusAD, txtPlusAD, txtMinusDisplay, txtPlusDisplay})
        computed->setReadOnly(true);
    // The steps take the width the numbers do not need, so that most stand on one line, and a step
    // that wraps keeps half a line from the next: each reads as its own.
    for (QLineEdit* box : {txtReference, txtMidDisplay, txtMinusPro, txtPlusPro, txtMinusAD, txtPlusAD,
                           txtMinusDisplay, txtPlusDisplay})
        box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    reference->setColumnStretch(0, 1);
    reference->setVerticalSpacing(fontMetrics().height() / 2);

    // The panels are stacked below the plot, and Qt's layouts give a hidden widget no room, so
    // showing one of them moves it up to the plot. None is hidden here, nor are the covers: the
    // choice by calculation mode can be made only once build has filled the members.
    auto* right = new QVBoxLayout;
    right->addLayout(plot);
    right->addWidget(fra2_16);
    right->addWidget(fraWithOutSample);
    right->addWidget(fra1_Sample);
    right->addStretch(1);

    auto* work = new QHBoxLayout;
    work->addLayout(left);
    // The left part keeps the width it asks for, and the right part takes what is left over.
    work->addLayout(right, 1);

    // The note line and the window's buttons.
    auto* bottom = new QHBoxLayout;
    // The only item in this row with a stretch, so long notes get all the width the buttons leave.
    // The text can be selected and copied but not edited.
    bottom->addWidget(txtNote = edit(this, "txtNote", "-"), 1);
    txtNote->setReadOnly(true);
    bottom->addWidget(cmdAccept = button(this, "cmdAccept", "&Apply"));
    bottom->addWidget(cmdWriteTr = button(this, "cmdWriteTr", "&Download"));
    bottom->addWidget(cmdTest = button(this, "cmdTest", "Test..."));
    bottom->addWidget(cmdOpen = button(this, "cmdOpen", "&Open file..."));
    bottom->addWidget(cmdSave = button(this, "cmdSave", "&Save to file..."));
    bottom->addWidget(cmdClose = button(this, "cmdClose", "&Close"));

    // Built last and given the window as parent, which makes it the window's layout. The part
    // layouts have no owner until they are added here; their order from top to bottom is the order
    // of these calls, and only the work area grows with the window's height.
    auto* root = new QVBoxLayout(this);
    root->setMenuBar(menuBar);
    root->addLayout(bar);
    root->addLayout(work, 1);
    root->addLayout(bottom);
}
