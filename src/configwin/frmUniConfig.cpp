/*
 * Shows the transmitter's basic settings, reads them singly or together, and writes them back the
 * same way. Values pass through shared data: a read fills the live device data and then the
 * fields, while a write puts the field's value into that data before the command goes out. Field
 * colours carry the state, and because change handlers mark a field as unwritten even when the
 * program sets it, a colour is set after the text. Form_Load either uploads or shows an opened
 * file's values. The write of all settings ends in a fresh upload, against which it compares what
 * it sent.
 */
#include "configwin/frmUniConfig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <optional>

#include "common/Palette.h"
#include "configwin/BasicConfigForms.h"
#include "configwin/BasicConfigLink.h"
#include "configwin/UiWriteTries.h"
#include "image/InfoFormats.h"
#include "link/HartUnits.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"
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

// Pairs text numbers with object names, as label() and button() in build give them. The numbers
// end at 779, and the window's messages follow directly from kFirstMessage.
constexpr platform::TextItem kTexts[] = {
    {757, "frmUniConfig"}, {758, "cmdUserFunc"}, {759, "cmdReadAll"}, {760, "cmdSend1"},
    {761, "cmdLuelevy"},   {762, "cmdPrint"},    {763, "cmdInfo"},    {764, "cmdGoStartW"},
    {765, "cmdSetDate"},   {766, "lblCap(10)"},  {767, "lblCap(0)"},  {768, "lblCap(5)"},
    {769, "lblCap(11)"},   {770, "lblCap(7)"},   {771, "lblCap(8)"},  {772, "lblCap(14)"},
    {773, "lblCap(13)"},   {774, "lblCap(12)"},  {775, "lblCap(9)"},  {776, "lblCap(6)"},
    {777, "lblCap(31)"},   {778, "lblCap(38)"},  {779, "lblCap(25)"},
};
// The messages are texts 780 to 792. DispLang loads them into UniMsg by offset, so element 12 is
// text 792.
constexpr int kFirstMessage = 780;
constexpr int kMessages = 13;

// UniMsg elements by use.
enum Msg {
    // A value is an offset from kFirstMessage: kReady is element 10, text 790. Elements 5 and 9
    // are loaded as well but have no name here.
    kAfter15 = 0,
    kAfter0 = 1,
    kAfter12 = 2,
    kAfter3 = 3,
    kAfter14 = 4,
    kAfter13 = 6,
    kWriting1 = 7,
    kWriting2 = 8,
    kReady = 10,
    kFromFile = 11,
    kProtected = 12
};

// Full scale of the busy gauge, not a count of the steps taken. The write of all settings takes
// four steps of 8 and so stops at 50 percent; the single reads take two of 3.
constexpr int kUploadSteps = 8;
constexpr int kReadButtonSteps = 3;
constexpr const char* kLedProtectNote = "No access to transmitter. Write protect is set: 'ON' ";
// HART unit codes. The unit list holds °C and °F in this order, so its index is the code less 32:
// code 33 selects entry 1.
constexpr std::int16_t kCelsius = 32, kFahrenheit = 33;
// A HART date keeps the year in one byte as years since 1900, which ends at 1900 + 255 = 2155.
constexpr int kYearMin = 1900, kYearMax = 2155;

const auto& Fill = FillList;
const auto& Select = SelectEntry;

template <std::size_t N>
QString Shown(const FixedText<N>& text) {
    // Takes all N characters, padding included, instead of stopping at a terminator. The text
    // shown for a tag is therefore as long as the field in the transmitter.
    return QString::fromLatin1(text.view().data(), qsizetype(N));
}

QString Today(int part) {
    // Gives the number with a space in front, so the 7th shows as " 7".
    return " " + QString::number(part);
}

// What write-all sent, for the read-back colours; a value it did not send stays empty.
struct Sent {
    // These are copies on purpose. The upload that follows the writes refills the live data, so
    // the values sent could not be found there any more. Averaging and write protection have no
    // member and get no read-back colour.
    std::optional<std::int16_t> alarm, svUnit;
    std::optional<float> damping;
    std::optional<HartTextInfo> tdd;
    std::optional<FixedText<32>> message;
};

void ColourByReadBack(QWidget& field, bool sent, bool same) {
    if (sent) SetBackColor(field, same ? White : ColorError);
}

// A single write that did not go in: its fields lose the colour of a written value, and the
// response line keeps `text` and the result (nothing after write protection, which had its box).
QString NotWritten(HartResult r, std::initializer_list<QWidget*> fields, const QString& text) {
    if (r == hart::SUCCESS) return QString();
    for (QWidget* field : fields) SetBackColor(*field, ColorBusy);
    return r == hart::IN_WRITE_PROTECT_MODE ? QString() : text + QString::number(r);
}

}  // namespace

frmUniConfig::frmUniConfig(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmUniConfig");
    setWindowTitle("Basic configuration");
    SetWhiteBackground(*this);
    QFont font("Arial");
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);
    // The size is in twips at 15 to a pixel, which makes 866 by 561 pixels.
    resize(12990 / 15, 8415 / 15);
    // The controls must exist before the handlers are connected. It also means that the first
    // texts set in build reach no change handler, so nothing is marked as changed yet.
    build();
    connectHandlers();
    connectExtras();
}

frmUniConfig::~frmUniConfig() = default;

std::span<const platform::TextItem> frmUniConfig::TextBlock() {
    return kTexts;
}

