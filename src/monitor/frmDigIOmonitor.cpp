/*
 * Shows the states of three digital inputs and three output relays, polls them on request and lets
 * the user force the relays in a test mode. A monitor runs as a chain of zero-delay timers: the
 * start's exchanges come first, then rounds of beginRound and readRound, so clicks are handled
 * between two reads. MonitorRunning and CloseRequested (-1 for yes) end the chain at its next
 * step, and run_ discards timers of an earlier start. forced_ remembers that relays may be under
 * test; leaving the test, starting the output monitor, closing and unloading all try to return
 * them to normal.
 */
#include "monitor/frmDigIOmonitor.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/Palette.h"
#include "common/RuntimeError.h"
#include "io/PinValues.h"
#include "link/HgsFormat.h"
#include "link/LostLink.h"
#include "link/RefusedStep.h"
#include "monitor/DigIOMonitor.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiFieldColours.h"
#include "ui/UiLanguage.h"
#include "ui/UiLineSketch.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

// Pairs a language text number with a control's name. The names must match the object names given
// in build and its helpers, including the index in brackets: LblSwMode(0) to (2) belong to the
// inputs, (3) to (5) to the outputs. Numbers 267 to 269 are left out because DispLang fetches them
// as plain strings.
constexpr platform::TextItem kTexts[] = {
    {234, "frmDigIOmonitor"}, {235, "frmDigInput"},    {236, "cmdReadIState"},  {237, "cmdStop"},
    {238, "fraDigIn1"},       {239, "fraDigIn2"},      {240, "fraDigIn3"},      {241, "LblDiSwName(0)"},
    {242, "LblDiSwName(1)"},  {243, "LblDiSwName(2)"}, {244, "LblSwMode(0)"},   {245, "LblSwMode(1)"},
    {246, "LblSwMode(2)"},    {247, "fraDI1Read"},     {248, "fraDI2Read"},     {249, "fraDI3Read"},
    {250, "fraDigOutTest"},   {251, "cmdReadDO"},      {252, "cmdStopDoRead"},  {253, "cmdStartDOTest"},
    {254, "cmdBackToNormal"}, {255, "fraDigOut1"},     {256, "fraDigOut2"},     {257, "fraDigOut3"},
    {258, "fraDO1Set"},       {259, "fraDO2Set"},      {260, "fraDO3Set"},      {261, "LblSwMode(3)"},
    {262, "LblSwMode(4)"},    {263, "LblSwMode(5)"},   {264, "LblDoSwName(0)"}, {265, "LblDoSwName(1)"},
    {266, "LblDoSwName(2)"},  {270, "cmdClose"},
};

constexpr int kModeText1 = 267;
constexpr int kModeTextOther = 268;
constexpr int kTestModePrompt = 269;

constexpr int kRemoteDisplay = 2;
// The busy window's gauge runs in eighths over the six set-up reads.
constexpr int kSetupSteps = 8;

// Layout positions are in twips.
QRect Twips(int x, int y, int w, int h) {
    // One pixel is 15 twips, which is 96 dpi. The division drops any remainder, so sizes that are
    // multiples of 15 convert exactly: 5055 by 1935 twips gives 337 by 129 pixels.
    return {x / 15, y / 15, w / 15, h / 15};
}

// Builds the bracketed name of a control array's member, so "LblSw" with 3 gives "LblSw(3)".
QString Indexed(const char* name, int index) {
    return QString("%1(%2)").arg(name).arg(index);
}

// Returns the widget with its own type, so creation, naming and placing fit in one assignment. The
// parent given to the widget's constructor owns it.
template <class W>
W* Place(W* widget, const QString& name, const QRect& at) {
    widget->setObjectName(name);
    widget->setGeometry(at);
    return widget;
}

QLabel* ModeLabel(QWidget* parent, const QString& name, const QRect& at, const char* text) {
    auto* l = Place(new QLabel(text, parent), name, at);
    l->setFrameShape(QFrame::Box);
    l->setAlignment(Qt::AlignCenter);
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    return l;
}

