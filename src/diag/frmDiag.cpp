/*
 * Shows a transmitter's error flags, alarm flags and device status, and sends the commands for
 * flag reset, restart and factory reset. The constructor builds the window, and Form_Load reads
 * the firmware date that decides the list of reset items. Both flag reads go through ReadFlags,
 * and restart and factory reset through ConfirmedCommand. They report on one shared field,
 * Text1[kStatusLine], so the order of the steps decides which message stays. Flag reset, restart
 * and factory reset first call AskStopRunningWindows and do nothing more when it returns true.
 */
#include "diag/frmDiag.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "diag/StatusReads.h"
#include "link/DeviceMemoryValues.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"
#include "ui/UiLanguage.h"
#include "ui/UiQuietBusy.h"
#include "ui/WindowRoutines.h"

namespace {

// Texts 160 and 166 each serve two widgets. cmdReadStatus and the four buttons that open other
// windows have no entry here.
constexpr platform::TextItem kTexts[] = {
    {160, "frmDiag"},       {160, "lblHeader"},       {162, "cmdReadErrors"},   {163, "cmdReadAlarms"},
    {164, "cmdResetFlags"}, {165, "cmdRestart"},      {166, "cmdFactoryReset"}, {167, "lblWindow"},
    {168, "lblWarning"},    {166, "lblFactoryReset"}, {174, "cmdClose"},
};

// The flag frame's title with the headings of its two columns, as one text spread with blanks.
constexpr int kFlagHeadingsText = 161;
const QString kFlagHeadings = "Transmitter Status:      Error Flags                              Alarm Flags";

}  // namespace