void frmUniConfig::build() {
    const auto label = [this](int index, const char* caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(QString("lblCap(%1)").arg(index));
        // The index is both the place in lblCap and the number in the object name. Other methods
        // address labels by it, for example 32 to 35 for the sensor limits, so an index may not be
        // reused for another label.
        lblCap[std::size_t(index)] = l;
        return l;
    };
    const auto edit = [this](const char* name, const char* text = "", int maxLength = 32767) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        return e;
    };
    const auto list = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        return c;
    };
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    const auto limitBox = [&](int index) {
        QLabel* l = label(index, "-");
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, ToQColor(Palette::LightGrey));
        p.setColor(QPalette::WindowText, ToQColor(Palette::Teal));
        l->setPalette(p);
        return l;
    };

    auto* grid = new QGridLayout;
    // Values take columns 1 to 4, and the W and R buttons columns 5 and 6. The row counter moves
    // on with the last control of a row, so a control added after that one lands in the next row.
    enum Column { kLabel = 0, kValue = 1, kWrite = 5, kRead = 6 };
    int row = 0;
    grid->addWidget(label(37, "Sensor Limits:"), row, kLabel);
    grid->addWidget(label(28, "Sensor Lower Limit"), row, kValue, 1, 2);
    grid->addWidget(label(29, "Sensor Upper Limit"), row++, 3, 1, 2);
    grid->addWidget(limitBox(32), row, kValue, 1, 2);
    grid->addWidget(limitBox(33), row++, 3, 1, 2);
    grid->addWidget(label(30, "Min.Span:"), row, kLabel);
    grid->addWidget(limitBox(34), row, kValue, 1, 2);
    grid->addWidget(label(35, "-"), row++, 3, 1, 2);

    cmdUserFunc = button("cmdUserFunc", "Give range values ");
    cmdUserFunc->setFont(QFont("Arial", 12, QFont::Bold));
    grid->addWidget(cmdUserFunc, row++, kValue, 1, 4);

    grid->addWidget(label(31, "Write to device"), row, kWrite);
    grid->addWidget(label(38, "Read from device"), row++, kRead);

    // A value row; the W and R buttons of a group span its rows.
    const auto valueRow = [&](int caption, const char* text, QWidget* value) {
        grid->addWidget(label(caption, text), row, kLabel);
        grid->addWidget(value, row++, kValue, 1, 4);
    };
    const auto groupButtons = [&](int firstRow, QPushButton* write, QPushButton* read) {
        // The span is counted from the rows already placed, so the group's rows come first and
        // firstRow is noted before them. Damping and averaging fill rows 5 and 6; row is then 7,
        // and the buttons span 7 - 5 = 2 rows. The expanding height policy lets them fill that
        // span.
        for (auto [button, column] : {std::pair{write, kWrite}, std::pair{read, kRead}}) {
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            grid->addWidget(button, firstRow, column, row - firstRow, 1);
        }
    };
    int first = row;
    valueRow(10, "Damping, sec:", txtDamping = edit("txtDamping", "", 32));
    valueRow(0, "Average, Hz:", cmbAverage = list("cmbAverage"));
    groupButtons(first, cmdWriteDamping = button("cmdWriteDamping", "W"),
                 cmdReadPriV_Info = button("cmdReadPriV_Info", "R"));
    first = row;
    valueRow(5, "Alarm state:", cmbAlarm = list("cmbAlarm"));
    valueRow(11, "Sec. Var. Unit:", cmbSecVarUnit = list("cmbSecVarUnit"));
    groupButtons(first, cmdWriteAlarm_SecVar = button("cmdWriteAlarm_SecVar", "W"),
                 cmdReadAlarm = button("cmdReadAlarm", "R"));
    first = row;
    // The field's limit matches the 8 characters of a HART tag. The description gets no such limit
    // here; takeTagDescriptorDate converts it for the write.
    valueRow(7, "Tag:", txtTag = edit("txtTag", "GENERAL", 8));
    valueRow(8, "Description:", txtDescription = edit("txtDescription", " "));
    grid->addWidget(label(14, "year"), row, kValue);
    grid->addWidget(label(13, "month"), row, 2);
    grid->addWidget(label(12, "day"), row++, 3);
    grid->addWidget(label(9, "Date:"), row, kLabel);
    // The captions above give the meaning: txtVv is the year, txtKk the month and txtPv the day.
    // On the screen the year comes first, while the date bytes run day, month, year.
    grid->addWidget(txtVv = edit("txtVv"), row, kValue);
    grid->addWidget(txtKk = edit("txtKk"), row, 2);
    grid->addWidget(txtPv = edit("txtPv"), row, 3);
    grid->addWidget(cmdSetDate = button("cmdSetDate", "S&et current date"), row++, 4);
    groupButtons(first, cmdWriteTDD = button("cmdWriteTDD", "W"), cmdReadTDD = button("cmdReadTDD", "R"));
    first = row;
    valueRow(6, "Message:", txtMessage = edit("txtMessage", "", 32));
    groupButtons(first, WriteMessage = button("WriteMessage", "W"),
                 cmdReadMessage = button("cmdReadMessage", "R"));

    grid->addWidget(label(15, "Place:"), row, kLabel);
    cmbCustomer = list("cmbCustomer");
    cmbCustomer->setEditable(true);
    cmbCustomer->setInsertPolicy(QComboBox::InsertAlphabetically);
    grid->addWidget(cmbCustomer, row, kValue, 1, 4);
    grid->addWidget(label(18, "&Add"), row, kWrite);
    grid->addWidget(label(19, "D&elete"), row++, kRead);
    grid->addWidget(label(16, "User:"), row, kLabel);
    grid->addWidget(txtOrderNo = edit("txtOrderNo"), row, kValue, 1, 4);
    grid->addWidget(cmdAddA = button("cmdAddA", "+"), row, kWrite);
    grid->addWidget(cmdPoiA = button("cmdPoiA", "-"), row++, kRead);
    // A label's mnemonic acts through its buddy, so the underlined letters of the two headings
    // reach the "+" and "-" buttons, which have none of their own.
    lblCap[18]->setBuddy(cmdAddA);
    lblCap[19]->setBuddy(cmdPoiA);
    grid->addWidget(label(17, "Note:"), row, kLabel);
    grid->addWidget(txtNotes = edit("txtNotes"), row++, kValue, 1, 4);

    grid->addWidget(label(25, "Response"), row, kLabel);
    txtResponse = edit("txtResponse", "-");
    txtResponse->setReadOnly(true);
    SetBackColor(*txtResponse, ButtonFace);
    grid->addWidget(txtResponse, row, kValue, 1, 4);
    grid->addWidget(cmdGoStartW = button("cmdGoStartW", "Close"), row++, kWrite, 1, 2);

    // Below the designed height: seen when the window is enlarged.
    grid->addWidget(label(20, "Write Protect: "), row, kLabel);
    grid->addWidget(cmbWriteProtect = list("cmbWriteProtect"), row, kValue, 1, 4);
    grid->addWidget(cmdWriteProtect = button("cmdWriteProtect", "W"), row++, kWrite);
    grid->addWidget(label(1, "LED current (%):"), row, kLabel);
    grid->addWidget(txtLedCurrent = edit("txtLedCurrent", "", 32), row, kValue, 1, 4);
    grid->addWidget(cmdWriteAverageAndLEDc = button("cmdWriteAverageAndLEDc", "W"), row++, kWrite);
    grid->addWidget(label(39, "Meas.value"), row, kLabel);
    txtPresentPre = edit("txtPresentPre", "-");
    txtPresentPre->setAlignment(Qt::AlignCenter);
    txtPreUnit = edit("txtPreUnit", "-");
    for (QLineEdit* e : {txtPresentPre, txtPreUnit}) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, ToQColor(Palette::Black));
        p.setColor(QPalette::Text, ToQColor(Palette::Cyan));
        e->setPalette(p);
    }
    grid->addWidget(txtPresentPre, row, kValue, 1, 2);
    grid->addWidget(txtPreUnit, row, 3);
    grid->addWidget(cmdMeasure = button("cmdMeasure", "Measure"), row++, 4);
    grid->addWidget(cmdSetLowerR = button("cmdSetLowerR", "Set Lower Range value=Meas.value"), row, kValue, 1,
                    2);
    grid->addWidget(cmdSetUpperR = button("cmdSetUpperR", "Set Upper Range value=Meas.value"), row++, 3, 1,
                    2);
    grid->addWidget(
        cmdTervikControls = button("cmdTervikControls", "  Device specific controls for Tervik transmitters"),
        row++, kValue, 1, 4);

    // The right column; the offline frame lies over the column headings and the two transfer
    // buttons.
    auto* column = new QVBoxLayout;
    cmdReadAll = button("cmdReadAll", "Upload settings from transmitter");
    cmdSend1 = button("cmdSend1", "Download settings to transmitter");
    // Created after the two transfer buttons, so it stacks above them. Sharing their three grid
    // rows, it covers both once hideOfflineControls shows it.
    fraOff_Line = new QGroupBox("    Offline   ", this);
    fraOff_Line->setObjectName("fraOff_Line");
    fraOff_Line->hide();
    SetBackColor(*fraOff_Line, White);  // opaque: it hides the buttons beneath
    auto* transfers = new QGridLayout;
    transfers->addWidget(cmdReadAll, 0, 0);
    transfers->addWidget(cmdSend1, 2, 0);
    transfers->addWidget(fraOff_Line, 0, 0, 3, 1);
    column->addLayout(transfers);
    column->addWidget(cmdInfo = button("cmdInfo", "&Transmitter Info"));
    column->addWidget(cmdPrint = button("cmdPrint", "&Print Configuration"));
    auto* open = new QHBoxLayout;
    open->addWidget(cmdLuelevy = button("cmdLuelevy", "Open settings from file..."));
    auto* openPicture = new PictureView([](QPainter& p) { picture::Pc(p, {10, 5, 80, 50}); }, this);
    openPicture->setObjectName("picOpen");
    openPicture->setFixedSize(40, 24);
    open->addWidget(openPicture);
    column->addLayout(open);
    column->addWidget(cmdSave = button("cmdSave", "Sa&ve settings to file..."));
    column->addStretch(1);
    auto* logo = new PictureView([](QPainter& p) { picture::Logo(p, {0, 0, 100, 60}); }, this);
    logo->setObjectName("picLogo");
    logo->setMinimumSize(160, 96);
    column->addWidget(logo);

    auto* side = new PictureView([](QPainter& p) { picture::Transmitter(p, {20, 0, 60, 60}); }, this);
    side->setObjectName("picTransmitter");
    side->setFixedWidth(60);

    auto* root = new QHBoxLayout(this);
    root->addWidget(side);
    root->addLayout(grid, 1);
    root->addSpacing(12);
    root->addLayout(column);
    // The two transfer buttons keep apart as the column's other buttons do: a row of that height
    // between them (a grid with a control across its rows sets them edge to edge).
    transfers->setVerticalSpacing(0);
    // The column must already belong to the root layout here. A box layout without a spacing of
    // its own takes it from its parent and reports -1 while it has none.
    transfers->setRowMinimumHeight(1, column->spacing());

    // The date and damping boxes share one rule for number keys. It limits typing, not the
    // content, so the writes still check the text before they use it.
    for (QLineEdit* e : {txtDamping, txtPv, txtKk, txtVv, txtPresentPre})
        InstallKeyFilter(*e, KeyRule::CheckNumKey, ctx_.state());
    txtDamping->installEventFilter(this);
}