// The contact drawing of a pin: fixed leads and the two blades around `x` (the blade's pivot);
// the closed blade ends at `closedX`, the open one at `openX`.
frmDigIOmonitor::Blades Contact(QWidget* parent, const QString& blade, int x, int openX, int closedX) {
    // Frames the drawing with a margin around its outermost points. For x 1800 and openX 1560 the
    // view runs from 1500 to 1920 across and from 420 to 1140 down, while the lines stay within
    // 1560 to 1800 and 480 to 1080.
    const QRectF view(openX - 60, 420, x - openX + 180, 720);
    auto* sketch = new LineSketch(view, parent);
    sketch->setGeometry(Twips(int(view.x()), int(view.y()), int(view.width()), int(view.height())));
    sketch->addLine(blade + "Lead(0)", {double(x), 480, double(x), 600});
    // This short stub reaches from the upper lead to closedX. The closed blade ends on its tip and
    // so completes the path, while the open blade ends further left and leaves a gap.
    sketch->addLine(blade + "Lead(1)", {double(closedX), 600, double(x), 600});
    sketch->addLine(blade + "Lead(2)", {double(x), 960, double(x), 1080});
    SketchLine* open =
        sketch->addLine(Indexed(blade.toLatin1().constData(), 0), {double(x), 960, double(openX), 600});
    SketchLine* closed =
        sketch->addLine(Indexed(blade.toLatin1().constData(), 1), {double(x), 960, double(closedX), 600});
    closed->setPen(RgbColour(Palette::Red), 3);
    closed->setVisible(false);
    // The order matters: showStates takes index 0 as the open blade and index 1 as the closed one.
    // A new contact starts out drawn open.
    return {open, closed};
}

// Index 0 is Off and 1 is On, so a bool can pick the button directly. Radio buttons exclude each
// other within one parent, so each pair needs a group box of its own; with a shared one, checking
// a state for one pin would clear another pin's.
frmDigIOmonitor::Pair StatePair(QWidget* parent, const QString& name) {
    frmDigIOmonitor::Pair pair{};
    const char* captions[] = {"Off", "On"};
    for (int i = 0; i < 2; ++i) {
        pair[std::size_t(i)] =
            Place(new QRadioButton(captions[i], parent), Indexed(name.toLatin1().constData(), i),
                  Twips(120, 240 + 360 * i, 900, 255));
        // Disabled buttons can still be checked from code, which is all a display of states needs.
        // Only the Set State pairs are enabled later, when the test mode starts.
        pair[std::size_t(i)]->setEnabled(false);
    }
    return pair;
}

}  // namespace

// Only builds the controls; the exchanges with the device wait for Form_Load.
frmDigIOmonitor::frmDigIOmonitor(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmDigIOmonitor");
    setWindowTitle("Digital Input / Output monitor");
    setFixedSize(14880 / 15, 8280 / 15);
    build();
}

std::span<const platform::TextItem> frmDigIOmonitor::TextBlock() {
    return kTexts;
}