frmDiag::frmDiag(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmDiag");
    setWindowTitle("Diagnostics");
    resize(760, 640);

    const auto field = [this](const QString& name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(name);
        box->setReadOnly(true);
        return box;
    };
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    const auto label = [this](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        return l;
    };

    lblHeader = label("lblHeader", "Diagnostics");
    lblHeader->setStyleSheet("font-weight: bold");
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName("Frame1");
    auto* flags = new QGridLayout(Frame1);
    lblErrorFlags = new QLabel(Frame1);
    lblErrorFlags->setObjectName("lblErrorFlags");
    lblAlarmFlags = new QLabel(Frame1);
    lblAlarmFlags->setObjectName("lblAlarmFlags");
    flags->addWidget(lblErrorFlags, 0, 0, Qt::AlignHCenter);
    flags->addWidget(lblAlarmFlags, 0, 1, Qt::AlignHCenter);
    showFlagHeadings(kFlagHeadings);
    // Fields 0 to 15 are the error flags, 16 to 31 the alarm flags. Row 0 holds the headings, so
    // field 17 goes to row 1 + 1 = 2, column 1.
    for (int i = 0; i < 32; ++i) {
        txtAlarm[static_cast<std::size_t>(i)] = field(QString("txtAlarm(%1)").arg(i));
        // Adding a field to this layout makes Frame1 its parent in place of the window.
        flags->addWidget(txtAlarm[static_cast<std::size_t>(i)], 1 + i % 16, i / 16);
    }
    // One of these, Text1[kStatusLine], serves as the window's message line and gets its own place
    // under the flags.
    for (int i = 0; i < 11; ++i) Text1[static_cast<std::size_t>(i)] = field(QString("Text1(%1)").arg(i));

    cmdReadErrors = button("cmdReadErrors", "Read Error Flags");
    cmdReadAlarms = button("cmdReadAlarms", "Read Alarm Flags");
    cmdResetFlags = button("cmdResetFlags", "&Reset Error/Alarm Flags");
    cmdRestart = button("cmdRestart", "Device restart");
    cmdFactoryReset = button("cmdFactoryReset", "Restore factory default settings");
    cmdReadStatus = button("cmdReadStatus", "&Read Device Status");
    cmdHartMonitor = button("cmdHartMonitor", "HART monitor");
    cmdCurrentLoopTest = button("cmdCurrentLoopTest", "Current Loop test");
    cmdDevMonitor = button("cmdDevMonitor", "Device value monitor");
    cmdEl_DiffMonitor = button("cmdEl_DiffMonitor", "Digital Input/Output monitor");
    cmdClose = button("cmdClose", "&Close");
    lblWindow = label("lblWindow", "Diagnostic  Window");
    lblWarning = label("lblWarning", "Warning!! This command will set default values to the transmitter !!!");
    lblWarning->setWordWrap(true);
    lblFactoryReset = label("lblFactoryReset", "Restore factory default settings");
    lblInfo = label("lblInfo", "Info");
    lblFaults = label("lblFaults", "Faults");
    lblWarnings = label("lblWarnings", "Warnings");
    // For information: no handler is connected to this list, and the factory reset does not read
    // its selection.
    cmbFactoryResetItemList = new QComboBox(this);
    cmbFactoryResetItemList->setObjectName("cmbFactoryResetItemList");
    cmbFactoryResetItemList->setPlaceholderText("List of items that will reset:");

    auto* flagButtons = new QHBoxLayout;
    for (QPushButton* b : {cmdReadErrors, cmdReadAlarms, cmdResetFlags}) flagButtons->addWidget(b);

    auto* reset = new QGridLayout;
    reset->addWidget(cmdRestart, 0, 0);
    reset->addWidget(lblFactoryReset, 1, 0);
    reset->addWidget(cmdFactoryReset, 2, 0);
    reset->addWidget(lblWarning, 3, 0, 1, 2);
    reset->addWidget(lblInfo, 1, 1);
    reset->addWidget(cmbFactoryResetItemList, 2, 1);

    // Device status: Faults are fields 3 to 7, Warnings 0, 1, 2, 8 and 10.
    auto* status = new QGridLayout;
    status->addWidget(lblFaults, 0, 0);
    status->addWidget(lblWarnings, 0, 1);
    const int faults[] = {3, 4, 5, 6, 7};
    const int warnings[] = {0, 1, 2, 8, 10};
    // Row 0 holds the two headings, hence row + 1; at row 3, for example, fault field 6 stands
    // beside warning field 8.
    for (int row = 0; row < 5; ++row) {
        status->addWidget(Text1[static_cast<std::size_t>(faults[row])], row + 1, 0);
        status->addWidget(Text1[static_cast<std::size_t>(warnings[row])], row + 1, 1);
    }
    status->addWidget(cmdReadStatus, 6, 0);

    auto* openers = new QHBoxLayout;
    for (QPushButton* b : {cmdHartMonitor, cmdCurrentLoopTest, cmdDevMonitor, cmdEl_DiffMonitor})
        openers->addWidget(b);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblWindow);
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblHeader);
    layout->addWidget(Frame1);
    layout->addWidget(Text1[kStatusLine]);
    layout->addLayout(flagButtons);
    layout->addLayout(reset);
    layout->addLayout(status);
    layout->addLayout(openers);
    layout->addLayout(bottom);

    connect(cmdReadErrors, &QPushButton::clicked, this, [this] { cmdReadErrors_Click(); });
    connect(cmdReadAlarms, &QPushButton::clicked, this, [this] { cmdReadAlarms_Click(); });
    connect(cmdResetFlags, &QPushButton::clicked, this, &frmDiag::cmdResetFlags_Click);
    connect(cmdRestart, &QPushButton::clicked, this, &frmDiag::cmdRestart_Click);
    connect(cmdFactoryReset, &QPushButton::clicked, this, &frmDiag::cmdFactoryReset_Click);
    connect(cmdReadStatus, &QPushButton::clicked, this, &frmDiag::cmdReadStatus_Click);
    connect(cmdHartMonitor, &QPushButton::clicked, this, [this] { showWindow("frmErrors"); });
    connect(cmdCurrentLoopTest, &QPushButton::clicked, this, [this] { showWindow("frmCurrent"); });
    connect(cmdDevMonitor, &QPushButton::clicked, this, [this] { showWindow("frmDevMonitor"); });
    connect(cmdEl_DiffMonitor, &QPushButton::clicked, this, [this] { showWindow("frmDigIOmonitor"); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

std::span<const platform::TextItem> frmDiag::TextBlock() {
    return kTexts;
}

void frmDiag::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
    showFlagHeadings(ctx_.language().textOr(kFlagHeadingsText, kFlagHeadings));
}

// value() gives an empty string for a missing part, so a text with fewer parts leaves a heading
// blank instead of reading past the list.
void frmDiag::showFlagHeadings(const QString& padded) {
    const QStringList parts = HeadingParts(padded);
    Frame1->setTitle(parts.value(0));
    lblErrorFlags->setText(parts.value(1));
    lblAlarmFlags->setText(parts.value(2));
}

// The firmware date has to be read before FactoryResetItems builds the list from it.
void frmDiag::Form_Load() {
    GetFirmwareDate(ctx_);
    DispLang();
    cmbFactoryResetItemList->addItems(FactoryResetItems(ctx_.memoryValues().FirmwareDate));
    // Adding entries to an empty list selects the first one; -1 takes that back, so the
    // placeholder text shows.
    cmbFactoryResetItemList->setCurrentIndex(-1);
    // A dash marks a flag that has not been read yet; ReadFlags replaces it.
    for (QLineEdit* box : txtAlarm) box->setText("-");
}

// repaint draws at once instead of at the next turn of the event loop, so the text is visible
// before an exchange that follows.
void frmDiag::setStatusLine(const QString& text) {
    Text1[kStatusLine]->setText(text);
    Text1[kStatusLine]->repaint();
}

// A name that is not registered is passed over without a message.
void frmDiag::showWindow(const char* name) {
    if (ctx_.windows().isRegistered(name)) ctx_.windows().show(name);
}

HartResult frmDiag::cmdReadErrors_Click() {
    return ReadFlags(FlagWord::Error);
}

HartResult frmDiag::cmdReadAlarms_Click() {
    return ReadFlags(FlagWord::Alarm);
}

// Returns the result of the word whose flags are shown, which cmdResetFlags_Click needs to choose
// its message; the second error word's result is not part of it. A success leaves the status line
// blank.
HartResult frmDiag::ReadFlags(FlagWord word) {
    const bool errors = word == FlagWord::Error;
    const std::size_t first = errors ? 0 : 16;
    // The sixteen fields are emptied and drawn first, so flags from an earlier read do not look
    // current during the exchange.
    for (std::size_t i = first; i < first + 16; ++i) {
        txtAlarm[i]->clear();
        txtAlarm[i]->repaint();
    }
    setStatusLine(" ");
    QuietBusy busy(ctx_.windows());
    busy.gauge(25);
    const FlagTexts flags = ReadFlagTexts(ctx_, errors ? kErrorWord1 : kAlarmWord, word);
    for (std::size_t i = 0; i < 16; ++i) txtAlarm[first + i]->setText(flags.texts[i]);
    if (errors) {
        busy.gauge(50);
        // The second error word is read as the transmitter expects; its flags are not shown.
        ReadFlagWord(ctx_, kErrorWord2);
    }
    if (flags.result != 0) setStatusLine(ErrorNumberText(flags.result));
    return flags.result;
}

// After a successful reset both flag words are read again, so the fields show what the transmitter
// reports now. A failed reset returns before the reads and leaves the flag fields as they were.
void frmDiag::cmdResetFlags_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    for (QLineEdit* box : Text1) box->clear();
    setStatusLine(" ");
    const HartResult reset = ResetStatusFlags(ctx_);
    if (reset != 0) {
        setStatusLine(ErrorNumberText(reset));
        return;
    }
    // Each read blanks the status line as it starts, so the alarm read wipes the error read's
    // number. With errors = 5 and alarms = 0 that number is therefore written again below; with
    // alarms = 5 it is on the line already, and when both fail the alarm read's number stays.
    const HartResult errors = cmdReadErrors_Click();
    const HartResult alarms = cmdReadAlarms_Click();
    // A failed read keeps its own error number on the status line.
    if (errors == 0 && alarms == 0)
        setStatusLine("Ok...");
    else if (alarms == 0)
        setStatusLine(ErrorNumberText(errors));
}

