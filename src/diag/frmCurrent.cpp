/*
 * Drives a current loop for testing, either at one fixed current or in steps between two levels.
 * Start builds the level sequence and calls Step, which passes a level to sendLevel; after the
 * exchange, Viive starts a timer that leads back to Step. RunState (0 stopped, 1 running, 2
 * paused) gates that chain, and raising waitNumber_ makes an older timer do nothing. Both modes
 * send through SendFixedCurrent, where 0 means leaving fixed mode and MaybeFixed remembers whether
 * the loop may still be held.
 */
#include "diag/frmCurrent.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/NumberPattern.h"
#include "common/NumberText.h"
#include "diag/StatusReads.h"
#include "link/RefusedStep.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"

namespace {

// Each entry pairs a text number with an object name set in the constructor or in build(), so the
// two must stay in step. cmdStart and cmdStop have no entry.
constexpr platform::TextItem kTexts[] = {
    {95, "frmCurrent"},  {96, "cmdFixedCur"}, {97, "cmdSetNormal"}, {98, "Label1"},      {99, "Label2"},
    {100, "Label3"},     {101, "Label4"},     {102, "Label5"},      {103, "Label6"},     {104, "Label7"},
    {105, "lblmA1"},     {106, "txtMa2"},     {107, "cmdPause"},    {108, "cmdCont"},    {109, "lblFixedWar"},
    {110, "cmdClose"},
};
// First of three consecutive texts, 111 to 113: the question before a current is sent, the title
// of the fixed-current question, and the warning for a refused level.
constexpr int kLoopTestTexts = 111;
constexpr std::int16_t kFixedCurrent = 40;
// Seconds, in the order of cmbStepTime's entries: Form_Load fills the list from this array, and
// cmbStepTime_Click looks the time up here by list index.
constexpr int kStepTimes[] = {1, 2, 5, 10, 30, 60, 120, 300, 600};

const char* const kLight = "background: #C0FFFF;";
const char* const kRed = "background: red;";

}  // namespace

frmCurrent::frmCurrent(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmCurrent");
    setWindowTitle("mA Loop Test");
    build();
}

frmCurrent::~frmCurrent() = default;

std::span<const platform::TextItem> frmCurrent::TextBlock() {
    return kTexts;
}