void frmUniConfig::connectHandlers() {
    const auto onClick = [this](QPushButton* b, void (frmUniConfig::*handler)()) {
        connect(b, &QPushButton::clicked, this, handler);
    };
    onClick(cmdReadAll, &frmUniConfig::cmdReadAll_Click);
    onClick(cmdReadPriV_Info, &frmUniConfig::cmdReadPriV_Info_Click);
    onClick(cmdReadAlarm, &frmUniConfig::cmdReadAlarm_Click);
    onClick(cmdReadTDD, &frmUniConfig::cmdReadTDD_Click);
    onClick(cmdReadMessage, &frmUniConfig::cmdReadMessage_Click);
    onClick(cmdWriteAlarm_SecVar, &frmUniConfig::cmdWriteAlarm_SecVar_Click);
    onClick(cmdWriteAverageAndLEDc, &frmUniConfig::cmdWriteAverageAndLEDc_Click);
    onClick(cmdWriteDamping, &frmUniConfig::cmdWriteDamping_Click);
    onClick(cmdWriteTDD, &frmUniConfig::cmdWriteTDD_Click);
    onClick(WriteMessage, &frmUniConfig::WriteMessage_Click);
    onClick(cmdSetDate, &frmUniConfig::cmdSetDate_Click);
    onClick(cmdSend1, &frmUniConfig::cmdSend1_Click);

    // The fields mark what the user (or the window itself) changed and has not written.
    connect(txtDamping, &QLineEdit::textChanged, this, [this] { SetBackColor(*txtDamping, ColorBusy); });
    for (QLineEdit* field : {txtTag, txtDescription, txtMessage})
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            stopMeasuring();
            SetBackColor(*field, ColorBusy);
        });
    for (QLineEdit* field : {txtPv, txtKk, txtVv})
        connect(field, &QLineEdit::textChanged, this, [this] {
            stopMeasuring();
            for (QLineEdit* date : {txtPv, txtKk, txtVv}) SetBackColor(*date, ColorBusy);
        });
    connect(cmbAlarm, &QComboBox::currentIndexChanged, this, [this] {
        stopMeasuring();
        SetBackColor(*cmbAlarm, ColorBusy);
    });
    connect(cmbSecVarUnit, &QComboBox::currentIndexChanged, this,
            [this] { SetBackColor(*cmbSecVarUnit, ColorBusy); });
    // Only the user's pick marks the averaging: the window refills and selects it on every display.
    connect(cmbAverage, &QComboBox::activated, this, [this] { SetBackColor(*cmbAverage, ColorBusy); });
    connect(cmbCustomer, &QComboBox::editTextChanged, this, [this] { stopMeasuring(); });
    for (QLineEdit* field : {txtOrderNo, txtNotes})
        connect(field, &QLineEdit::textChanged, this, [this] { stopMeasuring(); });
}

// A mere click into the damping field marks it, before any change of text. The event is passed on,
// so the click still places the cursor.
bool frmUniConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtDamping && event->type() == QEvent::MouseButtonPress)
        SetBackColor(*txtDamping, ColorBusy);
    return platform::Form::eventFilter(watched, event);
}

void frmUniConfig::mousePressEvent(QMouseEvent* event) {
    // Ends a measurement but leaves the last value on the screen, unlike stopMeasuring, which puts
    // dashes there.
    Measuring = 0;
    platform::Form::mousePressEvent(event);
}

