/*
 * Shows and edits one digital output: its function, limit source, limits, delays and flushing
 * settings, with a sketch of the measured value and the relay state. build() creates the controls
 * once; after that the selected function decides, through LayoutOfFunction, which of them are
 * visible. Uploads and file displays select list positions with SelectListPosition, which runs the
 * same Click handlers as a user's choice, so layout, contact levers and range labels follow. A
 * download collects the controls into a DigitalOutputFields copy, sends it and writes back the
 * texts that the transfer changed. LimitGroup ties the widgets and sketch lines of each limit
 * together.
 */
#include "io/frmDigOutput.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "common/RuntimeError.h"
#include "io/DigitalOutputTransfer.h"
#include "io/IOConfigFile.h"
#include "io/SourceRange.h"
#include "io/UiPinEditor.h"
#include "io/UiSelection.h"
#include "link/LostLink.h"
#include "platform/WindowFit.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/UnwrittenWrites.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiBusySteps.h"
#include "ui/UiFieldColours.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"
#include "ui/UiLineSketch.h"
#include "ui/WindowRoutines.h"

namespace {

// Controls with a fixed caption, by object name. Texts 272 to 287 are left out because they are
// list items, which FillList sets.
constexpr platform::TextItem kTexts[] = {
    {271, "frmDigOutput"},
    {288, "cmdUpload"},
    {289, "cmdDownload"},
    {290, "cmdOpenFile"},
    {291, "cmdClose"},
    {292, "fraFlushingManualControls"},
    {293, "lblFlushTime"},
    {294, "lblFlushInterval"},
    {295, "OptManualFlushControl(0)"},
    {296, "OptManualFlushControl(1)"},
    {297, "fraFreeze"},
    {298, "OutputFreezeOpt(0)"},
    {299, "OutputFreezeOpt(1)"},
    {300, "fraFlushingTimerSettings"},
    {301, "Label1(7)"},
    {304, "lbltxt(1)"},
    {305, "Label1(12)"},
    {306, "Label1(4)"},
    {307, "lbltxt(0)"},
};

// The lists' texts, in list order, with the English ones shown until a language file was read.
struct ListTexts {
    // Text number of the first item; item k takes `first` + k. "Temperature", the third source, is
    // text 283 + 2 = 285.
    int first;
    std::initializer_list<const char*> english;
};
// The position in this list is the function number that fields() hands to the download and that
// LayoutOfFunction takes, so items must not be reordered or inserted without changing both.
const ListTexts kFunctionTexts{
    272,
    {"Not used", "High limit", "Low limit", "Window (high and low limit)", "Status bit 1", "Status bit 2",
     "Status bit 3", "Flushing by timer", "Flushing by manual control"}};
const ListTexts kSwitchTexts{281, {"Direct", "Reverse"}};
// The position is the source number passed to ReadSourceRange and FileSourceRange, so this order
// is fixed as well.
const ListTexts kSourceTexts{283, {"PV", "Loop current", "Temperature", "% of range", "Other"}};

// Window and frame caption of each pin: on the remote display unit, then on the integrated I/O.
// Texts 308 to 319 in this order; the file display always shows these.
constexpr int kFirstPinCaption = 308;
const char* const kPinCaptions[12] = {
    " Settings for Digital Output 1 (Switch between Pin 10 to Pin 11)",
    " Settings for DO1",
    " Settings for Digital Output 1 (connector 2, Pin 1)",
    " Settings for Pin 1",
    " Settings for Digital Output 2 (Switch between Pin 12 to Pin 13)",
    " Settings for DO2",
    " Settings for Digital Output 2 (connector 2, Pin 2)",
    " Settings for Pin 2",
    " Settings for Digital Output 3 (Switch between Pin 14 to Pin 15)",
    " Settings for DO3",
    " Settings for Digital Output 3 (connector 2, Pin 3)",
    " Settings for Pin 3",
};
// Any other IOVariant counts as the integrated I/O.
constexpr std::int16_t kRemoteDisplay = 2;

const char* const kReadNote = "Values read from the connected transmitter";
const char* const kDownloadNote = "Values downloaded to the connected transmitter...";

// Gives the name of a control array's element, such as "Label1(12)", the form used in the text
// block.
QString ArrayName(const char* array, int index) {
    return QString("%1(%2)").arg(array).arg(index);
}

template <class T>
T* Named(T* control, const QString& name) {
    control->setObjectName(name);
    return control;
}

// A borderless blank frame that lies in front of what shares its layout cell.
QFrame* Cover(QWidget* parent, const char* name) {
    auto* f = Named(new QFrame(parent), name);
    f->setFrameShape(QFrame::NoFrame);
    // A child widget normally lets its parent's background and the widgets behind it show through;
    // filling the background is what makes the frame hide them.
    f->setAutoFillBackground(true);
    f->hide();
    return f;
}

// A part of the pin frame with its own layout, without margins.
template <class Layout>
Layout* NewCell(QWidget* frame) {
    // The layout is created on a new QWidget inside `frame`. Callers get at that widget through
    // parentWidget() of the layout and return it to be placed in the outer grid.
    auto* layout = new Layout(new QWidget(frame));
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void FillList(QComboBox& list, const LanguageTable& language, const ListTexts& texts) {
    list.clear();
    int n = texts.first;
    for (const char* english : texts.english) {
        list.addItem(language.textOr(n, english));
        ++n;
    }
    // QComboBox selects the first item when an empty list is filled, so the selection is cleared
    // again. None of these changes sends `activated`, so no Click handler runs while a list is
    // filled.
    list.setCurrentIndex(-1);
}

}  // namespace

frmDigOutput::frmDigOutput(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmDigOutput");
    setWindowTitle("Digital Output configuration");
    // The layout's width; as high as the fields and the sketch need, with no empty band under them
    // (the flushing frames make it grow when they show).
    resize(7800 / 15, 0);
    // DispLang uses these as the fallback for texts the language table does not give, so they are
    // set before it can run.
    for (std::size_t i = 0; i < pinCaptions_.size(); ++i) pinCaptions_[i] = kPinCaptions[i];
    build();
    // Has to follow build(), since it dereferences the controls created there.
    connectHandlers();
}

std::span<const platform::TextItem> frmDigOutput::TextBlock() {
    return kTexts;
}

// ---- Layout ---------------------------------------------------------------------------------

void frmDigOutput::build() {
    fraDOut[0] = Named(new QGroupBox("Settings for Pin 1 ", this), "fraDOut(0)");
    QGroupBox* frame = fraDOut[0];
    const auto label = [frame](const QString& name, const char* caption) {
        return Named(new QLabel(caption, frame), name);
    };
    lbltxt[1] = label("lbltxt(1)", "Digital output function ");
    cmbSelectDOut1 = Named(new QComboBox(frame), "cmbSelectDOut1");
    Label1[12] = label("Label1(12)", "Source");
    cmbSource1 = Named(new QComboBox(frame), "cmbSource1");
    Label1[4] = label("Label1(4)", "Switch mode");
    cmbRelayContMode[0] = Named(new QComboBox(frame), "cmbRelayContMode(0)");
    lbltxt[0] =
        label("lbltxt(0)", "Relay overfeed timer, sec. (timer activated: 1 to  60000, deactivated = 0 )  ");
    txtRelayOverfeedTime = Named(new QLineEdit(frame), "txtRelayOverfeedTime");
    Label1[5] = label("Label1(5)", "Unit of Limits");
    lblUnit1 = label("lblUnit1", "-");

    auto* grid = new QGridLayout(frame);
    grid->addWidget(buildRange(), 0, 0, 1, 2);
    const std::pair<QWidget*, QWidget*> rows[] = {{lbltxt[1], cmbSelectDOut1},
                                                  {Label1[12], cmbSource1},
                                                  {Label1[4], cmbRelayContMode[0]},
                                                  {lbltxt[0], txtRelayOverfeedTime}};
    // Row 0 holds the range display, so the four captioned fields take rows 1 to 4 and leave `row`
    // at 5 for the unit line.
    int row = 1;
    for (const auto& [caption, field] : rows) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row++, 1);
    }
    // The unit right after its caption, as it reads: "Unit of Limits  mA", with room for the
    // longest it shows (a source's unit, a recipe's eight-character unit).
    platform::ReserveText(*lblUnit1, {"% of range", "WWWWWWWW"});
    auto* unit = new QHBoxLayout;
    unit->addWidget(Label1[5]);
    unit->addWidget(lblUnit1);
    unit->addStretch();
    grid->addLayout(unit, row, 0, 1, 2);
    // The row after the unit line, counted by hand: 1 range row + 4 field rows + 1 unit row = 6.
    // It has to be raised when a row is added above.
    constexpr int kFieldsRow = 6;
    // Creates `sketch`, which the status frame below needs for its parent, so this call cannot
    // move further down.
    grid->addWidget(buildFields(), kFieldsRow, 0, 1, 2);
    // In front of the limit fields and the sketch above the relay trace: the status frame; of
    // those and the relay trace too: the flushing frames.
    fraStatus12 = Cover(sketch->parentWidget(), "fraStatus12");
    Label1[21] = Named(new QLabel(fraStatus12), "Label1(21)");
    Label1[21]->setAlignment(Qt::AlignCenter);
    SetBackColor(*Label1[21], FieldColour::ColorBusy);
    auto* statusColumn = new QVBoxLayout(fraStatus12);
    statusColumn->addStretch();
    statusColumn->addWidget(Label1[21]);
    statusColumn->addStretch();
    // The status frame is in no layout, so nothing moves it by itself. The filter watches the
    // sketch's moves and size changes and lets placeStatusCover fit the frame again.
    sketch->installEventFilter(this);
    // Starts in the same cell as the limit fields, so the flushing frame lies over them instead of
    // pushing them down.
    grid->addWidget(buildFlushing(), kFieldsRow, 0, 2, 2);

    auto* column = new QVBoxLayout(this);
    column->addWidget(fraDOut[0], 1);
    const EditorFoot foot = AddEditorFoot(
        *this, *column,
        {"Upload settings from the transmitter", "Download settings  to the transmitter",
         "Open settings from file"},
        [this] { cmdUpload_Click(); }, [this] { cmdDownload_Click(); }, [this] { cmdOpenFile_Click(); },
        [this] { ctx_.windows().unload("frmDigOutput"); });
    cmdUpload = foot.cmdUpload;
    cmdDownload = foot.cmdDownload;
    cmdOpenFile = foot.cmdOpenFile;
    cmdClose = foot.cmdClose;
    LblNote = foot.LblNote;
}