void frmCurrent::build() {
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    const auto button = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    const auto list = [this](const char* name, bool editable) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setEditable(editable);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    const char* captions[] = {"mA Loop Step Test", "Fixed mA Loop Current ", "Output Current", "Max. Level (mA)",
                              "Min. Level (mA)",   "Step Time (sec)",        "Step Count"};
    for (std::size_t i = 0; i < lblCaption.size(); ++i)
        lblCaption[i] = label(QString("Label%1").arg(i + 1).toLatin1().constData(), captions[i]);
    cmbE_Level = list("cmbE_Level", true);
    cmbS_Level = list("cmbS_Level", true);
    cmbStepCount = list("cmbStepCount", false);
    cmbStepTime = list("cmbStepTime", false);
    cmdStart = button("cmdStart", "Start");
    cmdPause = button("cmdPause", "Pause");
    cmdCont = button("cmdCont", "Continue");
    cmdStop = button("cmdStop", "Stop");
    lblStepOut = label("lblStepOut", "");
    lblmA1 = label("lblmA1", "mA");
    txtFixedCur = new QLineEdit(this);
    txtFixedCur->setObjectName("txtFixedCur");
    txtFixedCur->setStyleSheet("background: black; color: #C0FFFF;");
    txtMa2 = label("txtMa2", "mA");
    cmdFixedCur = button("cmdFixedCur", "&Set Fixed Current");
    cmdSetNormal = button("cmdSetNormal", "Set &normal mode");
    lblFixedWar = label("lblFixedWar", "Fixed Output Current !!!");
    lblFixedWar->setStyleSheet("background: red; color: yellow;");
    lblFixedWar->setAlignment(Qt::AlignCenter);
    cmdClose = button("cmdClose", "Close");

    auto* root = new QVBoxLayout(this);
    root->addWidget(lblCaption[0]);
    auto* steps = new QGridLayout;
    steps->addWidget(lblCaption[3], 0, 0);
    steps->addWidget(cmbE_Level, 0, 1);
    steps->addWidget(lblCaption[4], 1, 0);
    steps->addWidget(cmbS_Level, 1, 1);
    steps->addWidget(lblCaption[5], 2, 0);
    steps->addWidget(cmbStepTime, 2, 1);
    steps->addWidget(lblCaption[6], 3, 0);
    steps->addWidget(cmbStepCount, 3, 1);
    steps->addWidget(cmdStart, 0, 2);
    steps->addWidget(cmdPause, 1, 2);
    steps->addWidget(cmdCont, 2, 2);
    steps->addWidget(cmdStop, 3, 2);
    steps->addWidget(lblCaption[2], 4, 0);
    steps->addWidget(lblStepOut, 4, 1);
    steps->addWidget(lblmA1, 4, 2);
    root->addLayout(steps);
    Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setAttribute(Qt::WA_StyledBackground);
    auto* fixed = new QGridLayout(Shape1);
    fixed->addWidget(lblCaption[1], 0, 0, 1, 3);
    fixed->addWidget(txtFixedCur, 1, 0);
    fixed->addWidget(txtMa2, 1, 1);
    fixed->addWidget(cmdFixedCur, 2, 0);
    fixed->addWidget(cmdSetNormal, 2, 1, 1, 2);
    root->addWidget(Shape1);
    root->addWidget(lblFixedWar);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    root->addLayout(bottom);
    setShape(false);

    // QComboBox::activated comes from a choice by the user, not from setCurrentIndex, so Form_Load
    // and LevelRule can set entries without starting these handlers.
    connect(cmbE_Level, &QComboBox::activated, this, [this] { cmbE_Level_Click(); });
    connect(cmbS_Level, &QComboBox::activated, this, [this] { cmbS_Level_Click(); });
    connect(cmbStepTime, &QComboBox::activated, this, [this] { cmbStepTime_Click(); });
    connect(cmdStart, &QPushButton::clicked, this, [this] { cmdStart_Click(); });
    connect(cmdPause, &QPushButton::clicked, this, [this] { cmdPause_Click(); });
    connect(cmdCont, &QPushButton::clicked, this, [this] { cmdCont_Click(); });
    connect(cmdStop, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
    connect(cmdFixedCur, &QPushButton::clicked, this, [this] { cmdFixedCur_Click(); });
    connect(cmdSetNormal, &QPushButton::clicked, this, [this] { cmdSetNormal_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmCurrent::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
    for (std::size_t i = 0; i < LoopTestTexts.size(); ++i)
        LoopTestTexts[i] = ctx_.text(kLoopTestTexts + static_cast<int>(i));
}

void frmCurrent::Form_Load() {
    DispLang();
    Closing = 0;
    setStepControls(false);
    cmdSetNormal->setEnabled(false);
    for (int level = 21; level >= 5; --level) cmbE_Level->addItem(QString::number(level));
    for (int level = 20; level >= 4; --level) cmbS_Level->addItem(QString::number(level));
    for (int count = 1; count <= 16; ++count) cmbStepCount->addItem(QString::number(count));
    for (int time : kStepTimes) cmbStepTime->addItem(QString::number(time));
    // The minimum's layout text is longer than two characters: the maximum's rule makes it "4".
    cmbS_Level->setEditText("Combo1");
    // Index 1 is 20 mA, as the list starts at 21. The handler then replaces the minimum's
    // six-character text with "4", and 20 - 4 = 16 passes without a beep.
    cmbE_Level->setCurrentIndex(1);
    cmbE_Level_Click();
    cmbS_Level->setCurrentIndex(16);
    cmbS_Level_Click();
    cmbStepCount->setCurrentIndex(3);
    cmbStepTime->setCurrentIndex(1);
    cmbStepTime_Click();
    lblFixedWar->hide();
    InstallKeyFilter(*cmbE_Level, KeyRule::CheckNumKey, ctx_.state());
    InstallKeyFilter(*cmbS_Level, KeyRule::CheckNumKey, ctx_.state());
    InstallKeyFilter(*txtFixedCur, KeyRule::CheckNumKey, ctx_.state());
    // Installed last, so it sees every key first: also a key the number rule drops enables the button.
    txtFixedCur->installEventFilter(this);
}

// Typing makes a new fixed current possible after cmdFixedCur_Click has switched its button off.
// The event is passed on to the base class, not consumed here.
bool frmCurrent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFixedCur && event->type() == QEvent::KeyPress) cmdFixedCur->setEnabled(true);
    return platform::Form::eventFilter(watched, event);
}

// RunState, Closing and waitNumber_ change before the exchange, so that no timer or pending retry
// sends another level after the 0 that ends fixed mode.
void frmCurrent::Form_Unload(bool&) {
    RunState = 0;
    Closing = -1;
    ++waitNumber_;
    SendFixedCurrent(0);
    // The window goes: nothing is left for the busy check to stop.
    ctx_.state().RunningWindows.CurrentRunning = 0;
}

void frmCurrent::updateRunning() {
    // A loop held at a fixed current counts as running, so that the busy check offers to end it.
    ctx_.state().RunningWindows.CurrentRunning = RunState != 0 || MaybeFixed ? -1 : 0;
}

// Text that ParseSingle rejects gives no value instead of an exception, so the callers choose
// their own reaction: a beep in LevelRule, a red box in cmdStart_Click.
std::optional<float> frmCurrent::Level(QComboBox* box) const {
    try {
        return ParseSingle(box->currentText().trimmed(), QString(ctx_.locale().decimalSeparator));
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

// Keeps the maximum at least 1 mA above the minimum by moving the maximum up its list, one entry
// and one beep per pass. With 8 and 12 it goes through 9, 10, 11 and 12 and stops at 13, as 13 -
// 12 = 1. The index falls with each move, so the loop ends.
void frmCurrent::LevelRule(bool maximumClicked) {
    for (;;) {
        if (maximumClicked && cmbS_Level->currentText().size() > 2) cmbS_Level->setEditText("4");
        const std::optional<float> max = Level(cmbE_Level), min = Level(cmbS_Level);
        if (max && min && *max - *min >= 1) return;
        // A level that is no number, or no higher entry to move to: one beep, and the rule ends.
        const int index = cmbE_Level->findText(cmbE_Level->currentText());
        // findText gives -1 for a typed value such as 12.5 that is not in the list; index 0 is 21,
        // the highest entry.
        if (!max || !min || index <= 0) {
            ctx_.dialogs().beep();
            return;
        }
        cmbE_Level->setCurrentIndex(index - 1);
        ctx_.dialogs().beep();
        maximumClicked = true;
    }
}

// StepStart stays as it is, so the new time counts from the start of the current level: going from
// 30 to 10 seconds when 4 have passed leaves 6.
void frmCurrent::cmbStepTime_Click() {
    const int index = cmbStepTime->currentIndex();
    if (index < 0 || index >= static_cast<int>(std::size(kStepTimes))) return;
    StepTime = static_cast<std::int16_t>(kStepTimes[index]);
    // A wait in progress checks the new step time at once; a level waiting for the link still
    // goes first, and its wait then takes the new time.
    if (RunState == 1 && !unsent_) Viive();
}

void frmCurrent::markInvalid(QComboBox* box) {
    box->setEditText("?");
    box->setStyleSheet(kRed);
    lblFixedWar->setText(LoopTestTexts[2]);
}

QDateTime frmCurrent::nowWholeSeconds() const {
    // To the millisecond: every level is held one full step time.
    return ctx_.clock().wallClock();
}

// The levels and the count are locked during a test because Start builds steps_ from them once;
// the step time stays open, as a change takes effect during the run.
void frmCurrent::setStepControls(bool running) {
    cmdStart->setEnabled(!running);
    cmdPause->setEnabled(running);
    cmdCont->setEnabled(false);
    cmdStop->setEnabled(running);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbE_Level, cmbS_Level, cmbStepCount}) w->setEnabled(!running);
}

void frmCurrent::setShape(bool fixed) {
    // The #Shape1 selector limits the colour to the frame; a bare rule would also reach the
    // widgets inside it.
    Shape1->setStyleSheet(QString("#Shape1 { %1 }").arg(fixed ? kRed : kLight));
}

// Both levels are checked before the question, and nothing is sent until it is answered with OK,
// so every early return leaves the loop current as it was.
void frmCurrent::cmdStart_Click() {
    cmbE_Level->setStyleSheet(QString());
    std::optional<float> max = Level(cmbE_Level);
    if (!max) return markInvalid(cmbE_Level);
    cmbS_Level->setStyleSheet(QString());
    std::optional<float> min = Level(cmbS_Level);
    if (!min) return markInvalid(cmbS_Level);
    // Typed levels reach here unchecked: a span below 1 mA is refused as a level that is no number.
    if (*max - *min < 1) return markInvalid(cmbE_Level);
    if (ctx_.dialogs().message({"Warning!", LoopTestTexts[0], platform::MsgButtons::OkCancel,
                                platform::MsgIcon::None}) != platform::MsgResult::Ok) {
        ctx_.dialogs().message({QString(), "Command aborted", platform::MsgButtons::Ok, platform::MsgIcon::None});
        return;
    }
    txtFixedCur->clear();
    lblStepOut->clear();
    setStepControls(true);
    for (QWidget* w : std::initializer_list<QWidget*>{txtFixedCur, cmdFixedCur, cmdSetNormal}) w->setEnabled(false);
    StepStart = nowWholeSeconds();
    StepElapsed = 0;
    lblFixedWar->show();
    steps_.emplace(*min, *max, cmbStepCount->currentText().toInt());
    // An earlier test may have been stopped with a refused level still waiting; without this
    // reset, Step would send that one before the new sequence's first level.
    unsent_.reset();
    RunState = 1;
    updateRunning();
    Step();
}

// Called by Start, by Continue and by the timer of Viive. Keeping the level in unsent_ until it
// has gone out lets a retry or Continue find it again.
void frmCurrent::Step() {
    if (RunState != 1 || Closing == -1 || !steps_) return;
    // A level refused earlier is the step's level still: none is skipped.
    if (!unsent_) unsent_ = steps_->next();
    sendLevel();
}

void frmCurrent::sendLevel() {
    if (RunState != 1 || Closing == -1 || !unsent_) return;
    RefusedStep step(ctx_);
    SendFixedCurrent(*unsent_);
    // A refused exchange leaves unsent_ filled and the label untouched, and starts no wait.
    // Otherwise std::exchange below hands the level to the label and empties unsent_, so the next
    // Step takes a new one.
    if (step.retry(this, waitNumber_, [this] { sendLevel(); })) return;
    // The label shows the level just sent, never one that is still to go.
    lblStepOut->setText(
        PatternText(*std::exchange(unsent_, std::nullopt), u"##0.000", ctx_.locale().decimalSeparator));
    if (Closing == -1) return;
    Viive();
}

// Waits for what is left of the step time. StepStart was taken before the exchange, so with a step
// time of 2 seconds and an exchange of 300 ms the timer gets 1700 ms. Raising waitNumber_ first
// drops an older timer, even when the test no longer runs.
void frmCurrent::Viive() {
    const int wait = ++waitNumber_;
    if (RunState != 1) return;
    const std::int64_t due = ctx_.clock().wallClock().msecsTo(StepStart.addSecs(StepTime));
    ctx_.clock().startTimer(due, this, [this, wait] {
        if (wait != waitNumber_ || RunState != 1 || Closing == -1) return;
        // secsTo cuts to whole seconds: after 1.9 of 2 seconds it gives 1, and Viive waits again
        // for the rest.
        StepElapsed = static_cast<std::int32_t>(StepStart.secsTo(ctx_.clock().wallClock()));
        if (StepElapsed < StepTime) return Viive();
        StepStart = nowWholeSeconds();
        Step();
    });
}

// The loop stays at the last level sent. CurrentRunning is left as it is, so a paused test still
// counts as running, and steps_ keeps its place for Continue.
void frmCurrent::cmdPause_Click() {
    cmdStart->setEnabled(false);
    cmdPause->setEnabled(false);
    cmdCont->setEnabled(true);
    cmdStop->setEnabled(true);
    RunState = 2;
    ++waitNumber_;
}

// The rest of the interrupted wait is given up: Step sends at once, either the level still in
// unsent_ or the sequence's next one, and the step time counts from now.
void frmCurrent::cmdCont_Click() {
    cmdStart->setEnabled(false);
    cmdCont->setEnabled(false);
    cmdPause->setEnabled(true);
    cmdStop->setEnabled(true);
    StepStart = nowWholeSeconds();
    RunState = 1;
    StepElapsed = 0;
    Step();
}

void frmCurrent::cmdStop_Click() {
    setStepControls(false);
    for (QWidget* w : std::initializer_list<QWidget*>{txtFixedCur, cmdFixedCur, cmdSetNormal}) w->setEnabled(true);
    RunState = 0;
    ++waitNumber_;
    // The loop stays at the last level, which keeps the window counted as running.
    updateRunning();
}

// The controls change before the text is parsed, so an entry that is no number is undone through
// cmdSetNormal_Click, which also sends 0. An empty field returns earlier, before a control changes
// or a current goes out.
void frmCurrent::cmdFixedCur_Click() {
    const platform::MsgResult answer = ctx_.dialogs().message(
        {LoopTestTexts[1], LoopTestTexts[0], platform::MsgButtons::OkCancel, platform::MsgIcon::None});
    KeepMsgAnswer(ctx_.state(), static_cast<int>(answer));
    if (answer != platform::MsgResult::Ok) {
        ctx_.dialogs().message({QString(), "Command aborted", platform::MsgButtons::Ok, platform::MsgIcon::None});
        return;
    }
    if (txtFixedCur->text().isEmpty()) return;
    lblStepOut->clear();
    cmdFixedCur->setEnabled(false);
    cmdSetNormal->setEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdStart, cmdPause, cmdCont, cmdStop}) w->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbE_Level, cmbS_Level, cmbStepCount}) w->setEnabled(true);
    setShape(true);
    lblFixedWar->show();
    float ma = 0;
    try {
        ma = ParseSingle(txtFixedCur->text(), QString(ctx_.locale().decimalSeparator));
    } catch (const RuntimeError&) {
        return cmdSetNormal_Click();
    }
    SendFixedCurrent(ma);
    updateRunning();
}