void frmUniConfig::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
    // UniMsg is empty until this has run, so Form_Load calls DispLang before anything that may
    // show a message.
    for (int i = 0; i < kMessages; ++i) UniMsg[std::size_t(i)] = ctx_.text(kFirstMessage + i);
}

// Takes away the transfers that need a transmitter. The three lists stay visible but locked, so
// the values of a file can still be read from them.
void frmUniConfig::hideOfflineControls() {
    for (QPushButton* b : {cmdWriteDamping, cmdWriteAlarm_SecVar, cmdWriteProtect, cmdWriteTDD, WriteMessage,
                           cmdSetDate, cmdReadPriV_Info, cmdReadTDD, cmdReadMessage})
        b->hide();
    for (QComboBox* c : {cmbAlarm, cmbSecVarUnit, cmbWriteProtect}) c->setEnabled(false);
    fraOff_Line->show();
}

// Prepares the lists before any value is shown, because selecting an entry needs the entries to be
// there. Values then come from one of two sources: with a transmitter and no opened file from an
// upload, otherwise from what the program already holds. Config_nayttoon shows the result in both
// cases, and the window is shown last.
void frmUniConfig::Form_Load() {
    ProgramState& state = ctx_.state();
    DispLang();
    cmdPrint->hide();
    cmdSetLowerR->setEnabled(false);
    cmdSetUpperR->setEnabled(false);
    if (state.OfflineMode == 1) hideOfflineControls();
    setResponse("-");
    Fill(*cmbWriteProtect, {"OFF", "ON"});
    Select(*cmbWriteProtect, ctx_.live().PrimaryOutputInfo.WriteProtectCode);
    Fill(*cmbAverage, AverageEntries(true, int(kAverageCycles.size())));
    readPlaces();
    repaint();
    if (state.OfflineMode == 0)
        for (QWidget* w :
             std::initializer_list<QWidget*>{cmbWriteProtect, cmdUserFunc, cmbAlarm, cmbSecVarUnit})
            w->setEnabled(true);
    // The entry's position is the alarm code itself: 0 is the high alarm current and 1 the low
    // one. A changed order would change what the write sends.
    Fill(*cmbAlarm, {"Hi 22 mA", "Lo 3.7 mA"});
    Fill(*cmbSecVarUnit, {"°C", "°F"});
    // Stays true offline and with an opened file; an upload alone clears it. It decides whether
    // the response line names the configuration file.
    bool fromFile = true;
    if (state.OfflineMode != 0) {
        hideOfflineControls();
        Select(*cmbWriteProtect, ctx_.live().PrimaryOutputInfo.WriteProtectCode);
    } else {
        fraOff_Line->hide();
        if (state.ConfigFromFile == 0) {
            frmWait& wait = showBusyWindow();
            upload();
            wait.setGauge(0);
            setResponse(UniMsg[kReady]);
            fromFile = false;
        }
    }
    if (fromFile) setResponse(UniMsg[kFromFile] + ctx_.image().ConfigFileName + " ' .");
    SetBackColor(*txtResponse, ColorBusy);
    Config_nayttoon();
    hideBusyWindow();
    repaint();
    show();
}

// ---- upload and display ------------------------------------------------------------------

void frmUniConfig::Tyhjenna() {
    ClearDeviceInformation(ctx_);
    for (int i = 32; i <= 35; ++i) lblCap[std::size_t(i)]->clear();
    for (QLineEdit* e : {txtDamping, txtMessage, txtTag, txtDescription, txtPv, txtKk, txtVv}) e->clear();
    repaint();
}

frmWait& frmUniConfig::busyWindow() {
    return *ctx_.windows().load<frmWait>();
}

frmWait& frmUniConfig::showBusyWindow() {
    ShowBusyWindow(ctx_.windows());
    return busyWindow();
}

void frmUniConfig::busyStep(int& counter, int steps) {
    // The counter belongs to the caller, so each transfer starts its own from 0. Step 3 of 8 sets
    // the gauge to 37.5 percent and, being odd, shows the receive arrow; step 4 sets 50 percent
    // and hides it.
    ++counter;
    frmWait& wait = busyWindow();
    wait.setGauge(100.0 * counter / steps);
    wait.setReceiveArrow(counter % 2 == 1);
    wait.refresh();
}

void frmUniConfig::hideBusyWindow() {
    HideBusyWindow(ctx_.windows());
}

void frmUniConfig::showDamping() {
    // The reads show the damping through DampingTenthsText, whereas showValues uses
    // DampingFullText, so one value can appear in two forms. The white comes second, since a
    // changed text has just marked the field.
    txtDamping->setText(
        DampingTenthsText(ctx_.live().PrimaryOutputInfo.DampingValue, ctx_.locale().decimalSeparator));
    SetBackColor(*txtDamping, White);
}

HartResult frmUniConfig::readPrimaryOutput() {
    const HartResult r = ctx_.comm().haCommand(15);
    // A failed read leaves the field as the caller prepared it: emptied and in the reading colour
    // for the R button.
    if (r == hart::SUCCESS) showDamping();
    return r;
}

void frmUniConfig::showTagDescriptorDate() {
    const HartTextInfo& text = ctx_.live().HartTextInfo;
    txtTag->setText(Shown(text.Tag));
    txtDescription->setText(Shown(text.Descriptor));
    // Hadate holds day, month and year since 1900. A year byte of 124 is shown as 2024. No colour
    // is set here, so a text that changes stays marked unless the caller turns it white.
    txtPv->setText(QString::number(text.Hadate[0]));
    txtKk->setText(QString::number(text.Hadate[1]));
    txtVv->setText(QString::number(YearFromByte(text.Hadate[2])));
}

void frmUniConfig::showSecondaryUnit() {
    // Code 32 gives index 0, °C, and code 33 index 1, °F.
    Select(*cmbSecVarUnit, ctx_.live().DynamicVariables.SVUnitsCode - kCelsius);
    SetBackColor(*cmbSecVarUnit, White);
}

void frmUniConfig::readSecondaryUnit() {
    // Without success neither the selection nor the colour changes, so a list put into the reading
    // colour keeps it as the sign of a failed read.
    if (ReadSecondaryUnit(ctx_) == hart::SUCCESS) showSecondaryUnit();
}

void frmUniConfig::showReadTagDescriptorDate() {
    showTagDescriptorDate();
    for (QLineEdit* e : {txtTag, txtDescription, txtPv, txtKk, txtVv}) SetBackColor(*e, White);
}

void frmUniConfig::readTagDescriptorDate() {
    if (ctx_.comm().haCommand(13) == hart::SUCCESS) showReadTagDescriptorDate();
}

