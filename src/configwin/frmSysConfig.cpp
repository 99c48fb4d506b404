/*
 * Runs the system settings window: it reads settings from the transmitter into lists and fields,
 * writes them back, and moves whole configurations between the transmitter and a file. Read-all
 * and write-all call the handlers of the single buttons one after another, under a busy window and
 * one LinkSequence. Values travel through the live device data and the configuration image of the
 * program context: a write handler stores the value there first and then sends a command that
 * picks it up. The download of a file reports its progress through the nested Download view, which
 * passes it on to this window.
 */
#include "configwin/frmSysConfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "configwin/BasicConfigForms.h"
#include "configwin/BasicConfigLink.h"
#include "configwin/ConfigDownload.h"
#include "configwin/SystemSettings.h"
#include "configwin/WriteTries.h"
#include "image/ConfigFileSequences.h"
#include "image/UiConfigFileSequences.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/UnwrittenWrites.h"
#include "ui/UiControls.h"
#include "ui/UiFieldColours.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiKeyFilter.h"
#include "ui/UiLanguage.h"
#include "ui/UiPicture.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

using namespace FieldColour;

// Pairs text numbers with the object names that build() gives the widgets, so a widget renamed
// there needs its entry renamed here. The "W" and "R" buttons have no entry.
constexpr platform::TextItem kTexts[] = {
    {638, "frmSysConfig"},  {639, "cmdReadAll"},    {640, "cmdWriteAll"}, {641, "cmdInfo"},
    {642, "cmdOpenFile"},   {643, "cmdSaveAsFile"}, {644, "cmdClose"},    {645, "lblCap(25)"},
    {646, "lblCap(0)"},     {647, "Label1"},        {648, "Option1(0)"},  {649, "Option1(1)"},
    {650, "cmdReadTrTime"}, {651, "cmdReadPCtime"}, {652, "cmdSetDate"},  {870, "lblCap(20)"},
    {871, "lblCap(1)"},     {872, "lblCap(23)"},    {873, "lblCap(27)"},  {874, "lblCap(22)"},
    {875, "lblCap(2)"},     {876, "lblCap(3)"},
};

// Firmware from which read-all also reads the clock: later than this.
constexpr std::int32_t kClockReadAfter = 20090819;
constexpr const char* kLedProtectNote = "No access to transmitter. Write protect is set: 'ON' ";
constexpr std::uint32_t ResponseCyan = 0x00FFFF80;  // red 128, green 255, blue 255

void ShowCancelled(ProgramContext& ctx) {
    ctx.dialogs().message({"Kalvento, Function cancelled", "Function was cancelled", platform::MsgButtons::Ok,
                           platform::MsgIcon::Information});
}

// Pads to at least two digits: 7 becomes "07", while a longer number keeps all its digits.
QString TwoDigits(int v) {
    return QString::number(v).rightJustified(2, '0');
}

// The clock's six boxes, each under its word of the heading above them (" year     mm  dd ..."),
// wherever the heading's font puts the word; a heading of other words spreads them evenly.
class UnderWords : public QWidget {
public:
    // Takes over the boxes as children, so that their places count from this widget's corner and
    // not from the window's. The heading is kept by reference and read at each placing, so the
    // label must live as long as this widget is laid out.
    UnderWords(const QLabel& heading, std::vector<QLineEdit*> boxes, QWidget* parent)
        : QWidget(parent), heading_(heading), boxes_(std::move(boxes)) {
        for (QLineEdit* box : boxes_) box->setParent(this);
    }
    QSize minimumSizeHint() const override {
        // The last box marks the width needed, as the boxes run from left to right. At least one
        // box must be there, or back() has nothing to return. QRect::right() is the last pixel
        // inside the box, hence the 1 added.
        const std::vector<QRect> places = Places(width());
        return {places.back().right() + 1, places.back().height()};
    }
    QSize sizeHint() const override { return minimumSizeHint(); }

protected:
    // No layout manages the boxes, so they are placed by hand here. Places reads the heading's
    // text and font anew, and a heading translated after build() therefore counts from the next
    // resize on.
    void resizeEvent(QResizeEvent*) override {
        const std::vector<QRect> places = Places(width());
        for (std::size_t i = 0; i < boxes_.size(); ++i) boxes_[i]->setGeometry(places[i]);
    }

private:
    std::vector<QRect> Places(int width) const {
        const QFontMetrics heading(heading_.font());
        const QString text = heading_.text();
        // Each word's left edge and width in the heading.
        std::vector<std::pair<int, int>> words;
        // A word starts at a character other than a space that opens the text or follows a space.
        // In " year     mm" the first word starts at index 1: its left edge is the width of one
        // space, and section() cuts the rest of the text at the next space, leaving "year".
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] != u' ' && (i == 0 || text[i - 1] == u' '))
                words.emplace_back(heading.horizontalAdvance(text.left(i)),
                                   heading.horizontalAdvance(text.mid(i).section(u' ', 0, 0)));
        const int gap = 2;
        std::vector<QRect> places;
        int free = 0;  // where the next box may begin
        for (std::size_t i = 0; i < boxes_.size(); ++i) {
            const QLineEdit& box = *boxes_[i];
            // Room for the digits the box holds (four of the year, two of the others) inside its
            // frame and margins.
            const int need = box.fontMetrics().horizontalAdvance(QString(i == 0 ? 4 : 2, u'0')) + 8;
            const int height = box.sizeHint().height();
            if (words.size() == boxes_.size()) {
                // Centred under its word, as wide as the word or the digits.
                const auto [left, wide] = words[i];
                const int w = std::max(need, wide);
                // A word at 40, 20 wide, with a box of 30 gives 40 + 10 - 15 = 35. If the box
                // before it leaves room only from 38 on, the box moves to 38: off centre, but not
                // overlapping.
                const int x = std::max(left + wide / 2 - w / 2, free);
                places.emplace_back(x, 0, w, height);
            } else {
                // With a width of 300 and six boxes each gets a step of 50 and is 48 wide, at 0,
                // 50, 100 and so on. When that is too narrow for the digits, the step grows to the
                // need plus the gap and the row becomes wider than the widget.
                const int each = std::max(need + gap, width / int(boxes_.size()));
                places.emplace_back(std::max(int(i) * each, free), 0, each - gap, height);
            }
            free = places.back().right() + 1 + gap;
        }
        return places;
    }

    const QLabel& heading_;
    std::vector<QLineEdit*> boxes_;
};

}  // namespace

