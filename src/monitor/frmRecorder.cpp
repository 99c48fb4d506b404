/*
 * Builds the recorder window and drives what it shows: the run controls, two chart pictures with
 * their scales, the value read-outs, the scale panel and the files saved and opened from the menu.
 * The constructor creates the controls; Form_Load then resets them and either opens a file in
 * offline mode or reads the recorder settings. Samples, recipes and plot positions live in the
 * program context, so the live view, the history view and the file code work on the same data.
 * Closing while the recording loop runs only sets flags for the loop to find; otherwise the window
 * unloads at once.
 */
#include "monitor/frmRecorder.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "common/NumberText.h"
#include "common/OleDate.h"
#include "common/Palette.h"
#include "common/RuntimeError.h"
#include "link/HartUnits.h"
#include "monitor/RecorderChart.h"
#include "monitor/RecorderFile.h"
#include "monitor/RecorderSession.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/WindowFit.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiBusySteps.h"
#include "ui/UiColumnCaption.h"
#include "ui/UiGridAxis.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"

namespace {

// Pairs a language text number with the object name of the control that shows it. The names are
// those given to the controls further down, with array elements in the form ArrayName makes, so a
// control renamed there needs its row changed here too.
constexpr platform::TextItem kTexts[] = {
    {572, "frmRecorder"}, {573, "mnuSave"},        {578, "mnuOpen"},    {574, "cmdStart"},
    {575, "cmdPauseLog"}, {576, "cmdContinueLog"}, {577, "cmdStop"},    {579, "cmdRefresh"},
    {580, "Option1(0)"},  {581, "Option1(1)"},     {582, "lblCap(5)"},  {583, "lblCap(0)"},
    {584, "lblCap(6)"},   {585, "lblCap(4)"},      {586, "lblCap(23)"}, {587, "lblCap(24)"},
    {588, "lblCap(2)"},   {589, "lblCap(3)"},      {590, "lblCap(25)"}, {591, "lblCap(15)"},
    {592, "Label14"},     {593, "Check1(0)"},      {594, "Check1(4)"},  {595, "Check1(1)"},
    {596, "Check1(11)"},  {597, "Check1(2)"},      {598, "Check1(3)"},  {599, "Check1(10)"},
    {600, "Check1(9)"},   {601, "Check1(8)"},      {602, "Check1(7)"},  {603, "Check1(6)"},
    {604, "Check1(5)"},   {605, "cmdAlku"},
};

// The message texts: RecorderTexts 0 to 9 and 10 to 13.
constexpr int kFirstTexts = 606, kFirstTextsCount = 10, kLaterTexts = 1100;

// A twip is 1/1440 inch, so 15 of them make one pixel at 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
// The client area in twips: 14835 by 9045 gives 989 by 603 pixels. Controls placed with a top
// beyond 9045 fall outside what the window shows, which buildDataFields uses.
constexpr int kWidth = 14835, kHeight = 9045;

// The layout's positions are twips; one transform maps them to pixels.
QRect Twips(int left, int top, int width, int height) {
    // Each number is divided on its own and the remainder dropped: 375 becomes 25, and a left of
    // 11900 becomes 793, not 793.33. Neighbours that must touch should therefore use multiples of
    // 15.
    return {left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel};
}

// The colour's name has the form #rrggbb, which a style sheet accepts. The result ends in a
// semicolon so that callers can append further properties, as the round lamp does with its radius.
QString Background(const QColor& c) {
    return QString("background: %1;").arg(c.name());
}

// A window's or a frame's background through its palette: a style sheet on a widget that holds
// controls would keep them from inheriting the window's font.
template <class W>
W* Filled(W* w, const QColor& c) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Window, c);
    w->setPalette(palette);
    // A child widget does not paint its own background by default. Without this the cover frames
    // would let the controls beneath them show through.
    w->setAutoFillBackground(true);
    return w;
}

// Gives a new widget its parent, which then owns and deletes it, its object name and its place in
// the parent's coordinates. The name is copied into a QString, so callers may pass the data of a
// temporary byte array, which lives until the call's full expression ends. The widget comes back
// with its own type, so creation and assignment fit in one statement.
template <class W>
W* Place(W* w, QWidget* parent, const char* name, const QRect& at) {
    w->setParent(parent);
    w->setObjectName(name);
    w->setGeometry(at);
    return w;
}

// Save and Open both start in the kept record folder, or in the user's home folder while none is
// kept.
QString StartFolder(const AppPaths& paths) {
    return paths.RecordDir.isEmpty() ? QDir::homePath() : paths.RecordDir;
}

// ArrayName("lblCap", 5) gives "lblCap(5)", the form in which kTexts refers to the elements of a
// control array.
QString ArrayName(const char* array, int index) {
    return QString("%1(%2)").arg(array).arg(index);
}

// A label that reports a click, as the window's "X" does.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    // May stay empty; a press then does nothing.
    std::function<void()> onClick;

protected:
    // Acts on the press of the left button, not on its release, so moving off the label before
    // letting go does not take the click back.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onClick) onClick();
    }
};

}  // namespace

frmRecorder::frmRecorder(ProgramContext& ctx) : ctx_(ctx), wait_(ctx.clock(), *this) {
    setObjectName("frmRecorder");
    setWindowTitle("Recorder window");
    // No system menu and no close button: the window's own controls close it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Controls without a font of their own inherit this one from the window. The run buttons, the
    // OFFLINE label and the X set theirs explicitly.
    QFont font("Arial");
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    Filled(this, RgbColour(Palette::White));
    build();
}

frmRecorder::~frmRecorder() = default;

std::span<const platform::TextItem> frmRecorder::TextBlock() {
    return kTexts;
}

// The order of the builders matters: buildScalePanel connects cmdRefresh, which buildChart
// creates, and the covers raised at the end come from three different builders.
void frmRecorder::build() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setMenuBar(buildMenu());
    // The window's fixed client area, in which the layout places its controls by position;
    // the cover frames lie over the controls they hide.
    auto* area = new QWidget(this);
    area->setObjectName("clientArea");
    area->setFixedSize(Twips(0, 0, kWidth, kHeight).size());
    root->addWidget(area);
    buildRunBar(area);
    buildChart(area);
    buildValues(area);
    buildScalePanel(area);
    buildDataFields(area);
    // Siblings stack in the order of their creation, so a control made after a cover would lie on
    // top of it; raising the covers last settles that. Frame5 is not in the list because it is a
    // child of Picture2 and covers only that picture.
    for (QFrame* cover : {Frame9, Frame7, Frame6, Frame8}) cover->raise();
}