// ReadBasicConfiguration runs the reads and calls the lambda with each result, so the fields fill
// while the upload goes on. The lambda handles success and failure, because the gauge has to
// advance in both cases. Most fields are left empty when their read fails, having been cleared by
// Tyhjenna.
void frmUniConfig::Read_UniConf() {
    int step = 0;
    frmWait& wait = busyWindow();
    wait.setSendArrow(false);
    wait.setReceiveArrow(false);
    wait.refresh();
    // Each read fills its fields; the response line tells the step done (the first before its
    // busy step, the others after theirs).
    const auto shown = [this, &step](BasicRead read, HartResult r) {
        const bool ok = r == hart::SUCCESS;
        std::optional<int> after;
        switch (read) {
            case BasicRead::PrimaryOutput:
                if (ok) showDamping();
                setResponse(UniMsg[kAfter15]);
                break;
            case BasicRead::Identity:
                after = kAfter0;
                break;
            case BasicRead::SecondaryUnit:
                if (ok) showSecondaryUnit();
                after = kAfter3;
                break;
            case BasicRead::Message:
                // Unlike the other fields, the message turns white after a failed read too, and is
                // then empty.
                txtMessage->setText(ok ? Shown(ctx_.live().HartTextInfo.Message) : QString());
                SetBackColor(*txtMessage, White);
                after = kAfter12;
                break;
            case BasicRead::TagDescriptorDate:
                if (ok) showReadTagDescriptorDate();
                after = kAfter13;
                break;
            case BasicRead::SensorInfo:
                after = kAfter14;
                break;
            case BasicRead::AveragingAndLed:
                break;
        }
        busyStep(step, kUploadSteps);
        if (after) setResponse(UniMsg[std::size_t(*after)]);
    };
    // The value is replaced only when the reads settled it. -1 means that the transmitter takes
    // the short averaging list, which showValues then fills in.
    if (const std::optional<std::int16_t> shortList = ReadBasicConfiguration(ctx_, shown))
        ShortAverageList = *shortList;
    hideBusyWindow();
}

void frmUniConfig::showSensorLimits() {
    const SensorInfo& s = ctx_.live().SensorInfo;
    const QChar sep = ctx_.locale().decimalSeparator;
    const auto shown = [&](float value) {
        // Both limits go along with each value, so that the lower limit, the upper limit and the
        // smallest span are all formatted for the same range.
        return SpanText(value, s.LowerSensorLimit, s.UpperSensorLimit, sep);
    };
    lblCap[33]->setText(shown(s.UpperSensorLimit));
    lblCap[32]->setText(shown(s.LowerSensorLimit));
    lblCap[34]->setText(shown(s.SensorMinSpan));
}

void frmUniConfig::upload() {
    stopMeasuring();
    // Cleared before the reads: from here on the values are the transmitter's, and Config_nayttoon
    // picks its source by this flag.
    ctx_.state().ConfigFromFile = 0;
    Tyhjenna();
    // Opened ahead of the first read, so that stopped() below can tell whether the link was lost
    // during any of them.
    const LinkSequence sequence(ctx_);
    Read_UniConf();
    LiveDeviceData& live = ctx_.live();
    // The unit comes from the range unit code, which the primary output read brings. It is
    // therefore looked up after the reads and not together with the other sensor data.
    const QString unit = HartUnitText(live.PrimaryOutputInfo.RangeUnitsCode);
    live.SensorInfo.SenUnit = platform::UnicodeToAnsi(unit);
    lblCap[35]->setText(unit);
    Select(*cmbAverage, AverageIndexFor(ctx_.image().Values.MeasCycles));
    showSensorLimits();
    // Repeats what a good read has already shown. Setting an equal text fires no change signal, so
    // the white from that read survives.
    showTagDescriptorDate();
    if (sequence.stopped()) {
        setResponse(LostLinkText() + " The values could not all be read.");
        SetBackColor(*txtResponse, ColorBusy);
    } else {
        setResponse(UniMsg[kReady]);
        SetBackColor(*txtResponse, ButtonFace);
    }
    hideBusyWindow();
}

void frmUniConfig::Config_nayttoon() {
    const ProgramState& state = ctx_.state();
    // An opened configuration file shows its own values, not the last transmitter's.
    showValues(state.ConfigFromFile != 0 ? FileBasicValues(ctx_.image().CfgFileValues)
                                         : LiveBasicValues(ctx_.live(), ctx_.image()));
}

void frmUniConfig::showValues(const BasicValues& v) {
    ProgramState& state = ctx_.state();
    txtDamping->setText(DampingFullText(v.DampingValue));
    txtMessage->setText(v.Message);
    txtTag->setText(v.Tag);
    txtDescription->setText(v.Descriptor);
    txtPv->setText(QString::number(v.Hadate[0]));
    txtKk->setText(QString::number(v.Hadate[1]));
    txtVv->setText(QString::number(YearFromByte(v.Hadate[2])));
    // Any other unit code leaves the unit text known before. If that is not in the list either,
    // findText gives -1 and the selection stays.
    if (v.SVUnitsCode == kCelsius) state.TempUnitText = "°C";
    if (v.SVUnitsCode == kFahrenheit) state.TempUnitText = "°F";
    if (const int unit = cmbSecVarUnit->findText(state.TempUnitText); unit >= 0)
        cmbSecVarUnit->setCurrentIndex(unit);
    Select(*cmbAlarm, v.AlarmSelectCode);
    // Place, user and note come from the program state and not from the values passed in, so they
    // look the same for a transmitter and for a file.
    cmbCustomer->setEditText(state.Place);
    txtOrderNo->setText(state.UserName);
    txtNotes->setText(state.Note);
    Select(*cmbWriteProtect, v.WriteProtectCode);
    SetBackColor(*cmbWriteProtect, White);
    // The list is refilled before the selection, because its length depends on the transmitter.
    // The short list is shown for information and locked.
    Fill(*cmbAverage,
         AverageEntries(false, ShortAverageList == -1 ? kShortAverageEntries : int(kAverageCycles.size())));
    Select(*cmbAverage, AverageIndexFor(v.MeasCycles));
    if (ShortAverageList == -1) cmbAverage->setEnabled(false);
}

void frmUniConfig::stopMeasuring() {
    Measuring = 0;
    txtPreUnit->setText("-");
    txtPresentPre->setText("-");
}

void frmUniConfig::setResponse(const QString& text) {
    txtResponse->setText(text);
    // Painted at once, because the link calls that follow keep the event loop from doing it;
    // progress texts would otherwise be overwritten unseen.
    txtResponse->repaint();
}

void frmUniConfig::endRead(const QString& response) {
    setResponse(response);
    SetBackColor(*txtResponse, ColorResponseIdle);
}

void frmUniConfig::cmdReadAll_Click() {
    upload();
}

// ---- single reads --------------------------------------------------------------------------