// Sets the controls as for normal mode first, then puts the red frame, the warning and its own
// button back if SendFixedCurrent(0) reports that the loop may still be held.
void frmCurrent::cmdSetNormal_Click() {
    cmdFixedCur->setEnabled(true);
    txtFixedCur->setEnabled(true);
    cmdStart->setEnabled(true);
    cmdSetNormal->setEnabled(false);
    txtFixedCur->clear();
    lblStepOut->clear();
    setShape(false);
    if (SendFixedCurrent(0)) {
        lblFixedWar->hide();
    } else {
        // The loop may still be fixed: its marks stay, and normal mode can be tried again.
        setShape(true);
        lblFixedWar->show();
        cmdSetNormal->setEnabled(true);
    }
    updateRunning();
}

// The current travels in TrimRequest and must be set before haCommand, which gets just the command
// number. If 12 is sent and no answer comes, MaybeFixed still becomes true: the transmitter may
// have acted on it and only the answer was lost.
bool frmCurrent::SendFixedCurrent(float ma) {
    ctx_.live().TrimRequest.FixedCurrentMa = ma;
    const HartResult result = ctx_.comm().haCommand(kFixedCurrent);
    // A current that may have arrived holds the loop; only an answered 0 returns it.
    if (ma != 0) {
        MaybeFixed = true;
        return result == hart::SUCCESS;
    }
    // A 0 that fails counts as done when this window has no current to undo, so closing an unused
    // window brings no box.
    if (result == hart::SUCCESS || !MaybeFixed) {
        MaybeFixed = false;
        return true;
    }
    ctx_.dialogs().message(
        {QString(), StillFixedText(1, result), platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
    return false;
}
