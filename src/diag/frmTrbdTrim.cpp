/*
 * Leads the user through a zero trim and then a span trim as a chain of waits. Start Trim opens
 * the first wait, and each Ok goes through afterWait, which either shows the next note or sends a
 * trim command and then opens the wait that follows. During the two live waits a timer pass reads
 * the sensor value and schedules itself again. wait_ holds the place in the chain, WaitingForOk is
 * -1 while a wait is open, and passRun_ turns outdated passes into no-ops. Cancel and a refused
 * command both end in abortTrim, while recalling the factory trim stands outside the chain.
 */
#include "diag/frmTrbdTrim.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/ByteOrder.h"
#include "common/NumberPattern.h"
#include "common/Palette.h"
#include "diag/SensorTrims.h"
#include "image/DeviceExchange.h"
#include "link/MemoryMap.h"
#include "link/RefusedStep.h"
#include "platform/Clock.h"
#include "program/ProgramContext.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"
#include "ui/UiQuietBusy.h"
#include "ui/WindowRoutines.h"

namespace {

// Each number is paired with an object name given in the constructor, so renaming a control there
// means changing it here too. lblMinDepth has no entry and keeps its English caption.
constexpr platform::TextItem kTexts[] = {
    {729, "frmTrbdTrim"},      {730, "cmdStartTrim"},   {731, "cmdRestore"},       {732, "cmdCancel"},
    {733, "cmdClose"},         {734, "lblFuNote"},      {735, "lblMeasuredValue"}, {736, "lblOffsetCaption"},
    {737, "lblOffsetFactory"}, {738, "lblGainCaption"}, {739, "lblGainFactory"},   {740, "lblZeroTrimming"},
    {741, "lblSpanTrimming"},  {742, "lblClearWater"},  {743, "lblMilk"},
};
// Text 744 + i belongs to TrimTexts[i], so index 12 takes text 756. The wizard picks its notes by
// index, so the order of the English texts below must follow the language numbers.
constexpr int kFirstTrimText = 744;

// The English texts until a language file gives its own.
const char* const kEnglishTrimTexts[] = {
    "Error! Transmitter is set to write protect-mode ",
    "Sensor zero trim: clean the sensor and put it into clear water, at least 50 mm from the walls "
    "and the bottom. Click 'Ok' when ready.",
    "Kalvento, Sensor trim, Function aborted",
    "Check that there are no air bubbles on the sensor windows. Click 'Ok' to go on.",
    "Wait until the measured value is stable, then click 'Ok' to trim the zero.",
    "Zero trim running, please wait...",
    "Zero trim done. Click 'Ok' to go on to the span trim.",
    "Sensor span trim: clean and dry the sensor and put it into milk (3.5% fat), at least 50 mm from "
    "the walls and the bottom. Click 'Ok' when ready.",
    "Wait until the measured value is stable, then click 'Ok' to trim the span.",
    "Span trim running, please wait...",
    "Span trim done. Click 'Ok' to finish.",
    "Sensor trim finished.",
    "Recalling the factory trim...",
};

// These two stand outside the numbered texts, so DispLang does not replace them.
const QString kAborted = QStringLiteral(" Trim function aborted ");
const QString kReadError = QStringLiteral("Error on reading value... ");

}  // namespace