void frmUniConfig::cmdReadPriV_Info_Click() {
    SetBackColor(*txtResponse, ColorBusy);
    showBusyWindow();
    int step = 0;
    busyStep(step, kReadButtonSteps);
    txtDamping->clear();
    // The colour follows the clear, since clearing a filled field has just marked it as changed.
    SetBackColor(*txtDamping, ColorReading);
    SetBackColor(*cmbAverage, ColorReading);
    if (readPrimaryOutput() == hart::SUCCESS) {
        std::int16_t& function = ctx_.live().PrimaryOutputInfo.TransferFunctionCode;
        // Transfer function codes above 1 are reduced to 0 in the live data, so a code of 4
        // becomes 0. A failed read leaves the stored code alone.
        if (function > 1) function = 0;
    }
    busyStep(step, kReadButtonSteps);
    // A failed averaging read gives no value: the list then keeps its selection and the reading
    // colour.
    if (const std::optional<int> cycles = ReadAveraging(ctx_)) {
        Select(*cmbAverage, AverageIndexFor(*cycles));
        SetBackColor(*cmbAverage, White);
    }
    hideBusyWindow();
    endRead("-");
}

void frmUniConfig::cmdReadAlarm_Click() {
    SetBackColor(*txtResponse, ColorBusy);
    showBusyWindow();
    int step = 0;
    busyStep(step, kReadButtonSteps);
    SetBackColor(*cmbAlarm, ColorReading);
    SetBackColor(*cmbSecVarUnit, ColorReading);
    PrimaryOutputInfo& out = ctx_.live().PrimaryOutputInfo;
    // The alarm code arrives with the same command as the damping. The damping field is not
    // refreshed here, although the live data now holds the new value.
    if (ctx_.comm().haCommand(15) == hart::SUCCESS) {
        if (out.TransferFunctionCode > 1) out.TransferFunctionCode = 0;
        Select(*cmbAlarm, out.AlarmSelectCode);
        SetBackColor(*cmbAlarm, White);
    }
    // The result is not looked at; the secondary unit is read next either way.
    ctx_.comm().haCommand(0);
    busyStep(step, kReadButtonSteps);
    readSecondaryUnit();
    hideBusyWindow();
    endRead("-");
}

void frmUniConfig::cmdReadTDD_Click() {
    // Emptied first, so a failed read leaves blank fields in the unwritten colour instead of the
    // old texts.
    for (QLineEdit* e : {txtDescription, txtTag, txtPv, txtKk, txtVv}) e->clear();
    SetBackColor(*txtResponse, ColorBusy);
    readTagDescriptorDate();
    endRead("-");
}

void frmUniConfig::cmdReadMessage_Click() {
    SetBackColor(*txtResponse, ColorBusy);
    txtMessage->clear();
    const bool ok = ctx_.comm().haCommand(12) == hart::SUCCESS;
    txtMessage->setText(ok ? Shown(ctx_.live().HartTextInfo.Message) : QString());
    SetBackColor(*txtMessage, White);
    setResponse(QString());
    SetBackColor(*txtResponse, ColorResponseIdle);
}

// ---- writes: each holds the window still, since its tries pause with window events running ----

void frmUniConfig::beginSingleWrite() {
    Measuring = 0;
    repaint();
}

void frmUniConfig::beginSingleWrite(const QString& response) {
    beginSingleWrite();
    SetBackColor(*txtResponse, ColorBusy);
    // Null and empty differ here: a null string keeps the present response text, an empty one
    // would clear it.
    if (!response.isNull()) setResponse(response);
}

void frmUniConfig::endSingleWrite() {
    endRead(QString());
}

void frmUniConfig::cmdWriteAlarm_SecVar_Click() {
    // A close meanwhile waits for the write's end (its tries pause with window events running).
    WriteSequence writes(ctx_, *this, "the alarm and temperature unit write");
    HoldWindow hold(*this);
    UnwrittenWrites unwritten;
    beginSingleWrite();
    QString failure;
    // A list without a selection has no code to send.
    if (TakesMakersCommands(ctx_.live()) && cmbAlarm->currentIndex() >= 0) {
        ctx_.live().PrimaryOutputInfo.AlarmSelectCode = std::int16_t(cmbAlarm->currentIndex());
        ctx_.live().DynamicVariables.SVUnitsCode =
            cmbSecVarUnit->currentIndex() == 1 ? kFahrenheit : kCelsius;
        const std::initializer_list<QWidget*> fields{cmbAlarm, cmbSecVarUnit};
        const HartResult r = WriteFields(
            ctx_, {.protectNote = UniMsg[kProtected]}, [this] { return ctx_.comm().haCommand(133); },
            *txtResponse, fields);
        failure = NotWritten(r, fields, "???: ");
        unwritten.note("the alarm and temperature unit", r);
    }
    // Reported on the path without a write as well, where the collection is empty. The window hold
    // is released before the write sequence ends, because locals are destroyed in reverse order.
    writes.notWritten(unwritten);
    endRead(failure);
}

void frmUniConfig::cmdWriteAverageAndLEDc_Click() {
    // A close meanwhile waits for the write's end (its tries pause with window events running).
    WriteSequence writes(ctx_, *this, "the averaging and LED current write");
    HoldWindow hold(*this);
    UnwrittenWrites unwritten;
    beginSingleWrite("Write Average and LED current value...");
    // Only the LED current is sent here; averaging goes out with the damping. Text that is no
    // number turns into "?", and a number that LedCurrentToWrite refuses sends nothing.
    const std::optional<double> typed = TypedNumber(txtLedCurrent->text(), ctx_.locale().decimalSeparator);
    QString failure;
    if (!typed) {
        txtLedCurrent->setText("?");
    } else if (const std::optional<std::int16_t> percent = LedCurrentToWrite(*typed)) {
        ctx_.image().Values.LedCurrent = *percent;
        const HartResult r = WriteFields(ctx_, {.protectNote = kLedProtectNote, .failureText = "???: "},
                                         [this, p = *percent] { return WriteLedCurrent(ctx_, p); },
                                         *txtResponse, {txtLedCurrent});
        failure = NotWritten(r, {txtLedCurrent}, "???: ");
        unwritten.note("the LED current", r);
    }
    writes.notWritten(unwritten);
    endRead(failure);
}