QMenuBar* frmRecorder::buildMenu() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("menuBar");
    QMenu* menu = bar->addMenu("Menu");
    menu->setObjectName("mnuMenu");
    mnuSave = menu->addAction("Save to file...");
    mnuSave->setObjectName("mnuSave");
    menu->addSeparator();
    mnuOpen = menu->addAction("Open file...");
    mnuOpen->setObjectName("mnuOpen");
    menu->addSeparator();
    mnuExit = menu->addAction("Cl&ose");
    mnuExit->setObjectName("mnuExit");
    connect(mnuSave, &QAction::triggered, this, [this] { mnuSave_Click(); });
    connect(mnuOpen, &QAction::triggered, this, [this] { mnuOpen_Click(); });
    connect(mnuExit, &QAction::triggered, this, [this] { mnuExit_Click(); });
    return bar;
}

void frmRecorder::buildRunBar(QWidget* area) {
    // A border radius of half the width turns a square into a disc: the lamp of 375 twips is 25
    // pixels wide and gets a radius of 12. The other shapes stay rectangular.
    const auto shape = [&](int index, const QRect& at, const QColor& colour, bool round) {
        auto* s = Place(new QFrame, area, ArrayName("Shape3", index).toLatin1().constData(), at);
        s->setStyleSheet(Background(colour) +
                         (round ? QString("border-radius: %1px;").arg(at.width() / 2) : ""));
        return s;
    };
    Shape3[0] = shape(0, Twips(360, 120, 375, 375), RgbColour(Palette::Red), true);
    setLamp(RgbColour(Palette::Red));
    Shape3[1] = shape(1, Twips(3360, 120, 135, 375), RgbColour(Palette::Green), false);
    Shape3[2] = shape(2, Twips(3600, 120, 135, 375), RgbColour(Palette::Green), false);
    Shape3[3] = shape(3, Twips(6360, 120, 375, 375), RgbColour(Palette::Red), false);

    QFont runFont("Arial");
    runFont.setPointSizeF(9.75);
    runFont.setBold(true);
    const auto button = [&](const char* name, const char* caption, int left, int top) {
        auto* b = Place(new QPushButton(caption), area, name, Twips(left, top, 2295, 375));
        b->setFont(runFont);
        return b;
    };
    cmdStart = button("cmdStart", "&Start", 840, 120);
    cmdPauseLog = button("cmdPauseLog", "Pause", 3840, 120);
    cmdStop = button("cmdStop", "Sto&p", 6840, 120);
    cmdContinueLog = button("cmdContinueLog", "Continue", 840, 600);
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdPauseLog, &QPushButton::clicked, this, [this] { cmdPauseLog_Click(); });
    connect(cmdContinueLog, &QPushButton::clicked, this, [this] { cmdContinueLog_Click(); });

    QFont bigFont("Arial");
    bigFont.setPointSizeF(14.25);
    bigFont.setBold(true);
    lblCommOffline = Place(new QLabel("OFFLINE"), area, "lblCommOffline", Twips(3360, 600, 2295, 375));
    lblCommOffline->setFont(bigFont);
    lblCommOffline->setAlignment(Qt::AlignCenter);
    lblCommOffline->setStyleSheet("color: red;");

    Option1[0] =
        Place(new QRadioButton("Log only 1. loop data"), area, "Option1(0)", Twips(9600, 120, 3600, 255));
    Option1[1] =
        Place(new QRadioButton("Show all available data"), area, "Option1(1)", Twips(9600, 360, 3600, 255));
    Option1[0]->setChecked(true);
    // The clicked signal comes from the user's click and not from setChecked, so Form_Load can
    // preset the first button without running Option1_Click. The two buttons exclude each other
    // because they share a parent.
    for (int i = 0; i < 2; ++i)
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });

    Shape2 = Place(new QFrame, area, "Shape2", Twips(14160, 120, 375, 375));
    // A style sheet without a selector reaches the child widgets as well, which is why Label16
    // names its own background as transparent.
    Shape2->setStyleSheet(Background(RgbColour(Palette::Red)));
    // Kept in a variable of its own type because Place<QLabel> returns a plain QLabel pointer,
    // through which onClick could not be set.
    auto* x = new ClickLabel("X");
    Label16 = Place<QLabel>(x, Shape2, "Label16", Shape2->rect());
    Label16->setFont(bigFont);
    Label16->setAlignment(Qt::AlignCenter);
    Label16->setStyleSheet("color: white; background: transparent;");
    x->onClick = [this] { Label16_Click(); };
}