// The system settings window as the configuration download shows its progress.
class frmSysConfig::Download : public DownloadView {
public:
    explicit Download(frmSysConfig& w) : w_(w) {}
    void response(const QString& text) override { w_.setResponse(text); }
    void written(List list) override {
        // Indexed by the value of List, so the order here must stay that of the enum: BurstOption,
        // Burst, PollAddress, WriteProtect.
        QComboBox* const lists[] = {w_.cmbBurstOption, w_.cmbBurst, w_.cmbPollAddress, w_.cmbWriteProtect};
        QComboBox* c = lists[int(list)];
        SetBackColor(*c, White);
        c->repaint();
    }
    void step(int stepCount) override {
        frmWait* wait = w_.ctx_.windows().load<frmWait>();
        // Step 40 of 80 shows 50 percent; step 90 would give 112.5 and is cut to 100.
        wait->setGauge(std::min(100.0, 100.0 * stepCount / kDownloadStepTotal));
        // Lit on odd steps and dark on even ones, so the arrow blinks as the writes go on.
        wait->setSendArrow(stepCount % 2 == 1);
        wait->refresh();
    }
    // The two reads use the handlers of the "R" buttons, so what they find also reaches the
    // window's lists and the stored values.
    void readWriteProtect() override { w_.cmdReadWrteProtect_Click(); }
    void readLedCurrent() override { w_.cmdReadLedCurrent_Click(); }

private:
    frmSysConfig& w_;
};

// Builds the widgets before connecting them, since connectHandlers needs the pointers that build()
// sets. The lists stay empty and nothing is read from the transmitter until Form_Load. The size
// comes to 600 by 500 pixels.
frmSysConfig::frmSysConfig(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmSysConfig");
    setWindowTitle("System configuration");
    SetWhiteBackground(*this);
    QFont font("Arial");
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    resize(9000 / 15, 7500 / 15);
    build();
    connectHandlers();
}

std::span<const platform::TextItem> frmSysConfig::TextBlock() {
    return kTexts;
}