QWidget* frmDigOutput::buildRange() {
    auto* grid = NewCell<QGridLayout>(fraDOut[0]);
    QWidget* cell = grid->parentWidget();
    Shape2 = Named(new QFrame(cell), "Shape2");
    Shape2->setFrameShape(QFrame::Box);
    Label1[7] = Named(new QLabel("Range limits for the selected source:", Shape2), "Label1(7)");
    lblLRV = Named(new QLabel("LRV", Shape2), "lblLRV");
    Label2 = Named(new QLabel("...", Shape2), "Label2");
    lblURV = Named(new QLabel("URV", Shape2), "lblURV");
    lblRUnit1 = Named(new QLabel("Unit", Shape2), "lblRUnit1");
    auto* line = new QHBoxLayout(Shape2);
    for (QLabel* l : {Label1[7], lblLRV, Label2, lblURV, lblRUnit1}) line->addWidget(l);
    line->addStretch();
    grid->addWidget(Shape2, 0, 0);
    fraRangeCover = Cover(cell, "fraRangeCover");
    // Shares the cell of Shape2: when shown, it hides the range without changing the layout, so
    // the rows below stay where they are.
    grid->addWidget(fraRangeCover, 0, 0);
    return cell;
}

QWidget* frmDigOutput::buildFields() {
    using namespace RelaySketch;
    auto* grid = NewCell<QGridLayout>(fraDOut[0]);
    QWidget* cell = grid->parentWidget();
    const auto box = [cell](const char* name) { return Named(new QLineEdit(cell), name); };
    const auto label = [cell](int index, const char* caption) {
        return Named(new QLabel(caption, cell), ArrayName("Label1", index));
    };
    txtNkIO1HiLimit = box("txtNkIO1HiLimit");
    txtNkIO1OnDelay = box("txtNkIO1OnDelay");
    txtNkIO1OffDelay = box("txtNkIO1OffDelay");
    txtNkIO1DeadBand = box("txtNkIO1DeadBand");
    txtNkIO1LoLimit = box("txtNkIO1LoLimit");
    txtNkIO1OnDelay2 = box("txtNkIO1OnDelay2");
    txtNkIO1OffDelay2 = box("txtNkIO1OffDelay2");
    txtNkIO1DeadBand2 = box("txtNkIO1DeadBand2");
    // The button face colour marks the low-limit boxes whose text is copied from the high-limit
    // side. txtNkIO1LoLimit is not among them, as it holds a value of its own.
    for (QLineEdit* twin : {txtNkIO1OnDelay2, txtNkIO1OffDelay2, txtNkIO1DeadBand2})
        SetBackColor(*twin, FieldColour::ButtonFace);

    // One sketch in the frame's own units, so that the relay edges stand under the limit
    // crossings they follow: the measured value over time with the levels the limit groups
    // switch at, and under it the relay state with the two contacts.
    sketch = new LineSketch(QRectF(300, 300, 6660, 2550), cell);
    sketch->setHeightFollowsWidth(true);
    Line1[0] = sketch->addLine("Line1(0)", {TraceStart, TimeAxis, TraceStart, 350});
    Line1[1] = sketch->addLine("Line1(1)", {TraceStart, TimeAxis, TraceEnd, TimeAxis});
    // The value's normal level, which it leaves and comes back to.
    Line2 = sketch->addLine("Line2", {TraceStart, NormalLevel, TraceEnd, NormalLevel}, Qt::DashLine);
    Line2->setPen(palette().color(QPalette::Mid), 1);
    Image1 = sketch->addCurve("Image1", MeasuredValue());
    const auto dotted = [this](int index, QLineF l) {
        return Line3[std::size_t(index)] = sketch->addLine(ArrayName("Line3", index), l, Qt::DotLine);
    };
    // Each group: its two levels across the sketch, with a tick at either end; from the crossings
    // that switch the relay, a drop to the time axis.
    constexpr int kTick = 120;
    // `on` and `off` are heights in the sketch, `onAt` and `offAt` positions along the time axis.
    // The eight indices name, in order, the two level lines, the two drops and the ticks at the
    // left and right ends. For the high limit, Line3(2) drops from the point (PulseAStart,
    // HighLimit) to the time axis, right above the edge where the relay trace rises.
    const auto group = [&](std::array<int, 8> lines, int on, int off, int onAt, int offAt) {
        return std::vector<SketchLine*>{
            dotted(lines[0], {TraceStart, double(on), TraceEnd, double(on)}),
            dotted(lines[1], {TraceStart, double(off), TraceEnd, double(off)}),
            dotted(lines[2], {double(onAt), double(on), double(onAt), TimeAxis}),
            dotted(lines[3], {double(offAt), double(off), double(offAt), TimeAxis}),
            dotted(lines[4], {TraceStart - kTick, double(on), TraceStart, double(on)}),
            dotted(lines[5], {TraceStart - kTick, double(off), TraceStart, double(off)}),
            dotted(lines[6], {TraceEnd, double(on), TraceEnd + kTick, double(on)}),
            dotted(lines[7], {TraceEnd, double(off), TraceEnd + kTick, double(off)})};
    };
    // The lines are kept with their group so that showGroup can hide a limit's guides together.
    // The low limit uses Line3(8) and then Line3(36) to Line3(42); the two sets must not overlap,
    // or one line would belong to both groups.
    high_.guides = group({0, 1, 2, 3, 4, 5, 6, 7}, HighLimit, HighLimitOff, PulseAStart, PulseAEnd);
    low_.guides = group({8, 36, 37, 38, 39, 40, 41, 42}, LowLimit, LowLimitOff, PulseBStart, PulseBEnd);
    Label1[6] = label(6, "Time");
    sketch->addLabel(Label1[6], {TraceEnd, TimeAxis + 20}, Qt::AlignRight | Qt::AlignTop);
    // Draws into `sketch`, so it can run only after the sketch exists.
    buildRelayTrace();

    const std::pair<QLabel*, QLineEdit*> highRows[] = {{label(0, "Hi-Limit"), txtNkIO1HiLimit},
                                                       {label(1, "On delay"), txtNkIO1OnDelay},
                                                       {label(2, "Off delay"), txtNkIO1OffDelay},
                                                       {label(3, "Deadband"), txtNkIO1DeadBand}};
    const std::pair<QLabel*, QLineEdit*> lowRows[] = {{label(43, "Lo-Limit"), txtNkIO1LoLimit},
                                                      {label(44, "On delay"), txtNkIO1OnDelay2},
                                                      {label(46, "Off delay"), txtNkIO1OffDelay2},
                                                      {label(45, "Deadband"), txtNkIO1DeadBand2}};
    int row = 0;
    for (const auto& [caption, field] : highRows) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(field, row++, 1);
        // Caption and field also go into the group, so that showGroup hides the whole row and
        // leaves no caption without its box.
        high_.controls.insert(high_.controls.end(), {caption, field});
    }
    // The low-limit rows start at the top again, in columns 3 and 4, to the right of the sketch in
    // column 2.
    row = 0;
    for (const auto& [caption, field] : lowRows) {
        grid->addWidget(caption, row, 3);
        grid->addWidget(field, row++, 4);
        low_.controls.insert(low_.controls.end(), {caption, field});
    }
    // The sketch spans five rows while the boxes fill four. Row 4 and column 2 take the spare
    // height and width, which keeps the box rows close together at the top.
    grid->addWidget(sketch, 0, 2, 5, 1, Qt::AlignTop);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(4, 1);
    return cell;
}