void frmRecorder::buildChart(QWidget* area) {
    Frame1 = Place(new QFrame, area, "Frame1", Twips(240, 1080, 8895, 7215));
    Filled(Frame1, RgbColour(Palette::LightGrey));

    buildExtremes();
    Picture1 = Place(new RecorderPicture, Frame1, "Picture1", Twips(120, 600, 7815, 4575));
    Picture2 = Place(new RecorderPicture, Frame1, "Picture2", Twips(120, 5160, 7815, 1815));
    for (RecorderPicture* p : {Picture1, Picture2}) Filled(p, RgbColour(Palette::White));
    // The refresh button and the progress bar are children of Picture1, so they lie over the chart
    // and their positions count from its corner.
    cmdRefresh =
        Place(new QPushButton("Refresh display"), Picture1, "cmdRefresh", Twips(120, 480, 1800, 375));
    Gauge3 = Place(new QProgressBar, Picture1, "Gauge3", Twips(0, 120, 7815, 270));
    Gauge3->setTextVisible(false);
    // As large as Picture2 itself, so while it is visible none of the digital strips can be seen.
    // uncoverDigital hides it.
    Frame5 = Place(new QFrame, Picture2, "Frame5", Twips(0, 0, 7815, 1815));
    Filled(Frame5, RgbColour(Palette::White));

    HScrSelaa = Place(new QScrollBar(Qt::Horizontal), Frame1, "HScrSelaa", Twips(120, 6960, 7815, 255));
    HScrSelaa->setMaximum(6533);
    HScrSelaa->setSingleStep(5);
    HScrSelaa->setPageStep(20);
    // A scroll bar emits valueChanged for values set by code too, so setHistoryScroll also causes
    // a redraw whenever it moves the bar.
    connect(HScrSelaa, &QScrollBar::valueChanged, this, [this] { HScrSelaa_Change(); });

    // The percent scale right of the chart and the strip labels beside the strips, each label
    // centred on its grid line or strip base through the picture's own scale (the layout's
    // twips, 360 to ten percent, drift from the chart's 4635 units over the picture's 4575).
    int k = 0;
    // The transform is passed as a function rather than as a value because Form_Load sets the
    // pictures' scales only after the axes have been built.
    const auto axis = [&](RecorderPicture* picture, const char* name, const QRect& at) {
        return Place(new GridAxis(
                         *picture, [picture] { return picture->unitsToPixels(); }, nullptr),
                     Frame1, name, at);
    };
    // The counter k runs on across both axes: the percent labels take lblScale(0) for 110 to
    // lblScale(12) for -10, and the strip labels go on from lblScale(13).
    const auto label = [&](GridAxis* on, const QString& text, double y) {
        auto* l = new QLabel(text);
        l->setObjectName(ArrayName("lblScale", k++));
        on->addLabel(l, y);
    };
    GridAxis* percent = axis(Picture1, "percentAxis", Twips(8040, 360, 855, 5055));
    // One percent is 36 chart units and 100 percent lies at y 600. So 110 percent comes to 240, 0
    // percent to 600 + 36 * 100 = 4200 and the -10 below it to 4560, which still fits in the 4635
    // units of the chart's height.
    for (int pct = 110; pct >= 0; pct -= 10) label(percent, QString::number(pct), 600 + 36 * (100 - pct));
    label(percent, " -10", 600 + 36 * 110);
    // Right of the time boxes, which would cover its start at the layout's 7920.
    Label14 = Place(new QLabel("Scale, %"), Frame1, "Label14", Twips(8145, 480, 750, 240));
    GridAxis* strips = axis(Picture2, "stripAxis", Twips(8040, 5160, 855, 1815));
    // Only the table rows from kChartTraces upward have a strip in Picture2. Their radius field
    // serves here as the y position of the label, in that picture's own units.
    for (int row = kChartRows - 1; row >= kChartTraces; --row)
        label(strips, kChartRowTable[std::size_t(row)].name, kChartRowTable[std::size_t(row)].radius);

    lblLogFile = Place(new QLabel("-"), area, "lblLogFile", Twips(240, 8400, 8895, 570));
    lblLogFile->setFrameShape(QFrame::Box);
    setStatusColour(RgbColour(Palette::LightGrey));

    // A child of the area and not of Frame1, though it lies over Frame1's right edge and has the
    // same grey. It blanks out the strip labels while the strips themselves are hidden behind
    // Frame5.
    Frame8 = Place(new QFrame, area, "Frame8", Twips(8160, 6480, 855, 1695));
    Filled(Frame8, RgbColour(Palette::LightGrey));
}