void frmSysConfig::build() {
    // The index serves twice: as the slot in lblCap and as the number in the object name, such as
    // "lblCap(20)", by which kTexts names the label.
    const auto label = [this](int index, const char* caption) {
        return lblCap[std::size_t(index)] = Named<QLabel>(this, QString("lblCap(%1)").arg(index), caption);
    };
    const auto button = [this](const char* name, const char* caption) {
        return Named<QPushButton>(this, name, caption);
    };
    const auto list = [this](const char* name) { return Named<QComboBox>(this, name); };
    const auto edit = [this](const char* name, const char* text) {
        return Named<QLineEdit>(this, name, text);
    };

    auto* grid = new QGridLayout;
    enum Column { kCaption = 0, kValue = 1, kWrite = 2, kRead = 3 };
    // The grid is filled from top to bottom. Within a row the widgets share `row`, and the last
    // one added moves it on, so a widget put after that one would land in the next row.
    int row = 0;
    grid->addWidget(cmdReadAll = button("cmdReadAll", "Upload settings from transmitter"), row, kCaption);
    grid->addWidget(cmdWriteAll = button("cmdWriteAll", "Downlod settings to transmitter"), row++, kValue);
    grid->addWidget(label(2, " Write"), row, kWrite);
    grid->addWidget(label(3, "Read"), row++, kRead);

    // Lays out one setting as caption, value, write button and read button; `row` moves on with
    // the read button, which must therefore stay last.
    const auto settingRow = [&](int caption, const char* text, QWidget* value, QPushButton* write,
                                QPushButton* read) {
        grid->addWidget(label(caption, text), row, kCaption);
        grid->addWidget(value, row, kValue);
        grid->addWidget(write, row, kWrite);
        grid->addWidget(read, row++, kRead);
    };
    settingRow(20, "Write Protect:", cmbWriteProtect = list("cmbWriteProtect"),
               cmdWriteProtect = button("cmdWriteProtect", "W"),
               cmdReadWrteProtect = button("cmdReadWrteProtect", "R"));

    // The LED field lies on a frame over the level list: one of them shows at a time.
    auto* ledCell = new QWidget(this);
    auto* ledStack = new QGridLayout(ledCell);
    ledStack->setContentsMargins(0, 0, 0, 0);
    cmbNKLedCurrent = list("cmbNKLedCurrent");
    fraLedCurrent = new QFrame(this);
    fraLedCurrent->setObjectName("fraLedCurrent");
    fraLedCurrent->setFrameShape(QFrame::NoFrame);
    // The frame paints its own background; without it the level list would show through around the
    // field, since both lie in the same cell.
    fraLedCurrent->setAutoFillBackground(true);
    auto* fieldLayout = new QHBoxLayout(fraLedCurrent);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addWidget(txtLedCurrent = edit("txtLedCurrent", ""));
    ledStack->addWidget(cmbNKLedCurrent, 0, 0);
    ledStack->addWidget(fraLedCurrent, 0, 0);
    // Until a read has decided between the two, the level list is the one in view.
    fraLedCurrent->hide();
    settingRow(1, "LED current (%):", ledCell, cmdWriteLedCurrent = button("cmdWriteLedCurrent", "W"),
               cmdReadLedCurrent = button("cmdReadLedCurrent", "R"));
    // Stays off until cmdReadLedCurrent_Click finds a transmitter whose LED current may be
    // written.
    cmdWriteLedCurrent->setEnabled(false);

    settingRow(23, "Burst variables:", cmbBurstOption = list("cmbBurstOption"),
               cmdWriteBurstMode = button("cmdWriteBurstMode", "W"),
               cmdReadBurstMode = button("cmdReadBurstMode", "R"));
    settingRow(27, "Burst Mode On / Off:", cmbBurst = list("cmbBurst"),
               cmdBurstSet = button("cmdBurstSet", "W"), cmdReadBurst = button("cmdReadBurst", "R"));
    settingRow(22, "Multi-Point mode, polling adress", cmbPollAddress = list("cmbPollAddress"),
               cmdWritePollAddress = button("cmdWritePollAddress", "W"),
               cmdReadPollingAdd = button("cmdReadPollingAdd", "R"));

    // The real-time clock.
    Label1 = new QLabel("Real-time-clock (RTC) settings", this);
    Label1->setObjectName("Label1");
    grid->addWidget(Label1, row++, kCaption, 1, 4);
    const char* options[] = {"RTC enabled", "RTC disabled"};
    auto* optionRow = new QHBoxLayout;
    for (std::size_t i = 0; i < 2; ++i) {
        // Index 0 is enabled and 1 is disabled; Option1_Click and cmdReadTrTime_Click count on
        // that order. The two buttons have the same parent, so Qt lets one of them be checked at a
        // time.
        Option1[i] = new QRadioButton(options[i], this);
        Option1[i]->setObjectName(QString("Option1(%1)").arg(i));
        optionRow->addWidget(Option1[i]);
    }
    grid->addLayout(optionRow, row++, kCaption, 1, 4);
    QLabel* clockHeading = label(0, " year     mm  dd       hh    mi   ss");
    grid->addWidget(clockHeading, row++, kValue, 1, 3);
    txtYear = edit("txtYear", "0000");
    txtMonth = edit("txtMonth", "00");
    txtDay = edit("txtDay", "00");
    txtHour = edit("txtHour", "00");
    txtMin = edit("txtMin", "00");
    txtSec = edit("txtSec", "00");
    // The year must come first, as UnderWords keeps room for four digits in box 0 and for two in
    // the others. The order must also follow the words of the heading, because box and word are
    // matched by position.
    auto* fields = new UnderWords(*clockHeading, {txtYear, txtMonth, txtDay, txtHour, txtMin, txtSec}, this);
    grid->addWidget(cmdReadTrTime = button("cmdReadTrTime", "Read RTC from transmitter"), row, kCaption);
    grid->addWidget(fields, row++, kValue, 1, 3);
    grid->addWidget(cmdReadPCtime = button("cmdReadPCtime", "Read current date from PC"), row, kCaption);
    grid->addWidget(
        cmdSetDate = button("cmdSetDate", "Read current date from PC and set date to the transmiter"), row++,
        kValue, 1, 3);

    // The files.
    const auto symbols = [this](const char* name, bool download) {
        auto* frame = new QFrame(this);
        frame->setObjectName(name);
        frame->setFrameShape(QFrame::NoFrame);
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* pc = new PictureView([](QPainter& p) { picture::Pc(p, {10, 5, 80, 50}); }, frame);
        auto* device = new PictureView([](QPainter& p) { picture::Transmitter(p, {20, 0, 60, 60}); }, frame);
        for (PictureView* v : {pc, device}) v->setFixedSize(40, 30);
        // The pictures stand in the direction of the data: computer then transmitter for a
        // download, the reverse for an upload.
        layout->addWidget(download ? pc : device);
        layout->addWidget(download ? device : pc);
        return frame;
    };
    cmdOpenFile = button("cmdOpenFile", "Open configuration from file and download to the transmitter... ");
    cmdSaveAsFile = button("cmdSaveAsFile", "Read configuration from transmitter and save to the file...");
    grid->addWidget(cmdOpenFile, row, kCaption, 1, 2);
    grid->addWidget(freDownloadSymbols = symbols("freDownloadSymbols", true), row++, kWrite, 1, 2);
    grid->addWidget(cmdSaveAsFile, row, kCaption, 1, 2);
    grid->addWidget(freUploadSymbols = symbols("freUploadSymbols", false), row++, kWrite, 1, 2);

    grid->addWidget(cmdInfo = button("cmdInfo", "Transmitter Info"), row, kCaption);
    grid->addWidget(cmdClose = button("cmdClose", "&Close"), row++, kValue);
    grid->addWidget(label(25, "Response"), row, kCaption);
    txtResponse = edit("txtResponse", "-");
    txtResponse->setReadOnly(true);
    grid->addWidget(txtResponse, row++, kValue, 1, 3);

    auto* root = new QVBoxLayout(this);
    root->addLayout(grid);
    root->addStretch(1);

    InstallKeyFilter(*txtLedCurrent, KeyRule::CheckNumKey, ctx_.state());
    // The buttons switched off while the information, open and save actions run.
    // cmdWriteLedCurrent is left out on purpose of its own state: switching the group on again
    // would enable it also for a transmitter whose LED current may not be written.
    transfer_ = {cmdInfo,          cmdSaveAsFile,     cmdReadAll,         cmdWriteAll,
                 cmdWriteProtect,  cmdWriteBurstMode, cmdBurstSet,        cmdWritePollAddress,
                 cmdSetDate,       cmdOpenFile,       cmdReadWrteProtect, cmdReadLedCurrent,
                 cmdReadBurstMode, cmdReadBurst,      cmdReadPollingAdd};
}