// Two separate writes under one button: first the damping, then the averaging. A damping that is
// no number or outside the limit is not sent, yet the averaging still goes. A failure other than
// write protection does not stop the second write either.
void frmUniConfig::cmdWriteDamping_Click() {
    // A close meanwhile waits for the write's end (its tries pause with window events running).
    WriteSequence writes(ctx_, *this, "the damping and averaging write");
    HoldWindow hold(*this);
    UnwrittenWrites unwritten;
    beginSingleWrite(".");
    QString failure;
    const std::optional<double> d = TypedNumber(txtDamping->text(), ctx_.locale().decimalSeparator);
    if (!d) {
        txtDamping->setText("?");
    } else if (DampingSendable(*d, kDampingLimitSingle)) {
        ctx_.live().PrimaryOutputInfo.DampingValue = float(*d);
        const HartResult r =
            WriteFields(ctx_, {.protectNote = UniMsg[kProtected], .failureText = "??? :"},
                        [this] { return ctx_.comm().haCommand(34); }, *txtResponse, {txtDamping});
        failure = NotWritten(r, {txtDamping}, "??? :");
        unwritten.note("the damping", r);
        // Write protection would refuse the averaging too, so the method ends here and spares the
        // user a second message box.
        if (r == hart::IN_WRITE_PROTECT_MODE) return endSingleWrite();
    }
    setResponse("..");
    std::int16_t& cycles = ctx_.image().Values.MeasCycles;
    cycles = MeasCyclesForIndex(cmbAverage->currentIndex());
    // One try without a pause, where the damping uses the default tries. The lambda captures the
    // number itself and not the reference, so a later change to the image cannot alter what is
    // sent.
    const HartResult r =
        WriteFields(ctx_, {.tries = 1, .pauseAfterFailure = false, .protectNote = UniMsg[kProtected]},
                    [this, cycles] { return WriteAveraging(ctx_, cycles); }, *txtResponse, {cmbAverage});
    const QString averaging = NotWritten(r, {cmbAverage}, "Averaging not written: ");
    unwritten.note("the averaging", r);
    writes.notWritten(unwritten);
    // Two failures are joined with a space. With one or none, an empty part adds nothing, so no
    // stray space appears.
    endRead(failure.isEmpty() || averaging.isEmpty() ? failure + averaging : failure + " " + averaging);
}

bool frmUniConfig::takeTagDescriptorDate() {
    HartTextInfo& text = ctx_.live().HartTextInfo;
    // Tag and description enter the live data even when the date is refused afterwards; the date
    // bytes change all together or not at all. False tells the caller not to send, since the three
    // parts share one command.
    text.Tag = TagForWrite(txtTag->text());
    text.Descriptor = DescriptorForWrite(txtDescription->text());
    const QDate today = ctx_.clock().wallClock().date();
    // An empty box means today, filled in one by one: with just the day empty, today's day joins
    // the month and year typed.
    if (txtPv->text().isEmpty()) txtPv->setText(Today(today.day()));
    if (txtKk->text().isEmpty()) txtKk->setText(Today(today.month()));
    if (txtVv->text().isEmpty()) txtVv->setText(Today(today.year()));
    const QChar sep = ctx_.locale().decimalSeparator;
    // A box that holds no date byte is marked instead of being narrowed into one.
    const std::optional<std::uint8_t> bytes[] = {DateByte(txtPv->text(), sep, 0, 255, 0),
                                                 DateByte(txtKk->text(), sep, 0, 255, 0),
                                                 DateByte(txtVv->text(), sep, kYearMin, kYearMax, kYearMin)};
    QLineEdit* const boxes[] = {txtPv, txtKk, txtVv};
    bool all = true;
    for (std::size_t i = 0; i < 3; ++i) {
        if (bytes[i]) continue;
        all = false;
        boxes[i]->setText("?");
        SetBackColor(*boxes[i], ColorBusy);
    }
    if (!all) return false;
    for (std::size_t i = 0; i < 3; ++i) text.Hadate[i] = *bytes[i];
    return true;
}

void frmUniConfig::cmdWriteTDD_Click() {
    // A close meanwhile waits for the write's end (its tries pause with window events running).
    WriteSequence writes(ctx_, *this, "the tag, descriptor and date write");
    HoldWindow hold(*this);
    UnwrittenWrites unwritten;
    // The null string keeps the present response text; just the colour tells that the write has
    // begun.
    beginSingleWrite(QString());
    QString failure;
    if (takeTagDescriptorDate()) {
        const std::initializer_list<QWidget*> fields{txtTag, txtDescription, txtPv, txtKk, txtVv};
        const HartResult r = WriteFields(
            ctx_, {.protectNote = UniMsg[kProtected], .failureText = "???: "},
            [this] { return ctx_.comm().haCommand(18); }, *txtResponse, fields);
        failure = NotWritten(r, fields, "???: ");
        unwritten.note("the tag, descriptor and date", r);
    }
    writes.notWritten(unwritten);
    endRead(failure);
}

void frmUniConfig::WriteMessage_Click() {
    // A close meanwhile waits for the write's end (its tries pause with window events running).
    WriteSequence writes(ctx_, *this, "the message write");
    HoldWindow hold(*this);
    UnwrittenWrites unwritten;
    beginSingleWrite(".");
    // Nothing is checked here: the field is limited to 32 characters, and an empty message is sent
    // as well, which is how one is erased.
    ctx_.live().HartTextInfo.Message = MessageForWrite(txtMessage->text());
    const HartResult r =
        WriteFields(ctx_, {.protectNote = UniMsg[kProtected]}, [this] { return ctx_.comm().haCommand(17); },
                    *txtResponse, {txtMessage});
    unwritten.note("the message", r);
    writes.notWritten(unwritten);
    endRead(NotWritten(r, {txtMessage}, "???: "));
}

// Fills the boxes from the computer's clock but sends nothing. The change handlers mark them as
// unwritten until the W button sends them.
void frmUniConfig::cmdSetDate_Click() {
    const QDate today = ctx_.clock().wallClock().date();
    txtPv->setText(Today(today.day()));
    txtKk->setText(Today(today.month()));
    txtVv->setText(Today(today.year()));
    stopMeasuring();
}