void frmRecorder::buildExtremes() {
    // Two rows above the chart: the highest and the lowest loop-1 value and sensor temperature,
    // each with its unit and when it was seen.
    const auto box = [&](const char* name, int left, int top, int width) {
        auto* b = Place(new QLineEdit, Frame1, name, Twips(left, top, width, 270));
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    // Each row holds the addresses of the member pointers, so one loop can create the boxes of
    // both rows and store them in the right members. The name beside each address is the object
    // name by which setText finds the box, so the two columns must stay in step.
    struct Row {
        const char* caption;
        QLineEdit **value, **unit, **time, **temp, **tempUnit, **tempTime;
        const char *valueName, *unitName, *timeName, *tempName, *tempUnitName, *tempTimeName;
        int top;
    };
    const Row rows[] = {
        {"Max", &txtPmax, &txtPuMax, &txtPmaxTime, &txtTmax, &txtTUmax, &txtTmaxTime, "txtPmax", "txtPuMax",
         "txtPmaxTime", "txtTmax", "txtTUmax", "txtTmaxTime", 30},
        {"Min", &txtPmin, &txtPuMin, &txtPminTime, &txtTmin, &txtTUmin, &txtTminTime, "txtPmin", "txtPuMin",
         "txtPminTime", "txtTmin", "txtTUmin", "txtTminTime", 315},
    };
    for (const Row& r : rows) {
        Place(new QLabel(r.caption), Frame1, "", Twips(120, r.top, 480, 270));
        *r.value = box(r.valueName, 600, r.top, 1095);
        *r.unit = box(r.unitName, 1710, r.top, 900);
        *r.time = box(r.timeName, 2625, r.top, 2040);
        *r.temp = box(r.tempName, 4800, r.top, 780);
        *r.tempUnit = box(r.tempUnitName, 5595, r.top, 480);
        *r.tempTime = box(r.tempTimeName, 6090, r.top, 2040);
    }
    // The time boxes show a recording's stamps, and an opened file's in the user's own form.
    const QDateTime widest(QDate(2000, 12, 28), QTime(23, 58, 58));
    // Day, month, hour, minute and second all have two digits here, so a form that drops leading
    // zeros still gives its longest text. Both forms count because the same boxes show recorded
    // and opened stamps.
    const QStringList stamps = {
        widest.toString("yyyy-MM-dd HH:mm:ss"),
        widest.toString(ctx_.locale().shortDateFormat + " " + ctx_.locale().timeFormat)};
    for (QLineEdit* time : {txtPmaxTime, txtPminTime, txtTmaxTime, txtTminTime})
        platform::ReserveText(*time, stamps);
}

void frmRecorder::buildValues(QWidget* area) {
    const auto caption = [&](int index, const char* text, int left, int top, int width = 1500) {
        lblCap[std::size_t(index)] =
            Place(new QLabel(text), area, ArrayName("lblCap", index).toLatin1().constData(),
                  Twips(left, top, width, 255));
        return lblCap[std::size_t(index)];
    };
    // The measured values: read-only and out of the tab order, in cyan on black to set them apart
    // from the range boxes made by the next helper.
    const auto value = [&](const char* name, int left, int top) {
        auto* b = Place(new QLineEdit, area, name, Twips(left, top, 1215, 315));
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet("background: black; color: cyan;");
        return b;
    };
    const auto shown = [&](const char* name, int left, int top, int width = 1095) {
        auto* b = Place(new QLineEdit, area, name, Twips(left, top, width, 315));
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    const auto dots = [&](int left, int top) {
        Place(new QLabel("..."), area, "", Twips(left, top, 240, 315));
    };

    caption(5, "1. Loop value", 9240, 1080);
    txtPreVal = value("txtPreVal", 10800, 1080);
    txtIout = value("txtIout", 12120, 1080);
    caption(0, "1. Loop range", 9240, 1440);
    txtLRange = shown("txtLRange", 10800, 1440);
    dots(11900, 1440);
    txtURange = shown("txtURange", 12150, 1440);
    txtPunit = shown("txtPunit", 13320, 1440, 1215);
    caption(9, "Sensor Temp.", 9240, 1740, 1140);
    txtTempVal = value("txtTempVal", 10380, 1740);
    caption(14, "Ele Temp.", 11700, 1740, 900);
    txtEleTemp = value("txtEleTemp", 12600, 1740);

    caption(6, "2. Loop value", 9240, 2100);
    txtLoop2Value = value("txtLoop2Value", 10800, 2100);
    txtIout2 = value("txtIout2", 12120, 2100);
    caption(4, "2. Loop range", 9240, 2520);
    txtLRange2 = shown("txtLRange2", 10800, 2520);
    dots(11900, 2520);
    txtURange2 = shown("txtURange2", 12150, 2520);
    txtPunit2 = shown("txtPunit2", 13320, 2520, 1215);
    // Covers the second loop's read-outs, whose lowest boxes end at 2520 + 315 = 2835, inside the
    // frame's 2040 to 3015. uncoverLoop2 hides it together with Frame7.
    Frame9 = Place(new QFrame, area, "Frame9", Twips(9240, 2040, 5415, 975));
    Filled(Frame9, RgbColour(Palette::White));
}

void frmRecorder::buildScalePanel(QWidget* area) {
    const auto caption = [&](int index, const char* text, int left, int top, int width) {
        lblCap[std::size_t(index)] =
            Place(new QLabel(text), area, ArrayName("lblCap", index).toLatin1().constData(),
                  Twips(left, top, width, 255));
    };
    caption(23, "   Select variables for drawing", 9240, 3480, 2400);
    caption(24, "Recorder scale", 11640, 3060, 2900);

    Frame11 = Place(new QFrame, area, "Frame11", Twips(9240, 3720, 300, 4275));
    // One variable that can be drawn. The check and shape numbers are indexes into Check1 and
    // Shape1 and do not follow the order on the screen; the chart table and kTexts refer to the
    // check boxes by the same numbers, so a row can move without being renumbered. A null lower
    // name marks a digital state, which has no limits and no unit.
    struct Row {
        int y, check;
        const char* caption;
        const char *lower, *upper, *unit;
        const char* unitText;
        int shape;
        unsigned colour;
    };
    const Row rows[] = {
        {3720, 0, "1. Loop, process value", "txtLoop1LRV", "txtLoop1URV", "txtLoop1Unit", "", 0, 0xFF0000},
        {4080, 4, "Sensor Temp. value", "txtSenTempLo", "txtSenTempHi", "txtSenTempUnit", "", 2, 0x0000FF},
        {4440, 1, "1. Loop mA value", "txtLoop1mALo", "txtLoop1mAHi", "txtLoop1mAUnit", "mA", 3, 0x000000},
        {4800, 11, "Case Temp. value", "txtEleTempLo", "txtEleTempHi", "txtEleTempUnit", "", 8, 0xFFFF80},
        {5160, 2, "2. Loop meas. value", "txtLoop2LRV", "txtLoop2URV", "txtLoop2Unit", "", 4, 0xFF80FF},
        {5520, 3, "2. Loop mA value", "txtLoop2mALo", "txtLoop2mAHi", "txtLoop2mAUnit", "mA", 7, 0x00FFFF},
        {5880, 10, "3. Digital Output State", nullptr, nullptr, nullptr, nullptr, 1, 0x808080},
        {6120, 9, "2. Digital Output State", nullptr, nullptr, nullptr, nullptr, 9, 0xFF8080},
        {6600, 8, "1. Digital Output State", nullptr, nullptr, nullptr, nullptr, 5, 0xC0C000},
        {6960, 7, "3. Digital Input State", nullptr, nullptr, nullptr, nullptr, 6, 0x0080FF},
        {7320, 6, "2. Digital Input State", nullptr, nullptr, nullptr, nullptr, 10, 0x0000FF},
        {7680, 5, "1. Digital Input State", nullptr, nullptr, nullptr, nullptr, 11, 0x0000C0},
    };
    // Six rows have limits, with three boxes each: lower, upper and unit. A further row with
    // limits needs a larger array and three more entries in homes.
    std::array<QLineEdit*, 18> boxes{};
    std::size_t b = 0;
    for (const Row& r : rows) {
        Check1[std::size_t(r.check)] =
            Place(new QCheckBox(r.caption), area, ArrayName("Check1", r.check).toLatin1().constData(),
                  Twips(9600, r.y, 2040, 315));
        // The swatches are children of Frame11, whose top is at 3720, so that is subtracted from
        // the row's position; the 60 is the inset. The row at 4080 gets its swatch at 420.
        Shape1[std::size_t(r.shape)] =
            Place(new QFrame, Frame11, ArrayName("Shape1", r.shape).toLatin1().constData(),
                  Twips(60, r.y - 3720 + 60, 180, 180));
        Shape1[std::size_t(r.shape)]->setStyleSheet(Background(RgbColour(r.colour)));
        if (!r.lower) continue;
        // The boxes are 975 wide but step by 960, so neighbours overlap by 15 twips, one pixel,
        // and their borders merge into one line.
        int x = 11640;
        for (const char* name : {r.lower, r.upper, r.unit}) {
            boxes[b++] = Place(new QLineEdit, area, name, Twips(x, r.y, 975, 315));
            x += 960;
        }
        // After the inner loop, b - 1 is the unit box. The mA units are fixed here; the others
        // start empty and get their text along with the data. The user cannot type a unit, only
        // limits.
        boxes[b - 1]->setText(r.unitText);
        boxes[b - 1]->setReadOnly(true);
    }
    // Follows the order in which the loop above filled boxes: row by row, lower, upper, unit. If a
    // row with limits is moved there, its three entries must move here as well, or the members
    // would point at another variable's boxes.
    QLineEdit** const homes[] = {
        &txtLoop1LRV,  &txtLoop1URV,  &txtLoop1Unit,   &txtSenTempLo, &txtSenTempHi, &txtSenTempUnit,
        &txtLoop1mALo, &txtLoop1mAHi, &txtLoop1mAUnit, &txtEleTempLo, &txtEleTempHi, &txtEleTempUnit,
        &txtLoop2LRV,  &txtLoop2URV,  &txtLoop2Unit,   &txtLoop2mALo, &txtLoop2mAHi, &txtLoop2mAUnit};
    for (std::size_t i = 0; i < boxes.size(); ++i) *homes[i] = boxes[i];
    // The headings over the limit and unit columns: each part centred over its column.
    const auto heading = [&](int index, const char* text, std::vector<const QWidget*> columns, int top,
                             int width) {
        lblCap[std::size_t(index)] =
            Place(new ColumnCaption(text, std::move(columns)), area,
                  ArrayName("lblCap", index).toLatin1().constData(), Twips(11640, top, width, 255));
    };
    // The headings take the box pointers out of the members, so they can only be made after the
    // loop that fills those members.
    heading(2, " 0%                100% ", {txtLoop1LRV, txtLoop1URV}, 3300, 1935);
    heading(25, "Lower value   Upper value      Unit", {txtLoop1LRV, txtLoop1URV, txtLoop1Unit}, 3480, 3195);
    // The twelve limit boxes are the ones the user may type in, so they get the numeric key
    // filter; the unit boxes are read-only and need none.
    for (QLineEdit* limit :
         {txtLoop1LRV, txtLoop1URV, txtLoop1mALo, txtLoop1mAHi, txtSenTempLo, txtSenTempHi, txtEleTempLo,
          txtEleTempHi, txtLoop2LRV, txtLoop2URV, txtLoop2mALo, txtLoop2mAHi})
        InstallKeyFilter(*limit, KeyRule::CheckNumKey, ctx_.state());

    // Frame7 covers the two rows of the second loop, from 5160 to 5895, and Frame6 the six digital
    // check boxes below them. They are separate because a transmitter or a file may call for one
    // group without the other.
    Frame7 = Place(new QFrame, area, "Frame7", Twips(9240, 5160, 5415, 735));
    Frame6 = Place(new QFrame, area, "Frame6", Twips(9240, 5880, 2415, 2295));
    for (QFrame* cover : {Frame7, Frame6}) Filled(cover, RgbColour(Palette::White));

    caption(3, "Time Scale (sec./meas.)", 12240, 5940, 2400);
    cmbTimeScale = Place(new QComboBox, area, "cmbTimeScale", Twips(12240, 6240, 1575, 315));
    // Its text also names an opened file's interval, which the list may not hold.
    cmbTimeScale->setEditable(true);
    // The combo box is editable only so that code can put any text in it. With the edit line
    // read-only and nothing inserted, the user can still only pick from the list.
    cmbTimeScale->setInsertPolicy(QComboBox::NoInsert);
    cmbTimeScale->lineEdit()->setReadOnly(true);
    // currentIndexChanged is also emitted when code changes the list, so setIntervals runs
    // cmbTimeScale_Click as well, with index -1 when it empties a filled list.
    connect(cmbTimeScale, &QComboBox::currentIndexChanged, this, [this] { cmbTimeScale_Click(); });
    caption(15, " Active (PV) Recipe:", 12240, 6780, 2400);
    txtRecipe = Place(new QLineEdit("-"), area, "txtRecipe", Twips(12240, 7080, 2415, 315));
    txtRecipe->setReadOnly(true);
    cmdAlku = Place(new QPushButton("Cl&ose"), area, "cmdAlku", Twips(13440, 7680, 1215, 375));
    connect(cmdAlku, &QPushButton::clicked, this, [this] { cmdAlku_Click(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
}

void frmRecorder::buildDataFields(QWidget* area) {
    // Kept below the visible height of the window: the recorder file and the print read them.
    frmPrint = Place(new QFrame, area, "frmPrint", Twips(240, 9240, 8895, 1200));
    // The children are hidden along with the frame but keep their texts, which can still be set
    // and read.
    frmPrint->setVisible(false);
    int x = 0;
    // Places a caption with its box below and moves x on by 1440 for the next pair. A maxLength of
    // 0 means that no limit is set; it does not mean a box that takes no text.
    const auto field = [&](const char* label, const char* name, int maxLength = 0) {
        Place(new QLabel(label), frmPrint, "", Twips(x, 0, 1400, 255));
        auto* e = Place(new QLineEdit, frmPrint, name, Twips(x, 255, 1400, 315));
        if (maxLength) e->setMaxLength(maxLength);
        x += 1440;
        return e;
    };
    txtTag = field("Tag:", "txtTag", 8);
    txtDescription = field("Description:", "txtDescription");
    txtMessage = field("Message:", "txtMessage", 32);
    txtSRNo = field("Serial Nro:", "txtSRNo");
    txtStartTime2 = field("Start:", "txtStartTime2");
    txtNowTime2 = field("Time: ", "txtNowTime2");
    Place(new QLabel("Start:"), area, "", Twips(240, 10560, 600, 255));
    txtStartTime = Place(new QLineEdit, area, "txtStartTime", Twips(840, 10560, 2400, 315));
    Place(new QLabel("Time: "), area, "", Twips(3360, 10560, 600, 255));
    txtNowTime = Place(new QLineEdit, area, "txtNowTime", Twips(3960, 10560, 2400, 315));
    frmOffLine = Place(new QFrame, area, "frmOffLine", Twips(6480, 10560, 1500, 375));
    Place(new QLabel("Off Line"), frmOffLine, "", Twips(60, 60, 1300, 255));
    frmOffLine->setVisible(false);
    Place(new QLabel("Recorder Window"), area, "", Twips(8160, 10560, 1800, 255));
}

void frmRecorder::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
    // The menu's close entry has no row in kTexts. It takes the caption of the Close button, so
    // this line must come after the texts have been set.
    mnuExit->setText(cmdAlku->text());
    const LanguageTable& table = ctx_.language();
    auto& texts = ctx_.recorder().RecorderTexts;
    // Texts 0 to 9 come from the numbers 606 to 615, later ones from 1100 onward: index 13, the
    // start of the file error message, is number 1103. The text already in place is handed over as
    // the fallback.
    for (int i = 0; i < kFirstTextsCount; ++i)
        texts[std::size_t(i)] = table.textOr(kFirstTexts + i, texts[std::size_t(i)]);
    for (std::size_t i = kFirstTextsCount; i < texts.size(); ++i)
        texts[i] = table.textOr(kLaterTexts + int(i) - kFirstTextsCount, texts[i]);
}

void frmRecorder::Form_Load() {
    RecorderState& rec = ctx_.recorder();
    {
        // The block ends the busy pointer before frmAlku may be shown below.
        BusyPointer busy;
        ctx_.samples().clearStamps();
        DispLang();
        Gauge3->setVisible(false);
        for (QWidget* w : {static_cast<QWidget*>(cmdStop), static_cast<QWidget*>(cmdContinueLog),
                           static_cast<QWidget*>(cmdPauseLog)})
            w->setEnabled(false);
        mnuSave->setEnabled(false);
        lblCommOffline->setVisible(false);
        setLamp(RgbColour(Palette::Red));
        for (QFrame* cover : {Frame5, Frame6, Frame7, Frame8, Frame9}) cover->setVisible(true);
        // Showing all data needs a transmitter with I/O, so the choice is only enabled for a
        // non-zero IOVariant. The window starts with loop 1 alone, which fits the five covers made
        // visible just above.
        Option1[1]->setEnabled(ctx_.state().IOVariant != 0);
        Option1[0]->setChecked(true);
        // The negative width makes x run from 7515 at the left edge to 0 at the right. Both
        // pictures share this x range, so a sample stands at the same place in the chart and in
        // the strips; only their heights differ, 4635 and 1705 units.
        Picture1->setScale(QRectF(7515, 0, -7515, 4635));
        Picture2->setScale(QRectF(7515, 0, -7515, 1705));

        if (ctx_.state().OfflineMode != 0) {
            lblCap[2]->setVisible(true);
            lblCommOffline->setVisible(true);
            lblCap[14]->setVisible(true);
            // Without a connection there is nothing to record, so the run controls are hidden and
            // the window goes straight to the file dialog. mnuOpen_Click hides the refresh button,
            // so it is shown again afterwards, also when the user cancels.
            for (QWidget* w : {cmdStop, cmdStart, cmdPauseLog, cmdContinueLog}) w->setVisible(false);
            for (QFrame* s : Shape3) s->setVisible(false);
            frmOffLine->setVisible(true);
            mnuOpen_Click();
            cmdRefresh->setVisible(true);
            cmdRefresh_Click();
        } else {
            UiBusySteps steps(ctx_);
            ReadRecorderSettings(ctx_, *this, steps);
        }
        show();
    }
    // 4 is the mark that cmdAlku_Click leaves. It is looked at here after the controls have been
    // set up.
    if (rec.CloseMarker == 4) {
        ctx_.windows().show("frmAlku");
        rec.LoopRunning = 0;
    }
    // The rows drawn at first are the loop 1 process value and the sensor temperature, indexes 0
    // and 4 in the scale panel's table.
    Check1[0]->setChecked(true);
    Check1[4]->setChecked(true);
    rec.LoggingActive = 0;
    ctx_.state().RunningWindows.RecorderRunning = 0;
}

void frmRecorder::Form_Unload(bool&) {
    // A cycle in flight finds this and only ends.
    unloaded_ = true;
    RecorderState& rec = ctx_.recorder();
    // Sets the same flags as closeWindow, so a running loop finds the request whichever way the
    // window goes. -1 is the set state of these flags. The cancel argument is unnamed, so this
    // window does not hold up an unload.
    rec.CloseRequested = -1;
    rec.LoopRunning = 0;
    ctx_.state().RunningWindows.RecorderRunning = 0;
    ctx_.samples().clearStamps();
}

void frmRecorder::closeWindow() {
    RecorderState& rec = ctx_.recorder();
    // While the loop runs it still uses the window's controls, so the window must not be unloaded
    // from here. The flags are set before lookSoon is called, so a look taken at once already
    // finds them.
    if (rec.LoopRunning != 0) {
        // The recording unloads the window at its next check.
        rec.CloseRequested = -1;
        rec.LoopRunning = 0;
        ctx_.state().RunningWindows.RecorderRunning = 0;
        wait_.lookSoon();
    } else {
        ctx_.windows().unload("frmRecorder");
    }
}

// Closes as the X does, but also leaves the mark 4, on which Form_Load shows frmAlku.
void frmRecorder::cmdAlku_Click() {
    closeWindow();
    ctx_.recorder().CloseMarker = 4;
}

void frmRecorder::Label16_Click() {
    closeWindow();
}

void frmRecorder::Option1_Click(int index) {
    BusyPointer busy;
    UiBusySteps steps(ctx_);
    if (index == 1) {
        ShowAllAvailableData(ctx_, *this, steps);
        return;
    }
    ShowLoop1Only();
    lblLogFile->setText("-");
    steps.end();
}

void frmRecorder::ShowLoop1Only() {
    // Unchecks the second loop (2 and 3) and the six digital states (5 to 10); the loop 1 rows 0
    // and 1 and the temperatures 4 and 11 keep their state. The chart draws whatever is checked,
    // even under a cover, so a box left checked would go on drawing a row the user could no longer
    // switch off. The redraw therefore comes last.
    for (int i : {2, 3, 5, 6, 7, 8, 9, 10}) Check1[std::size_t(i)]->setChecked(false);
    for (QFrame* cover : {Frame9, Frame7, Frame5, Frame6, Frame8}) cover->setVisible(true);
    HScrSelaa_Change();
}

// ---- what the read-outs show ----------------------------------------------------------------

void frmRecorder::setText(const char* control, const QString& text) {
    // The search goes by object name through all levels of children, so controls inside frames are
    // found too. A name that matches no control is passed over without a message.
    QObject* c = findChild<QObject*>(QString::fromLatin1(control));
    if (c) platform::SetCaption(*c, text);
}

bool frmRecorder::allDataShown() const {
    return Option1[1]->isChecked();
}

// Two covers belong to the second loop: Frame9 over its read-outs and Frame7 over its rows in the
// scale panel. They go together, or values would appear without their scales.
void frmRecorder::uncoverLoop2() {
    Frame9->setVisible(false);
    Frame7->setVisible(false);
}

// Three covers belong to the digital states: Frame5 over the strips, Frame6 over their check boxes
// and Frame8 over the strip labels.
void frmRecorder::uncoverDigital() {
    for (QFrame* cover : {Frame5, Frame6, Frame8}) cover->setVisible(false);
}

void frmRecorder::showOnline() {
    lblCap[2]->setVisible(true);
    lblCommOffline->setVisible(false);
}

void frmRecorder::disableRecording() {
    cmdStart->setEnabled(false);
    mnuSave->setEnabled(false);
}

void frmRecorder::setIntervals(std::span<const char* const> items) {
    cmbTimeScale->clear();
    // The first item added to an empty list becomes the current one by itself, so the change
    // signal goes out here while the list still holds only that item. cmbTimeScale_Click must not
    // count on a full list.
    for (const char* item : items) cmbTimeScale->addItem(item);
    cmbTimeScale->setCurrentIndex(0);
}

void frmRecorder::hideRefresh() {
    cmdRefresh->setVisible(false);
}

// ---- the chart: the live view while recording, the history view of the scroll bar ----------

template <class Draw>
void frmRecorder::drawChart(Draw&& draw) {
    // A painter already held in chartPainter_ takes the drawing. Otherwise a PicturesPainter over
    // both pictures is made for this one call and is gone when the statement ends, so draw must
    // not keep the reference it is given.
    if (chartPainter_) {
        draw(*chartPainter_);
        return;
    }
    draw(*PicturesPainter(*Picture1, *Picture2));
}

// Translates from the order of the chart table to the numbers of the check boxes through the
// table's check field. The result is indexed by chart row, not by Check1 index.
std::array<bool, 12> frmRecorder::shownChartRows() const {
    std::array<bool, 12> shown{};
    for (std::size_t row = 0; row < shown.size(); ++row)
        shown[row] = Check1[std::size_t(kChartRowTable[row].check)]->isChecked();
    return shown;
}

void frmRecorder::PXline() {
    drawChart([](ChartPainter& p) { DrawChartGrid(p); });
}

void frmRecorder::clearChart() {
    drawChart([](ChartPainter& p) { ClearChart(p); });
}

void frmRecorder::LiveRedraw() {
    RecorderState& rec = ctx_.recorder();
    const SampleStore& store = ctx_.samples();
    const int newest = rec.NewestIndex;
    // Without a valid newest sample there is nothing to place, and the index would not fit
    // RecPlotY.
    if (!SampleStore::IsSlot(newest)) return;
    // Only the newest sample is placed; the older ones keep the positions worked out earlier,
    // which spares recomputing the whole store for each sample. After a change of scale,
    // HScrSelaa_Change brings the older ones up to date.
    rec.RecPlotY[std::size_t(newest)] = PlotPositions(store, newest, rec.RecScale);
    ChartView view;
    view.endIndex = newest;
    view.shown = shownChartRows();
    view.liveDate = ctx_.clock().wallClock().date();
    drawChart([&](ChartPainter& p) { DrawChartView(p, store, rec.RecPlotY, view); });
}

void frmRecorder::HScrSelaa_Change() {
    RecorderState& rec = ctx_.recorder();
    const SampleStore& store = ctx_.samples();
    // Cleared and repainted at once, before the check below, so a history with nothing to draw
    // leaves an empty chart and not the previous picture.
    clearChart();
    Picture1->repaint();
    Picture2->repaint();
    rec.HistoryEndIndex = HistoryEnd(HScrSelaa->value(), store.RecLastIndex);
    // An end index of 0 also stops here, so a single sample is not drawn in the history view.
    if (rec.HistoryEndIndex < 1) return;
    const int end = std::min(rec.HistoryEndIndex, SampleStore::kLastSlot);
    // Positions are worked out again for each sample up to the end, not just the ones in view, so
    // that older positions made with another scale are not mixed with new ones. The limit above
    // keeps the index inside the store.
    for (int i = 0; i <= end; ++i) rec.RecPlotY[std::size_t(i)] = PlotPositions(store, i, rec.RecScale);

    ChartView view;
    view.endIndex = end;
    view.shown = shownChartRows();
    view.history = true;
    ChartDrawn drawn;
    drawChart([&](ChartPainter& p) { drawn = DrawChartView(p, store, rec.RecPlotY, view); });

    // The recipe boxes follow the samples drawn and end at the oldest one's recipe.
    if (drawn.oldestIndex) {
        const int r = store.RecSamples.RspInx[std::size_t(*drawn.oldestIndex)];
        // A sample's recipe number is checked before it is used as an index. If it is not a row of
        // the table, the recipe and range boxes keep their texts.
        if (RecorderState::IsRecipeRow(r)) {
            const RecorderRecipe& row = rec.RecorderRecipes[std::size_t(r)];
            const QChar sep = ctx_.locale().decimalSeparator;
            txtRecipe->setText(row.RecipeName + " No.:" + QString::number(r));
            txtURange->setText(SingleText(row.URV, sep));
            txtLRange->setText(SingleText(row.LRV, sep));
        }
    }
    if (drawn.ranPastStart) {
        txtNowTime->setText("-");
        txtNowTime2->setText("-");
    }
}

void frmRecorder::setHistoryScroll() {
    const HistoryScroll scroll = HistoryScrollFor(ctx_.samples().RecLastIndex);
    // The maximum goes first because a scroll bar clips its value to the current range: set the
    // other way round, a value above the old maximum would be cut down to it.
    HScrSelaa->setMaximum(scroll.maximum);
    HScrSelaa->setValue(scroll.value);
}

// ---- the recorder file: Save writes the sample store, Open reads one back and shows it ------

void frmRecorder::mnuSave_Click() {
    RecorderState& rec = ctx_.recorder();
    // These steps come before any question to the user, so a pause is ended even if the dialog is
    // cancelled later. While LoggingActive is -1 the method goes no further and writes nothing.
    cmdContinueLog->setEnabled(false);
    cmdPauseLog->setEnabled(false);
    setStatusColour(RgbColour(Palette::Yellow));
    rec.Paused = 0;
    if (rec.LoggingActive == -1) return;

    AppPaths& paths = ctx_.state().AppPaths;
    // mkpath also creates missing parent folders and succeeds if the folder exists. A failure is
    // reported but does not stop the save, since the user can still choose another folder.
    if (!paths.RecordDir.isEmpty() && !QDir().mkpath(paths.RecordDir))
        ctx_.dialogs().message({"Kalvento", "Error in creating directory !"});
    platform::FileDialog dialog;
    dialog.fileName = RecorderFileName(ctx_.samples().RecTime[0], ctx_.clock().wallClock());
    dialog.filter = "Save: (*.log)";
    dialog.folder = StartFolder(paths);
    const std::optional<QString> chosen = ctx_.dialogs().saveFile(dialog);
    if (!chosen || chosen->trimmed().isEmpty()) return;
    const QString path = chosen->trimmed();
    // The folder is handed over before anything is written, so the choice is kept even when the
    // save itself fails.
    KeepDefaultDir(ctx_, &AppPaths::RecordDir, QFileInfo(path).absolutePath());

    // Written whole beside the old file and renamed over it: a failed save keeps the old file.
    platform::AtomicFileWriter file(path);
    // The steps stop at the first failure, so Commit is only reached after a complete write. After
    // a failure the label keeps naming the file it named before.
    if (!file.Open() || !file.Write(RecorderFileBytes(RecorderHeaderOf(ctx_), ctx_.samples())) ||
        !file.Commit()) {
        ctx_.dialogs().message({"Kalvento", "Error in saving to disk !"});
        return;
    }
    lblLogFile->setText(path);
    setStatusColour(RgbColour(Palette::Yellow));
}

// Shows the message text followed by the path, and the reason on a second line if there is one.
// Failures in the file's contents come without a reason; those in reading it from disk bring one.
void frmRecorder::recorderFileError(const QString& path, const QString& reason) {
    const QString text = ctx_.recorder().RecorderTexts[13] + path;
    ctx_.dialogs().message({"Kalvento, Recorder file error", reason.isEmpty() ? text : text + "\n" + reason,
                            platform::MsgButtons::Ok, platform::MsgIcon::Critical});
}

void frmRecorder::mnuOpen_Click() {
    cmdRefresh->setVisible(false);
    cmdStop->setEnabled(false);
    for (QRadioButton* o : Option1) o->setVisible(false);

    AppPaths& paths = ctx_.state().AppPaths;
    platform::FileDialog dialog;
    dialog.filter = "Recorder file: (*.log)";
    dialog.folder = StartFolder(paths);
    const std::optional<QString> chosen = ctx_.dialogs().openFile(dialog);
    // Cancelling ends quietly, while a name that is empty after trimming is reported as an error.
    if (!chosen) return;
    const QString path = chosen->trimmed();
    if (path.isEmpty()) {
        recorderFileError(QString());
        return;
    }
    KeepDefaultDir(ctx_, &AppPaths::RecordDir, QFileInfo(path).absolutePath());

    // The whole file is read before anything is shown: a file that fails leaves the store, the
    // boxes and the chart as they were.
    platform::FileFailure failure;
    const std::optional<QByteArray> bytes =
        platform::ReadFileOf(platform::FileKind::RecorderFile, path, &failure);
    if (!bytes) {
        recorderFileError(path, failure.reason());
        return;
    }
    try {
        // The argument is evaluated before showRecorderFile begins, so an error raised while the
        // bytes are being interpreted reaches the handler with nothing yet changed on the screen
        // or in the store.
        showRecorderFile(path, ReadRecorderFile(*bytes));
    } catch (const RuntimeError&) {
        recorderFileError(path);
    }
}

void frmRecorder::showRecorderFile(const QString& path, const RecorderFileContents& file) {
    RecorderState& rec = ctx_.recorder();
    SampleStore& store = ctx_.samples();
    const RecorderFileHeader& h = file.header;
    const QChar sep = ctx_.locale().decimalSeparator;

    lblLogFile->setText(path);
    rec.SettingsStale = -1;
    for (QCheckBox* c : Check1) c->setChecked(true);
    for (QLineEdit* box : {txtPreVal, txtLRange, txtURange, txtPunit, txtIout, txtTempVal, txtEleTemp})
        box->setText("-");
    // The second loop is covered first, whatever was shown before, and uncovered further down only
    // if the header names a unit for it. The digital strips are uncovered for any file.
    Frame9->setVisible(true);
    Frame7->setVisible(true);
    uncoverDigital();
    cmdRefresh->setVisible(true);
    PutRecorderRows(file.rows, store);
    TakeRecorderHeader(ctx_, h);

    txtURange->clear();
    txtLRange->clear();
    txtTag->setText(h.Tag);
    txtDescription->setText(h.Descriptor);
    txtMessage->setText(h.Message);
    txtSRNo->setText(h.SerialNoText);
    txtLoop2Unit->setText(h.Units2Text);
    txtSenTempUnit->setText(h.TempUnitText);
    txtEleTempUnit->setText(h.TempUnitText);
    txtLoop2LRV->setText(SingleText(h.LowerRangeValue2, sep));
    txtLoop2URV->setText(SingleText(h.UpperRangeValue2, sep));
    txtURange2->setText(txtLoop2URV->text());
    txtLRange2->setText(txtLoop2LRV->text());
    txtPunit2->setText(h.Units2Text);
    // Sets the text without changing the selected index, so cmbTimeScale_Click does not run and an
    // interval missing from the list can still be shown.
    cmbTimeScale->setEditText(RecorderIntervalText(h.IntervalValue));
    if (!h.Units2Text.isEmpty()) uncoverLoop2();
    Picture1->update();
    // Reset before the rows are taken, so that highs and lows seen earlier are not carried over
    // into the opened file.
    rec.Extremes.reset();

    // Every row passes through the value display, as recording shows its samples; the boxes
    // take their final texts once.
    std::map<std::string, QString> boxes;
    // Gives the text collected for a box so far, or the widget's own if there is none. The widgets
    // are not written during the loop, so reading them directly would give valueTexts an empty
    // range instead of the current row's.
    const auto box = [&](const char* name, QLineEdit* widget) {
        const auto it = boxes.find(name);
        return it != boxes.end() ? it->second : widget->text();
    };
    const QString stampForm = ctx_.locale().shortDateFormat + " " + ctx_.locale().timeFormat;
    // Stops at the store's last slot, so rows beyond it are not taken.
    for (std::size_t k = 0; k < file.rows.size() && k <= std::size_t(SampleStore::kLastSlot); ++k) {
        TakeRecorderRow(ctx_, k, stampForm);
        const RecorderRecipe& recipe = rec.RecorderRecipes[std::size_t(rec.CurrentRecipe)];
        // The recipe is looked up again for each row, since the rows of one file may use different
        // recipes. The range must be in the map before valueTexts runs, because it is handed the
        // range texts through box.
        boxes["txtURange"] = boxes["txtLoop1URV"] = SingleText(recipe.URV, sep);
        boxes["txtLRange"] = boxes["txtLoop1LRV"] = SingleText(recipe.LRV, sep);
        boxes["txtRecipe"] = recipe.RecipeName;
        boxes["txtPunit"] = boxes["txtLoop1Unit"] = HartUnitText(recipe.UnitLoop);
        for (const auto& [name, text] : valueTexts(box("txtLRange", txtLRange), box("txtURange", txtURange),
                                                   txtLRange2->text(), txtURange2->text()))
            boxes[name] = text;
    }
    // The keys are object names, which setText looks up. Each box is written once and ends with
    // the last row's text.
    for (const auto& [name, text] : boxes) setText(name.c_str(), text);

    mnuSave->setEnabled(true);
    // Turns the stored time of sample i into the recorder's stamp form. Index 0 gives the start of
    // the recording, RecLastIndex its end.
    const auto stampText = [&](int i) {
        return DateTimeOfOleDate(store.RecTime[std::size_t(i)]).toString(kRecorderStampFormat);
    };
    txtStartTime->setText(stampText(0));
    txtStartTime2->setText(txtStartTime->text());
    txtNowTime->setText(stampText(store.RecLastIndex));
    txtNowTime2->setText(txtNowTime->text());
    setHistoryScroll();
    cmdRefresh->setVisible(true);
    // Called directly because the scroll bar sends no signal if its value happens to stay the
    // same. It must follow the writing of the boxes, since it reads the scale panel's limits from
    // them.
    cmdRefresh_Click();
}

void frmRecorder::cmdRefresh_Click() {
    // The panel is read before the redraw, which places the samples by the current scale; in the
    // other order, newly typed limits would only show at the next refresh.
    ReadScalePanel();
    HScrSelaa_Change();
}