void frmSysConfig::connectHandlers() {
    const auto onClick = [this](QPushButton* b, void (frmSysConfig::*handler)()) {
        connect(b, &QPushButton::clicked, this, handler);
    };
    onClick(cmdReadAll, &frmSysConfig::cmdReadAll_Click);
    onClick(cmdWriteAll, &frmSysConfig::cmdWriteAll_Click);
    onClick(cmdReadWrteProtect, &frmSysConfig::cmdReadWrteProtect_Click);
    onClick(cmdReadLedCurrent, &frmSysConfig::cmdReadLedCurrent_Click);
    onClick(cmdReadBurstMode, &frmSysConfig::cmdReadBurstMode_Click);
    onClick(cmdReadBurst, &frmSysConfig::cmdReadBurst_Click);
    onClick(cmdReadPollingAdd, &frmSysConfig::cmdReadPollingAdd_Click);
    onClick(cmdReadTrTime, &frmSysConfig::cmdReadTrTime_Click);
    onClick(cmdReadPCtime, &frmSysConfig::cmdReadPCtime_Click);
    onClick(cmdWriteBurstMode, &frmSysConfig::cmdWriteBurstMode_Click);
    onClick(cmdBurstSet, &frmSysConfig::cmdBurstSet_Click);
    onClick(cmdWritePollAddress, &frmSysConfig::cmdWritePollAddress_Click);
    onClick(cmdWriteProtect, &frmSysConfig::cmdWriteProtect_Click);
    onClick(cmdWriteLedCurrent, &frmSysConfig::cmdWriteLedCurrent_Click);
    onClick(cmdSetDate, &frmSysConfig::cmdSetDate_Click);
    onClick(cmdInfo, &frmSysConfig::cmdInfo_Click);
    onClick(cmdOpenFile, &frmSysConfig::cmdOpenFile_Click);
    onClick(cmdSaveAsFile, &frmSysConfig::cmdSaveAsFile_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    // Only the user's choice writes the clock's enable byte; a clock read only shows it.
    for (int i = 0; i < 2; ++i)
        connect(Option1[std::size_t(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
}

void frmSysConfig::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
}

void frmSysConfig::Form_Load() {
    DispLang();
    // -1 means that the LED current is chosen from the level list, 0 that it is typed into the
    // field. cmdReadLedCurrent_Click sets it, and cmdWriteLedCurrent_Click takes its value from
    // the list or the field accordingly.
    LedCurrentByList = 0;
    FillList(*cmbNKLedCurrent, LedLevelEntries());
    FillList(*cmbBurst, BurstEntries());
    FillList(*cmbBurstOption, BurstOptionEntries());
    FillList(*cmbPollAddress, PollAddressEntries());
    FillList(*cmbWriteProtect, WriteProtectEntries());
    SelectEntry(*cmbNKLedCurrent, kDefaultLedLevel);
    // Comes after the lists are filled, because the reads select entries in them.
    cmdReadAll_Click();
}

void frmSysConfig::setResponse(const QString& text) {
    txtResponse->setText(text);
    // A text longer than the box shows its beginning, where it says what happened.
    txtResponse->setCursorPosition(0);
    // Painted at once: the handlers mostly go on to a link command, and the event loop would not
    // get to paint the text before that ends.
    txtResponse->repaint();
}

void frmSysConfig::enable(std::span<QPushButton* const> buttons, bool on) {
    for (QPushButton* b : buttons) b->setEnabled(on);
}

void frmSysConfig::showBusy() {
    ShowBusyWindow(ctx_.windows());
}

void frmSysConfig::hideBusy() {
    HideBusyWindow(ctx_.windows());
}

// ---- read-all and write-all -----------------------------------------------------------------

void frmSysConfig::cmdReadAll_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    // The clock read at the end pauses with window events running, so the window is held for the
    // whole handler.
    HoldWindow hold(*this);
    const std::array held{cmdInfo,           cmdSaveAsFile, cmdReadAll,          cmdWriteAll, cmdWriteProtect,
                          cmdWriteBurstMode, cmdBurstSet,   cmdWritePollAddress, cmdSetDate,  cmdOpenFile};
    enable(held, false);
    showBusy();
    frmWait* wait = ctx_.windows().load<frmWait>();
    const auto progress = [wait](double gauge, bool arrow) {
        wait->setGauge(gauge);
        wait->setReceiveArrow(arrow);
        wait->refresh();
    };
    // Spans all the reads below, so that one question at the end, stopped(), tells whether the
    // link was lost on the way.
    const LinkSequence sequence(ctx_);
    // The reads are those of the single buttons, with their own texts and colours. The gauge moves
    // by 20 after each, and the receive arrow changes between on and off.
    cmdReadBurstMode_Click();
    progress(20, true);
    cmdReadBurst_Click();
    progress(40, false);
    cmdReadPollingAdd_Click();
    progress(60, true);
    cmdReadWrteProtect_Click();
    progress(80, false);
    cmdReadLedCurrent_Click();
    // With firmware of that date or earlier the clock is left out, and the gauge ends at 80.
    if (ctx_.memoryValues().FirmwareDate > kClockReadAfter) {
        progress(100, true);
        cmdReadTrTime_Click();
    }
    // Asked after the last read because the handlers write to the response line themselves and
    // would replace this text.
    if (sequence.stopped()) {
        setResponse(LostLinkText() + " The values could not all be read.");
        SetBackColor(*txtResponse, ColorBusy);
    }
    hideBusy();
    enable(held, true);
}

void frmSysConfig::cmdWriteAll_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    // A close meanwhile waits for the writes' end.
    WriteSequence writes(ctx_, *this, "the write of all settings");
    HoldWindow hold(*this);
    UnwrittenWrites unwritten;
    // While this pointer is set, the single write handlers note their results in `unwritten`. The
    // rollback restores the former value on leaving, so the pointer does not outlive the local
    // list.
    const QScopedValueRollback<UnwrittenWrites*> noting(writeAll_, &unwritten);
    const std::array held{cmdInfo,      cmdSaveAsFile,      cmdWriteAll,       cmdSetDate,
                          cmdOpenFile,  cmdReadWrteProtect, cmdReadLedCurrent, cmdReadBurstMode,
                          cmdReadBurst, cmdReadPollingAdd};
    enable(held, false);
    showBusy();
    frmWait* wait = ctx_.windows().load<frmWait>();
    const auto progress = [wait](double gauge, bool arrow) {
        wait->setGauge(gauge);
        wait->setSendArrow(arrow);
        wait->refresh();
    };
    const LinkSequence sequence(ctx_);
    cmdWriteBurstMode_Click();
    progress(12.5, true);
    // Must come before the polling address: this call sets BurstActive, and
    // cmdWritePollAddress_Click sends no address while burst mode is on.
    cmdBurstSet_Click();
    progress(25, false);
    cmdWritePollAddress_Click();
    progress(37.5, true);
    cmdWriteProtect_Click();
    progress(50, false);
    cmdWriteLedCurrent_Click();  // also while its own button is disabled
    // The noted results are handed over whether or not the link held. After a lost link the text
    // of the response line is handed over as well, once it has been put together below.
    writes.notWritten(unwritten);
    if (sequence.stopped()) {
        setResponse(LostLinkText() + " Not written: " + unwritten.text() + ".");
        SetBackColor(*txtResponse, ColorBusy);
        writes.notWritten(txtResponse->text());
    }
    hideBusy();
    enable(held, true);
}

// ---- single reads ---------------------------------------------------------------------------

void frmSysConfig::cmdReadWrteProtect_Click() {
    setResponse("Read Write Protect code...");
    SetBackColor(*cmbWriteProtect, ColorBusy);
    const std::optional<int> v = ReadWriteProtectByte(ctx_);
    if (!v) {
        setResponse("Error on reading");
        SetBackColor(*cmbWriteProtect, White);
        return;
    }
    // Only 0 and 1 are codes the list can show as OFF and ON, and only they reach the live data.
    // Another value selects "?", leaves the live code as it was and keeps the busy colour on the
    // list.
    if (*v == 0 || *v == 1) {
        ctx_.live().PrimaryOutputInfo.WriteProtectCode = std::int16_t(*v);
        SelectEntry(*cmbWriteProtect, *v);
        SetBackColor(*cmbWriteProtect, White);
    } else {
        SelectEntry(*cmbWriteProtect, kWriteProtectUnknown);
    }
    setResponse(" Ok");
}

void frmSysConfig::cmdReadBurstMode_Click() {
    setResponse("Read Burst Control Code...");
    SetBackColor(*cmbBurstOption, ColorBusy);
    if (const std::optional<int> v = ReadBurstOptionByte(ctx_)) {
        ctx_.image().Values.BurstOption = std::int16_t(*v);
        setResponse(" Ok");
        // The memory byte counts from 1 and the list from 0: byte 1 shows "PV" and byte 4 shows
        // "OFF". The image keeps the byte as it was read.
        SelectEntry(*cmbBurstOption, *v - 1);
    }
    SetBackColor(*cmbBurstOption, White);
}

void frmSysConfig::cmdReadBurst_Click() {
    setResponse("Read BURST-mode...");
    SetBackColor(*cmbBurst, ColorBusy);
    // The call returns just a result; the burst mode itself is then taken from HartIdentity in the
    // live data.
    if (ctx_.comm().haCommand(0) == hart::SUCCESS) {
        SelectEntry(*cmbBurst, ctx_.live().HartIdentity.BurstModeOn);
        setResponse(" Ok");
    }
    SetBackColor(*cmbBurst, White);
}

void frmSysConfig::cmdReadPollingAdd_Click() {
    setResponse("Read Polling Address...");
    SetBackColor(*cmbPollAddress, ColorBusy);
    // The same command as in cmdReadBurst_Click, this time for the address in HartIdentity. The
    // address is also the entry's index, so address 3 selects entry 3.
    if (ctx_.comm().haCommand(0) == hart::SUCCESS) {
        SelectEntry(*cmbPollAddress, ctx_.live().HartIdentity.Polling_Add);
        setResponse(" Ok");
    } else {
        setResponse("Error on reading");
    }
    SetBackColor(*cmbPollAddress, White);
}

void frmSysConfig::cmdReadLedCurrent_Click() {
    // Both views of the value are hidden first, the list a few lines below, and the end of the
    // handler shows what suits the transmitter and the value found.
    fraLedCurrent->hide();
    LedCurrentByList = 0;
    setResponse("Read Led current(%)...");
    const HartResult r = ctx_.comm().haCommand(139);
    // When command 139 fails the family becomes "XX", whatever order code the live data still
    // holds; the value can then be shown but not written.
    const QString family = ModelFamily(r, QString::fromLatin1(ctx_.live().DeviceInfo.SelectionCode.view()));
    SetBackColor(*cmbNKLedCurrent, ColorBusy);
    cmbNKLedCurrent->hide();
    const std::optional<std::int16_t> percent = ReadLedCurrentPercent(ctx_);
    // Leaves before the image is touched: a failed read keeps the LED current stored there and the
    // state of the write button.
    if (!percent) {
        setResponse("Error in reading");
        SetBackColor(*cmbNKLedCurrent, White);
        return;
    }
    // A reference, so the assignment below stores the percent in the image.
    std::int16_t& led = ctx_.image().Values.LedCurrent;
    led = *percent;
    // An NK transmitter at 50 shows the list at entry 2, "DEFAULT". At 55 it shows the field, and
    // writing is still allowed. Another family at 50 shows the field with the write button off.
    const LedCurrentShow show = LedCurrentShowFor(family, led);
    cmdWriteLedCurrent->setEnabled(show.writable);
    // For an NK value that is not among the five levels the list is shown too, but the frame shown
    // further down covers it.
    if (show.writable) cmbNKLedCurrent->show();
    if (show.byList) {
        SelectEntry(*cmbNKLedCurrent, show.level);
        SetBackColor(*cmbNKLedCurrent, White);
        LedCurrentByList = -1;
    } else {
        txtLedCurrent->setText(QString::number(led));
        SetBackColor(*txtLedCurrent, White);
        fraLedCurrent->show();
    }
    setResponse(" Ok");
}

// Fills the boxes and nothing else: the live clock record stays as it is, and cmdSetDate_Click
// fills it separately.
void frmSysConfig::showClock(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    txtYear->setText(QString::number(d.year()).rightJustified(4, '0'));
    txtMonth->setText(TwoDigits(d.month()));
    txtDay->setText(TwoDigits(d.day()));
    txtHour->setText(TwoDigits(t.hour()));
    txtMin->setText(TwoDigits(t.minute()));
    txtSec->setText(TwoDigits(t.second()));
}

void frmSysConfig::cmdReadTrTime_Click() {
    HoldWindow hold(*this);
    setResponse("Read Date and time from transmitter...");
    if (ctx_.comm().haCommand(202) == hart::SUCCESS) {
        const RtcRecord& rtc = ctx_.live().RtcRecord;
        // A flag other than 1 shows as disabled. setChecked does not emit clicked, so
        // Option1_Click does not run and nothing is written back.
        Option1[rtc.EnableFlag == 1 ? 0 : 1]->setChecked(true);
        txtYear->setText(QString::number(RtcYear(rtc)).rightJustified(4, '0'));
        txtMonth->setText(TwoDigits(rtc.Month));
        txtDay->setText(TwoDigits(rtc.Day));
        txtHour->setText(TwoDigits(rtc.Hour));
        txtMin->setText(TwoDigits(rtc.Minute));
        txtSec->setText(TwoDigits(rtc.Second));
    } else {
        // Emptied, so that a time shown earlier cannot be taken for the transmitter's.
        for (QLineEdit* e : {txtYear, txtMonth, txtDay, txtHour, txtMin, txtSec}) e->clear();
    }
    setResponse("Transmitter Date and Time ...");
    // WaitSeconds takes its length from DelaySecs, which must be set before the call. The text
    // stays for a second and is then cleared.
    ctx_.state().DelaySecs = 1;
    WaitSeconds(ctx_);
    setResponse(QString());
}

void frmSysConfig::cmdReadPCtime_Click() {
    // Shows the computer's time in the boxes without sending it.
    showClock(ctx_.clock().wallClock());
}

// ---- single writes --------------------------------------------------------------------------

void frmSysConfig::cmdWriteBurstMode_Click() {
    setResponse("Write selected Burst variable...");
    SetBackColor(*cmbBurstOption, ColorBusy);
    const int index = cmbBurstOption->currentIndex();
    if (index < 0 || index >= kBurstOptionOff) return;  // "OFF" has no burst command
    LiveDeviceData& live = ctx_.live();
    // Set before the send, since command 108 is given no value and takes it from the live data.
    // Entry 0, "PV", becomes 1 and entry 2 becomes 3, the same counting from 1 as in the memory
    // byte.
    live.BurstCommand = std::int16_t(index + 1);
    // Offline the choice is kept in the live data and nothing is sent.
    if (ctx_.state().OfflineMode != 0) return;
    WriteTries how;
    // The three tries follow each other directly and tell nothing in between; the response line
    // gets one text, from the last result.
    how.pauseAfterFailure = false;
    const HartResult r = TryWrite(
        ctx_, how, [this] { return ctx_.comm().haCommand(108); }, [](const QString&) {});
    noteWrite("the burst variable", r);
    if (r == hart::SUCCESS) {
        setResponse("OK");
        SetBackColor(*cmbBurstOption, White);
    } else {
        setResponse("Error n:o 108 ");
    }
}

void frmSysConfig::cmdBurstSet_Click() {
    setResponse("Write Burst Control Mode...");
    SetBackColor(*cmbBurst, ColorBusy);
    if (ctx_.state().OfflineMode != 0) return;
    const int index = cmbBurst->currentIndex();
    // No entry may be selected at all (index -1); then neither the live data nor the transmitter
    // changes.
    if (index != 0 && index != 1) return;
    ctx_.live().BurstActive = std::int16_t(index);
    const HartResult r = ctx_.comm().haCommand(109);
    // With burst mode on, the transmitter's burst frames may garble the answer.
    const bool written = r == hart::SUCCESS || r == hart::TOO_MANY_CHARS;
    // A garbled answer is noted as a success, so write-all does not list the burst mode among what
    // was not written.
    noteWrite("the burst mode", written ? hart::SUCCESS : r);
    if (written) {
        setResponse("OK");
        SetBackColor(*cmbBurst, White);
    } else {
        setResponse("Error n:o 109 ");
    }
}

void frmSysConfig::noteWrite(const char* what, HartResult r) {
    // Outside write-all the pointer is null and the result is not noted; the single button shows
    // it on the response line.
    if (writeAll_) writeAll_->note(what, r);
}

// Sends a list's value once, without further tries. The caller must have stored the value in the
// live data before, because just the command number is passed on. `what` names the write in
// write-all's list, and `failure` is the text for the response line.
void frmSysConfig::sendList(QComboBox& list, std::int16_t command, const char* what, const char* failure) {
    SetBackColor(list, ColorWritten);
    const HartResult r = ctx_.comm().haCommand(command);
    noteWrite(what, r);
    if (r == hart::SUCCESS) {
        SetBackColor(list, White);
        setResponse("OK");
    } else {
        setResponse(failure);
    }
}

void frmSysConfig::cmdWritePollAddress_Click() {
    setResponse("Write selected Multipoint mode... ");
    if (ctx_.state().OfflineMode != 0) return;
    // BurstActive is the value last put in the live data, for instance by cmdBurstSet_Click. With
    // burst on, the list goes back to address 0 and no command is sent.
    if (ctx_.live().BurstActive != 0) {
        SelectEntry(*cmbPollAddress, 0);
        setResponse("Burst Mode = On, MultiDrop mode blocked ");
        return;
    }
    const int index = cmbPollAddress->currentIndex();
    // Entry 16 is "?", which is no address. The entries 0 to 15 are sent as they are, since index
    // and address are the same number.
    if (index < 0 || index >= kPollAddressUnknown) {
        setResponse("Select Polling address 0... 15");
        return;
    }
    ctx_.live().HartIdentity.Polling_Add = std::int16_t(index);
    sendList(*cmbPollAddress, 6, "the polling address", "Error on writing Polling address");
}

void frmSysConfig::cmdWriteProtect_Click() {
    setResponse("Set Write protect ... ");
    if (ctx_.state().OfflineMode != 0) return;
    const int index = cmbWriteProtect->currentIndex();
    // "?" names no code the transmitter takes.
    if (index != 0 && index != 1) {
        setResponse("Select OFF or ON");
        return;
    }
    // Stored first, because command 149 sent by sendList gets the code from the live data.
    ctx_.live().PrimaryOutputInfo.WriteProtectCode = std::int16_t(index);
    sendList(*cmbWriteProtect, 149, "the write protection", "Error on writing Write Protect code...");
}

void frmSysConfig::cmdWriteLedCurrent_Click() {
    // A close meanwhile waits for the write's end (its tries pause with window events running).
    WriteSequence writes(ctx_, *this, "the LED current write");
    HoldWindow hold(*this);
    SetBackColor(*txtResponse, ColorBusy);
    setResponse("Write LED current value (%)...");
    std::int16_t& led = ctx_.image().Values.LedCurrent;
    // The widget that turns white on success: the text field, or the level list when the value
    // comes from there.
    QWidget* field = txtLedCurrent;
    if (LedCurrentByList == -1) {
        field = cmbNKLedCurrent;
        const int index = cmbNKLedCurrent->currentIndex();
        // Entry 3, "HIGH", gives 60 percent. With no entry selected the value already in the image
        // is sent.
        if (index >= 0 && index < int(kLedLevels.size())) led = kLedLevels[std::size_t(index)];
    } else {
        const std::optional<double> typed =
            TypedNumber(txtLedCurrent->text(), ctx_.locale().decimalSeparator);
        // Text that is no number is replaced by "?" and nothing is sent.
        if (!typed) {
            txtLedCurrent->setText("?");
            return;
        }
        const std::optional<std::int16_t> percent = LedCurrentToWrite(*typed);
        if (!percent) {
            setResponse("Led current value out of range!");
            SetBackColor(*txtLedCurrent, ColorBusy);
            return;
        }
        // Reached after both tests, so a refused entry leaves the image's value alone.
        led = *percent;
    }
    // The defaults stay in force: three tries, with a second's pause after a failed one and the
    // result number behind the text. Write protection ends the tries at once with its own box.
    WriteTries how;
    how.protectNote = kLedProtectNote;
    how.failureText = "Reading status: ";
    // The lambda holds a copy of the value, so repeated tries send the same percent even if the
    // image changes during a pause.
    const HartResult r = TryWrite(
        ctx_, how, [this, led] { return WriteLedCurrent(ctx_, led); },
        [this](const QString& t) { setResponse(t); });
    noteWrite("the LED current", r);
    if (r != hart::SUCCESS) writes.notWritten(QString("Not written: the LED current (result %1).").arg(r));
    // After a failure the last failure text stays on the response line and the field keeps its
    // colour.
    if (r == hart::SUCCESS) {
        SetBackColor(*field, White);
        SetBackColor(*txtResponse, ResponseCyan);
        setResponse("OK");
    }
}

void frmSysConfig::cmdSetDate_Click() {
    HoldWindow hold(*this);
    // Taken once and used for both the boxes and the record, so what is shown and what is sent
    // cannot differ by a second.
    const QDateTime now = ctx_.clock().wallClock();
    showClock(now);
    // Must precede command 203, which sends the clock from this record.
    ctx_.live().RtcRecord = RtcRecordOf(now);
    setResponse(ctx_.comm().haCommand(203) == hart::SUCCESS ? "Transmitter Date and Time set Ok ..."
                                                            : "Transmitter Date and Time set error...");
    ctx_.state().DelaySecs = 1;
    WaitSeconds(ctx_);
    // The pause lets the program begin to end; then no further command is sent.
    if (ctx_.ending()) return;
    // Reads the clock back, so the boxes end up with what the transmitter holds and not with what
    // was sent. This happens after a failed set as well.
    cmdReadTrTime_Click();
}

void frmSysConfig::Option1_Click(int index) {
    // Option 0 is "RTC enabled", so index 0 writes the byte 1 and index 1 writes 0.
    WriteRtcEnable(ctx_, index == 0);
}

// ---- information and files --------------------------------------------------------------------

void frmSysConfig::cmdInfo_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    enable(transfer_, false);
    SetBackColor(*txtResponse, ColorBusy);
    setResponse("Wait, uploading information from the transmitter...");
    // The transfer buttons stay off until this call returns.
    ctx_.windows().show("frmInfo");
    setResponse("Upload ready...");
    SetBackColor(*txtResponse, White);
    enable(transfer_, true);
}