void frmDigOutput::buildRelayTrace() {
    using namespace RelaySketch;
    // Above the contacts, left of the time axis.
    Label1[18] = Named(new QLabel("Relay state", sketch), "Label1(18)");
    sketch->addLabel(Label1[18], {360, 2020}, Qt::AlignLeft | Qt::AlignBottom);
    const auto trace = [this](int index, QLineF l) {
        return Line4[std::size_t(index)] = sketch->addLine(ArrayName("Line4", index), l);
    };
    trace(0, {TraceStart, LowLevel, PulseAStart, LowLevel});
    high_.rise = trace(1, {PulseAStart, LowLevel, PulseAStart, HighLevel});
    high_.top = trace(2, {PulseAStart, HighLevel, PulseAEnd, HighLevel});
    trace(3, {PulseAEnd, LowLevel, PulseBStart, LowLevel});
    high_.fall = trace(4, {PulseAEnd, HighLevel, PulseAEnd, LowLevel});
    low_.rise = trace(5, {PulseBStart, LowLevel, PulseBStart, HighLevel});
    low_.top = trace(6, {PulseBStart, HighLevel, PulseBEnd, HighLevel});
    low_.fall = trace(7, {PulseBEnd, HighLevel, PulseBEnd, LowLevel});
    trace(8, {PulseBEnd, LowLevel, TraceEnd, LowLevel});

    // Two contacts, each a lead, a circle, the lever, a circle and a lead to the trace. The
    // layout draws the levers as the reverse picture does.
    constexpr double kRadius = 30;
    constexpr int kRightCircleX = 1020;
    // `first` and `first` + 1 are the leads left and right of the contact, `circle` and `circle` +
    // 1 its two circles. The call for the upper contact therefore draws leads Line5(6) and
    // Line5(7), lever Line5(8), and circles Shape1(0) and Shape1(1).
    const auto contact = [&](int first, int level, int lever, int leverEnd, int circle) {
        // The lead stops one radius before the circle's centre, so it touches the edge instead of
        // running through it. The right lead likewise starts at 1020 + 30 = 1050.
        Line5[std::size_t(first)] = sketch->addLine(
            ArrayName("Line5", first), {360, double(level), LeverFixedX - kRadius, double(level)});
        sketch->addCircle(ArrayName("Shape1", circle), {double(LeverFixedX), double(level)}, kRadius);
        Line5[std::size_t(lever)] =
            sketch->addLine(ArrayName("Line5", lever),
                            {double(LeverFixedX), double(level), double(LeverFreeX), double(leverEnd)});
        sketch->addCircle(ArrayName("Shape1", circle + 1), {double(kRightCircleX), double(level)}, kRadius);
        Line5[std::size_t(first + 1)] =
            sketch->addLine(ArrayName("Line5", first + 1),
                            {kRightCircleX + kRadius, double(level), double(TraceStart), double(level)});
    };
    // cmbRelayContMode_Click later moves the levers by their numbers, 8 for the upper and 2 for
    // the lower, so these two arguments must match the ones used there.
    contact(6, HighLevel, 8, Reverse.upper, 0);
    contact(0, LowLevel, 2, Reverse.lower, 2);
}