frmTrbdTrim::frmTrbdTrim(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmTrbdTrim");
    setWindowTitle("Basic Turbidity Sensor Trim window");
    resize(640, 560);
    // The loop is bounded by TrimTexts alone, so the English table needs at least as many entries
    // as that array.
    for (std::size_t i = 0; i < TrimTexts.size(); ++i) TrimTexts[i] = kEnglishTrimTexts[i];

    const auto button = [this](const char* name, const char* caption) {
        return Named<QPushButton>(this, name, caption);
    };
    const auto label = [this](const char* name, const char* caption) {
        return Named<QLabel>(this, name, caption);
    };

    // The two set-ups of the picture.
    const auto setup = [&](QLabel* heading, QLabel* liquid) {
        auto* frame = new QGroupBox(this);
        auto* column = new QVBoxLayout(frame);
        heading->setStyleSheet("font-weight: bold");
        column->addWidget(heading);
        column->addWidget(liquid);
        return frame;
    };
    auto* zeroSetup = setup(label("lblZeroTrimming", "Sensor Zero Trimming, value = 0 FU"),
                            label("lblClearWater", "Clear water"));
    zeroSetup->layout()->addWidget(label("lblMinDepth", "min 50mm"));
    auto* spanSetup = setup(label("lblSpanTrimming", "Sensor Span Trimming, value = 10000 FU"),
                            label("lblMilk", "Milk (3.5% fat)"));
    auto* pictures = new QHBoxLayout;
    pictures->addWidget(zeroSetup);
    pictures->addWidget(spanSetup);

    txtMeasValue = Named<QLineEdit>(this, "txtMeasValue");
    txtRefValue = Named<QLineEdit>(this, "txtRefValue");
    txtRefValue->setReadOnly(true);
    LblUserOffset = label("LblUserOffset", "");
    LblUserGain = label("LblUserGain", "");
    auto* values = new QGridLayout;
    values->addWidget(label("lblMeasuredValue", "Measured value, FU"), 0, 0);
    values->addWidget(txtMeasValue, 0, 1);
    values->addWidget(txtRefValue, 0, 2);
    values->addWidget(label("lblOffsetCaption", "UserOffset value:"), 1, 0);
    values->addWidget(LblUserOffset, 1, 1);
    values->addWidget(label("lblOffsetFactory", "(Factory default value: 0 FU)"), 1, 2);
    values->addWidget(label("lblGainCaption", "UserGain coefficient value:"), 2, 0);
    values->addWidget(LblUserGain, 2, 1);
    values->addWidget(label("lblGainFactory", "(Factory default value: 1 )"), 2, 2);

    txtNote = Named<QPlainTextEdit>(this, "txtNote");
    txtNote->setReadOnly(true);
    txtNote->setMinimumHeight(90);

    cmdStartTrim = button("cmdStartTrim", "Start Trim");
    cmdOk = button("cmdOk", "Ok");
    cmdCancel = button("cmdCancel", "Cancel");
    cmdRestore = button("cmdRestore", "Recall factory trim");
    cmdClose = button("cmdClose", "&Close");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdStartTrim, cmdOk, cmdCancel, cmdRestore}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);

    // The guidance buttons stay under the layout's panels; only their notes remain.
    cmdReadSampleDate = button("cmdReadSampleDate", "Read Sample dates from transmitter");
    cmdReadSample = button("cmdReadSample", "Select Sample date for reading and click this button");
    cmdTrim = button("cmdTrim", "Sensor trim");
    cmdStart = button("cmdStart", "Start");
    cmdStop = button("cmdStop", "Stop");
    for (QPushButton* b : {cmdReadSampleDate, cmdReadSample, cmdTrim, cmdStart, cmdStop})
        b->setVisible(false);
    cmdReadSample->setEnabled(false);
    cmdTrim->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pictures);
    layout->addWidget(
        label("lblFuNote", "Note! Unit for Sensor Trim is always 'FU'   (Factory default Unit)"));
    layout->addLayout(values);
    layout->addWidget(txtNote, 1);
    layout->addLayout(buttons);

    // Unlike txtRefValue this box can be typed in, hence the key filter. A live pass overwrites
    // whatever was typed.
    InstallKeyFilter(*txtMeasValue, KeyRule::CheckNumKey, ctx_.state());

    connect(cmdStartTrim, &QPushButton::clicked, this, &frmTrbdTrim::cmdStartTrim_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmTrbdTrim::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmTrbdTrim::cmdCancel_Click);
    connect(cmdRestore, &QPushButton::clicked, this, &frmTrbdTrim::cmdRestore_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmTrbdTrim::cmdClose_Click);
    connect(cmdReadSampleDate, &QPushButton::clicked, this, [this] {
        cmdReadSample->setEnabled(true);
        setNote(" Select Sample date, and read saved Sample value from transmitter memory...");
    });
    connect(cmdReadSample, &QPushButton::clicked, this, [this] {
        setNote(" Enter lab analyzed Sample value its textbox, click 'Sensor trim'- button.");
        cmdTrim->setEnabled(true);
    });
    connect(cmdTrim, &QPushButton::clicked, this, [this] {
        setNote(
            " Sensor trimming is ready. Check measurement value and exit 'HOLD'- mode: click 'Start'- "
            "button. ");
    });
    connect(cmdStart, &QPushButton::clicked, this, [this] { setNote(" Reading measurement value..."); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { setNote(" "); });
}