void frmSysConfig::showOpenError(int number, const QString& description) {
    ctx_.dialogs().message(
        {"Kalvento, configuration error",
         QString("Error while opening data file / downloading configuration!! Error number %1: %2")
             .arg(number)
             .arg(description),
         platform::MsgButtons::Ok, platform::MsgIcon::Critical});
}

void frmSysConfig::cmdOpenFile_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    HoldWindow hold(*this);
    enable(transfer_, false);
    using Outcome = ConfigOpenResult::Outcome;
    const ConfigOpenResult r = OpenConfigFile(ctx_, "Open Configuration file: (*.cfg)");
    switch (r.outcome) {
        case Outcome::Read:
            SetBackColor(*txtResponse, ColorBusy);
            setResponse("Values read from file:  ' " + ctx_.image().ConfigFileName + " ' .");
            // The file's values lie in the image by now, and DownloadConfiguration takes them from
            // there. It asks the user before it sends anything.
            DownloadConfiguration();
            break;
        case Outcome::NoName:
            ctx_.dialogs().message({"Kalvento, No configuration file selected",
                                    "No configuration file selected...", platform::MsgButtons::Ok,
                                    platform::MsgIcon::Information});
            break;
        case Outcome::Cancelled:
            ShowCancelled(ctx_);
            break;
        case Outcome::ReadFailed:
            showOpenError(r.errorNumber, r.errorDescription);
            break;
    }
    // Reached for all outcomes, as the cases leave the switch by break; a return in one of them
    // would leave the buttons off.
    enable(transfer_, true);
}

