/*
 * Updates a transmitter's firmware through a flash library: the user picks a port and a file, then
 * one button runs connect, erase, blank check, program and disconnect in that order. Each library
 * result passes through Keep into result_, which Failure turns into text for the status line. The
 * update runs in one call chain, so it repaints the status line itself, and the clock timer is
 * polled from Wait rather than firing on its own. Step moves the progress window, both for timer
 * ticks and for the sequence's own stages. The hidden service buttons run single stages with the
 * same helpers.
 */
#include "shell/frmFirmwareUpdate.h"

#include "ui/UiHoldWindow.h"
#include "ui/UiPortList.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "common/Palette.h"
#include "program/ProgramContext.h"
#include "ui/UiLanguage.h"
#include "ui/WindowRoutines.h"

// Sets the first tick a full interval from now. The interval is raised to at least 1 because
// takeTick adds it until due_ passes the present, which 0 would never achieve.
void ClockTimer::start(std::int64_t intervalMs) {
    enabled_ = true;
    interval_ = std::max<std::int64_t>(intervalMs, 1);
    due_ = clock_.nowMs() + interval_;
}

// Reports a tick when asked, and just one however many intervals have passed. Started at 0 with
// 1000 and asked at 3500, it moves due_ from 1000 to 4000 and returns true once; asked again at
// 3600 it returns false.
bool ClockTimer::takeTick() {
    const std::int64_t now = clock_.nowMs();
    if (!enabled_ || now < due_) return false;
    while (due_ <= now) due_ += interval_;
    return true;
}