// Sends the settings group by group, notes each result and goes on after a failure, so that one
// refused value does not hold back the rest. It then uploads everything again and colours the
// fields by comparing what came back with what was sent.
void frmUniConfig::cmdSend1_Click() {
    // A close meanwhile waits for the writes' end.
    WriteSequence writes(ctx_, *this, "the write of all settings");
    HoldWindow hold(*this);
    const LinkSequence sequence(ctx_);
    UnwrittenWrites unwritten;
    LiveDeviceData& live = ctx_.live();
    const bool makers = TakesMakersCommands(live);
    Sent sent;
    stopMeasuring();
    setResponse(UniMsg[kAfter13]);
    SetBackColor(*txtDamping, WindowBackground);
    setResponse(QString());
    const std::optional<double> d = TypedNumber(txtDamping->text(), ctx_.locale().decimalSeparator);
    // A damping that is no number is marked and left out; the other settings are still written.
    // The colour comes after the text, as the change handler sets one too.
    if (!d) {
        txtDamping->setText("?");
        SetBackColor(*txtDamping, ColorBusy);
        setResponse("?:");
    }
    frmWait& wait = showBusyWindow();
    int step = 0;
    busyStep(step, kUploadSteps);
    wait.setSendArrow(true);

    // A single try without a pause, so that a refused group does not slow the whole run. The later
    // writes keep the default tries.
    const auto once = [this](const std::function<HartResult()>& send,
                             std::initializer_list<QWidget*> fields) {
        return WriteFields(ctx_, {.tries = 1, .pauseAfterFailure = false}, send, *txtResponse, fields);
    };
    if (makers && cmbAlarm->currentIndex() >= 0) {
        live.PrimaryOutputInfo.AlarmSelectCode = std::int16_t(cmbAlarm->currentIndex());
        live.DynamicVariables.SVUnitsCode = cmbSecVarUnit->currentIndex() == 1 ? kFahrenheit : kCelsius;
        // Copied from the live data before the command goes, since the upload at the end
        // overwrites that data.
        sent.alarm = live.PrimaryOutputInfo.AlarmSelectCode;
        sent.svUnit = live.DynamicVariables.SVUnitsCode;
        unwritten.note("the alarm and temperature unit",
                       once([this] { return ctx_.comm().haCommand(133); }, {cmbAlarm, cmbSecVarUnit}));
    }
    setResponse(UniMsg[kWriting1]);
    busyStep(step, kUploadSteps);
    wait.setSendArrow(false);
    // The image keeps the value for the program, while the local constant is what the lambda
    // captures and sends.
    const std::int16_t cycles = ctx_.image().Values.MeasCycles =
        MeasCyclesForIndex(cmbAverage->currentIndex());
    unwritten.note("the averaging",
                   once([this, cycles] { return WriteAveraging(ctx_, cycles); }, {cmbAverage}));
    if (cmbWriteProtect->currentIndex() >= 0) {
        // The code is kept in the live data for any transmitter, but the command goes only to one
        // that takes the maker's commands. It is sent directly, without WriteFields, so the
        // colours and response texts are set by hand here.
        live.PrimaryOutputInfo.WriteProtectCode = std::int16_t(cmbWriteProtect->currentIndex());
        if (makers) {
            SetBackColor(*cmbWriteProtect, ColorBusy);
            const HartResult r = ctx_.comm().haCommand(149);
            unwritten.note("the write protection", r);
            if (r == hart::SUCCESS) {
                setResponse("OK");
                SetBackColor(*txtResponse, ColorWritten);
                SetBackColor(*cmbWriteProtect, ColorWritten);
            } else {
                setResponse("Error n:o 149 ");
            }
        }
    }
    if (d && DampingSendable(*d, kDampingLimitAll)) {
        // Narrowed to float before it is stored, because the read-back compares for equality. A
        // typed 0.1 as a double would differ from the float 0.1 that the transmitter returns.
        sent.damping = live.PrimaryOutputInfo.DampingValue = float(*d);
        unwritten.note("the damping",
                       WriteFields(ctx_, {.failureText = "?", .failureCode = false},
                                   [this] { return ctx_.comm().haCommand(34); }, *txtResponse, {txtDamping}));
    }
    setResponse(UniMsg[kWriting2]);
    busyStep(step, kUploadSteps);
    wait.setSendArrow(true);
    if (takeTagDescriptorDate()) {
        // Copies the whole text block, including a message that is still the earlier one. Only
        // tag, description and date of this copy are compared later; the message has its own copy.
        sent.tdd = live.HartTextInfo;
        const HartResult r = WriteFields(ctx_, {}, [this] { return ctx_.comm().haCommand(18); }, *txtResponse,
                                         {txtTag, txtDescription, txtPv, txtKk, txtVv});
        unwritten.note("the tag, descriptor and date", r);
        if (r == hart::SUCCESS) setResponse("Wait, new reading, status: 0");
    }
    busyStep(step, kUploadSteps);
    wait.setSendArrow(false);
    live.HartTextInfo.Message = MessageForWrite(txtMessage->text());
    sent.message = live.HartTextInfo.Message;
    const HartResult message =
        WriteFields(ctx_, {.pauseAfterFailure = false}, [this] { return ctx_.comm().haCommand(17); },
                    *txtResponse, {txtMessage});
    unwritten.note("the message", message);
    if (message == hart::SUCCESS) setResponse("?");
    // Reported before the link is checked, so the list of unwritten values is handed over on every
    // path that follows.
    writes.notWritten(unwritten);

    if (sequence.stopped()) {
        // An upload now could read nothing and would empty the fields: the typed values stay
        // for another try.
        setResponse(LostLinkText() + " Not written: " + unwritten.text() + ".");
        writes.notWritten(txtResponse->text());
        SetBackColor(*txtResponse, ColorBusy);
        wait.setSendArrow(false);
        hideBusyWindow();
        return;
    }
    // Refills the live data and the fields from the transmitter. What was typed is gone from the
    // screen after this, and just the copies in sent still tell what was asked for.
    upload();
    // The upload says so when it lost the link; values it did not read get no read-back colour.
    if (sequence.stopped()) {
        wait.setSendArrow(false);
        return;
    }
    // Read-back: white where the transmitter now holds what was sent, red where it does not; a
    // field whose value was not sent keeps the upload's colour.
    const PrimaryOutputInfo& out = live.PrimaryOutputInfo;
    const HartTextInfo& now = live.HartTextInfo;
    // An empty optional compares unequal to any value, which alone would paint an unsent field
    // red. The has_value argument keeps such a field out of the comparison.
    ColourByReadBack(*cmbAlarm, sent.alarm.has_value(), sent.alarm == out.AlarmSelectCode);
    ColourByReadBack(*cmbSecVarUnit, sent.svUnit.has_value(),
                     sent.svUnit == live.DynamicVariables.SVUnitsCode);
    ColourByReadBack(*txtDamping, sent.damping.has_value(), sent.damping == out.DampingValue);
    // The texts are compared in the form in which they were sent, so whatever TagForWrite and
    // DescriptorForWrite changed does not count as a difference. The date is compared byte by
    // byte: a wrong month turns just its own box red.
    if (sent.tdd) {
        ColourByReadBack(*txtTag, true, sent.tdd->Tag.view() == now.Tag.view());
        ColourByReadBack(*txtDescription, true, sent.tdd->Descriptor.view() == now.Descriptor.view());
        QLineEdit* const boxes[] = {txtPv, txtKk, txtVv};
        for (std::size_t i = 0; i < 3; ++i)
            ColourByReadBack(*boxes[i], true, sent.tdd->Hadate[i] == now.Hadate[i]);
    }
    ColourByReadBack(*txtMessage, sent.message.has_value(),
                     sent.message && sent.message->view() == now.Message.view());
    setResponse(UniMsg[kReady]);
    wait.setSendArrow(false);
    hideBusyWindow();
}