QGroupBox* frmDigOutput::buildFlushing() {
    QGroupBox* frame = fraDOut[0];
    fraFlushingTimerSettings =
        Named(new QGroupBox("Flushing Timer Settings", frame), "fraFlushingTimerSettings");
    // Without a filled background the limit boxes and the sketch behind the frame would show
    // through.
    fraFlushingTimerSettings->setAutoFillBackground(true);
    QGroupBox* timer = fraFlushingTimerSettings;
    lblFlushTime = Named(new QLabel("Flush Time, 1... 300 sec.", timer), "lblFlushTime");
    txtFlushTime = Named(new QLineEdit(timer), "txtFlushTime");
    lblFlushInterval =
        Named(new QLabel("Time between flushings, 1... 600 minutes ", timer), "lblFlushInterval");
    txtFlushInterval = Named(new QLineEdit(timer), "txtFlushInterval");
    auto* timing = new QWidget(timer);
    auto* fields = new QGridLayout(timing);
    fields->addWidget(lblFlushTime, 0, 0);
    fields->addWidget(txtFlushTime, 0, 1);
    fields->addWidget(lblFlushInterval, 1, 0);
    fields->addWidget(txtFlushInterval, 1, 1);
    fields->setRowStretch(2, 1);

    // Radio buttons exclude each other within one parent. The freeze pair and the manual pair each
    // have a frame of their own, so a choice in one leaves the other alone.
    fraFreeze = Named(new QGroupBox("Output State when Flushing = ON", timer), "fraFreeze");
    OutputFreezeOpt[0] = Named(new QRadioButton("Freeze Output", fraFreeze), "OutputFreezeOpt(0)");
    OutputFreezeOpt[1] = Named(new QRadioButton("No Freeze Output", fraFreeze), "OutputFreezeOpt(1)");
    auto* freezeColumn = new QVBoxLayout(fraFreeze);
    for (QRadioButton* o : OutputFreezeOpt) freezeColumn->addWidget(o);

    // The manual frame lies in front of the flush time and interval and leaves fraFreeze below.
    fraFlushingManualControls =
        Named(new QGroupBox("Flushing Manual Control", timer), "fraFlushingManualControls");
    fraFlushingManualControls->setAutoFillBackground(true);
    OptManualFlushControl[0] =
        Named(new QRadioButton("Set Flushing ON", fraFlushingManualControls), "OptManualFlushControl(0)");
    OptManualFlushControl[1] =
        Named(new QRadioButton("Set Flushing OFF", fraFlushingManualControls), "OptManualFlushControl(1)");
    auto* manualColumn = new QVBoxLayout(fraFlushingManualControls);
    for (QRadioButton* o : OptManualFlushControl) manualColumn->addWidget(o);

    auto* grid = new QGridLayout(timer);
    grid->addWidget(timing, 0, 0);
    // Same cell as the flush time and interval. The frame is created after `timing`, so it lies in
    // front of it without being raised.
    grid->addWidget(fraFlushingManualControls, 0, 0);
    grid->addWidget(fraFreeze, 1, 0);
    // Hidden until cmbSelectDOut1_Click shows the ones that the selected function needs.
    for (QWidget* w : {static_cast<QWidget*>(fraFlushingTimerSettings), static_cast<QWidget*>(fraFreeze),
                       static_cast<QWidget*>(fraFlushingManualControls)})
        w->hide();
    return fraFlushingTimerSettings;
}