std::span<const platform::TextItem> frmTrbdTrim::TextBlock() {
    return kTexts;
}

void frmTrbdTrim::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
    // The present text is passed as the fallback, so an entry that the language does not supply
    // keeps its English wording.
    for (std::size_t i = 0; i < TrimTexts.size(); ++i)
        TrimTexts[i] = ctx_.language().textOr(kFirstTrimText + int(i), TrimTexts[i]);
}

// Ok and Cancel start disabled because no wait is open yet. The gauge moves to one third and two
// thirds just ahead of fetching the offset and the gain.
void frmTrbdTrim::Form_Load() {
    QuietBusy busy(ctx_.windows());
    DispLang();
    busy.gauge(100.0 / 3);
    cmdOk->setEnabled(false);
    cmdCancel->setEnabled(false);
    LblUserOffset->setText(TrimValueText(ctx_, Mem::TrbTrimUserOffset));
    busy.gauge(200.0 / 3);
    LblUserGain->setText(TrimValueText(ctx_, Mem::TrbTrimUserGain));
}

// Cancelling the pass matters as much as clearing the wait: a timer already started then finds an
// older run number and does not call livePass. The cancel argument is left as it came, so an open
// wait does not hold up the closing.
void frmTrbdTrim::Form_Unload(bool&) {
    WaitingForOk = 0;
    TrimCancelled = 1;
    Closing = -1;
    wait_ = Wait::None;
    cancelPass();
}

// The repaint draws the note at once. runTrim and cmdRestore_Click go straight on to a device
// command, during which the event loop would not get round to painting it.
void frmTrbdTrim::setNote(const QString& text) {
    txtNote->setPlainText(text);
    txtNote->repaint();
}

// cmdCancel is left as it is here; abortTrim is what disables it.
void frmTrbdTrim::idleButtons() {
    cmdStartTrim->setEnabled(true);
    cmdRestore->setEnabled(true);
    cmdOk->setEnabled(false);
}

void frmTrbdTrim::cmdStartTrim_Click() {
    // Asked before any state changes, so a true answer leaves the window exactly as it was.
    if (AskStopRunningWindows(ctx_)) return;
    WaitingForOk = 0;
    // A 1 left over from an earlier Cancel would make afterWait abort at the first Ok.
    TrimCancelled = 0;
    cmdStartTrim->setEnabled(false);
    cmdRestore->setEnabled(false);
    cmdOk->setEnabled(true);
    cmdCancel->setEnabled(true);
    setNote(TrimTexts[1]);
    SetBackColor(*txtNote, FieldColour::ColorBusy);
    waitFor(Wait::ZeroFirst);
}

// Opens a wait. Both fields are set before the pass is scheduled because livePass tests both and
// would otherwise stop at once. Only the two live waits poll; the others just leave the note
// standing until a click.
void frmTrbdTrim::waitFor(Wait wait) {
    wait_ = wait;
    WaitingForOk = -1;
    if (wait == Wait::ZeroLive || wait == Wait::SpanLive) schedulePass(&frmTrbdTrim::livePass);
}