void frmDiag::cmdRestart_Click() {
    ConfirmedCommand(169, 42, true);
}

// Asks with text 171 and sends command 175; unlike the restart, it does not pass the answers to
// KeepMsgAnswer.
void frmDiag::cmdFactoryReset_Click() {
    ConfirmedCommand(171, 175, false);
}

// The status line follows the stages: "?" while the question is open, "--" during the exchange,
// then "Ok..." or the error number. Any answer but OK sends nothing and brings the note with text
// 173. With keepAnswer, KeepMsgAnswer gets the question's answer first and then, if the note was
// shown, the note's.
void frmDiag::ConfirmedCommand(int question, std::int16_t command, bool keepAnswer) {
    if (AskStopRunningWindows(ctx_)) return;
    setStatusLine("?");
    const platform::MsgResult answer = ctx_.dialogs().message(
        {ctx_.text(172), ctx_.text(question), platform::MsgButtons::OkCancel, platform::MsgIcon::None});
    if (keepAnswer) KeepMsgAnswer(ctx_.state(), static_cast<int>(answer));
    if (answer == platform::MsgResult::Ok) {
        setStatusLine("--");
        const HartResult result = ctx_.comm().haCommand(command);
        setStatusLine(result == 0 ? QString("Ok...") : ErrorNumberText(result));
        return;
    }
    setStatusLine(QString());
    const platform::MsgResult note = ctx_.dialogs().message(
        {QString(), ctx_.text(173), platform::MsgButtons::Ok, platform::MsgIcon::None});
    if (keepAnswer) KeepMsgAnswer(ctx_.state(), static_cast<int>(note));
    setStatusLine("Ok...");
}

// The fields are emptied before the read, so after a failure no old status stands beside the error
// number.
void frmDiag::cmdReadStatus_Click() {
    setStatusLine(" ");
    for (QLineEdit* box : Text1) box->clear();
    const DeviceStatusTexts status = ReadDeviceStatusTexts(ctx_);
    if (status.result != 0) {
        setStatusLine(ErrorNumberText(status.result));
        return;
    }
    // The entry at kStatusLine is skipped, as that field carries the message, which is written
    // last.
    for (std::size_t i = 0; i < Text1.size(); ++i)
        if (i != kStatusLine) Text1[i]->setText(status.fields[i]);
    setStatusLine(status.anySet ? "Check errors" : "No errors");
}