void frmDigOutput::connectHandlers() {
    // The handlers run on a user's choice and on SelectListPosition, not on a plain
    // setCurrentIndex, so code that wants the layout to follow must use the former.
    OnListClick(*cmbSelectDOut1, [this] { cmbSelectDOut1_Click(); });
    OnListClick(*cmbRelayContMode[0], [this] { cmbRelayContMode_Click(); });
    OnListClick(*cmbSource1, [this] { cmbSource1_Click(); });
    for (QLineEdit* box :
         {txtFlushInterval, txtFlushTime, txtRelayOverfeedTime, txtNkIO1DeadBand, txtNkIO1DeadBand2,
          txtNkIO1OnDelay, txtNkIO1OnDelay2, txtNkIO1OffDelay, txtNkIO1OffDelay2})
        InstallKeyFilter(*box, KeyRule::CheckIntKey, ctx_.state());
    for (QLineEdit* box : {txtNkIO1HiLimit, txtNkIO1LoLimit})
        InstallKeyFilter(*box, KeyRule::CheckLimitKey, ctx_.state());
    // The plain boxes copy into their low-limit twins, never back.
    const std::pair<QLineEdit*, QLineEdit*> mirrors[] = {{txtNkIO1DeadBand, txtNkIO1DeadBand2},
                                                         {txtNkIO1OnDelay, txtNkIO1OnDelay2},
                                                         {txtNkIO1OffDelay, txtNkIO1OffDelay2}};
    for (const auto& [plain, twin] : mirrors)
        connect(plain, &QLineEdit::textChanged, twin, &QLineEdit::setText);
}

// ---- Language and captions ------------------------------------------------------------------

void frmDigOutput::DispLang() {
    const LanguageTable& language = ctx_.language();
    DispLangBlock(*this, language, kTexts);
    // Filling a list clears its selection, so the language has to be set before values are shown,
    // as Form_Load does.
    FillList(*cmbSelectDOut1, language, kFunctionTexts);
    FillList(*cmbRelayContMode[0], language, kSwitchTexts);
    FillList(*cmbSource1, language, kSourceTexts);
    // A text the table does not give keeps the present caption.
    for (std::size_t i = 0; i < pinCaptions_.size(); ++i)
        pinCaptions_[i] = language.textOr(kFirstPinCaption + int(i), pinCaptions_[i]);
}

