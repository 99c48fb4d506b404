/*
 * Builds the monitor window's controls in code, fills them with language texts, and handles
 * loading, unloading, the choice of a log file and the table of the last 20 logged rows. The
 * constructor calls build first, because the other methods use the control pointers it sets.
 * Values read from the device arrive through setText, which finds a control by its object name, so
 * the names given here tie the layout to the reads. A chosen log goes from cmdSave_Click to
 * setLog. Polling, Logging, LogPaused and run_ are the state shared with the running cycle.
 */
#include "monitor/frmDevMonitor.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "common/OleDate.h"
#include "common/Palette.h"
#include "link/DeviceMemoryValues.h"
#include "monitor/DevMonitorFileLog.h"
#include "monitor/DevMonitorReads.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"
#include "ui/UiBusySteps.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"

namespace {

// Pairs a language text number with the object name of the window or control that shows it. The
// names must match those set in the constructor and the build methods. Controls left out here,
// such as Label6(11) to Label6(13) and lblPrvHeader, keep the caption they are built with.
constexpr platform::TextItem kTexts[] = {
    {114, "frmDevMonitor"}, {115, "cmdSave"},          {116, "cmdStart"},
    {117, "cmdPauseLog"},   {118, "cmdContinueLog"},   {119, "cmdStop"},
    {120, "lbltxt(0)"},     {121, "lbltxt(2)"},        {122, "Label6(0)"},
    {123, "Label6(1)"},     {124, "Label6(2)"},        {125, "Label6(3)"},
    {126, "Label6(4)"},     {127, "Label6(5)"},        {128, "Label6(6)"},
    {129, "Label6(7)"},     {130, "Label6(8)"},        {131, "Label6(9)"},
    {132, "Label6(14)"},    {133, "Label6(15)"},       {134, "Label6(10)"},
    {135, "lblLED(0)"},     {136, "Label7(0)"},        {137, "lblGrams(0)"},
    {138, "lblGrams(1)"},   {139, "Label7(1)"},        {140, "Label7(2)"},
    {141, "Label7(3)"},     {142, "Label7(4)"},        {143, "Label7(5)"},
    {144, "Label7(6)"},     {145, "Label7(7)"},        {146, "Label7(8)"},
    {147, "Label7(9)"},     {148, "Label7(10)"},       {149, "Label7(11)"},
    {150, "lblTV"},         {1098, "lblSampleHeader"}, {1099, "lblSampleCountHeader(0)"},
};

// MonitorTexts by index, and the batch list's entries.
constexpr int kMonitorTextNumbers[] = {151, 152, 153, 154, 155, 156, 157, 158, 159, 533, 1033};
// The interval texts are numbered in sequence: list entry i takes text 1091 + i, so the seven
// entries use 1091 to 1097.
constexpr int kFirstIntervalText = 1091;
// The order must match kPauseRows, because the two arrays are joined by list index alone: entry 3,
// "20 rows", stands for kPauseRows[3] = 20.
const char* const kDefaultIntervals[] = {"No pause", "5 rows",  "10 rows", "20 rows",
                                         "30 rows",  "50 rows", "100 rows"};
// Number of rows written before the log pauses by itself. 0 switches the automatic pause off, as
// writeRow skips its check then. PauseRows is 8 bits wide too, so an entry cannot go above 255.
constexpr std::uint8_t kPauseRows[] = {0, 5, 10, 20, 30, 50, 100};

// Gives names in the form the text table uses, for example "lblPrv(3)" for index 3.
QString Indexed(const char* name, int index) {
    return QString("%1(%2)").arg(name).arg(index);
}

// Positions are in twips.
template <class W>
W* At(W* widget, int x, int y, int w, int h) {
    // 15 twips make one pixel, and the integer division drops the rest: a width of 1455 becomes
    // 97, and a y of 1760 becomes 117 rather than 117.33.
    widget->setGeometry(x / 15, y / 15, w / 15, h / 15);
    // Handing the widget back lets a control be created, placed and stored in one expression, with
    // its own type kept.
    return widget;
}

// The default height of 255 twips is 17 pixels, one line of text; captions that need two lines
// pass 435, which is 29 pixels.
QLabel* Caption(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h = 255) {
    auto* l = At(Named<QLabel>(parent, name, text), x, y, w, h);
    l->setWordWrap(true);
    return l;
}

// Read-only because the program fills these boxes with values read from the device; the user can
// still select and copy the text.
QLineEdit* ValueBox(QWidget* parent, const char* name, int x, int y, int w = 1455) {
    auto* box = At(Named<QLineEdit>(parent, name), x, y, w, 285);
    box->setReadOnly(true);
    return box;
}

// The label counterpart of ValueBox: it starts empty and has a sunken frame so that its place
// shows before a value arrives. setText serves both kinds.
QLabel* ValueLabel(QWidget* parent, const char* name, int x, int y, int w = 1455) {
    auto* l = At(Named<QLabel>(parent, name, QString()), x, y, w, 255);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QFrame* Box(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* f = At(Named<QFrame>(parent, name), x, y, w, h);
    f->setFrameShape(QFrame::Box);
    return f;
}

// A connecting line of the signal chain drawing.
void Link(QWidget* parent, int x, int y, int w) {
    // The line needs no name, as nothing looks it up later; its parent owns it and deletes it. Its
    // height of 30 twips is 2 pixels, the same as the line width.
    auto* line = At(new QFrame(parent), x, y, w, 30);
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(2);
}

}  // namespace

frmDevMonitor::frmDevMonitor(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmDevMonitor");
    setWindowTitle("Device monitor");
    resize(15210 / 15, 7620 / 15);
    // English defaults, which DispLang replaces by index, so the order must match
    // kMonitorTextNumbers. Several entries are fragments joined with a file name or a number:
    // entries 7 and 8 enclose the sample count, as in "Stored samples: 12. OK: ...".
    MonitorTexts = {"Writing rows to",
                    "Monitoring, no log file",
                    "Writing paused, ",
                    "Log file closed: ",
                    "Monitoring stopped",
                    "Log file opened: ",
                    "Log file holds its header only: ",
                    "Stored samples: ",
                    ". OK: the file keeps its header only. Cancel: every cycle is logged as a row.",
                    "Note!",
                    "Stop monitoring and close the log file?"};
    build();
}

frmDevMonitor::~frmDevMonitor() = default;

std::span<const platform::TextItem> frmDevMonitor::TextBlock() {
    return kTexts;
}

void frmDevMonitor::build() {
    // The four buttons differ in name, caption and x only. They stand 1800 twips apart and are
    // 1695 wide, which leaves a gap of 7 pixels.
    const auto button = [this](const char* name, const char* caption, int x) {
        auto* b = At(Named<QPushButton>(this, name, caption), x, 120, 1695, 435);
        return b;
    };
    cmdSave = At(Named<QPushButton>(this, "cmdSave", "&Log to file, give file name"), 120, 120, 2415, 435);
    cmdStart = button("cmdStart", "Start", 2640);
    cmdPauseLog = button("cmdPauseLog", "Pause", 4440);
    cmdContinueLog = button("cmdContinueLog", "Continue", 6240);
    cmdStop = button("cmdStop", "Stop", 8040);
    // runExchange moves the gauge by tens, to 10 for exchange 0 and 20 for exchange 1; stopping
    // sets it back to 0.
    Gauge1 = At(Named<QProgressBar>(this, "Gauge1"), 120, 30, 2415, 75);
    Gauge1->setRange(0, 100);
    Gauge1->setTextVisible(false);

    lbltxt[2] = Caption(this, "lbltxt(2)", "Title for file:", 9840, 60, 2400);
    txtTitle = At(Named<QLineEdit>(this, "txtTitle"), 9840, 300, 2400, 285);
    Label6[7] = Caption(this, "Label6(7)", "Note for measurements:", 12360, 60, 1800);
    txtNote = At(Named<QLineEdit>(this, "txtNote"), 12360, 300, 1800, 285);
    Label6[15] = Caption(this, "Label6(15)", "Count:", 14280, 60, 840);
    txtCount = At(Named<QLineEdit>(this, "txtCount"), 14280, 300, 840, 285);
    txtCount->setReadOnly(true);
    lblSampleCountHeader[0] =
        Caption(this, "lblSampleCountHeader(0)", "Log/pause interval:", 9840, 660, 1800);
    // The list stays empty here; its entries depend on the language and come with DispLang.
    cmbPauseInterval = At(Named<QComboBox>(this, "cmbPauseInterval"), 11760, 630, 1455, 315);

    // All three get the window itself as parent, so their positions share one coordinate system
    // and setText can find their controls among the window's children.
    buildChain(this);
    buildRowTable(this);
    buildHidden(this);

    Label1 = At(Named<QLabel>(this, "Label1", "-"), 120, 6600, 11520, 600);
    Label1->setFrameShape(QFrame::Panel);
    Label1->setFrameShadow(QFrame::Sunken);
    // A plain label does not fill its background from the palette without this, and setStatus
    // shows the monitor's state by colour as well as by text.
    Label1->setAutoFillBackground(true);
    QFont large = Label1->font();
    large.setPointSize(large.pointSize() + 4);
    Label1->setFont(large);

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdPauseLog, &QPushButton::clicked, this, [this] { cmdPauseLog_Click(); });
    connect(cmdContinueLog, &QPushButton::clicked, this, [this] { cmdContinueLog_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    // activated comes from a choice by the user, not from setCurrentIndex, which is why Form_Load
    // calls the handler itself after selecting an entry.
    connect(cmbPauseInterval, &QComboBox::activated, this, [this] { cmbPauseInterval_Click(); });
    InstallKeyFilter(*txtNote, KeyRule::CheckNoteKey, ctx_.state());
    InstallKeyFilter(*txtTitle, KeyRule::CheckNoteKey, ctx_.state());
}

// The signal chain, left to right: the sensor head, the signal processing, the user
// calibration and the two current loops, each value's box under its caption.
void frmDevMonitor::buildChain(QWidget* area) {
    Box(area, "Frame1", 120, 1080, 3600, 5400);
    lbltxt[0] = Caption(area, "lbltxt(0)", "Sensor head", 240, 1140, 3360);
    lblLED[0] = Caption(area, "lblLED(0)", "LED mA control", 240, 1500, 1800);
    // The name is the key by which a read result finds its box. A name changed here and not in the
    // reads would leave the box without its value, with no error.
    txtLedPro = ValueBox(area, "txtLedPro", 240, 1760);
    Label7[1] = Caption(area, "Label7(1)", "Meas.detector A/D", 240, 2160, 3000);
    Label6[13] = Caption(area, "Label6(13)", "D1", 240, 2420, 300);
    txtNkD1 = ValueBox(area, "txtNkD1", 540, 2400);
    txtNkD1R = ValueBox(area, "txtNkD1R", 2040, 2400);
    lblGrams[0] = Caption(area, "lblGrams(0)", "Ref. detector A/D", 240, 2820, 3000);
    Label6[12] = Caption(area, "Label6(12)", "D2", 240, 3080, 300);
    txtNkD2 = ValueBox(area, "txtNkD2", 540, 3060);
    txtNkD2R = ValueBox(area, "txtNkD2R", 2040, 3060);
    Label6[0] = Caption(area, "Label6(0)", "Sensor temp.", 240, 3480, 3000);
    txtStemp = ValueBox(area, "txtStemp", 540, 3720);
    txtSenTempAD = ValueBox(area, "txtSenTempAD", 2040, 3720);
    Label7[0] = Caption(area, "Label7(0)", "Electronic temp. \u00B0C", 240, 4140, 3000);
    txtEtemp = ValueBox(area, "txtEtemp", 540, 4380);
    // Bridges the gap between two frames: Frame1 ends at 120 + 3600 = 3720 and Frame2 starts at
    // 3840, 120 twips further on.
    Link(area, 3720, 2540, 120);

    Box(area, "Frame2", 3840, 1080, 3480, 5400);
    lblTV = Caption(area, "lblTV", "Signal processing", 3960, 1140, 3240);
    Label7[6] = Caption(area, "Label7(6)", "Raw calculated value", 3960, 1500, 3000);
    txtNkRCV = ValueBox(area, "txtNkRCV", 3960, 1760, 1800);
    Label7[11] = Caption(area, "Label7(11)", "Temperature compensation", 3960, 2160, 3000);
    lblGrams[1] = Caption(area, "lblGrams(1)", "Factory trimmed value (FT)", 3960, 2520, 3000);
    txtNkUUV = ValueBox(area, "txtNkUUV", 3960, 2780, 1800);
    Label6[3] = Caption(area, "Label6(3)", "Unit = FU", 5880, 2800, 1300);
    Label7[3] = Caption(area, "Label7(3)", "User Sensor Trim", 3960, 3300, 3000);
    Label7[2] = Caption(area, "Label7(2)", "User trimmed value (UT)", 3960, 3660, 3000);
    txtUserTrimmed = ValueBox(area, "txtUserTrimmed", 3960, 3920, 1800);
    Label6[8] = Caption(area, "Label6(8)", "Unit = FU", 5880, 3940, 1300);
    Link(area, 7320, 2540, 120);

    Box(area, "Frame3", 7440, 1080, 2640, 5400);
    Label7[4] = Caption(area, "Label7(4)", "User Calibration", 7560, 1140, 2400);
    Label6[11] = Caption(area, "Label6(11)", "Recipe name:", 7560, 1440, 1100);
    LblRecipeName = ValueLabel(area, "LblRecipeName", 8640, 1440, 1320);
    Label7[5] = Caption(area, "Label7(5)", "User calibrated value (PV)", 7560, 1740, 2400);
    txtNkPV = ValueBox(area, "txtNkPV", 7560, 2000, 1800);
    Label6[10] = Caption(area, "Label6(10)", "Unit:", 7560, 2340, 1100);
    LblUnit1 = ValueLabel(area, "LblUnit1", 8640, 2340, 1320);
    Label6[1] = Caption(area, "Label6(1)", "Lower range value ", 7560, 2640, 1100);
    LblLowerRange1 = ValueLabel(area, "LblLowerRange1", 8640, 2640, 1320);
    Label6[2] = Caption(area, "Label6(2)", "Upper range value ", 7560, 2940, 1100);
    LblUpperRange1 = ValueLabel(area, "LblUpperRange1", 8640, 2940, 1320);
    Label6[14] = Caption(area, "Label6(14)", "Control value for second Loop", 7560, 3360, 2400);
    Lbl2Loopctr = ValueLabel(area, "Lbl2Loopctr", 7560, 3620, 2400);
    Label6[5] = Caption(area, "Label6(5)", "2. mA Loop", 7560, 4020, 2400);
    Label6[4] = Caption(area, "Label6(4)", "Lower range value ", 7560, 4320, 1100);
    LblLowerRange2 = ValueLabel(area, "LblLowerRange2", 8640, 4320, 1320);
    Label6[6] = Caption(area, "Label6(6)", "Upper range value ", 7560, 4620, 1100);
    LblUpperRange2 = ValueLabel(area, "LblUpperRange2", 8640, 4620, 1320);
    Label6[9] = Caption(area, "Label6(9)", "Unit:", 7560, 4920, 1100);
    LblUnit2 = ValueLabel(area, "LblUnit2", 8640, 4920, 1320);
    // Two lines leave the calibration frame because it feeds both current loops. The upper one, at
    // 2140, runs level with the middle of the PV box, which spans 2000 to 2285.
    Link(area, 10080, 2140, 120);
    Link(area, 10080, 4460, 120);

    Box(area, "Frame4", 10200, 1080, 1440, 5400);
    Label7[7] = Caption(area, "Label7(7)", "1. mA Loop", 10320, 1500, 1200);
    Label7[8] = Caption(area, "Label7(8)", "1. mA Loop value", 10320, 1800, 1200, 435);
    txtIout1 = ValueBox(area, "txtIout1", 10320, 2260, 1200);
    Label7[9] = Caption(area, "Label7(9)", "2. mA Loop", 10320, 3840, 1200);
    Label7[10] = Caption(area, "Label7(10)", "2. mA Loop value", 10320, 4140, 1200, 435);
    txtIout2 = ValueBox(area, "txtIout2", 10320, 4600, 1200);
}

void frmDevMonitor::buildRowTable(QWidget* area) {
    lblSampleCountHeader[1] = Caption(area, "lblSampleCountHeader(1)", "#", 11760, 1080, 600);
    lblSampleHeader = Caption(area, "lblSampleHeader", "Sample:", 12420, 1080, 1500);
    lblPrvHeader = Caption(area, "lblPrvHeader", "PV:", 13980, 1080, 1110);
    for (int i = 0; i < 20; ++i) {
        const auto at = std::size_t(i);
        // Rows follow each other without a gap. Row 19 starts at 1380 + 4845 = 6225 and ends at
        // 6480, level with the bottom of the four frames.
        const int y = 1380 + 255 * i;
        lblSampleCount[at] = ValueLabel(area, "", 11760, y, 600);
        // The name holds the row index, so it is built at run time and set after the label is
        // created with an empty one.
        lblSampleCount[at]->setObjectName(Indexed("lblSampleCount", i));
        lblSampleCount[at]->setText("-");
        // The count cell alone carries the row's colour, see setRowColour, so the note and PV
        // cells do without this.
        lblSampleCount[at]->setAutoFillBackground(true);
        lblSampleNote[at] = ValueLabel(area, "", 12420, y, 1500);
        lblSampleNote[at]->setObjectName(Indexed("lblSampleNote", i));
        lblPrv[at] = ValueLabel(area, "", 13980, y, 1110);
        lblPrv[at]->setObjectName(Indexed("lblPrv", i));
    }
}

// Below the designed client area: the three value boxes the cycle fills all the same, and the
// unused sample boxes.
void frmDevMonitor::buildHidden(QWidget* area) {
    // y 8400 is pixel 560, while the constructor makes the window 508 pixels high. The boxes still
    // exist as children, so setText can fill them by name.
    lblPV[0] = Caption(area, "lblPV(0)", "RCV", 120, 8400, 900);
    Label5 = Caption(area, "Label5", "UTV", 1080, 8400, 900);
    lblPV[1] = Caption(area, "lblPV(1)", "AV", 2040, 8400, 900);
    txtNkAV = ValueBox(area, "txtNkAV", 2040, 8640);
    lblPercentOfRange[1] = Caption(area, "lblPercentOfRange(1)", "CV", 3600, 8400, 900);
    txtNkCV = ValueBox(area, "txtNkCV", 3600, 8640);
    lblCurrent[1] = Caption(area, "lblCurrent(1)", "FTV", 5160, 8400, 900);
    txtNkFV = ValueBox(area, "txtNkFV", 5160, 8640);
    lblPercentOfRange[3] = Caption(area, "lblPercentOfRange(3)", "Give Sample value 2/1", 6720, 9120, 2400);
    txtSample1 = At(Named<QLineEdit>(area, "txtSample1"), 6720, 9360, 1200, 285);
    txtSample2 = At(Named<QLineEdit>(area, "txtSample2"), 8040, 9360, 1200, 285);
    lblPercentOfRange[4] = Caption(area, "lblPercentOfRange(4)", "Give Sample NTU", 9360, 9120, 2400);
    txtSampleNTU = At(Named<QLineEdit>(area, "txtSampleNTU"), 9360, 9360, 1200, 285);
}

// Accepts line edits and labels. For an unknown name findChild returns null, both casts then give
// null, and the call does nothing.
void frmDevMonitor::setText(const char* control, const QString& text) {
    QObject* c = findChild<QObject*>(QString::fromLatin1(control));
    if (auto* box = qobject_cast<QLineEdit*>(c))
        SetChangedText(*box, text);
    else if (auto* label = qobject_cast<QLabel*>(c))
        label->setText(text);
}

void frmDevMonitor::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
    QStringList entries;
    for (int i = 0; i < int(std::size(kDefaultIntervals)); ++i) entries << kDefaultIntervals[i];
    const LanguageTable& language = ctx_.language();
    // The present text is passed as the fallback, so an entry the language table lacks keeps what
    // it had.
    for (std::size_t i = 0; i < MonitorTexts.size(); ++i)
        MonitorTexts[i] = language.textOr(kMonitorTextNumbers[i], MonitorTexts[i]);
    for (int i = 0; i < entries.size(); ++i) entries[i] = language.textOr(kFirstIntervalText + i, entries[i]);
    // addItems appends to what is in the list, so the caller empties it first, as Form_Load does;
    // otherwise the indices would no longer match kPauseRows.
    cmbPauseInterval->addItems(entries);
}

// ---- Opening and closing ---------------------------------------------------------------------

void frmDevMonitor::Form_Load() {
    // The monitor keeps its own stamps: a recording in the recorder's store stays as it is.
    stamps_.clear();
    cmbPauseInterval->clear();
    DispLang();
    cmbPauseInterval->setCurrentIndex(0);
    // Brings PauseRows in line with entry 0, so a window loaded again starts with no automatic
    // pause.
    cmbPauseInterval_Click();
    ClearRowTable();
    for (QPushButton* b : {cmdStop, cmdPauseLog, cmdContinueLog}) b->setEnabled(false);
    cmdSave->setEnabled(true);
    ReadMonitorOpening(ctx_);
    Polling = 0;
    ctx_.state().RunningWindows.DevMonitorRunning = 0;
    Closing = 0;
    // Applies when a log was handed over through setLog before the window was loaded: loading
    // starts without an active log.
    if (Logging == 1) closeLog();
}

void frmDevMonitor::Form_Unload(bool&) {
    Polling = 0;
    ctx_.state().RunningWindows.DevMonitorRunning = 0;
    LogPaused = 0;
    Closing = -1;
    // An exchange that is still under way when the window unloads checks this flag on its return
    // and leaves the controls alone.
    unloaded_ = true;
    // Timer steps already queued hold the old run number and so do nothing when they fire.
    ++run_;
    endOpening();
    closeLog();
    stamps_.clear();
}

void frmDevMonitor::setLog(std::unique_ptr<DevMonitorLog> log) {
    log_ = std::move(log);
    // Logging follows the log's own state, not its mere presence: a log that holds just its header
    // must not receive rows.
    Logging = logging() ? 1 : 0;
    if (log_) LogFileName = log_->fileName();
}

// Ends the writing but keeps the log object, so log() still returns it. Stopping and then
// unloading calls close twice on the same log, so close must bear repetition.
void frmDevMonitor::closeLog() {
    if (log_) log_->close();
    Logging = 0;
}

void frmDevMonitor::cmbPauseInterval_Click() {
    const int i = cmbPauseInterval->currentIndex();
    // With nothing selected the index is -1, and PauseRows keeps its last value.
    if (i >= 0 && i < int(std::size(kPauseRows))) PauseRows = kPauseRows[i];
}

// ---- The row table ---------------------------------------------------------------------------

void frmDevMonitor::ClearRowTable() {
    // Clears the texts only; the row colours and RowHistory stay, and ShowLoggedRow relies on that
    // when it scrolls.
    for (std::size_t i = 0; i < 20; ++i) {
        lblSampleCount[i]->setText("-");
        lblSampleNote[i]->setText(QString());
        lblPrv[i]->setText(QString());
    }
}

// Keeps the colour for rowColour() besides painting it. row must lie between 0 and 19, as neither
// array access is checked.
void frmDevMonitor::setRowColour(int row, std::uint32_t colour) {
    rowColours_[std::size_t(row)] = ToQColor(colour);
    SetBackColor(*lblSampleCount[std::size_t(row)], colour);
}

void frmDevMonitor::ShowLoggedRow(const QString& count, const QString& note, const QString& pv) {
    const int k = count.toInt();
    // The shortening to 12 characters is for the narrow table column; writeRow gives the log the
    // full note.
    const QString shortNote = note.trimmed().left(12);
    const auto put = [this](std::size_t row, const Row& r) {
        lblSampleCount[row]->setText(r.count);
        lblSampleNote[row]->setText(r.note);
        lblPrv[row]->setText(r.pv);
    };
    // The first 20 rows fill the table from the top. Count 5 goes to table row 4 and to
    // RowHistory[5], as the history counts from 1.
    if (k >= 1 && k < 21) {
        // Painting all rows pale first removes the green from the previous row, so the newest row
        // alone stands out.
        for (int i = 0; i < 20; ++i) setRowColour(i, Palette::PaleYellow);
        setRowColour(k - 1, Palette::LightGreen);
        RowHistory[std::size_t(k)] = {count, shortNote, pv};
        put(std::size_t(k - 1), RowHistory[std::size_t(k)]);
        return;
    }
    // What remains below 21 is zero, a negative count or text that is no number, for which toInt
    // gives 0; the table stays unchanged.
    if (k < 21) return;
    ClearRowTable();
    // Scrolls up by one row and drops the oldest, RowHistory[1]. For count 21, rows 0 to 18 show
    // counts 2 to 20, and the new row goes to row 19.
    for (std::size_t row = 0; row < 19; ++row) put(row, RowHistory[row + 2]);
    setRowColour(19, Palette::LightGreen);
    put(19, {count, shortNote, pv});
    // Copies the scrolled table back, so that entry i again matches table row i - 1. After count
    // 21, entry 1 holds count 2. This has to come after the scrolling, which reads the old
    // entries.
    for (std::size_t i = 1; i <= 20; ++i)
        RowHistory[i] = {lblSampleCount[i - 1]->text(), lblSampleNote[i - 1]->text(), lblPrv[i - 1]->text()};
}

// ---- Upload ----------------------------------------------------------------------------------

// Starts the reads; the cycle's steps run them (openingStep).
void frmDevMonitor::Upload() {
    // Ends reads left from an earlier start before their busy window is replaced, since they hold
    // a reference to it.
    endOpening();
    openingBusy_.emplace(ctx_);
    hourglass_.emplace();
    opening_ = MonitorUpload(ctx_, *this, *openingBusy_, openingLinkLost_);
}

// The log file's choice: the folder, the save dialog with its proposed name, the header, and
// the file log handed to the window.
void frmDevMonitor::cmdSave_Click() {
    // Save stays disabled while the dialogs are open; each way out of this method enables it
    // again. Pause becomes available once a run starts with an active log.
    for (QPushButton* b : {cmdContinueLog, cmdPauseLog, cmdSave}) b->setEnabled(false);
    LogPaused = 0;
    // A file of the previous choice is closed first.
    closeLog();

    AppPaths& paths = ctx_.state().AppPaths;
    // A missing folder gives a message but does not end the choice: the dialog still opens, in the
    // home folder if RecordDir is empty.
    if (paths.RecordDir.isEmpty() || !QDir().mkpath(paths.RecordDir))
        ctx_.dialogs().message({"Kalvento", "Error in creating to directory !"});

    // Slot 0 selects between two courses. A nonzero stamp dates the proposed name and leads to the
    // question and the three-line header; zero takes the clock's time and a two-line header.
    const double stamp = stamps_.RecTime[0];
    platform::FileDialog dialog;
    dialog.folder = paths.RecordDir.isEmpty() ? QDir::homePath() : paths.RecordDir;
    dialog.fileName = DevMonitorLogName(platform::AnsiToUnicode(ctx_.live().HartTextInfo.Tag.view()),
                                        stamp != 0 ? DateTimeOfOleDate(stamp) : ctx_.clock().wallClock());
    dialog.filter = "Save:(*.txt)";
    const std::optional<QString> chosen = ctx_.dialogs().saveFile(dialog);
    // A cancelled dialog and a blank name count as the same answer. The previous log has been
    // closed by then and stays closed.
    if (!chosen || chosen->trimmed().isEmpty()) {
        cmdSave->setEnabled(true);
        return;
    }
    LogFileName = *chosen;
    KeepDefaultDir(ctx_, &AppPaths::RecordDir, QFileInfo(LogFileName).absolutePath());

    // Shared exit for a failed open or header. The new log is still a local object and is
    // destroyed on return, so log_ never receives a file without its header.
    const auto refuse = [this](const QString& error) {
        ctx_.dialogs().message({"Kalvento", "The log file " + LogFileName + " cannot be written.\n" + error,
                                platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
        cmdSave->setEnabled(true);
    };
    auto log = std::make_unique<DevMonitorFileLog>(LogFileName, ctx_.locale());
    QString error;
    if (!log->open(&error)) return refuse(error);

    const QString title = txtTitle->text().trimmed();
    if (stamp != 0) {
        const platform::MsgResult answer = ctx_.dialogs().message(
            {"Warning!", MonitorTexts[7] + QString::number(stamps_.RecLastIndex) + MonitorTexts[8],
             platform::MsgButtons::OkCancel});
        KeepMsgAnswer(ctx_.state(), int(answer));
        const QStringList header{DevMonitorTitleLine(title),
                                 DevMonitorIdentityLine(DevMonitorIdentityOf(ctx_), ctx_.locale()),
                                 DevMonitorColumnLine()};
        // The header is written whichever answer was given; the answer decides only whether rows
        // follow it.
        if (!log->writeHeader(header, true, &error)) return refuse(error);
        if (answer == platform::MsgResult::Ok) {
            Label1->setText(MonitorTexts[6] + LogFileName + " .");
        } else {
            // Must come before setLog, which reads logging() once to set Logging. After Ok this
            // call is left out, and the status line says that the file holds its header only.
            log->startLogging();
            setStatus(MonitorTexts[5] + LogFileName + "  ...", Palette::Yellow);
        }
    } else {
        if (!log->writeHeader({DevMonitorTitleLine(title), DevMonitorColumnLine()}, false, &error))
            return refuse(error);
        log->startLogging();
        setStatus(MonitorTexts[5] + LogFileName + "  ...", Palette::Yellow);
    }
    // Handed over last, with the header written. Rows follow once Start runs the cycle.
    setLog(std::move(log));
    cmdSave->setEnabled(true);
}
