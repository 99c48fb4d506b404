/*
 * Holds either of two current loops at a fixed mA value and trims the 4 mA and 20 mA points of
 * both. The window opens on a page of notes, and its start button leads to the working page.
 * Form_Load decides from IOVariant whether the loop 2 half is readable and enabled or lies under a
 * cover. For a trim, the user sets the loop to a point and types the measured reference;
 * cmdTrim_Click checks it, sends the trim command, sets the fixed current back to 0 and reads the
 * stored value again. References reach the command through the shared TrimRequest, and failures go
 * through ErrorBox or the status line.
 */
#include "diag/frmLoopTrim.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "common/Palette.h"
#include "diag/FixedLoops.h"
#include "diag/SensorTrims.h"
#include "diag/StatusReads.h"
#include "io/PinValues.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "monitor/DigIOMonitor.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/UiFieldColours.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"

namespace {

// The names repeat the object names that build() sets, with loops counted from 0 in brackets. The
// labels that show offset and gain values are not listed, because their text comes from the
// transmitter.
constexpr platform::TextItem kTexts[] = {
    {531, "frmLoopTrim"},         {532, "cmdStartTrim"},        {533, "fraNote"},
    {534, "lblNote1"},            {535, "lblNote2"},            {536, "fraTest"},
    {537, "lblGive1"},            {538, "cmdFixedCur1"},        {539, "lblGive2"},
    {540, "cmdFixedCur2"},        {541, "fraTrim"},             {542, "lblLoop(0)"},
    {543, "lblReference(0)"},     {544, "cmdSet(0)"},           {545, "cmdSet(2)"},
    {546, "cmdTrim4mA(0)"},       {547, "cmdTrim20mA(0)"},      {548, "lblOffsetCaption(0)"},
    {549, "lblGainCaption(0)"},   {550, "cmdRecall(0)"},        {551, "lblLoop(1)"},
    {552, "lblReference(1)"},     {553, "cmdSet(3)"},           {554, "cmdSet(5)"},
    {555, "cmdTrim4mA(1)"},       {556, "cmdTrim20mA(1)"},      {557, "lblOffsetCaption(1)"},
    {558, "lblGainCaption(1)"},   {559, "cmdRecall(1)"},        {560, "cmdClose"},
};

constexpr int kWriteProtectText = 1009;
constexpr int kErrorText = 1010;  // the error box's title, and the status line after a failure
constexpr int kRecallTexts[] = {1011, 1012};

// Indexed by loop, 0 for loop 1 and 1 for loop 2, like the widget arrays that show these values.
constexpr MemoryValue kOffset[] = {Mem::Loop1TrimUserOffset, Mem::Loop2TrimUserOffset};
constexpr MemoryValue kGain[] = {Mem::Loop1TrimUserGain, Mem::Loop2TrimUserGain};

// "Set 4 mA" and "Set 20 mA", by their index in cmdSet.
struct FixedPoint {
    int index;
    int loop;
    bool high;  // the 20 mA point
    float ma;
    int statusText;
};
// The index is 3 times the loop, plus 2 for the 20 mA point: loop 1 with the high point gives 3 +
// 2 = 5. build() uses the same numbers for the buttons, so indexes 1 and 4 have none.
constexpr FixedPoint kFixedPoints[] = {
    {0, 0, false, 4, 1013}, {2, 0, true, 20, 1014}, {3, 1, false, 4, 1015}, {5, 1, true, 20, 1016}};

}  // namespace

// One trim point: where its reference is typed, what it accepts, the command and its texts.
struct frmLoopTrim::Point {
    int loop;
    bool high;  // the 20 mA point, which trims the gain; the 4 mA point trims the offset
    // Both limits are themselves accepted, since cmdTrim_Click compares strictly: at the 4 mA
    // point 2 and 6 pass, while 1.9 and 6.1 are refused.
    float lowest, highest;
    int belowText, aboveText;
    std::int16_t command;
    int successText, successTitle;
};

namespace {
constexpr int kTrimmingText = 1019;
}

frmLoopTrim::frmLoopTrim(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmLoopTrim");
    setWindowTitle("mA Loop Test/Trim");
    build();
}

frmLoopTrim::~frmLoopTrim() = default;

std::span<const platform::TextItem> frmLoopTrim::TextBlock() {
    return kTexts;
}