const QString& frmDigOutput::kept(int number) const {
    // `number` is the text number, 308 to 319. It is not checked, so a caller has to stay in that
    // range.
    return pinCaptions_[std::size_t(number - kFirstPinCaption)];
}

void frmDigOutput::setPinCaptions(int pin, bool fromLanguage) {
    // An unknown pin leaves the captions as they were and keeps the index below within the twelve
    // entries.
    if (pin < 1 || pin > kPinCount) return;
    // Four captions per pin, two for each I/O variant. Pin 2 on the remote display unit gives 4 *
    // 1 + 0 = 4, so text 312 goes to the window and 313 to the frame; on the integrated I/O it
    // gives 6, texts 314 and 315.
    const int first = 4 * (pin - 1) + (ctx_.state().IOVariant == kRemoteDisplay ? 0 : 2);
    setWindowTitle(fromLanguage ? kept(kFirstPinCaption + first) : QString(kPinCaptions[first]));
    fraDOut[0]->setTitle(fromLanguage ? kept(kFirstPinCaption + first + 1)
                                      : QString(kPinCaptions[first + 1]));
}

// ---- Load -----------------------------------------------------------------------------------

void frmDigOutput::Form_Load() {
    try {
        BusyPointer busy;
        DispLang();
        if (PinEditorsFromFile(ctx_)) {
            // Sets the captions too, in the fixed English wording, so this branch needs no
            // setPinCaptions call.
            DispReadDoFile();
            ShowFileNote(*LblNote, ctx_.image().ConfigFileName);
            return;
        }
        // Shown before the upload, so that the window and its "..." note are on screen while the
        // exchanges run.
        show();
        setPinCaptions(ctx_.state().SelectedPin, true);
        Upload();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// ---- Field layout and drawings --------------------------------------------------------------

bool frmDigOutput::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sketch && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeStatusCover();
    // The event is passed on, not consumed: returning true here would keep the sketch from
    // handling its own resize.
    return platform::Form::eventFilter(watched, event);
}

void frmDigOutput::placeStatusCover() {
    // Just under the time axis: the relay trace stays in view.
    const QRect sketchArea = sketch->geometry();
    // The transform turns a point of the drawing into pixels inside the sketch. Adding the
    // sketch's top gives the parent's coordinates, which setGeometry needs because the frame is a
    // child of the same cell.
    const int bottom = sketchArea.top() + int(sketch->layoutToPixels().map(QPointF(0, 1760)).y());
    fraStatus12->setGeometry(0, 0, sketch->parentWidget()->width(), bottom);
}

void frmDigOutput::showGroup(LimitGroup& group, GroupShow show) {
    // The group keeps what the function selected before had set.
    if (show == GroupShow::Unchanged) return;
    const bool shown = show == GroupShow::Shown;
    for (QWidget* w : group.controls) w->setVisible(shown);
    for (SketchLine* l : group.guides) l->setVisible(shown);
    const double top = RelaySketch::PulseTop(shown);
    // The top line is not hidden like the edges but moved to the height that PulseTop gives for
    // the state, and both its ends move together so it stays level.
    group.top->setY(top, top);
    group.rise->setVisible(shown);
    group.fall->setVisible(shown);
}

void frmDigOutput::cmbSelectDOut1_Click() {
    // Starts from a known state: what an earlier function showed is hidden first, then the layout
    // of the new one is applied.
    for (QWidget* w :
         {static_cast<QWidget*>(fraStatus12), static_cast<QWidget*>(fraRangeCover),
          static_cast<QWidget*>(fraFlushingManualControls), static_cast<QWidget*>(fraFlushingTimerSettings),
          static_cast<QWidget*>(fraFreeze), static_cast<QWidget*>(lbltxt[0]),
          static_cast<QWidget*>(txtRelayOverfeedTime), static_cast<QWidget*>(Label1[21])})
        w->hide();
    const FunctionLayout& layout = LayoutOfFunction(cmbSelectDOut1->currentIndex());
    fraRangeCover->setVisible(layout.rangeCovered);
    cmbSource1->setVisible(layout.sourceShown);
    Label1[12]->setVisible(layout.sourceShown);
    cmbRelayContMode[0]->setVisible(layout.switchShown);
    Label1[4]->setVisible(layout.switchShown);
    lbltxt[0]->setVisible(layout.overfeedShown);
    txtRelayOverfeedTime->setVisible(layout.overfeedShown);
    showGroup(high_, layout.high);
    showGroup(low_, layout.low);
    fraStatus12->setVisible(layout.statusFrame);
    if (layout.statusCaption) {
        // The function's name is taken from the list, so it appears in the language the list was
        // filled with.
        Label1[21]->setText("Selected digital output function: " + cmbSelectDOut1->currentText());
        Label1[21]->show();
    }
    // The manual and freeze frames are children of this one, so they are visible only while it is.
    // A layout that wants either of them has to set flushTimer as well.
    fraFlushingTimerSettings->setVisible(layout.flushTimer);
    fraFlushingManualControls->setVisible(layout.flushManual);
    fraFreeze->setVisible(layout.freeze);
    // Covers work only in front: raise() puts each above the widgets with the same parent,
    // whatever order these were created in.
    for (QWidget* cover : {static_cast<QWidget*>(fraRangeCover), static_cast<QWidget*>(fraStatus12),
                           static_cast<QWidget*>(fraFlushingTimerSettings)})
        cover->raise();
}

void frmDigOutput::cmbRelayContMode_Click() {
    // Position 1 is Reverse. Any other position, also -1 with nothing selected, draws the levers
    // as Direct.
    const RelaySketch::LeverEnds ends =
        cmbRelayContMode[0]->currentIndex() == 1 ? RelaySketch::Reverse : RelaySketch::Direct;
    // y1 is passed back unchanged, so the lever keeps its fixed end on the left circle and just
    // the free end moves.
    Line5[8]->setY(Line5[8]->y1(), ends.upper);
    Line5[2]->setY(Line5[2]->y1(), ends.lower);
}

// ---- Range display --------------------------------------------------------------------------

void frmDigOutput::showRange(const RangeLabels& labels) {
    const std::pair<const std::optional<QString>*, QLabel*> targets[] = {{&labels.lrv, lblLRV},
                                                                         {&labels.urv, lblURV},
                                                                         {&labels.unit, lblUnit1},
                                                                         {&labels.rangeUnit, lblRUnit1}};
    // A label without a text keeps its former one, so after a failed exchange parts of the
    // previous range can remain on display.
    for (const auto& [text, target] : targets)
        if (*text) target->setText(**text);
}

HartResult frmDigOutput::ShowSourceRange() {
    BusyPointer busy;
    // Marks the exchange as running; the note below replaces it with the outcome.
    SetEditorNote(*LblNote, "...", FieldColour::White);
    HartResult result = hart::SUCCESS;
    showRange(ReadSourceRange(ctx_, cmbSource1->currentIndex(), result));
    ShowTransferNote(*LblNote, result, kReadNote);
    // The caller gets the result as well, because Upload combines it with its own before it writes
    // the final note.
    return result;
}

void frmDigOutput::cmbSource1_Click() {
    ShowSourceRange();
    // After a choice of source, the unit behind the range repeats the unit of the limits and
    // replaces a text that showRange may just have set there.
    lblRUnit1->setText(lblUnit1->text());
}

// ---- Transfers ------------------------------------------------------------------------------

DigitalOutputFields frmDigOutput::fields() const {
    DigitalOutputFields f;
    // The position is -1 when nothing is selected. It and the texts are passed on as they stand;
    // nothing is checked or converted here.
    f.function = cmbSelectDOut1->currentIndex();
    f.switchMode = cmbRelayContMode[0]->currentIndex();
    f.source = cmbSource1->currentIndex();
    f.hiLimit = txtNkIO1HiLimit->text();
    f.loLimit = txtNkIO1LoLimit->text();
    f.deadBand = txtNkIO1DeadBand->text();
    f.onDelay = txtNkIO1OnDelay->text();
    f.offDelay = txtNkIO1OffDelay->text();
    f.deadBand2 = txtNkIO1DeadBand2->text();
    f.onDelay2 = txtNkIO1OnDelay2->text();
    f.offDelay2 = txtNkIO1OffDelay2->text();
    f.overfeed = txtRelayOverfeedTime->text();
    f.flushTime = txtFlushTime->text();
    f.flushInterval = txtFlushInterval->text();
    // False when "No Freeze Output" is chosen and also when neither button is checked; the
    // flushing state below works the same way.
    f.freezeOutput = OutputFreezeOpt[0]->isChecked();
    f.flushingOn = OptManualFlushControl[0]->isChecked();
    return f;
}

void frmDigOutput::cmdDownload_Click() {
    try {
        // A close meanwhile waits for the writes' end.
        WriteSequence writes(ctx_, *this, "the digital output's download");
        // A copy: the download may change its texts, and the boxes are updated from it afterwards.
        DigitalOutputFields f = fields();
        HartResult result = hart::SUCCESS;
        const LinkSequence sequence(ctx_);
        UnwrittenWrites unwritten;
        {
            // The inner block ends the step display before the write-protect box or the note
            // appears.
            UiBusySteps busy(ctx_);
            result = DownloadDigitalOutput(ctx_, busy, f, &unwritten);
        }
        // The boxes the download set: blank limits and, for flushing, the nine zeroed ones.
        const std::pair<QLineEdit*, const QString*> written[] = {
            {txtNkIO1HiLimit, &f.hiLimit},      {txtNkIO1LoLimit, &f.loLimit},
            {txtNkIO1DeadBand2, &f.deadBand2},  {txtNkIO1DeadBand, &f.deadBand},
            {txtNkIO1OffDelay2, &f.offDelay2},  {txtNkIO1OffDelay, &f.offDelay},
            {txtNkIO1OnDelay2, &f.onDelay2},    {txtNkIO1OnDelay, &f.onDelay},
            {txtRelayOverfeedTime, &f.overfeed}};
        // Boxes whose text is unchanged are left alone, since setText would move the cursor and
        // drop the undo history. Changing a plain box also updates its low-limit twin through
        // textChanged.
        for (const auto& [box, text] : written)
            if (box->text() != *text) box->setText(*text);
        if (result == hart::IN_WRITE_PROTECT_MODE) {
            ShowWriteProtectNote(ctx_);
        } else {
            // A lost link or an error replaces the success text, and `unwritten` names what did
            // not get through. This runs before notWritten below, which takes its message from the
            // note line.
            ShowTransferNote(*LblNote, result, kDownloadNote, sequence.stopped(), &unwritten);
        }
        // Write protection has had its box.
        if (sequence.stopped() || (result != hart::SUCCESS && result != hart::IN_WRITE_PROTECT_MODE))
            writes.notWritten(LblNote->text());
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmDigOutput::cmdUpload_Click() {
    try {
        Upload();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmDigOutput::Upload() {
    BusyPointer pointer;
    SetEditorNote(*LblNote, "...", FieldColour::White);
    const LinkSequence sequence(ctx_);
    UiBusySteps busy(ctx_);
    HartResult result = hart::SUCCESS;
    const DigitalOutputShown shown = UploadDigitalOutput(ctx_, busy, result);
    // Button 0 stands for true in both pairs. A value that was not read leaves its pair as it was.
    if (shown.freezeOutput) OutputFreezeOpt[*shown.freezeOutput ? 0 : 1]->setChecked(true);
    if (shown.flushingOn) OptManualFlushControl[*shown.flushingOn ? 0 : 1]->setChecked(true);
    if (shown.flushTime) txtFlushTime->setText(*shown.flushTime);
    if (shown.flushInterval) txtFlushInterval->setText(*shown.flushInterval);
    // Runs cmbSelectDOut1_Click, which lays out the window for the function read.
    if (shown.function) SelectListPosition(*cmbSelectDOut1, *shown.function);
    if (shown.switchMode) SelectListPosition(*cmbRelayContMode[0], *shown.switchMode);
    // Runs cmbSource1_Click and with it a first reading of the range, which overwrites the "..."
    // note for the moment.
    if (shown.source) SelectListPosition(*cmbSource1, *shown.source);
    // The low-limit twins are set as well, although the plain boxes copy into them: textChanged is
    // not sent when a plain box already holds the value, and a twin edited by hand would then keep
    // its own text.
    const std::pair<QLineEdit*, const std::optional<QString>*> boxes[] = {
        {txtNkIO1HiLimit, &shown.hiLimit},      {txtNkIO1OnDelay, &shown.onDelay},
        {txtNkIO1DeadBand, &shown.deadBand},    {txtNkIO1OffDelay, &shown.offDelay},
        {txtNkIO1LoLimit, &shown.loLimit},      {txtNkIO1OnDelay2, &shown.onDelay},
        {txtNkIO1DeadBand2, &shown.deadBand},   {txtNkIO1OffDelay2, &shown.offDelay},
        {txtRelayOverfeedTime, &shown.overfeed}};
    for (const auto& [box, text] : boxes)
        if (*text) box->setText(**text);
    // Reads the range for the source now selected, also when no source came with the upload. It
    // puts the source's own range unit back where cmbSource1_Click had copied the unit of the
    // limits.
    const HartResult range = ShowSourceRange();
    // The upload's own failure goes before one of the range reading, so the note names the earlier
    // error. It has to be written after ShowSourceRange, which writes the same line.
    ShowTransferNote(*LblNote, result != hart::SUCCESS ? result : range, kReadNote, sequence.stopped());
    busy.end();
}

// ---- Configuration file ---------------------------------------------------------------------

void frmDigOutput::DispReadDoFile() {
    const int pin = ctx_.state().SelectedPin;
    if (pin >= 1 && pin <= kPinCount) {
        // False selects the fixed English captions.
        setPinCaptions(pin, false);
        const DigitalOutputShown shown = FileDigitalOutput(
            ctx_.image().CfgFileValues.Pin[std::size_t(pin - 1)], ctx_.locale().decimalSeparator);
        // These values are dereferenced without a test, so FileDigitalOutput must fill each one
        // used here; an empty optional would be undefined behaviour.
        SelectListPosition(*cmbSelectDOut1, *shown.function);
        SelectListPosition(*cmbRelayContMode[0], *shown.switchMode);
        // Runs the source's Click, which writes the range labels and the note line through
        // ShowSourceRange. What the file shows there has to be set after this point.
        SelectListPosition(*cmbSource1, *shown.source);
        const std::pair<QLineEdit*, QString> boxes[] = {
            {txtNkIO1HiLimit, *shown.hiLimit},      {txtNkIO1OnDelay, *shown.onDelay},
            {txtNkIO1DeadBand, *shown.deadBand},    {txtNkIO1OffDelay, *shown.offDelay},
            {txtNkIO1LoLimit, *shown.loLimit},      {txtNkIO1OnDelay2, *shown.onDelay},
            {txtNkIO1DeadBand2, *shown.deadBand},   {txtNkIO1OffDelay2, *shown.offDelay},
            {txtRelayOverfeedTime, *shown.overfeed}};
        for (const auto& [box, text] : boxes) box->setText(text);
    }
    // Replaces the labels that the source's Click has filled, so it comes last. With a pin out of
    // range it still runs, for the source already selected.
    showRange(FileSourceRange(ctx_, cmbSource1->currentIndex()));
}

void frmDigOutput::cmdOpenFile_Click() {
    try {
        if (!OpenIOConfigFile(ctx_, "Read Config: (*.cfg)")) return;
        DispReadDoFile();
        // Follows DispReadDoFile, because selecting the source writes its own text into the note
        // line.
        ShowFileNote(*LblNote, ctx_.image().ConfigFileName);
    } catch (const RuntimeError&) {
        // The action ends without a message.
    }
}