void frmSysConfig::DownloadConfiguration() {
    setResponse("Wait, downloading configuration to the transmitter...");
    const CfgFileValues& file = ctx_.image().CfgFileValues;
    // The box appears even when the type check has nothing to say, so a download does not start
    // without the user's OK.
    const platform::MsgResult answer =
        ctx_.dialogs().message({"Type checking", TypeCheckText(file.NK_IO_Type, ctx_.state().IOVariant),
                                platform::MsgButtons::OkCancel, platform::MsgIcon::None});
    // Nothing has been copied or sent at this point, so Cancel leaves the live data and the
    // transmitter as they were.
    if (answer != platform::MsgResult::Ok) return hideBusy();
    // A value that does not fit its byte refuses the whole file before anything is copied or sent.
    if (const std::optional<DownloadRefusal> refusal = CheckDownloadValues(file)) {
        hideBusy();
        return showOpenError(6, QString("Overflow (%1 = %2)").arg(refusal->key).arg(refusal->value));
    }
    // Must follow the check above, and must come before WriteDownload, which sends from the live
    // data and not from the file image.
    GetValuesForDownload(ctx_);
    // A close meanwhile waits for the writes' end.
    WriteSequence writes(ctx_, *this, "the configuration download");
    showBusy();
    Download view(*this);
    const DownloadReport report = WriteDownload(ctx_, view);
    setResponse(DownloadReportText(report));
    // Hands the report text to the write sequence too, so a close that waited for the download can
    // tell what was left unwritten.
    if (report.linkLost || report.failures > 0) writes.notWritten(DownloadReportText(report));
    SetBackColor(*txtResponse, report.failures == 0 ? ButtonFace : ColorBusy);
    hideBusy();
}