namespace {

// Twips of the layout to pixels at 96 dpi.
constexpr int Px(int twips) {
    // Multiplies first, as 96 / 1440 alone is 0 in integers. The window's 13320 twips become 888
    // pixels and its 9435 become 629.
    return twips * 96 / 1440;
}

// Pairs a text number with the object name of the control that shows it. The names repeat those
// set in the constructor, so a control renamed there has to be renamed here too.
const platform::TextItem kTextBlock[] = {
    {413, "frmFirmwareUpdate"}, {413, "lblFormHeader"}, {414, "lblNote(7)"},      {415, "lblNote(2)"},
    {416, "lblNote(16)"},       {427, "cmdSeePic(0)"},  {417, "lblNote(17)"},     {428, "cmdSeePicture2"},
    {418, "lblNote(0)"},        {419, "lblNote(19)"},   {429, "cmdCheckComPort"}, {420, "lblNote(9)"},
    {421, "lblNote(3)"},        {430, "cmdOpenNew"},    {422, "lblNote(4)"},      {423, "lblNote(5)"},
    {424, "lblNote(6)"},        {425, "lblNote(8)"},    {431, "cmdDownloadPrg"},  {426, "lblNote(18)"},
    {432, "cmdDisconnect"},
};

const QString kNoAccess = QStringLiteral(".  No access to Com port.");
const QString kAborted = QStringLiteral(".  Function aborted.");
const QString kConnected = QStringLiteral(" Connect to device, used Com-port for updating: ");

QPushButton* Button(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

frmFirmwareUpdate::frmFirmwareUpdate(ProgramContext& ctx)
    : ctx_(ctx), flash_(*ctx.services().libraries, {ctx.services().programFolder}), Timer1(ctx.clock()) {
    setObjectName("frmFirmwareUpdate");
    setWindowTitle("Firmware update");
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(13320), Px(9435));

    // These thirteen numbers alone get a label; 1 and 10 to 15 get none, so code that walks
    // lblNote has to allow for the gaps.
    for (int k : {0, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19}) {
        lblNote[std::size_t(k)] = new QLabel(this);
        lblNote[std::size_t(k)]->setObjectName(QStringLiteral("lblNote(%1)").arg(k));
        lblNote[std::size_t(k)]->setWordWrap(true);
    }
    lblNote[7]->setText("Status");
    lblNote[2]->setText(
        "1.  Save the downloaded version of the firmware on your computer's hard disk, for example, the "
        "directory \"c: \\ temp \\ Kxxxxxx.hex '.");
    lblNote[16]->setText("2.  Open transmitter side panel, set small switch to 'ON' -position.");
    lblNote[17]->setText("3.  Connect power cable to the transmitter, switch on power supply.");
    lblNote[0]->setText("4.  Connect USB-cable from  PC's USB port to the Tervik turbitidy transmitter.");
    lblNote[19]->setText("5.  Refresh COM-port list");
    lblNote[9]->setText("6.  Select COM-port (Tervik NK-transmitter...)");
    lblNote[3]->setText("7.  Click 'Open firmware file...' button and select firmware file.");
    lblNote[4]->setText("8.  If file is accepted, 'Start updating' -button will go to active.");
    lblNote[5]->setText(
        "9.  Make sure not to touch the cable or the transmitter while your transmitter is updating.");
    lblNote[6]->setText("10. Don't take power off from the transmitter  while your transmitter is updating.");
    lblNote[8]->setText(
        "11. Click 'Start updating' -button. Wait until update is ready, this can take about 2 minutes. ");
    lblNote[18]->setText(
        "12.  Disconnect power and USB cable, set small switch back to 'OFF' -position, close transmitter "
        "side "
        "panel.");

    lblFormHeader = new QLabel("-", this);
    lblFormHeader->setObjectName("lblFormHeader");
    QFont header("Arial", 12);
    header.setBold(true);
    lblFormHeader->setFont(header);

    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    SetStatusColour(RgbColour(Palette::White));

    cmdSeePic[0] = Button(this, "cmdSeePic(0)", "See picture");
    cmdSeePicture2 = Button(this, "cmdSeePicture2", "See picture");
    cmdCheckComPort = Button(this, "cmdCheckComPort", "Refresh COM port list ");
    cmbUsbCom = new QListWidget(this);
    cmbUsbCom->setObjectName("cmbUsbCom");
    // A few ports' room: the list scrolls past that, and the steps keep together beside it.
    cmbUsbCom->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cmbUsbCom->setFixedHeight(6 * (fontMetrics().height() + 2) + 2 * cmbUsbCom->frameWidth());
    cmdOpenNew = Button(this, "cmdOpenNew", "Open firmware file ...");
    cmdOpenNew->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    cmdDownloadPrg = Button(this, "cmdDownloadPrg", "Start Updating ...");
    cmdDisconnect = Button(this, "cmdDisconnect", "Close ");

    // The twelve steps top down, each with the control it leads to.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFormHeader);
    auto row = [layout](QWidget* label, QWidget* control = nullptr) {
        auto* line = new QHBoxLayout;
        line->addWidget(label, 3);
        if (control) line->addWidget(control, 1);
        layout->addLayout(line);
    };
    auto* status = new QHBoxLayout;
    status->addWidget(lblNote[7]);
    status->addWidget(Text1, 1);
    layout->addLayout(status);
    row(lblNote[2]);
    row(lblNote[16], cmdSeePic[0]);
    row(lblNote[17], cmdSeePicture2);
    row(lblNote[0]);
    row(lblNote[19], cmdCheckComPort);
    row(lblNote[9], cmbUsbCom);
    row(lblNote[3], cmdOpenNew);
    row(lblNote[4]);
    row(lblNote[5]);
    row(lblNote[6]);
    row(lblNote[8], cmdDownloadPrg);
    row(lblNote[18], cmdDisconnect);

    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::NoFrame);
    auto* service = new QHBoxLayout(Frame1);
    cmdConnect = Button(Frame1, "cmdConnect", "Connect");
    cmdBlankCheck = Button(Frame1, "cmdBlankCheck", "BlankCheck");
    Command4 = Button(Frame1, "Command4", "Program");
    cmdReadVers = Button(Frame1, "cmdReadVers", "Read version");
    cmdErase = Button(Frame1, "cmdErase", "Erase ...");
    for (QPushButton* b : {cmdConnect, cmdBlankCheck, Command4, cmdReadVers, cmdErase}) {
        service->addWidget(b);
        // The panel covers them: they are for service, reached by click() only.
        b->hide();
    }
    layout->addWidget(Frame1);