// Makes one read and schedules the next, so polling lasts until Ok, Cancel or unloading ends the
// wait. The first test stops a pass whose wait is already over.
void frmTrbdTrim::livePass() {
    if (WaitingForOk != -1 || (wait_ != Wait::ZeroLive && wait_ != Wait::SpanLive)) return;
    SetBackColor(*txtMeasValue, FieldColour::ColorBusy);
    LinkWatch watch;
    const Mem::F& live = Mem::LiveFuValue;
    RefusedStep step(ctx_);
    const auto bytes = ReadMemoryBlock(ctx_, live.area, live.address, 4, 1, watch);
    // When retry returns true the pass ends without showing a value or scheduling itself, since
    // the lambda it was given is what calls livePass again.
    if (step.retry(this, passRun_, [this] { livePass(); })) return;
    if (bytes) {
        // The four bytes read are one little-endian float. The pattern keeps one to seven
        // decimals, so 12 appears as 12.0 where the decimal separator is a point.
        const float value = bytes::GetFloatLE(*bytes);
        txtMeasValue->setText(PatternText(value, u"0.0######", ctx_.locale().decimalSeparator));
    } else {
        // A failed read does not end the wait: the pass is still scheduled again below, and the
        // next good value replaces the question mark.
        txtMeasValue->setText("?");
        setNote(kReadError);
    }
    schedulePass(&frmTrbdTrim::livePass);
}

// TrimCancelled is still 0 from the start of the trim, so afterWait moves forward.
void frmTrbdTrim::cmdOk_Click() {
    WaitingForOk = 0;
    afterWait();
}

// The flag has to be set before afterWait, which reads it to choose between the next step and the
// abort.
void frmTrbdTrim::cmdCancel_Click() {
    WaitingForOk = 0;
    TrimCancelled = 1;
    idleButtons();
    afterWait();
}

// Takes the open wait out of wait_ and cancels the pass before acting on it. A click with no wait
// open therefore returns at once, and no scheduled live read follows a trim command. For example,
// Ok during ZeroLive sets wait_ to None and calls zeroTrim, which opens ZeroDone if the command
// succeeds.
void frmTrbdTrim::afterWait() {
    const Wait ended = wait_;
    if (ended == Wait::None) return;
    wait_ = Wait::None;
    cancelPass();
    // Tested ahead of the switch, so Cancel takes the same way out from whichever wait was open.
    if (TrimCancelled == 1) {
        abortTrim();
        return;
    }
    switch (ended) {
        case Wait::ZeroFirst:
            setNote(TrimTexts[3]);
            waitFor(Wait::ZeroSecond);
            break;
        case Wait::ZeroSecond:
            setNote(TrimTexts[4]);
            waitFor(Wait::ZeroLive);
            break;
        case Wait::ZeroLive:
            zeroTrim();
            break;
        case Wait::ZeroDone:
            txtRefValue->clear();
            txtMeasValue->clear();
            // Takes back the busy colour of the zero part's live reads; the first pass of SpanLive
            // sets it again.
            SetBackColor(*txtMeasValue, FieldColour::WindowBackground);
            setNote(TrimTexts[7]);
            SetBackColor(*txtRefValue, Palette::LightYellow);
            waitFor(Wait::SpanFirst);
            break;
        case Wait::SpanFirst:
            setNote(TrimTexts[8]);
            waitFor(Wait::SpanLive);
            break;
        case Wait::SpanLive:
            spanTrim();
            break;
        // Opens no further wait, so wait_ stays None and the chain ends here until Start Trim is
        // clicked again.
        case Wait::SpanDone:
            idleButtons();
            txtMeasValue->clear();
            setNote(TrimTexts[11]);
            break;
        case Wait::None:
            break;
    }
}

// Texts 5 and 6 are the running and done notes. The user offset is the value shown afterwards, and
// the measured value is emptied as soon as the command succeeds.
void frmTrbdTrim::zeroTrim() {
    runTrim(TrimStep{5, 6, &SensorZeroTrim, LblUserOffset, Mem::TrbTrimUserOffset, Wait::ZeroDone, true});
}

// The last flag is false, so the last live value stays in view beside the new gain until Ok at
// SpanDone clears it.
void frmTrbdTrim::spanTrim() {
    runTrim(TrimStep{9, 10, &SensorSpanTrim, LblUserGain, Mem::TrbTrimUserGain, Wait::SpanDone, false});
}