void frmSysConfig::cmdSaveAsFile_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    HoldWindow hold(*this);
    enable(transfer_, false);
    ConfigSaveOptions options;
    // Called from within SaveConfigFile, so the response line follows the work while this handler
    // waits for it to return.
    options.phase = [this](ConfigSavePhase phase) {
        if (phase == ConfigSavePhase::ReadOut) {
            SetBackColor(*txtResponse, ColorBusy);
            setResponse("Wait, uploading configuration from the transmitter...");
        } else {
            setResponse("Wait, saving configuration data...");
        }
    };
    using Outcome = ConfigSaveResult::Outcome;
    const ConfigSaveResult r = SaveConfigFile(ctx_, options);
    switch (r.outcome) {
        case Outcome::Saved:
            setResponse("Upload ready and data saved to " + ctx_.image().ConfigFileName + "...");
            SetBackColor(*txtResponse, White);
            break;
        case Outcome::Cancelled:
            ShowCancelled(ctx_);
            break;
        // No box and no new text: the response line keeps what it last showed.
        case Outcome::NoName:
            break;
        case Outcome::WriteFailed:
            ctx_.dialogs().message(
                {"Kalvento, configuration error",
                 QString("Error while saving data file / reading configuration!! Error number %1: %2")
                     .arg(r.errorNumber)
                     .arg(r.error),
                 platform::MsgButtons::Ok, platform::MsgIcon::Critical});
            // A failed write has its box and then shares the rest with a lost link: the failure
            // text on the response line, in the busy colour.
            [[fallthrough]];
        case Outcome::ReadOutLostLink:
            setResponse(ConfigSaveFailureText(r));
            SetBackColor(*txtResponse, ColorBusy);
            break;
    }
    // Done for all outcomes, like the enabling below, so neither a cancelled nor a failed save
    // leaves the window blocked.
    hideBusy();
    enable(transfer_, true);
}
