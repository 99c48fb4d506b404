/*
 * Shows a transmitter's identity, electronics, order code and history in read-only boxes, and
 * prints what they show. Values travel from sources_ as an InfoTexts record into the boxes through
 * showTexts, and shownTexts collects them again for the report. OfflineMode, ConfigFromFile and
 * uploaded_ together decide whether the file, the live values or blanks are shown. ReadAll brings
 * in the values but leaves the value boxes alone, so Info_nayttoon has to follow it. The layout
 * must be complete before texts are set, because the box pointers get their values in build.
 */
#include "image/frmInfo.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/RuntimeError.h"
#include "image/ConfigurationReport.h"
#include "image/UiInfoSources.h"
#include "link/HartUnits.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"
#include "ui/UiLanguage.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

// Pairs a language text number with the object name of the widget that carries it, so these names
// must match those set in build. Number 464 is left out because that one text serves two labels
// and is spread over them separately. Labels without an entry, such as lblCap(12) or lblCap(22),
// are not covered by this table.
constexpr platform::TextItem kTexts[] = {
    {433, "frmInfo"},    {434, "lblCap(0)"},  {435, "lblCap(17)"}, {436, "lblCap(1)"},  {437, "lblCap(2)"},
    {438, "lblCap(3)"},  {439, "lblCap(4)"},  {440, "lblCap(5)"},  {441, "lblCap(6)"},  {442, "lblCap(7)"},
    {443, "lblCap(8)"},  {444, "lblCap(9)"},  {445, "lblCap(10)"}, {446, "lblCap(11)"}, {447, "lblCap(15)"},
    {448, "lblCap(16)"}, {449, "lblCap(18)"}, {450, "lblCap(19)"}, {451, "lblCap(28)"}, {452, "lblCap(34)"},
    {453, "lblCap(35)"}, {454, "lblCap(30)"}, {455, "lblCap(21)"}, {456, "lblCap(24)"}, {457, "lblCap(25)"},
    {458, "lblCap(26)"}, {459, "lblCap(27)"}, {460, "lblCap(20)"}, {461, "lblCap(33)"}, {462, "lblCap(43)"},
    {463, "lblCap(44)"}, {465, "lblCap(46)"}, {466, "lblCap(47)"}, {467, "lblCap(48)"}, {468, "cmdReadAll"},
    {469, "cmdPrint"},   {470, "cmdClose"},
};

// The headings of the minimum and the maximum column, as one text spread with blanks.
constexpr int kMinMaxText = 464;
// The built-in wording, used when the window is built and handed over as the default when the
// language text is looked up.
const QString kMinMax = "  Min        Max  ";

// White marks values that came from the transmitter, yellow marks values from a file or a failed
// read.
constexpr const char* kWhite = "white";
constexpr const char* kYellow = "yellow";
const QString kReadFailed = "No answer from the transmitter: the values could not all be read";

}  // namespace

// Delegates to the constructor below with the program's own sources; that one accepts other
// sources and owns them from then on.
frmInfo::frmInfo(ProgramContext& ctx) : frmInfo(ctx, ProgramInfoSources(ctx)) {}

frmInfo::frmInfo(ProgramContext& ctx, std::unique_ptr<InfoSources> sources)
    : ctx_(ctx), sources_(std::move(sources)) {
    setObjectName("frmInfo");
    setWindowTitle("Transmitter Info");
    // The selector is the class name, so the white background applies to the window and is not
    // inherited as a rule by the widgets in it.
    setStyleSheet("frmInfo { background: white; }");
    // Qt needs this attribute to paint a style sheet background on a custom widget class.
    setAttribute(Qt::WA_StyledBackground);
    // The divisions come to 986 by 617 pixels.
    resize(14790 / 15, 9255 / 15);
    build();
}

frmInfo::~frmInfo() = default;

std::span<const platform::TextItem> frmInfo::TextBlock() {
    return kTexts;
}