void frmDigIOmonitor::build() {
    const auto button = [](QWidget* parent, const char* name, const char* caption, const QRect& at) {
        auto* b = Place(new QPushButton(caption, parent), name, at);
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        return b;
    };
    const auto activity = [](QWidget* parent, const char* name, const QRect& at) {
        auto* box = Place(new QLineEdit(parent), name, at);
        box->setEnabled(false);
        box->setFrame(false);
        SetBackColor(*box, FieldColour::ButtonFace);
        return box;
    };

    frmDigInput =
        Place(new QGroupBox("Digital Input Test", this), "frmDigInput", Twips(1320, 600, 5055, 1935));
    // The activity marks stand in the title's row, right of it, off the frame's border.
    txtDiAct = activity(frmDigInput, "txtDiAct", Twips(2520, 0, 255, 225));
    cmdReadIState =
        button(frmDigInput, "cmdReadIState", "Start Input State monitor", Twips(1080, 480, 2895, 495));
    cmdStop = button(frmDigInput, "cmdStop", "Stop Input State monitor", Twips(1080, 1200, 2895, 495));

    fraDigOutTest =
        Place(new QGroupBox("Digital Output Test", this), "fraDigOutTest", Twips(8040, 600, 5055, 1935));
    txtAct = activity(fraDigOutTest, "txtAct", Twips(2760, 0, 255, 225));
    cmdReadDO =
        button(fraDigOutTest, "cmdReadDO", "Start Output  Relays monitor", Twips(240, 480, 2535, 495));
    cmdStopDoRead =
        button(fraDigOutTest, "cmdStopDoRead", "Stop Output Relays monitor", Twips(240, 1200, 2535, 495));
    cmdStartDOTest = button(fraDigOutTest, "cmdStartDOTest", "Start Output Relay Setting Test",
                            Twips(3000, 480, 1815, 495));
    cmdBackToNormal =
        button(fraDigOutTest, "cmdBackToNormal", "Back to normal operation", Twips(3000, 1200, 1815, 495));
    // Inside the border, under the title.
    auto* separator = Place(new QFrame(fraDigOutTest), "Line1", Twips(2880, 420, 15, 1380));
    separator->setFrameShape(QFrame::VLine);

    // The input and output frames of one pin share a row, at 2640, 4080 and 5520 twips down.
    // ReadType later decides which of them are shown.
    for (int n = 1; n <= 3; ++n) {
        fraDigIn[std::size_t(n - 1)] = buildInputPin(n);
        fraDigOut[std::size_t(n - 1)] = buildOutputPin(n);
    }
    cmdClose = button(this, "cmdClose", "&Close", Twips(13680, 6840, 975, 375));

    connect(cmdReadIState, &QPushButton::clicked, this, [this] { cmdReadIState_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdReadDO, &QPushButton::clicked, this, [this] { cmdReadDO_Click(); });
    connect(cmdStopDoRead, &QPushButton::clicked, this, [this] { cmdStopDoRead_Click(); });
    connect(cmdStartDOTest, &QPushButton::clicked, this, [this] { cmdStartDOTest_Click(); });
    connect(cmdBackToNormal, &QPushButton::clicked, this, [this] { cmdBackToNormal_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    // The signal must be clicked, not toggled. Checking a button from code, as ReadType does with
    // these pairs, emits no clicked and therefore writes nothing to the relays, and a user's click
    // that changes a pair calls Set_DO once instead of once for each button.
    for (Pair& pair : Option1DOSet)
        for (QRadioButton* option : pair) connect(option, &QRadioButton::clicked, this, [this] { Set_DO(); });
}

QGroupBox* frmDigIOmonitor::buildInputPin(int n) {
    // Pins count from 1 in captions and frame names, while arrays and bracketed names count from
    // 0.
    const std::size_t i = std::size_t(n - 1);
    auto* frame = Place(new QGroupBox(QString(" Digital Input %1 (Connector 2)").arg(n), this),
                        QString("fraDigIn%1").arg(n), Twips(1320, 2640 + 1440 * (n - 1), 5055, 1455));
    LblDiSwName[i] = Place(new QLabel(QString("Input switch %1").arg(n), frame),
                           Indexed("LblDiSwName", int(i)), Twips(240, 600, 1200, 255));
    LblDiSwName[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblSwMode[i] =
        Place(new QLabel("Switch mode", frame), Indexed("LblSwMode", int(i)), Twips(2520, 480, 1200, 255));
    LblInSwMode[i] = ModeLabel(frame, Indexed("LblInSwMode", int(i)), Twips(2520, 720, 975, 255), "Direct");
    LblSw[i] = Place(new QLabel(QString("Pin %1").arg(n), frame), Indexed("LblSw", int(i)),
                     Twips(1560, 240, 600, 255));
    // The six-entry label array holds the upper terminals at 0 to 2 and the common lower one, Pin
    // 4, at 3 to 5.
    LblSw[i + 3] =
        Place(new QLabel("Pin 4", frame), Indexed("LblSw", int(i + 3)), Twips(1560, 1080, 600, 255));
    LineSw[i] = Contact(frame, QString("LineSw%1").arg(n), 1800, 1560, 1680);
    fraDIRead[i] =
        Place(new QGroupBox("State", frame), QString("fraDI%1Read").arg(n), Twips(4080, 360, 735, 975));
    Option1DI[i] = StatePair(fraDIRead[i], QString("Option1DI%1").arg(n));
    return frame;
}

QGroupBox* frmDigIOmonitor::buildOutputPin(int n) {
    const std::size_t i = std::size_t(n - 1);
    const QString caption =
        n == 1 ? "Digital Output 1 (Connector 2)" : QString(" Digital Output %1 (Connector 2)").arg(n);
    auto* frame = Place(new QGroupBox(caption, this), QString("fraDigOut%1").arg(n),
                        Twips(8040, 2640 + 1440 * (n - 1), 5055, 1455));
    fraDOSet[i] =
        Place(new QGroupBox("Set State", frame), QString("fraDO%1Set").arg(n), Twips(120, 360, 1215, 975));
    Option1DOSet[i] = StatePair(fraDOSet[i], QString("Option1DO%1Set").arg(n));
    LblSwMode[i + 3] = Place(new QLabel("Switch mode", frame), Indexed("LblSwMode", int(i + 3)),
                             Twips(1560, 480, 1200, 255));
    LblDoSw[i] = ModeLabel(frame, Indexed("LblDoSw", int(i)), Twips(1560, 720, 975, 255), "-");
    LblDoPin[i] = Place(new QLabel(QString("Pin %1").arg(n), frame), Indexed("LblDoPin", int(i)),
                        Twips(3120, 240, 700, 255));
    LblDoPin[i + 3] =
        Place(new QLabel("Pin 4", frame), Indexed("LblDoPin", int(i + 3)), Twips(3120, 1080, 700, 255));
    LineDoSw[i] = Contact(frame, QString("LineDoSw%1").arg(n), 3360, 3120, 3240);
    LblDoSwName[i] = Place(new QLabel(QString("Output relay %1").arg(n), frame),
                           Indexed("LblDoSwName", int(i)), Twips(3480, 600, 1500, 255));
    // Beyond the frame's visible width: the last relay state read, which the test's preset copies.
    auto* device = Place(new QGroupBox("State from device", frame), QString("fraDO%1Device").arg(n),
                         Twips(5520, 360, 735, 975));
    // showStates fills this pair at each successful relay read, apart from Option1DOSet, so
    // reading the device does not overwrite what the user has chosen in the test.
    Option1DO[i] = StatePair(device, QString("Option1DO%1").arg(n));
    return frame;
}

// Must run before the switch modes are shown, because setModeLabel takes its words from
// SwitchModeText. Each textOr falls back on the present value, so an entry missing from the
// language table leaves the text as it was.
void frmDigIOmonitor::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
    const LanguageTable& language = ctx_.language();
    SwitchModeText[0] = language.textOr(kModeTextOther, SwitchModeText[0]);
    SwitchModeText[1] = language.textOr(kModeText1, SwitchModeText[1]);
    TestModePrompt = language.textOr(kTestModePrompt, TestModePrompt);
}

// ---- Opening ---------------------------------------------------------------------------------

void frmDigIOmonitor::Form_Load() {
    DispLang();
    // Checked after DispLang, so the built-in English prompt is used only when neither the
    // language table nor the member supplied one.
    if (TestModePrompt.isEmpty())
        TestModePrompt =
            "The output relays follow the Set State buttons until you press "
            "\"Back to normal operation\" or close this window. Start the test mode?";
    CloseRequested = 0;
    cmdReadIState->setVisible(true);
    for (QPushButton* b : {cmdStop, cmdBackToNormal, cmdStopDoRead}) b->setEnabled(false);
    BusyPointer busy;
    // Tries to end any relay test still active in the device before the states are read. If this
    // fails while forced_ is false, relaysReturned gives no warning and the opening continues.
    relaysToNormal();
    showSetState(false);
    try {
        ReadType();
    } catch (const RuntimeError& e) {
        // The error is reported and the window stays open with whatever was set up before it.
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// Reads the input switch modes, then the pin types, and shows the matching frames. The modes come
// first because Read_DI at the end needs them to draw the blades.
void frmDigIOmonitor::ReadType() {
    for (std::size_t i = 0; i < 3; ++i) {
        fraDigIn[i]->hide();
        fraDigOut[i]->hide();
    }
    cmdBackToNormal->setEnabled(false);
    auto& pins = ctx_.image().Values.IOChannelConfig.Pin;
    const bool remote = ctx_.state().IOVariant == kRemoteDisplay;
    bool anyOutput = false, anyInput = false;
    {
        BusyTransfer wait(ctx_.windows(), kSetupSteps);
        int k = 0;
        for (int n = 1; n <= 3; ++n) {
            wait.step(++k, BusyTransfer::Direction::Read);
            IOPinSettings& pin = pins[std::size_t(n - 1)];
            // Without an answer the image keeps its value, and the label below shows that one.
            if (const auto mode = ReadMonitorByte(ctx_, PinValue(n, PinOffset::InSwitch, HgsFormat::Byte)))
                pin.InSwitch = std::int16_t(*mode);
            setModeLabel(*LblInSwMode[std::size_t(n - 1)], pin.InSwitch);
        }
        for (int n = 1; n <= 3; ++n) {
            wait.step(++k, BusyTransfer::Direction::Read);
            const std::optional<int> type = ReadPinTypeByte(ctx_, n);
            if (type) pins[std::size_t(n - 1)].Type = std::int16_t(*type);
            // The remote display shows all six frames whatever the types say, set up once on the
            // first pass; the later passes only read and store their type. The output terminals
            // are renumbered in pairs: output 1 gets pins 10 and 11, output 2 gets 12 and 13,
            // output 3 gets 14 and 15.
            if (remote) {
                if (n > 1) continue;
                for (int o = 1; o <= 3; ++o) {
                    fraDigOut[std::size_t(o - 1)]->setTitle(QString(" Digital Output %1").arg(o));
                    LblDoPin[std::size_t(o - 1)]->setText(QString("Pin %1").arg(8 + 2 * o));
                    LblDoPin[std::size_t(o + 2)]->setText(QString("Pin %1").arg(9 + 2 * o));
                    fraDigIn[std::size_t(o - 1)]->show();
                    fraDigOut[std::size_t(o - 1)]->show();
                }
                continue;
            }
            // A type that could not be read leaves the pin's frames hidden.
            if (!type) continue;
            // Type 1 shows the input frame and type 2 the output frame; with any other value both
            // stay hidden.
            fraDigIn[std::size_t(n - 1)]->setVisible(*type == 1);
            fraDigOut[std::size_t(n - 1)]->setVisible(*type == 2);
            if (*type == 2) cmdBackToNormal->setEnabled(true);
            anyInput = anyInput || *type == 1;
            anyOutput = anyOutput || *type == 2;
        }
        if (anyOutput)
            for (QPushButton* b : {cmdReadDO, cmdStartDOTest, cmdBackToNormal}) b->setEnabled(true);
        if (anyInput) cmdReadIState->setVisible(true);
        // Still inside the busy window's scope, though without a gauge step of their own: k ends
        // at 6 of the 8.
        Read_DI();
        Read_DO();
    }
    // The test's Set State pairs start from the relay states just read; no write.
    for (std::size_t i = 0; i < 3; ++i)
        Option1DOSet[i][Option1DO[i][1]->isChecked() ? 1 : 0]->setChecked(true);
}

// ---- States ----------------------------------------------------------------------------------

void frmDigIOmonitor::Read_DI() {
    // A failed read leaves the states as they were shown.
    if (const auto states = ReadMonitorByte(ctx_, Mem::DigitalInputStates))
        showStates(*states, Option1DI, LineSw, false);
}

// The result also lands in the pairs outside the visible frame, from which ReadType presets the
// test.
void frmDigIOmonitor::Read_DO() {
    if (const auto states = ReadMonitorByte(ctx_, Mem::DigitalOutputStates))
        showStates(*states, Option1DO, LineDoSw, true);
}

// Serves inputs and outputs alike. PinStates splits the byte into three flags; each flag checks On
// or Off and, together with the pin's switch mode, decides which of the two blades is visible.
void frmDigIOmonitor::showStates(int statesByte, std::array<Pair, 3>& pairs, std::array<Blades, 3>& blades,
                                 bool outputs) {
    const std::array<bool, 3> on = PinStates(statesByte);
    const auto& pins = ctx_.image().Values.IOChannelConfig.Pin;
    for (std::size_t i = 0; i < 3; ++i) {
        pairs[i][on[i] ? 1 : 0]->setChecked(true);
        // The mode comes from the configuration image, not from the device, so it is only as fresh
        // as the last successful read. ReadType refreshes InSwitch; Switch is refreshed in
        // StartReads, when the output monitor starts.
        const bool closed = BladeClosed(on[i], outputs ? pins[i].Switch : pins[i].InSwitch);
        blades[i][1]->setVisible(closed);
        blades[i][0]->setVisible(!closed);
    }
}

void frmDigIOmonitor::setModeLabel(QLabel& label, int mode) {
    // Only mode 1 selects the second text; 0, 2 or any other value gets the first.
    label.setText(SwitchModeText[mode == 1 ? 1 : 0]);
}

// ---- Monitors --------------------------------------------------------------------------------

void frmDigIOmonitor::cmdReadIState_Click() {
    startMonitor(Monitor::Input);
}

void frmDigIOmonitor::cmdReadDO_Click() {
    startMonitor(Monitor::Output);
}

// Prepares the buttons and flags and starts the timer chain; the exchanges themselves follow in
// startStep. When AskStopRunningWindows returns true, nothing has been changed yet.
void frmDigIOmonitor::startMonitor(Monitor monitor) {
    if (AskStopRunningWindows(ctx_)) return;
    if (monitor == Monitor::Output) {
        // cmdStartDOTest is not in this list, so the relay test can be chosen while the outputs
        // are being monitored. Its handler clears MonitorRunning, which ends the chain.
        for (QPushButton* b : {cmdReadDO, cmdReadIState, cmdStop, cmdBackToNormal}) b->setEnabled(false);
        cmdStopDoRead->setEnabled(true);
        SetBackColor(*txtDiAct, FieldColour::ButtonFace);
    } else {
        for (QPushButton* b : {cmdReadIState, cmdStartDOTest, cmdReadDO, cmdStopDoRead, cmdBackToNormal})
            b->setEnabled(false);
        cmdStop->setEnabled(true);
        SetBackColor(*txtAct, FieldColour::ButtonFace);
    }
    // Set before the start's exchanges, so that a Stop between two of them ends the start.
    MonitorRunning = -1;
    ctx_.state().RunningWindows.DigIOMonitorRunning = -1;
    rounds_ = 0;
    // Timers still queued from an earlier start carry the old number and do nothing. Without this,
    // a quick Stop and Start would leave two chains running, as both would find MonitorRunning at
    // -1.
    ++run_;
    startReads_ = StartReads(monitor);
    scheduleStartStep(monitor);
}

// The start's exchanges: the relays back to normal (output monitor), then the switch modes.
ExchangeSteps frmDigIOmonitor::StartReads(Monitor monitor) {
    // As a local of the coroutine it lives across the yields, so the pointer stays busy until the
    // steps are finished or the coroutine is destroyed.
    const BusyPointer hourglass;
    const bool outputs = monitor == Monitor::Output;
    if (outputs) {
        RelayReturn returned;
        co_yield ReturnRelaysToNormal(ctx_, forced_, returned);
        // Runs only after the nested steps have ended and filled in the result. A failed return is
        // reported if need be, but the monitor still starts.
        relaysReturned(returned);
    }
    auto& pins = ctx_.image().Values.IOChannelConfig.Pin;
    for (int n = 1; n <= 3; ++n) {
        if (CloseRequested) co_return;
        IOPinSettings& pin = pins[std::size_t(n - 1)];
        // A reference into the image, so a successful read updates the stored mode that showStates
        // uses later. A failed one leaves the old mode, which is then displayed.
        std::int16_t& mode = outputs ? pin.Switch : pin.InSwitch;
        const int offset = outputs ? PinOffset::Switch : PinOffset::InSwitch;
        if (const auto read = ReadMonitorByte(ctx_, PinValue(n, offset, HgsFormat::Byte)))
            mode = std::int16_t(*read);
        setModeLabel(outputs ? *LblDoSw[std::size_t(n - 1)] : *LblInSwMode[std::size_t(n - 1)], mode);
        // Gives control back after each pin, so the event loop can handle a Stop or Close before
        // the next exchange.
        co_yield Exchanged{};
    }
}

void frmDigIOmonitor::scheduleStartStep(Monitor monitor) {
    // The run number is captured by value and compared when the timer fires. The zero delay lets
    // waiting events, such as a click on Stop, be handled first.
    ctx_.clock().startTimer(0, this, [this, monitor, run = run_] {
        if (run == run_) startStep(monitor);
    });
}

// One exchange of the start; after the last, the first round.
void frmDigIOmonitor::startStep(Monitor monitor) {
    bool more = false;
    // After a Stop or Close no further exchange is made: more stays false and the code below
    // clears up.
    if (MonitorRunning == -1 && !CloseRequested) {
        // When this returns true the step ends here, and the callback handed over is what resumes
        // it.
        if (WaitForLink(ctx_, this, run_, [this, monitor] { startStep(monitor); })) return;
        try {
            more = startReads_.next();
        } catch (const RuntimeError&) {
            // No further step is scheduled after an error. MonitorRunning and the buttons stay as
            // they were until the user presses Stop.
            startReads_.reset();
            monitorError();
            return;
        }
    }
    if (more) {
        scheduleStartStep(monitor);
        return;
    }
    startReads_.reset();
    if (CloseRequested) {
        endMonitor();
        return;
    }
    // Also reached after a Stop during the start; beginRound then returns at once because
    // MonitorRunning is no longer -1.
    beginRound(monitor);
}

// The part of a round before the event loop runs: the flags, the counter and the box's colour.
void frmDigIOmonitor::beginRound(Monitor monitor) {
    if (MonitorRunning != -1) return;
    if (CloseRequested) {
        endMonitor();
        return;
    }
    ++rounds_;
    QLineEdit& box = monitor == Monitor::Input ? *txtDiAct : *txtAct;
    // Makes the box blink. The count goes 1, 2, then back to 0 in readRound, so the colours
    // alternate between the button face for 1 and cyan for 2.
    SetBackColor(box, rounds_ == 1 ? FieldColour::ButtonFace : Palette::Cyan);
    scheduleRead(monitor);
}

void frmDigIOmonitor::scheduleRead(Monitor monitor) {
    // Going through the event loop lets the new colour be painted and clicks be handled before the
    // next read.
    ctx_.clock().startTimer(0, this, [this, monitor, run = run_] {
        if (run == run_) readRound(monitor);
    });
}

// The part after the event loop ran: the read, then the next round.
void frmDigIOmonitor::readRound(Monitor monitor) {
    if (MonitorRunning != -1) return;
    // Created before the read so that it covers the whole exchange; retry below asks it for the
    // outcome.
    RefusedStep step(ctx_);
    try {
        if (monitor == Monitor::Input) {
            Read_DI();
        } else {
            if (rounds_ >= 2) rounds_ = 0;
            Read_DO();
        }
    } catch (const RuntimeError&) {
        monitorError();
        return;
    }
    // A repeated read enters readRound again without beginRound, so the blink does not move on.
    if (step.retry(this, run_, [this, monitor] { readRound(monitor); })) return;
    if (CloseRequested) {
        endMonitor();
        return;
    }
    if (monitor == Monitor::Input && rounds_ >= 2) rounds_ = 0;
    beginRound(monitor);
}

void frmDigIOmonitor::endMonitor() {
    // Does nothing unless a close was requested, so callers need not know why the chain ended.
    if (CloseRequested) ctx_.windows().unload("frmDigIOmonitor");
}

void frmDigIOmonitor::monitorError() {
    ctx_.dialogs().message(
        {"Error", "There was an error", platform::MsgButtons::Ok, platform::MsgIcon::Critical});
}

void frmDigIOmonitor::cmdStop_Click() {
    stopMonitor(*txtDiAct);
}

void frmDigIOmonitor::cmdStopDoRead_Click() {
    stopMonitor(*txtAct);
}

// Common end of both monitors, also used when closing. It cancels no timer: a step still queued
// finds MonitorRunning at 0 and stops by itself.
void frmDigIOmonitor::stopMonitor(QLineEdit& activity) {
    for (QPushButton* b : {cmdReadIState, cmdStartDOTest, cmdReadDO}) b->setEnabled(true);
    for (QPushButton* b : {cmdStop, cmdStopDoRead, cmdBackToNormal}) b->setEnabled(false);
    SetBackColor(activity, FieldColour::ButtonFace);
    MonitorRunning = 0;
    ctx_.state().RunningWindows.DigIOMonitorRunning = 0;
}

// ---- Relay test mode -------------------------------------------------------------------------

void frmDigIOmonitor::cmdStartDOTest_Click() {
    // Ends a running monitor before asking, so no round goes on behind the prompt. Back to normal
    // operation is the one button here left for leaving the mode.
    for (QPushButton* b : {cmdStartDOTest, cmdReadIState, cmdStopDoRead, cmdReadDO, cmdStop})
        b->setEnabled(false);
    cmdBackToNormal->setEnabled(true);
    SetBackColor(*txtAct, FieldColour::ButtonFace);
    MonitorRunning = 0;
    ctx_.state().RunningWindows.DigIOMonitorRunning = 0;
    const platform::MsgResult answer =
        ctx_.dialogs().message({"Test mode", TestModePrompt, platform::MsgButtons::OkCancel});
    // Cancel only hides the Set State boxes. The buttons stay as set above, so the way on is Back
    // to normal operation.
    if (answer != platform::MsgResult::Ok) {
        showSetState(false);
        return;
    }
    showSetState(true);
    setSetStateEnabled(true);
    // The relays follow the Set State buttons now: the busy check sees the window as running.
    TestModeOn = true;
    ctx_.state().RunningWindows.DigIOMonitorRunning = -1;
    // Shows the present relay states without writing. The first write comes with the user's first
    // click on a Set State button.
    Read_DO();
}

// Each click sends the wanted state of all three relays, not just the one clicked. With On chosen
// for 1 and 3, the array is true, false, true.
void frmDigIOmonitor::Set_DO() {
    std::array<bool, 3> on{};
    for (std::size_t i = 0; i < 3; ++i) on[i] = Option1DOSet[i][1]->isChecked();
    // Set before the write, because a write that fails may still have reached the relays. From
    // here on a failed return to normal is reported.
    forced_ = true;
    WriteRelayTestMode(ctx_, RelayTestValue(on));
    // The relays need a moment to follow; then the window shows what the transmitter reports.
    ctx_.state().DelaySecs = 1;
    // A timer rather than a wait, so the window stays responsive during the second.
    ctx_.clock().startTimer(1000, this, [this] { Read_DO(); });
}

void frmDigIOmonitor::cmdBackToNormal_Click() {
    for (QPushButton* b : {cmdBackToNormal, cmdStopDoRead, cmdStop}) b->setEnabled(false);
    for (QPushButton* b : {cmdStartDOTest, cmdReadDO, cmdReadIState}) b->setEnabled(true);
    SetBackColor(*txtAct, FieldColour::ButtonFace);
    MonitorRunning = 0;
    ctx_.state().RunningWindows.DigIOMonitorRunning = 0;
    // The order counts: relaysToNormal clears forced_ on success, so it must run before forced_ is
    // tested. A failure with nothing forced counts as done and falls through to the normal end.
    if (!relaysToNormal() && forced_) {
        // The relays may still be forced: the test mode stays, and its way back can be tried again.
        for (QPushButton* b : {cmdStartDOTest, cmdReadDO, cmdReadIState}) b->setEnabled(false);
        cmdBackToNormal->setEnabled(true);
        // Set to running again, since the busy check must go on seeing a window whose relays may
        // be forced.
        ctx_.state().RunningWindows.DigIOMonitorRunning = -1;
        return;
    }
    TestModeOn = false;
    showSetState(false);
}

void frmDigIOmonitor::showSetState(bool shown) {
    for (QGroupBox* f : fraDOSet) f->setVisible(shown);
}

void frmDigIOmonitor::setSetStateEnabled(bool enabled) {
    for (Pair& pair : Option1DOSet)
        for (QRadioButton* option : pair) option->setEnabled(enabled);
}

// Makes the same exchanges as the start of the output monitor, but runs them to the end in one
// call, for callers that need the result at once.
bool frmDigIOmonitor::relaysToNormal() {
    RelayReturn returned;
    ReturnRelaysToNormal(ctx_, forced_, returned).runToEnd();
    return relaysReturned(returned);
}

// Judges the outcome for both ways of returning the relays. Success clears forced_ and the warning
// mark; a failure returns false, with or without a message.
bool frmDigIOmonitor::relaysReturned(const RelayReturn& returned) {
    if (returned.result == hart::SUCCESS) {
        forced_ = false;
        warnedForced_ = false;
        return true;
    }
    // Relays this window never forced are not the user's worry.
    if (!forced_) return false;
    // Close writes twice: one warning is enough.
    if (CloseRequested && warnedForced_) return false;
    // Only holds back a further message during a close. Outside one, each failed attempt with
    // forced relays warns again.
    warnedForced_ = true;
    ctx_.dialogs().message({"Digital Input / Output monitor",
                            (returned.linkLost ? LostLinkText() + " " : QString()) +
                                "The output relays could not be returned to normal operation (Error no. " +
                                QString::number(returned.result) + "). They may still be forced.",
                            platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
    return false;
}

// ---- Closing ---------------------------------------------------------------------------------

void frmDigIOmonitor::cmdClose_Click() {
    // Both returns to normal, this one and the unload's, end at once when the link is lost.
    const LinkSequence sequence(ctx_);
    cmdStop_Click();
    MonitorRunning = 0;
    // Must be set before cmdBackToNormal_Click, because relaysReturned looks at it to limit the
    // warnings of a close to one.
    CloseRequested = -1;
    ctx_.state().RunningWindows.DigIOMonitorRunning = 0;
    // Forgets a warning given earlier, so that this close can warn once itself. If both returns
    // fail, the first one speaks and the unload's stays silent.
    warnedForced_ = false;
    cmdBackToNormal->setEnabled(true);
    cmdBackToNormal_Click();
    ctx_.windows().unload("frmDigIOmonitor");
}

void frmDigIOmonitor::Form_Unload(bool&) {
    // Timers still queued now carry an old number, so none of the start or read steps goes on
    // after the unload.
    ++run_;
    startReads_.reset();
    cmdStopDoRead_Click();
    cmdStop_Click();
    cmdBackToNormal->setEnabled(true);
    // Tries the return again here, so that an unload which did not come through cmdClose_Click
    // also attempts to release the relays.
    cmdBackToNormal_Click();
    MonitorRunning = 0;
    // Cleared only after the return above, which still needs it to hold back a second warning.
    // Form_Load resets it as well.
    CloseRequested = 0;
    // Needed although the stops already cleared it: a failed return in cmdBackToNormal_Click sets
    // it to -1 again, and the closed window would still count as running.
    ctx_.state().RunningWindows.DigIOMonitorRunning = 0;
}