// Shared by both trims. The command is called directly and its result decides the way on: success
// shows the new value and opens step.next, anything else goes to refuse without touching the
// offset or gain label.
void frmTrbdTrim::runTrim(const TrimStep& step) {
    setNote(TrimTexts[step.runningText]);
    SetBackColor(*txtNote, FieldColour::ColorBusy);
    SetBackColor(*txtRefValue, FieldColour::ColorBusy);
    txtRefValue->repaint();
    const HartResult result = step.command(ctx_);
    if (result != hart::SUCCESS) {
        refuse(result);
        return;
    }
    SetBackColor(*txtRefValue, FieldColour::WindowBackground);
    if (step.emptiesValue) txtMeasValue->clear();
    setNote(TrimTexts[step.doneText]);
    // Fetched after the command, so that the label shows the value the trim left and not the one
    // from Form_Load.
    step.shownIn->setText(TrimValueText(ctx_, step.value));
    waitFor(step.next);
}

// The dialog comes first, so the buttons return only once the user has answered. The light red of
// the note outlasts abortTrim, which changes its text but not its colour; the next start sets the
// busy colour again.
void frmTrbdTrim::refuse(HartResult result) {
    const platform::MsgResult answer =
        ctx_.dialogs().message({TrimTexts[2], TurbidityRefusalText(result, TrimTexts[0]),
                                platform::MsgButtons::Ok, platform::MsgIcon::None});
    KeepMsgAnswer(ctx_.state(), static_cast<int>(answer));
    SetBackColor(*txtNote, Palette::LightRed);
    abortTrim();
}

// Sends nothing to the transmitter, so aborting during the span part leaves a zero trim already
// made in place. It clears the wait itself because refuse can also bring control here.
void frmTrbdTrim::abortTrim() {
    wait_ = Wait::None;
    cancelPass();
    cmdStartTrim->setEnabled(true);
    cmdRestore->setEnabled(true);
    cmdOk->setEnabled(false);
    cmdCancel->setEnabled(false);
    txtMeasValue->clear();
    setNote(kAborted);
}

void frmTrbdTrim::cmdRestore_Click() {
    setNote(TrimTexts[12]);
    // 0 and 1 are the factory values named in the captions. They show only while the write runs;
    // both labels are then filled again from the transmitter's values, so a refused write does not
    // leave them standing.
    LblUserOffset->setText("0");
    LblUserGain->setText("1");
    const HartResult written = WriteFactoryTrim(ctx_);
    setNote(".");
    LblUserOffset->setText(TrimValueText(ctx_, Mem::TrbTrimUserOffset));
    setNote("..");
    LblUserGain->setText(TrimValueText(ctx_, Mem::TrbTrimUserGain));
    // Looked at only after both labels are refreshed, so they are right whichever way the write
    // went.
    if (written == hart::SUCCESS) {
        setNote("Ok...");
        return;
    }
    // A refused write is no restored trim.
    const platform::MsgResult answer =
        ctx_.dialogs().message({TrimTexts[2], TurbidityRefusalText(written, TrimTexts[0]),
                                platform::MsgButtons::Ok, platform::MsgIcon::None});
    KeepMsgAnswer(ctx_.state(), static_cast<int>(answer));
    // Keeps the reason readable in the window after the dialog is closed.
    setNote(TurbidityRefusalText(written, TrimTexts[0]));
}

void frmTrbdTrim::cmdClose_Click() {
    ctx_.windows().unload(objectName());
}

// The run number is captured when the pass is scheduled and compared when the timer fires. If
// passRun_ was 4, the pass carries 5; a cancel or a newer pass makes the counter 6, and the old
// timer then does nothing.
void frmTrbdTrim::schedulePass(void (frmTrbdTrim::*pass)()) {
    ctx_.clock().startTimer(0, this, [this, pass, run = ++passRun_] {
        if (run == passRun_) (this->*pass)();
    });
}