void frmLoopTrim::build() {
    // Returns the widget under its base type, which is why the callers cast it back to the type
    // they have just created.
    const auto named = [](QWidget* w, const QString& name) {
        w->setObjectName(name);
        return w;
    };
    const auto label = [&](const QString& name, const char* text, QWidget* parent) {
        return static_cast<QLabel*>(named(new QLabel(text, parent), name));
    };
    const auto button = [&](const QString& name, const char* text, QWidget* parent) {
        return static_cast<QPushButton*>(named(new QPushButton(text, parent), name));
    };
    // The number boxes are made here and so share the same key filter. The click handlers still
    // parse the text themselves and do not rely on the filter.
    const auto field = [&](const QString& name, QWidget* parent) {
        auto* f = static_cast<QLineEdit*>(named(new QLineEdit(parent), name));
        InstallKeyFilter(*f, KeyRule::CheckNumKey, ctx_.state());
        return f;
    };
    const auto indexed = [](const char* name, int i) { return QString("%1(%2)").arg(name).arg(i); };

    txtStatus = static_cast<QLineEdit*>(named(new QLineEdit(this), "txtStatus"));
    txtStatus->setReadOnly(true);
    stkPages = static_cast<QStackedWidget*>(named(new QStackedWidget(this), "stkPages"));

    fraNote = static_cast<QGroupBox*>(named(new QGroupBox("   Note!  ", stkPages), "fraNote"));
    auto* note = new QVBoxLayout(fraNote);
    for (const auto& [name, text] :
         {std::pair{"lblNote1",
                    "1. If device is part of control loop, trimming action may cause instability in the process "
                    "control. Set control loop to manual mode when make any trim or 'Loop test' operation."},
          std::pair{"lblNote2", "2. When you make 'Current loop trim', you must have device for 4... 20 mA DC "
                                "measurement (accurary better than 0.02% of 20 mA range)."}}) {
        QLabel* l = label(name, text, fraNote);
        l->setWordWrap(true);
        note->addWidget(l);
    }
    cmdStartTrim = button("cmdStartTrim", "Start Trim", fraNote);
    note->addWidget(cmdStartTrim, 0, Qt::AlignCenter);
    // The notes must be added before the working page: cmdStartTrim_Click switches to page index
    // 1.
    stkPages->addWidget(fraNote);

    auto* work = new QWidget(stkPages);
    auto* workLayout = new QVBoxLayout(work);
    fraTest = static_cast<QGroupBox*>(named(new QGroupBox(" mA loop test ", work), "fraTest"));
    auto* test = new QHBoxLayout(fraTest);
    std::array<QWidget*, 2> testHalf{};
    for (int loop = 0; loop < 2; ++loop) {
        QWidget* half = testHalf[std::size_t(loop)] = new QWidget(fraTest);
        auto* row = new QGridLayout(half);
        // The names of the test half count loops from 1, as in "txtFixedCur1", while those of the
        // trim half count from 0, as in "txt4mA(0)".
        const QString n = QString::number(loop + 1);
        row->addWidget(label("lblGive" + n, loop == 0 ? "Give 1. loop current(mA)" : "Give 2. loop current(mA)", half),
                       0, 0, 1, 2);
        QLineEdit* f = field("txtFixedCur" + n, half);
        QPushButton* b = button("cmdFixedCur" + n, "Set", half);
        row->addWidget(f, 1, 0);
        row->addWidget(b, 1, 1);
        (loop == 0 ? txtFixedCur1 : txtFixedCur2) = f;
        (loop == 0 ? cmdFixedCur1 : cmdFixedCur2) = b;
        test->addWidget(half);
    }
    workLayout->addWidget(fraTest);

    fraTrim = static_cast<QGroupBox*>(named(new QGroupBox(" mA loop trim ", work), "fraTrim"));
    auto* trim = new QHBoxLayout(fraTrim);
    std::array<QWidget*, 2> trimHalf{};
    for (int loop = 0; loop < 2; ++loop) {
        const auto i = std::size_t(loop);
        QWidget* half = trimHalf[i] = new QWidget(fraTrim);
        auto* grid = new QGridLayout(half);
        grid->addWidget(label(indexed("lblLoop", loop), loop == 0 ? "Loop 1" : "Loop 2", half), 0, 0);
        grid->addWidget(label(indexed("lblReference", loop), "Reference value", half), 0, 2);
        // Gives 0 and 2 for the first loop, 3 and 5 for the second, matching the indexes in
        // kFixedPoints.
        const int low = loop == 0 ? 0 : 3, high = low + 2;
        cmdSet[std::size_t(low)] = button(indexed("cmdSet", low), "Set 4 mA", half);
        cmdSet[std::size_t(high)] = button(indexed("cmdSet", high), "Set 20 mA", half);
        txt4mA[i] = field(indexed("txt4mA", loop), half);
        txt20mA[i] = field(indexed("txt20mA", loop), half);
        cmdTrim4mA[i] = button(indexed("cmdTrim4mA", loop), "Trim", half);
        cmdTrim20mA[i] = button(indexed("cmdTrim20mA", loop), "Trim", half);
        grid->addWidget(cmdSet[std::size_t(low)], 1, 0);
        grid->addWidget(txt4mA[i], 1, 1);
        grid->addWidget(cmdTrim4mA[i], 1, 2);
        grid->addWidget(cmdSet[std::size_t(high)], 2, 0);
        grid->addWidget(txt20mA[i], 2, 1);
        grid->addWidget(cmdTrim20mA[i], 2, 2);
        grid->addWidget(label(indexed("lblOffsetCaption", loop), "UserOffset value:", half), 3, 0);
        grid->addWidget(label(indexed("lblGainCaption", loop), "UserGain value:", half), 3, 1);
        LblUserOffset[i] = label(indexed("LblUserOffset", loop), "", half);
        LblUserGain[i] = label(indexed("LblUserGain", loop), "", half);
        grid->addWidget(LblUserOffset[i], 4, 0);
        grid->addWidget(LblUserGain[i], 4, 1);
        cmdRecall[i] = button(indexed("cmdRecall", loop),
                              loop == 0 ? "Recall factory trim for Loop 1" : "Recall factory trim for Loop 2", half);
        grid->addWidget(cmdRecall[i], 5, 0, 1, 3);
        trim->addWidget(half);
    }
    workLayout->addWidget(fraTrim);
    stkPages->addWidget(work);

    loop2Test_ = testHalf[1];
    loop2Trim_ = trimHalf[1];
    for (QWidget* half : {loop2Test_, loop2Trim_}) {
        QSizePolicy keep = half->sizePolicy();
        // A hidden half keeps its room in the layout. Without this the loop 1 half would spread
        // over the freed space, and the cover, which takes its place from the hidden halves, would
        // no longer fit.
        keep.setRetainSizeWhenHidden(true);
        half->setSizePolicy(keep);
    }
    // The cover belongs to no layout; placeCover sets its geometry by hand, so it has to be a
    // child of the page that also contains both halves.
    picCover = static_cast<QFrame*>(named(new QFrame(work), "picCover"));
    picCover->setFrameShape(QFrame::Panel);
    picCover->setAutoFillBackground(true);

    cmdClose = button("cmdClose", "&Close", this);
    auto* root = new QVBoxLayout(this);
    root->addWidget(txtStatus);
    root->addWidget(stkPages);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdClose);
    root->addLayout(bottom);

    SetBackColor(*txtStatus, FieldColour::ColorResponseIdle);
    for (QLineEdit* f : {txtFixedCur1, txtFixedCur2, txt4mA[0], txt4mA[1], txt20mA[0], txt20mA[1]})
        SetBackColor(*f, FieldColour::White);
    // Until the load finds I/O on the transmitter, loop 2 cannot be driven.
    for (QPushButton* b : {cmdFixedCur2, cmdSet[3], cmdSet[5], cmdTrim4mA[1], cmdTrim20mA[1], cmdRecall[1]})
        b->setEnabled(false);
    // Needs the two halves and the cover to exist, as it hides the former and places the latter.
    setLoop2Covered(true);

    // The table must be static, because the click handlers below keep references to its rows long
    // after build() has returned. A row holds the loop, the point, the accepted range, the texts
    // for too low and too high, the command number, and the text and title of the success message.
    static constexpr Point kPoints[] = {
        {0, false, 2, 6, 1017, 1018, 45, 1020, 1021},
        {0, true, 16, 25, 1026, 1027, 46, 1028, 1021},
        {1, false, 2, 6, 1022, 1023, 172, 1024, 1025},
        {1, true, 16, 25, 1029, 1030, 173, 1031, 1032},
    };
    for (const Point& p : kPoints) {
        QPushButton* b = (p.high ? cmdTrim20mA : cmdTrim4mA)[std::size_t(p.loop)];
        connect(b, &QPushButton::clicked, this, [this, &p] { cmdTrim_Click(p); });
    }
    for (const FixedPoint& p : kFixedPoints)
        connect(cmdSet[std::size_t(p.index)], &QPushButton::clicked, this, [this, i = p.index] { cmdSet_Click(i); });
    connect(cmdStartTrim, &QPushButton::clicked, this, [this] { cmdStartTrim_Click(); });
    connect(cmdFixedCur1, &QPushButton::clicked, this, [this] { cmdFixedCur_Click(0); });
    connect(cmdFixedCur2, &QPushButton::clicked, this, [this] { cmdFixedCur_Click(1); });
    connect(cmdRecall[0], &QPushButton::clicked, this, [this] { cmdRecall_Click(0); });
    connect(cmdRecall[1], &QPushButton::clicked, this, [this] { cmdRecall_Click(1); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

void frmLoopTrim::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
}

void frmLoopTrim::Form_Load() {
    DispLang();
    stkPages->setCurrentWidget(fraNote);
    // Without I/O the load ends before anything is read, so the offset and gain labels keep their
    // text until a trim or a recall fills them.
    if (ctx_.state().IOVariant == 0) {
        setLoop2Covered(true);
        return;
    }
    ReadInto(kOffset[0], *LblUserOffset[0]);
    ReadInto(kGain[0], *LblUserGain[0]);
    setLoop2Covered(false);
    // Pins are numbered from 1 in the read and from 0 in the array, so pin 3 lands in Pin[2]. If
    // the read gives nothing, the stored type stays as it was.
    if (const std::optional<int> type = ReadPinTypeByte(ctx_, 3))
        ctx_.image().Values.IOChannelConfig.Pin[2].Type = static_cast<std::int16_t>(*type);
    ReadInto(kOffset[1], *LblUserOffset[1]);
    ReadInto(kGain[1], *LblUserGain[1]);
    // The loop 2 controls that build() disabled are released at the end, after the reads for that
    // loop.
    for (QPushButton* b : {cmdFixedCur2, cmdSet[3], cmdSet[5], cmdTrim4mA[1], cmdTrim20mA[1], cmdRecall[1]})
        b->setEnabled(true);
}

void frmLoopTrim::resizeEvent(QResizeEvent* event) {
    platform::Form::resizeEvent(event);
    placeCover();
}

// The halves may get their final place when the window is shown, so the cover is placed again
// after the base class has handled the event.
void frmLoopTrim::showEvent(QShowEvent* event) {
    platform::Form::showEvent(event);
    placeCover();
}

void frmLoopTrim::placeCover() {
    // Over the right half of both frames.
    const QRect test(loop2Test_->mapTo(picCover->parentWidget(), QPoint()), loop2Test_->size());
    const QRect trim(loop2Trim_->mapTo(picCover->parentWidget(), QPoint()), loop2Trim_->size());
    // The united rectangle also spans the gap between the two frames. A test half at (200, 20) of
    // 180 x 80 and a trim half at (200, 120) of 180 x 200 give a cover at (200, 20) of 180 x 300.
    // Raising it keeps it above its sibling widgets.
    picCover->setGeometry(test.united(trim));
    picCover->raise();
}

// The halves and the cover are switched in opposite directions, so one of the two is shown at a
// time. The cover is placed again because its geometry depends on theirs.
void frmLoopTrim::setLoop2Covered(bool covered) {
    loop2Test_->setVisible(!covered);
    loop2Trim_->setVisible(!covered);
    picCover->setVisible(covered);
    placeCover();
}

void frmLoopTrim::cmdStartTrim_Click() {
    stkPages->setCurrentIndex(1);
    // The cover is placed after the page switch, when the halves belong to the current page.
    placeCover();
}

void frmLoopTrim::setStatus(const QString& text, std::uint32_t colour) {
    txtStatus->setText(text);
    SetBackColor(*txtStatus, colour);
}

// Write protection has a text of its own; other results are shown by their error number. The
// answer is stored in the program state, as it is after the success message of a trim.
void frmLoopTrim::ErrorBox(HartResult result) {
    const QString text = result == hart::IN_WRITE_PROTECT_MODE ? ctx_.text(kWriteProtectText) : ErrorNumberText(result);
    const platform::MsgResult answer =
        ctx_.dialogs().message({ctx_.text(kErrorText), text, platform::MsgButtons::Ok, platform::MsgIcon::None});
    KeepMsgAnswer(ctx_.state(), static_cast<int>(answer));
}

HartResult frmLoopTrim::SendFixedCurrent(int loop, float ma) {
    return SendLoopFixedCurrent(ctx_, loop, ma);
}

void frmLoopTrim::closeEvent(QCloseEvent* event) {
    // The flag is true just while the base class handles the close event. Form_Unload reads it to
    // tell a close of this window from an unload that comes from elsewhere, so it must be set
    // before the base call and cleared after it.
    closingAlone_ = true;
    platform::Form::closeEvent(event);
    closingAlone_ = false;
}

void frmLoopTrim::Form_Unload(bool&) {
    // An unload outside this window's own close event returns the held loops. Closing the window
    // by itself skips that, so a current set here can stay in force.
    if (!closingAlone_) ReturnHeldLoops(ctx_);
}

void frmLoopTrim::ReadInto(const MemoryValue& value, QLabel& label) {
    label.setText(TrimValueText(ctx_, value));
}

namespace {

enum class Typed { NoNumber, BeyondSingle, Number };

// A typed value as the window takes it: the text without surrounding blanks must be a number,
// and that number must fit a single.
Typed TypedValue(const QString& text, QChar separator, float& value) {
    double number = 0;
    try {
        // The separator comes from the caller: with a comma, the text " 4,02 " is trimmed and read
        // as 4.02. An empty box holds no number either.
        number = ParseNumber(text.trimmed(), QString(separator));
    } catch (const RuntimeError&) {
        return Typed::NoNumber;
    }
    // The second try block keeps a value that is too large apart from a text that is no number:
    // 1e39 fits a double but exceeds the single range of about 3.4e38. On both failures the
    // caller's value stays untouched.
    try {
        value = ToSingle(number);
    } catch (const RuntimeError&) {
        return Typed::BeyondSingle;
    }
    return Typed::Number;
}

}  // namespace

void frmLoopTrim::cmdFixedCur_Click(int loop) {
    QLineEdit& box = loop == 0 ? *txtFixedCur1 : *txtFixedCur2;
    // Clears the message and the colour of the previous attempt, so what shows afterwards belongs
    // to this click.
    setStatus(QString(), FieldColour::WindowBackground);
    SetBackColor(box, FieldColour::WindowBackground);
    float ma = 0;
    switch (TypedValue(box.text(), ctx_.locale().decimalSeparator, ma)) {
        case Typed::NoNumber:
            box.setText("?");
            SetBackColor(box, FieldColour::ColorBusy);
            setStatus(loop == 0 ? "?:" : "Loop current value?:", FieldColour::ColorBusy);
            return;
        // Nothing is sent and the typed text stays in the box for correction.
        case Typed::BeyondSingle:
            return;
        case Typed::Number:
            break;
    }
    if (const HartResult result = SendFixedCurrent(loop, ma); result != hart::SUCCESS) {
        ErrorBox(result);
        // A failed 0 may leave the loop held where it was.
        if (ma == 0) SetBackColor(box, Palette::OrangeRed);
        return;
    }
    // The colour tells whether the loop is held: after 12.5 the box turns orange-red, after 0 it
    // turns white again.
    SetBackColor(box, ma != 0 ? Palette::OrangeRed : FieldColour::White);
}

void frmLoopTrim::cmdSet_Click(int index) {
    for (const FixedPoint& p : kFixedPoints) {
        // The indexes in the table are unique, so one row acts for a click; an index without a row
        // does nothing.
        if (p.index != index) continue;
        // Marks the box where the reference for this point is to be typed. The colour stays after
        // the command and is replaced when the trim runs.
        SetBackColor(*(p.high ? txt20mA : txt4mA)[std::size_t(p.loop)], FieldColour::ColorBusy);
        const HartResult result = SendFixedCurrent(p.loop, p.ma);
        // The text for the point is set whatever the result was; after a failure the error text
        // replaces it once ErrorBox has returned.
        setStatus(ctx_.text(p.statusText), FieldColour::ColorBusy);
        if (result != hart::SUCCESS) {
            ErrorBox(result);
            setStatus(ctx_.text(kErrorText), FieldColour::ColorBusy);
        }
    }
}

// The ways out differ in what happens to the loop. Unreadable input and a failed trim command
// return early, so the fixed current stays and the user can try again. A successful trim and a
// reference outside the limits both run on to the end, where the box is emptied and the current is
// set to 0.
void frmLoopTrim::cmdTrim_Click(const Point& point) {
    const auto loop = std::size_t(point.loop);
    QLineEdit& box = *(point.high ? txt20mA : txt4mA)[loop];
    setStatus(QString(), FieldColour::WindowBackground);
    if (point.loop == 0) SetBackColor(*txtFixedCur1, FieldColour::WindowBackground);
    float reference = 0;
    switch (TypedValue(box.text(), ctx_.locale().decimalSeparator, reference)) {
        case Typed::NoNumber:
            box.setText("?");
            SetBackColor(box, FieldColour::ColorBusy);
            setStatus("?:", FieldColour::ColorBusy);
            return;
        case Typed::BeyondSingle:
            return;
        case Typed::Number:
            break;
    }
    // A refused reference just sets the status text and sends no trim command. For the 20 mA
    // point, 15.9 takes this branch, 25.1 the next one and 20.01 goes on to the trim.
    if (reference < point.lowest) {
        txtStatus->setText(ctx_.text(point.belowText));
    } else if (reference > point.highest) {
        txtStatus->setText(ctx_.text(point.aboveText));
    } else {
        // The command call below takes a number and no data, so the reference has to stand in the
        // shared request for the right loop before the call.
        txtStatus->setText(ctx_.text(kTrimmingText));
        (point.loop == 0 ? ctx_.live().TrimRequest.LoopTrimReference : ctx_.live().TrimRequest.LoopTrim2Reference) =
            reference;
        if (const HartResult result = ctx_.comm().haCommand(point.command); result != hart::SUCCESS) {
            ErrorBox(result);
            txtStatus->setText(ctx_.text(kErrorText));
            return;
        }
        SetBackColor(box, Palette::PaleGreen);
        // Paints the green at once, so it is visible before the message box takes over.
        box.repaint();
        const platform::MsgResult answer =
            ctx_.dialogs().message({ctx_.text(point.successTitle), ctx_.text(point.successText),
                                    platform::MsgButtons::Ok, platform::MsgIcon::None});
        KeepMsgAnswer(ctx_.state(), static_cast<int>(answer));
        // Removes the trimming text after a success. After a refused reference the status line
        // keeps its explanation.
        txtStatus->clear();
    }
    box.clear();
    SetBackColor(box, FieldColour::White);
    // A fixed current of 0 ends the hold of the loop. It is sent after the trim, as the reference
    // was measured while the loop stood at the point.
    if (const HartResult result = SendFixedCurrent(point.loop, 0); result != hart::SUCCESS) {
        // The loop may still be held at its fixed current: the field says so, and the box why.
        SetBackColor(box, Palette::OrangeRed);
        ErrorBox(result);
    }
    // The value is read back and not calculated: the 20 mA point changes the gain and the 4 mA
    // point the offset, so the other label needs no update. This also runs when the release has
    // failed.
    ReadInto(point.high ? kGain[loop] : kOffset[loop], *(point.high ? LblUserGain : LblUserOffset)[loop]);
}

void frmLoopTrim::cmdRecall_Click(int loop) {
    const auto i = std::size_t(loop);
    // The two loops time their status text differently: loop 1 shows it before the writes, loop 2
    // after them, for the time of the two reads.
    if (loop == 0) txtStatus->setText(ctx_.text(kRecallTexts[0]));
    // Collects the results of both writes, so the gain is still written when the offset fails, and
    // the failure is reported at the end, after the lines that clear the status.
    FirstFailure failure;
    // The recall writes neutral values, offset 0 and gain 1, with which a reading x stays x * 1 +
    // 0.
    failure.note(WriteMemoryValue(ctx_, kOffset[i], "0"));
    failure.note(WriteMemoryValue(ctx_, kGain[i], "1"));
    if (loop == 1) txtStatus->setText(ctx_.text(kRecallTexts[1]));
    if (loop == 0) txtStatus->clear();
    // Both labels are read again even after a failed write, so they follow the transmitter and not
    // the values that were sent.
    ReadInto(kOffset[i], *LblUserOffset[i]);
    ReadInto(kGain[i], *LblUserGain[i]);
    if (loop == 1) txtStatus->clear();
    // A write that failed leaves the old trim in force: the status line says so.
    if (failure.failed())
        txtStatus->setText(failure.result == hart::IN_WRITE_PROTECT_MODE ? ctx_.text(kWriteProtectText)
                                                                         : ErrorNumberText(failure.result));
}