// Creates the widgets first and puts them into nested layouts as it goes: general section on the
// left, buttons and history on the right, sensor section below, note line and close button at the
// bottom. The three helpers label, heading and box set the object names that the language table
// relies on.
void frmInfo::build() {
    QFont labelFont("Arial");
    labelFont.setPointSizeF(8.25);
    QFont boxFont = labelFont;
    boxFont.setBold(true);
    QFont headingFont("Arial", 12, QFont::Bold);

    // Stores the label under its index, so label(17, ...) becomes lblCap[17] with the object name
    // lblCap(17). Indexes 37 to 41 are not built and stay null, so a loop over lblCap has to test
    // the pointer.
    const auto label = [&](int index, const char* caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString("lblCap(%1)").arg(index));
        l->setFont(labelFont);
        lblCap[std::size_t(index)] = l;
        return l;
    };
    // Goes through label, so a heading is also found in lblCap and by its object name; the font is
    // replaced afterwards.
    const auto heading = [&](int index, const char* caption) {
        QLabel* l = label(index, caption);
        l->setFont(headingFont);
        return l;
    };
    // Value boxes are read-only: the window shows values, it edits none.
    const auto box = [&](const char* name, Qt::Alignment align = Qt::AlignLeft, const char* text = "") {
        // The box belongs to the window through its parent pointer, so the raw member pointers
        // never need a delete. Without focus, the Tab key passes over the boxes and goes to the
        // buttons.
        auto* b = new QLineEdit(text, this);
        b->setObjectName(name);
        b->setFont(boxFont);
        b->setAlignment(align);
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet("background: white; color: black;");
        return b;
    };
    const Qt::Alignment right = Qt::AlignRight;

    // General and electronics: label, right-aligned value.
    auto* general = generalGrid_ = new QGridLayout;
    int row = 0;
    // Captures row by reference, so each call moves the shared counter on by one. The counter
    // serves three grids in turn and must be set back to 0 before a new grid is filled.
    const auto line = [&row](QGridLayout* grid, QLabel* l, QWidget* w, QWidget* extra = nullptr) {
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1);
        if (extra) grid->addWidget(extra, row, 2);
        ++row;
    };
    general->addWidget(heading(0, "General"), row++, 0, 1, 2);
    // The member pointer is assigned inside the argument list. The box pointers have no initial
    // value in the class, so a box that is dropped here would leave showTexts writing through an
    // undefined pointer.
    line(general, label(17, "Manufacturer:"), txtManu = box("txtManu", right));
    line(general, label(1, "Device ID-number:"), txtDeviceID = box("txtDeviceID", right));
    line(general, label(2, "Device type code:"), txtDeviceType = box("txtDeviceType", right));
    line(general, label(3, "Xmtr specific command rev.:"), txtXmtrSpecRev = box("txtXmtrSpecRev", right));
    line(general, label(4, "Universal command revision:"), txtUniRev = box("txtUniRev", right));
    line(general, label(5, "Private-label distributor code:"), txtPrivate = box("txtPrivate", right));
    line(general, label(6, "User Manual revision:"), txtManualrev = box("txtManualrev", right));
    general->addWidget(heading(7, "Electronics"), row++, 0, 1, 2);
    line(general, label(8, "CPU-module, ID-number:"), txtCPU_ID = box("txtCPU_ID", right));
    line(general, label(9, "CPU-module, software revision:"), txtSWRev = box("txtSWRev", right));
    line(general, label(10, "CPU-module, hardware revision:"), txtHWRev = box("txtHWRev", right));
    line(general, label(11, "CPU-module, firmware version:"),
         txtCPUFirmwareRev = box("txtCPUFirmwareRev", right));
    line(general, label(12, "I/O module No.:"), txtIO_moduleNo = box("txtIO_moduleNo", right));
    line(general, label(13, "-"), txtADC2_SWrev = box("txtADC2_SWrev", right));
    line(general, label(14, "-"), txtADC2_HWrev = box("txtADC2_HWrev", right));

    // Buttons, the off-line frame over the upload button, and the device history.
    cmdReadAll = new QPushButton("&Upload from transmitter", this);
    cmdReadAll->setObjectName("cmdReadAll");
    cmdPrint = new QPushButton("&Print Config.+ Info", this);
    cmdPrint->setObjectName("cmdPrint");
    cmdClose = new QPushButton("&Close", this);
    cmdClose->setObjectName("cmdClose");
    // Created after the upload button with the same parent, so it lies above the button in the
    // stacking order and covers it when shown.
    fraOff_Line = new QGroupBox("   Off Line   ", this);
    fraOff_Line->setObjectName("fraOff_Line");
    // Opaque: off line the upload button under it must not show through.
    fraOff_Line->setAutoFillBackground(true);
    fraOff_Line->hide();

    auto* history = new QGridLayout;
    // Starts the history grid at its own first row, as the counter still stands at the end of the
    // general section.
    row = 0;
    history->addWidget(heading(33, "Device history"), row++, 0, 1, 4);
    // The unit is fixed at " h": neither Tyhjenna nor showTexts touches this box.
    line(history, label(43, "Device operating time"), txtOperatingTime = box("txtOperatingTime", right),
         txtOpTimeUnit = box("txtOpTimeUnit", Qt::AlignLeft, " h"));
    QLabel* values = label(44, "Process values");
    values->setFont(boxFont);
    // Starts empty because its text comes from the split heading. Both heading labels must exist
    // before SpreadHeadings is called with them.
    QLabel* minHeading = label(45, "");
    minHeading->setFont(boxFont);
    lblMaxHeading = new QLabel(this);
    lblMaxHeading->setObjectName("lblMaxHeading");
    lblMaxHeading->setFont(boxFont);
    SpreadHeadings(kMinMax, std::array<QLabel*, 2>{lblCap[45], lblMaxHeading});
    history->addWidget(values, row, 0);
    history->addWidget(minHeading, row, 1, Qt::AlignHCenter);
    history->addWidget(lblMaxHeading, row++, 2, Qt::AlignHCenter);
    // Adds one history row with the minimum in column 1, the maximum in column 2 and the unit in
    // column 3, then moves the row counter on with the last widget.
    const auto extremes = [&](QLabel* l, QLineEdit* min, QLineEdit* max, QLineEdit* unit) {
        history->addWidget(l, row, 0);
        history->addWidget(min, row, 1);
        history->addWidget(max, row, 2);
        history->addWidget(unit, row++, 3);
    };
    extremes(label(46, "-Sensor AD-value:"), txtPSmin = box("txtPSmin", right),
             txtPSmax = box("txtPSmax", right), txtPSenUnit = box("txtPSenUnit"));
    extremes(label(47, "-Sensor temp.:"), txtPStempMin = box("txtPStempMin", right),
             txtPStempMax = box("txtPStempMax", right), txtPStempUnit = box("txtPStempUnit"));
    extremes(label(48, "-Case temp.:"), txtCaseTempMin = box("txtCaseTempMin", right),
             txtCaseTempMax = box("txtCaseTempMax", right), txtCaseTempUnit = box("txtCaseTempUnit"));
    history->addWidget(label(24, "Sensor No.:"), row, 0);
    // Spans the minimum and maximum columns, and the second sensor number takes the unit column,
    // so both fit on one row.
    history->addWidget(txtSensor1No = box("txtSensor1No", Qt::AlignCenter), row, 1, 1, 2);
    history->addWidget(txtSensor2No = box("txtSensor2No", Qt::AlignCenter), row++, 3);
    // A limit has a single value, so its box spans the two columns that hold minimum and maximum
    // above, and the unit stays in column 3.
    const auto limit = [&](QLabel* l, QLineEdit* value, QLineEdit* unit) {
        history->addWidget(l, row, 0);
        history->addWidget(value, row, 1, 1, 2);
        history->addWidget(unit, row++, 3);
    };
    limit(label(26, "Sensor Lower limit:"), txtSen_Lower = box("txtSen_Lower", right),
          txtSen_Lo_Unit = box("txtSen_Lo_Unit"));
    limit(label(25, "Sensor Upper limit:"), txtSen_Upper = box("txtSen_Upper", right),
          txtSen_Up_Unit = box("txtSen_Up_Unit"));
    limit(label(27, "Sensor Min. Span :"), txtSen_MinSpan = box("txtSen_MinSpan", right),
          txtSen_MinS_Unit = box("txtSen_MinS_Unit"));

    auto* offLine = new QVBoxLayout(fraOff_Line);
    // The blank label gives the frame some content, so that its layout reserves height below the
    // title.
    offLine->addWidget(new QLabel(fraOff_Line));
    auto* column = new QVBoxLayout;
    auto* upload = new QGridLayout;
    upload->addWidget(cmdReadAll, 0, 0);
    // Two widgets may share a grid cell in Qt; both get the cell's area, which keeps the frame
    // exactly over the button when the window is resized.
    upload->addWidget(fraOff_Line, 0, 0);  // laid over the upload button while off line
    column->addLayout(upload);
    column->addWidget(cmdPrint);
    column->addLayout(history);
    column->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(general);
    top->addSpacing(24);
    top->addLayout(column);

    // Sensor, housing and body: the order code and its construction texts.
    auto* sensor = sensorGrid_ = new QGridLayout;
    row = 0;
    sensor->addWidget(heading(15, "Sensor, housing and body"), row, 0, 1, 2);
    lblRevNumber = new QLabel("RX418 rev.9", this);
    lblRevNumber->setObjectName("lblRevNumber");
    QFont narrow("Arial Narrow");
    narrow.setPointSizeF(8.25);
    narrow.setBold(true);
    narrow.setItalic(true);
    lblRevNumber->setFont(narrow);
    sensor->addWidget(lblRevNumber, row++, 2);
    // Row 0 holds the heading and the revision label, so this is 1 and marks where the left column
    // of fields begins.
    const int leftRows = row;
    line(sensor, label(16, "SelectionCode:"), txtSelection = box("txtSelection"));
    line(sensor, label(18, "FinalAssemblyNo:"), txtFinal = box("txtFinal"));
    line(sensor, label(19, "Device Type:"), txtType = box("txtType"));
    line(sensor, label(22, "Process temp. limits:"), txtProcessTemp = box("txtProcessTemp"));
    line(sensor, label(23, "Output:"), txtOutput = box("txtOutput"));
    line(sensor, label(21, "Body material:"), txtBodyMat = box("txtBodyMat"));
    line(sensor, label(34, "Window material:"), txtLensMat = box("txtLensMat"));
    line(sensor, label(28, "Process seal mat.:"), txtSeal = box("txtSeal"));
    line(sensor, label(20, "Housing Type:"), txtHousing = box("txtHousing"));
    line(sensor, label(29, "Probe type:"), txtProbeType = box("txtProbeType"));
    line(sensor, label(31, "Connection type:"), txtCableInlet = box("txtCableInlet"));
    // Goes back up to row 7 for the right column. The eleven left fields fill rows 1 to 11 and the
    // five right ones rows 7 to 11, so both columns end on the same row. Adding a field on either
    // side means checking this offset.
    row = leftRows + 6;
    const auto rightLine = [&](QLabel* l, QLineEdit* w) {
        sensor->addWidget(l, row, 3);
        sensor->addWidget(w, row++, 4);
    };
    rightLine(label(32, "Cable material:"), txtCableMat = box("txtCableMat"));
    rightLine(label(36, "Cable length:"), txtCableLength = box("txtCableLength"));
    rightLine(label(35, "LED type :"), txtLedType = box("txtLedType"));
    rightLine(label(42, "Process connection:"), txtProcessConnection = box("txtProcessConnection"));
    rightLine(label(30, "Detector type:"), txtDetType = box("txtDetType"));
    // Both value columns get at least 209 pixels, which keeps them equally wide at their minimum.
    sensor->setColumnMinimumWidth(1, 3135 / 15);
    sensor->setColumnMinimumWidth(4, 3135 / 15);

    // The note line starts with "-", the same text that ReadAll sets after a successful read.
    txtResponse = new QLineEdit("-", this);
    txtResponse->setObjectName("txtResponse");
    txtResponse->setFont(boxFont);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(txtResponse, 1);
    bottom->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(sensor);
    layout->addStretch(1);
    layout->addLayout(bottom);

    connect(cmdReadAll, &QPushButton::clicked, this, &frmInfo::cmdReadAll_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmInfo::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmInfo::cmdClose_Click);
    // Has to come last, since it measures the labels that are already in both grids.
    alignLabelColumns();
}