    connect(cmdSeePic[0], &QPushButton::clicked, this, [this] { cmdSeePic_Click(); });
    connect(cmdSeePicture2, &QPushButton::clicked, this, [this] { cmdSeePicture2_Click(); });
    connect(cmdCheckComPort, &QPushButton::clicked, this, [this] { cmdCheckComPort_Click(); });
    connect(cmdOpenNew, &QPushButton::clicked, this, [this] { cmdOpenNew_Click(); });
    connect(cmdDownloadPrg, &QPushButton::clicked, this, [this] { cmdDownloadPrg_Click(); });
    connect(cmdDisconnect, &QPushButton::clicked, this, [this] { cmdDisconnect_Click(); });
    connect(cmdConnect, &QPushButton::clicked, this, [this] { cmdConnect_Click(); });
    connect(cmdErase, &QPushButton::clicked, this, [this] { cmdErase_Click(); });
    connect(cmdBlankCheck, &QPushButton::clicked, this, [this] { cmdBlankCheck_Click(); });
    connect(cmdReadVers, &QPushButton::clicked, this, [this] { cmdReadVers_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
}

frmFirmwareUpdate::~frmFirmwareUpdate() = default;

std::span<const platform::TextItem> frmFirmwareUpdate::TextBlock() {
    return kTextBlock;
}

void frmFirmwareUpdate::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
}

void frmFirmwareUpdate::Form_Load() {
    DispLang();
    cmbUsbCom->clear();
    cmbUsbCom->repaint();
    ctx_.state().DelaySecs = 1;
    WaitSeconds(ctx_);
    cmdDownloadPrg->setEnabled(false);
}

// Leaves cancel untouched, so nothing here stops the closing, and releases the library that a
// failed update left connected.
void frmFirmwareUpdate::Form_Unload(bool& cancel) {
    (void)cancel;
    Disconnect();
}

void frmFirmwareUpdate::cmdSeePic_Click() {
    if (ctx_.windows().isRegistered("frmSetSwitch")) ctx_.windows().show("frmSetSwitch");
}

void frmFirmwareUpdate::cmdSeePicture2_Click() {
    if (ctx_.windows().isRegistered("frmConnCabels")) ctx_.windows().show("frmConnCabels");
}

void frmFirmwareUpdate::cmdCheckComPort_Click() {
    HoldWindow hold(*this);
    ListSerialPorts(ctx_, PortListVariant::FirmwareUpdate, *cmbUsbCom, Text1);
}

// Brings the list's choice down to a usable port number, where 0 means none and makes
// ConnectSequence scan. The range is checked before the cast, because converting a double that int
// cannot hold is undefined: 12 stays 12, 300 becomes 0. The leading :: picks the free function
// instead of this one.
int frmFirmwareUpdate::SelectedPort() const {
    const double port = ::SelectedPort(*cmbUsbCom).value_or(0);
    return port >= 0 && port <= 256 ? static_cast<int>(port) : 0;
}

void frmFirmwareUpdate::cmdOpenNew_Click() {
    platform::FileDialog dialog;
    dialog.folder = QDir::rootPath();
    // File names keep their case here: the filter shows both, the name rule below still holds.
    dialog.filter = "Read Program file: (*.hex *.HEX)";
    const std::optional<QString> chosen = ctx_.dialogs().openFile(dialog);
    // Cancelling leaves before the clearing below, so an earlier accepted file stays chosen.
    if (!chosen) return;
    filePath_.clear();
    fileTitle_.clear();
    const QString path = chosen->trimmed();
    if (path.isEmpty()) return;
    fileTitle_ = QFileInfo(path).fileName();
    filePath_ = path;
    // No value means accepted. An empty text means refused without a message box; the status line
    // still says so.
    const std::optional<QString> refusal = Flash::FirmwareFileRefusal(filePath_);
    cmdDownloadPrg->setEnabled(!refusal);
    SetStatus(!refusal ? " Firmware file ok, select next step..."
                       : " Firmware file not accepted, find new file");
    if (refusal && !refusal->isEmpty())
        ctx_.dialogs().message(
            {"Kalvento", *refusal + ".", platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}

void frmFirmwareUpdate::cmdDownloadPrg_Click() {
    // The update's waits let the window events run: nothing else of this window may start, and a
    // close waits for the update's end.
    WriteSequence writes(ctx_, *this, "the firmware update");
    HoldWindow hold(*this);
    const int port = SelectedPort();
    counter_ = 0;
    busy_.emplace(ctx_.windows(), kTotal);
    Step();
    // The sequence has many early returns, and all of them come back here, so the cleanup is
    // written once.
    UpdateSequence(port);
    // The end, whatever happened. A failed step leaves the library connected until the window closes.
    Timer1.stop();
    if (frmWait* w = ctx_.windows().find<frmWait>()) w->setSendArrow(false);
    busy_.reset();
}

// Tries the given port once, or with 0 scans 1 to 256 and stops at the first that answers with
// code 1. connection_ is emptied before each attempt, so nothing from a failed port is carried
// into the next. A device on port 7 is found after six failures.
bool frmFirmwareUpdate::ConnectSequence(int port) {
    if (port != 0) {
        connection_ = {};
        if (Keep(flash_.TervikFMAConnect(port, connection_)).Code != 1) return false;
        SetStatus(kConnected + QString::number(port));
        Repaint();
        Wait(2);
        return true;
    }
    SetStatus(" Scan Com-port... ");
    Repaint();
    Wait(2);
    for (int i = 1; i <= 256; ++i) {
        connection_ = {};
        if (Keep(flash_.TervikFMAConnect(i, connection_)).Code == 1) {
            SetStatus(kConnected + QString::number(i));
            Repaint();
            Wait(2);
            return true;
        }
        // Without the library no other port can do better.
        if (!flash_.loadError().isEmpty()) return false;
        SetStatus(Failure() + ".  Scanned port: " + QString::number(i));
        // Failed ports get a repaint but no Wait, which would add at least a second for each of up
        // to 256 ports.
        Repaint();
    }
    return false;
}

// Each stage starts only when the one before returned its expected code, which is 2 for the blank
// check and 1 for the others. result_ must be tested before the next library call, since Keep
// overwrites it.
void frmFirmwareUpdate::UpdateSequence(int port) {
    auto failWith = [this](const QString& text) {
        SetStatus(Failure() + text);
        Repaint();
        Wait(1);
    };
    // A missing library is not a port that could not be reached.
    if (!ConnectSequence(port)) return failWith(flash_.loadError().isEmpty() ? kNoAccess : QString());

    SetStatus("  Erase...   ");
    Repaint();
    Wait(2);
    Keep(flash_.TervikFMAErase(fileName_));
    // Counts the stage whether or not it worked; Step does not touch result_, so the test below
    // still sees the erase.
    Step();
    if (result_.Code != 1) return failWith(kAborted);
    AppendStatus("  ok");
    Repaint();
    Wait(1);
    Step();

    SetStatus("Blank check...   ");
    Repaint();
    Wait(2);
    if (Keep(flash_.TervikFMABlankCheck(0, 4095)).Code != 2) {
        SetStatus(Failure() + kAborted);
        return;
    }
    AppendStatus("  ok");
    Repaint();
    Wait(1);
    Step();

    // Ticks are collected in Wait, so none is handled while the programming call below runs.
    Timer1.start(1000);
    SetStatusColour(RgbColour(Palette::Yellow));
    SetStatus(
        "Wait, firmware update is running in the background, DO NOT TURN THE POWER OFF! (This phase takes "
        "about "
        "2-3 minutes...)");
    Repaint();
    Wait(1);
    // Has to precede the programming call, which gets the file through these bytes and not through
    // filePath_.
    Flash::FileNameBytes(filePath_, fileName_);
    Keep(flash_.TervikFMAProgram(fileName_));
    Step();
    if (result_.Code != 1) {
        SetStatus(Failure() + kAborted);
        Repaint();
        return;
    }
    SetStatusColour(RgbColour(Palette::White));
    SetStatus("  Firmware updating is ready.");
    Repaint();
    SetStatus(" Disconnecting ...   ");
    Repaint();
    Wait(2);
    if (Keep(flash_.TervikFMADisconnect()).Code != 1) return failWith(kAborted);
    SetStatus(" " + fileTitle_ + " firmware download is ready. ");
    Repaint();
    Wait(1);
    Step();
}

// Compares with >= because the sequence's own steps raise counter_ too and can carry it past
// kTotal between two ticks.
void frmFirmwareUpdate::Timer1_Timer() {
    Step();
    if (counter_ >= kTotal) {
        Timer1.stop();
        if (frmWait* w = ctx_.windows().find<frmWait>()) {
            w->setSendArrow(false);
            w->hide();
            w->setGauge(0);
        }
    }
}

// Moves the progress on by one. With a total of 40, say, count 10 gives 25 and count 44 is held at
// 100; the arrow is on for odd counts, so it blinks.
void frmFirmwareUpdate::Step() {
    ++counter_;
    frmWait* w = ctx_.windows().load<frmWait>();
    // Timer ticks and the sequence's own steps together may pass the total.
    w->setGauge(std::min(100.0, double(counter_) / double(kTotal) * 100.0));
    w->setSendArrow(counter_ % 2 != 0);
    w->refresh();
}

// Collects at most one tick, before the waiting begins, so two minutes between two calls still
// count as one step. The length reaches WaitSeconds through the shared DelaySecs.
void frmFirmwareUpdate::Wait(int seconds) {
    // The timer's tick is one of the pending events the wait lets run.
    if (Timer1.takeTick()) Timer1_Timer();
    ctx_.state().DelaySecs = std::int16_t(seconds);
    WaitSeconds(ctx_);
}

void frmFirmwareUpdate::cmdDisconnect_Click() {
    Disconnect();
    ctx_.windows().unload(objectName());
}

// Shows the return code without testing it, as both callers go on closing either way.
void frmFirmwareUpdate::Disconnect() {
    Keep(flash_.TervikFMADisconnect());
    SetStatus(Flash::ResultText(result_.Text) +
              "   Disconnect, return code: " + QString::number(result_.Code));
}

void frmFirmwareUpdate::cmdConnect_Click() {
    SetStatus(" Connect to device... ");
    connection_ = {};
    // Tries port 10 whatever the list shows, and does not scan.
    ServiceResult(flash_.TervikFMAConnect(10, connection_), 1);
}

void frmFirmwareUpdate::cmdErase_Click() {
    SetStatus("  Erase...   ");
    ServiceResult(flash_.TervikFMAErase(fileName_), 1);
}

void frmFirmwareUpdate::cmdBlankCheck_Click() {
    SetStatus("Blank check...   ");
    ServiceResult(flash_.TervikFMABlankCheck(0, 4095), 2);
}

// ServiceResult appends to the status line, so the version text has to be in it first. result
// refers to result_ itself, so the second Keep in there assigns it to itself.
void frmFirmwareUpdate::cmdReadVers_Click() {
    SetStatus(" ");
    const FlashResult& result = Keep(flash_.TervikFMAVersion());
    SetStatus(Flash::ResultText(result.Text));
    ServiceResult(result, 1);
}

// Expects the caller to have set the status to the stage's name: success adds to that text,
// failure replaces it. done is the code that counts as success.
void frmFirmwareUpdate::ServiceResult(const FlashResult& result, std::int32_t done) {
    if (Keep(result).Code == done) {
        AppendStatus("  ok");
    } else {
        SetStatus(Failure());
    }
}

// Runs the programming stage alone, with no connecting, erasing or blank check before it and no
// disconnecting after.
void frmFirmwareUpdate::Command4_Click() {
    WriteSequence writes(ctx_, *this, "the firmware update");
    HoldWindow hold(*this);
    SetStatusColour(RgbColour(Palette::Yellow));
    SetStatus("Wait, updating is running...   ");
    Repaint();
    Wait(1);
    Flash::FileNameBytes(filePath_, fileName_);
    if (Keep(flash_.TervikFMAProgram(fileName_)).Code == 1) {
        SetStatusColour(RgbColour(Palette::White));
        SetStatus("  Firmware updating is ready.");
    } else {
        SetStatus(Failure() + kAborted);
    }
    Repaint();
}

// Returns the stored copy, so the reference stays valid after the argument is gone but changes
// with the next call.
const FlashResult& frmFirmwareUpdate::Keep(const FlashResult& result) {
    result_ = result;
    return result_;
}

// A load error replaces the whole text. Otherwise a result text of Timeout with code 5 gives
// "Timeout   Command return code: 5", ready for an ending such as kAborted.
QString frmFirmwareUpdate::Failure() const {
    if (!flash_.loadError().isEmpty()) return flash_.loadError();
    return Flash::ResultText(result_.Text) + "   Command return code: " + QString::number(result_.Code);
}

void frmFirmwareUpdate::SetStatus(const QString& text) {
    Text1->setText(text);
    Text1->setCursorPosition(0);  // a text longer than the line shows its beginning
}

void frmFirmwareUpdate::AppendStatus(const QString& text) {
    SetStatus(Text1->text() + text);
}

// Base is the background behind the text in a line edit; the rest of the palette is kept.
void frmFirmwareUpdate::SetStatusColour(const QColor& colour) {
    QPalette pal = Text1->palette();
    pal.setColor(QPalette::Base, colour);
    Text1->setPalette(pal);
}

// Paints at once, because the library calls that follow keep the event loop from doing it.
void frmFirmwareUpdate::Repaint() {
    Text1->repaint();
}