// Sets the captions in the current language, then repeats the two steps that depend on their text:
// the split minimum and maximum heading and the common label width.
void frmInfo::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
    SpreadHeadings(ctx_.language().textOr(kMinMaxText, kMinMax),
                   std::array<QLabel*, 2>{lblCap[45], lblMaxHeading});
    alignLabelColumns();
}

// Finds the widest label of the general and the sensor grid and gives both that width in column 0,
// since separate grid layouts do not align with each other. With widest labels of 150 and 180
// pixels, both columns get 180. The width starts from 0 on each call, so it can also shrink after
// a language change.
void frmInfo::alignLabelColumns() {
    int width = 0;
    for (QGridLayout* grid : {generalGrid_, sensorGrid_}) {
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            // Headings also start in column 0 but span two columns; counting them would widen the
            // label column for no reason.
            if (column == 0 && columns == 1) width = std::max(width, grid->itemAt(i)->sizeHint().width());
        }
    }
    for (QGridLayout* grid : {generalGrid_, sensorGrid_}) grid->setColumnMinimumWidth(0, width);
}

// Sets the language and then picks the source by mode: a read from the transmitter when neither
// off line nor on a file, otherwise the stored values with a yellow note naming the file. The
// three tests are separate, and state refers to the program's own record, so the later ones see
// the modes as they are after the read-out. With both modes set, the last two blocks run in turn.
void frmInfo::Form_Load() {
    const ProgramState& state = ctx_.state();
    try {
        DispLang();
        const QString fileNote = "Values read from saved file:  ' " + sources_->ConfigFileName() + " '";
        if (state.OfflineMode == 0 && state.ConfigFromFile == 0) {
            fraOff_Line->hide();
            // Draws the window at once, before the read-out keeps the program busy.
            repaint();
            // After a failure ReadAll has already put its own yellow note on the note line, so a
            // note is set here for success alone.
            if (ReadAll()) {
                Info_nayttoon();
                setNote("Values read from the transmitter", kWhite);
            } else {
                // Which values the lost link left from an earlier transmitter is not known: none
                // is shown as read.
                showTexts(InfoTexts{});
            }
            // Runs after a good and after a failed read, so the busy window does not stay open
            // over this one.
            hideBusyWindow();
        }
        if (state.OfflineMode == 1) {
            fraOff_Line->show();
            Info_nayttoon();
            setNote(fileNote, kYellow);
        }
        if (state.ConfigFromFile == 1) {
            fraOff_Line->hide();
            Info_nayttoon();
            setNote(fileNote, kYellow);
        }
    } catch (const RuntimeError& e) {
        // Reports a RuntimeError from the steps above to the user instead of letting it leave the
        // load; exceptions of other types pass through.
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

void frmInfo::setNote(const QString& text, const char* colour) {
    txtResponse->setText(text);
    txtResponse->setStyleSheet(QString("background: %1;").arg(colour));
}

// The gauge goes back to 0 so that the next use of the busy window does not open with the old
// progress.
void frmInfo::hideBusyWindow() {
    auto* wait = ctx_.windows().load<frmWait>();
    wait->hide();
    wait->setGauge(0);
}

// Emptying the boxes would not last by itself, because Info_nayttoon fills them again from the
// sources. The values behind them are therefore reset in the same step.
void frmInfo::Tyhjenna() {
    for (QLineEdit* b : {txtDeviceType,  txtUniRev,      txtXmtrSpecRev,    txtSWRev,         txtHWRev,
                         txtDeviceID,    txtPrivate,     txtSelection,      txtFinal,         txtManu,
                         txtADC2_HWrev,  txtADC2_SWrev,  txtCPUFirmwareRev, txtSensor1No,     txtSensor2No,
                         txtSen_Up_Unit, txtSen_Lo_Unit, txtSen_MinS_Unit,  txtCPU_ID,        txtManualrev,
                         txtType,        txtHousing,     txtBodyMat,        txtSeal,          txtDetType,
                         txtSen_Upper,   txtSen_Lower,   txtSen_MinSpan,    txtOperatingTime, txtPSmin,
                         txtPSmax,       txtPStempMin,   txtPStempMax,      txtCaseTempMin,   txtCaseTempMax,
                         txtPSenUnit,    txtPStempUnit,  txtCaseTempUnit,   txtProcessTemp,   txtLedType})
        b->clear();
    sources_->ResetReadValues();
}

// Marks the note line with "...", runs the blocking read-out and leaves either "-" or the failure
// note. The value boxes keep their contents until the caller shows new ones.
bool frmInfo::ReadAll() {
    txtResponse->setText("...");
    // Paints immediately instead of waiting for the event loop, so the mark is visible during the
    // read.
    txtResponse->repaint();
    repaint();
    const bool read = sources_->ReadAllFromDevice();
    SensorInfo& s = ctx_.live().SensorInfo;
    // Derives the unit text from the stored unit code. It is done before the result is looked at,
    // so the text follows the code after a failed read as well.
    s.SenUnit = platform::UnicodeToAnsi(HartUnitText(s.SensorLimitsUnit));
    if (read)
        txtResponse->setText("-");
    else
        setNote(kReadFailed, kYellow);
    txtResponse->repaint();
    return read;
}

// A file takes precedence over everything else, also off line. Off line without a file the boxes
// stay blank until the upload button has been used, and in the remaining cases the live values are
// shown. For example, OfflineMode 1, ConfigFromFile 0 and uploaded_ true leads to the live values.
void frmInfo::Info_nayttoon() {
    const ProgramState& state = ctx_.state();
    if (state.OfflineMode == 1) fraOff_Line->show();
    // Both formatters receive the separator from the program's locale, so file and live values are
    // written in the same style.
    const QChar sep = ctx_.locale().decimalSeparator;
    if (state.ConfigFromFile == 1)
        showTexts(InfoFileTexts(sources_->file(), sep));
    else if (state.OfflineMode == 1 && !uploaded_)
        showTexts(InfoTexts{});  // no transmitter and no file: nothing to show
    else
        showTexts(InfoDisplayTexts(sources_->live(), sep));
}

// Writes one record into the boxes; a default-made InfoTexts is how the callers blank them.
// shownTexts reads back the same fields, so a field added here belongs there too, or the report
// will not receive it.
void frmInfo::showTexts(const InfoTexts& t) {
    txtDeviceType->setText(t.txtDeviceType);
    txtUniRev->setText(t.txtUniRev);
    txtXmtrSpecRev->setText(t.txtXmtrSpecRev);
    txtSWRev->setText(t.txtSWRev);
    txtHWRev->setText(t.txtHWRev);
    txtSensor1No->setText(t.txtSensor1No);
    txtCPUFirmwareRev->setText(t.txtCPUFirmwareRev);
    txtCPU_ID->setText(t.txtCPU_ID);
    txtIO_moduleNo->setText(t.txtIO_moduleNo);
    txtManualrev->setText(t.txtManualrev);
    txtDeviceID->setText(t.txtDeviceID);
    txtPrivate->setText(t.txtPrivate);
    txtSelection->setText(t.txtSelection);
    txtSen_Up_Unit->setText(t.txtSen_Up_Unit);
    txtSen_Lo_Unit->setText(t.txtSen_Lo_Unit);
    txtSen_MinS_Unit->setText(t.txtSen_MinS_Unit);
    txtSen_Upper->setText(t.txtSen_Upper);
    txtSen_Lower->setText(t.txtSen_Lower);
    txtSen_MinSpan->setText(t.txtSen_MinSpan);
    txtFinal->setText(t.txtFinal);
    txtManu->setText(t.txtManu);
    txtType->setText(t.txtType);
    RX418rev9_SelectioncodeHandler(t.construction);
    txtOperatingTime->setText(t.txtOperatingTime);
    txtPSmin->setText(t.txtPSmin);
    txtPSmax->setText(t.txtPSmax);
    txtPSenUnit->setText(t.txtPSenUnit);
    txtPStempMin->setText(t.txtPStempMin);
    txtPStempMax->setText(t.txtPStempMax);
    txtCaseTempMin->setText(t.txtCaseTempMin);
    txtCaseTempMax->setText(t.txtCaseTempMax);
    txtPStempUnit->setText(t.txtPStempUnit);
    txtCaseTempUnit->setText(t.txtCaseTempUnit);
}

// Decodes nothing itself: the texts arrive ready made from the selection code, and this copies
// them into their boxes.
void frmInfo::RX418rev9_SelectioncodeHandler(const ConstructionTexts& c) {
    txtProcessTemp->setText(c.ProcessTemp);
    txtOutput->setText(c.Output);
    txtBodyMat->setText(c.BodyMat);
    txtLensMat->setText(c.LensMat);
    txtSeal->setText(c.Seal);
    txtHousing->setText(c.Housing);
    txtProbeType->setText(c.ProbeType);
    txtCableInlet->setText(c.CableInlet);
    txtCableMat->setText(c.CableMat);
    txtCableLength->setText(c.CableLength);
    txtLedType->setText(c.LedType);
    txtProcessConnection->setText(c.ProcessConnection);
}

// The report takes its box texts from here, so it prints what the window shows, including blanks,
// rather than formatting the values a second time.
InfoTexts frmInfo::shownTexts() const {
    InfoTexts t;
    t.txtManu = txtManu->text();
    t.txtDeviceID = txtDeviceID->text();
    t.txtDeviceType = txtDeviceType->text();
    t.txtXmtrSpecRev = txtXmtrSpecRev->text();
    t.txtUniRev = txtUniRev->text();
    t.txtPrivate = txtPrivate->text();
    t.txtManualrev = txtManualrev->text();
    t.txtCPU_ID = txtCPU_ID->text();
    t.txtSWRev = txtSWRev->text();
    t.txtHWRev = txtHWRev->text();
    t.txtCPUFirmwareRev = txtCPUFirmwareRev->text();
    t.txtIO_moduleNo = txtIO_moduleNo->text();
    t.txtSelection = txtSelection->text();
    t.txtFinal = txtFinal->text();
    t.txtType = txtType->text();
    ConstructionTexts& c = t.construction;
    c.ProcessTemp = txtProcessTemp->text();
    c.Output = txtOutput->text();
    c.BodyMat = txtBodyMat->text();
    c.LensMat = txtLensMat->text();
    c.Seal = txtSeal->text();
    c.Housing = txtHousing->text();
    c.ProbeType = txtProbeType->text();
    c.CableInlet = txtCableInlet->text();
    c.CableMat = txtCableMat->text();
    c.CableLength = txtCableLength->text();
    c.LedType = txtLedType->text();
    c.ProcessConnection = txtProcessConnection->text();
    t.txtOperatingTime = txtOperatingTime->text();
    t.txtPSmin = txtPSmin->text();
    t.txtPSmax = txtPSmax->text();
    t.txtPSenUnit = txtPSenUnit->text();
    t.txtPStempMin = txtPStempMin->text();
    t.txtPStempMax = txtPStempMax->text();
    t.txtPStempUnit = txtPStempUnit->text();
    t.txtCaseTempMin = txtCaseTempMin->text();
    t.txtCaseTempMax = txtCaseTempMax->text();
    t.txtCaseTempUnit = txtCaseTempUnit->text();
    t.txtSensor1No = txtSensor1No->text();
    t.txtSen_Lower = txtSen_Lower->text();
    t.txtSen_Upper = txtSen_Upper->text();
    t.txtSen_MinSpan = txtSen_MinSpan->text();
    t.txtSen_Lo_Unit = txtSen_Lo_Unit->text();
    t.txtSen_Up_Unit = txtSen_Up_Unit->text();
    t.txtSen_MinS_Unit = txtSen_MinS_Unit->text();
    return t;
}

// Reads the transmitter again on request, whatever mode the window was opened in. Old values are
// cleared before the read, so that values from an earlier read or file are not mistaken for new
// ones if the link is lost.
void frmInfo::cmdReadAll_Click() {
    // Leaves file mode first; otherwise Info_nayttoon would show the file's values again after the
    // read.
    ctx_.state().ConfigFromFile = 0;
    Tyhjenna();
    auto* wait = ctx_.windows().show<frmWait>();
    wait->refresh();
    ReadAll();
    hideBusyWindow();
    // Must be set before Info_nayttoon, which would show blanks when off line if this were still
    // false.
    uploaded_ = true;
    Info_nayttoon();
}

void frmInfo::cmdPrint_Click() {
    // The printer dialog's copy count makes the copies: each is the same document.
    const std::unique_ptr<platform::LinePrinter> printer = ctx_.dialogs().choosePrinter(windowTitle());
    // No printer was chosen, so nothing is collected or printed and the stored report values stay
    // as they were.
    if (!printer) return;
    ReportValues values = sources_->reportValues();
    // Replaces the box texts in the local record with those on the screen; the other report values
    // stay as the sources gave them.
    values.Boxes = shownTexts();
    PrintConfiguration(ctx_, *printer, values, sources_->reportTexts());
    // Has to follow the printing, because the report also sets some of these values, and they are
    // handed back to the sources here.
    sources_->keepReportResults(values);
}

void frmInfo::cmdClose_Click() {
    close();
}
