/*
 * Runs the page that connects to a device, reads its log into the list and offers the file, erase
 * and firmware commands. Handlers leave device work to LinkThread by setting a command word in
 * Link, then call RefreshLogPage to redraw the controls. Frames the thread stores in the frame
 * queue are taken by LogPageTimer on the window's thread and become rows. SetupWindow must follow
 * the constructor, since it creates the thread and the port watch. The timer stops when
 * TimerHasWork finds nothing to follow, and WakeTimer starts it again.
 */
#include "logreader/windows/TFVLLogDialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "logreader/device/LinkThread.h"
#include "logreader/link/DeviceText.h"
#include "logreader/link/PortWatch.h"
#include "logreader/log/LogListModel.h"
#include "logreader/log/TimeHelpers.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/DialogUnits.h"
#include "logreader/windows/LogPageRules.h"
#include "logreader/windows/MainDialogTexts.h"
#include "logreader/windows/TFVLFWUpdateDialog.h"
#include "platform/WindowFit.h"
#include "platform/serial/PortList.h"

namespace {

// How long a read may go without a new frame before LogPageTimer ends it; HART is given more time
// than USB.
constexpr std::int64_t kUsbReadTimeoutMs = 4000;
constexpr std::int64_t kHartReadTimeoutMs = 10000;
constexpr std::int64_t kOnlineTimeoutMs = 3000;
// Without a watch on the port folders the list is looked at every fifth tick, about once a second.
constexpr int kPortListEveryTicks = 5;
constexpr int kFixedFuTextMax = 80;

template <class T>
T* Control(QWidget* parent, const char* id, const QRect& place) {
    auto* c = new T(parent);
    c->setObjectName(QLatin1String(id));
    c->setGeometry(place);
    return c;
}

template <class T>
T* Control(QWidget* parent, const char* id, const QString& text, const QRect& place) {
    auto* c = Control<T>(parent, id, place);
    c->setText(text);
    return c;
}

// Takes the geometry of the disabled edit box given as `over` and covers it, so the box serves as
// the gauge's place in the layout.
QProgressBar* MemoryGauge(QWidget* parent, const char* id, const QLineEdit& over) {
    auto* g = Control<QProgressBar>(parent, id, over.geometry());
    g->setRange(0, 100);
    g->setFormat(QStringLiteral("%p%"));
    g->setAlignment(Qt::AlignCenter);
    // The bar's colour through the palette: a style sheet would draw the gauge as a plain box.
    QPalette grey = g->palette();
    grey.setColor(QPalette::Highlight, QColor(128, 128, 128));
    g->setPalette(grey);
    g->raise();
    return g;
}

// The low byte comes first: 0x34 followed by 0x12 gives 0x1234. The byte at `at` + 1 must still
// lie inside the configuration.
std::uint16_t LittleEndian16(const std::array<std::uint8_t, kLoggingConfigSize>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// A leading number as the C library reads "%f": blanks first, then a float; the rest is not
// looked at.
std::optional<float> LeadingFloat(const QString& text) {
    // std::from_chars accepts neither leading blanks nor a plus sign, so both are removed first: "
    // +12.5 abc" gives 12.5.
    QByteArray bytes = text.left(kFixedFuTextMax).trimmed().toLatin1();
    if (bytes.startsWith('+')) bytes.remove(0, 1);
    float value = 0;
    const auto r = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // Covers a text that does not start with a number and a number too large for a float, such as
    // 1e99. Both give no value.
    if (r.ec != std::errc() || r.ptr == bytes.constData()) return std::nullopt;
    return value;
}

}  // namespace

// Builds and connects the controls and nothing more. The settings, the link thread and the port
// watch come in SetupWindow, and until then WakeTimer does not start the timer.
TFVLLogDialog::TFVLLogDialog(TFVLMainDialog& main, FerveloContext& context)
    : QWidget(&main),
      Rows(context.recordStore(), Link, *context.services().clock),
      main_(main),
      ctx_(context) {
    setObjectName(QStringLiteral("12000"));
    const DialogUnits du(font());

    PortCombo = Control<QComboBox>(this, "12319", du.rect(4, 4, 124, 12));
    HartRadio = Control<QRadioButton>(this, "12320", QStringLiteral("HART"), du.rect(132, 5, 34, 10));
    UsbRadio = Control<QRadioButton>(this, "12321", QStringLiteral("USB"), du.rect(168, 5, 30, 10));
    // The connection and range radio buttons share the page as parent. Without a group of their
    // own Qt would treat them as one set, and choosing a range would clear HART or USB.
    auto* connection = new QButtonGroup(this);
    connection->addButton(HartRadio);
    connection->addButton(UsbRadio);
    ConnectButton = Control<QPushButton>(this, "12323", QStringLiteral("Connect"), du.rect(202, 3, 50, 14));
    DeviceTextEdit = Control<QLineEdit>(this, "12322", du.rect(256, 4, 120, 12));
    DeviceTextEdit->setReadOnly(true);
    FirmwareButton =
        Control<QPushButton>(this, "12335", QStringLiteral("FW update"), du.rect(384, 3, 50, 14));
    LogoPlace = Control<QLineEdit>(this, "11004", du.rect(470, 2, 100, 32));
    LogoPlace->hide();

    EventsBox = Control<QCheckBox>(this, "12303", QStringLiteral("Events"), du.rect(4, 22, 38, 10));
    DataBox = Control<QCheckBox>(this, "12304", QStringLiteral("Data"), du.rect(44, 22, 32, 10));
    ViewLabel = Control<QLabel>(this, "ViewLabel", QStringLiteral("View"), du.rect(80, 22, 20, 10));
    ViewEventsBox = Control<QCheckBox>(this, "12305", QStringLiteral("Events"), du.rect(100, 22, 38, 10));
    ViewDataBox = Control<QCheckBox>(this, "12306", QStringLiteral("Data"), du.rect(140, 22, 32, 10));
    // The hidden controls lie in the same place as the memory gauges. They still exist, and
    // RefreshLogPage keeps setting them.
    for (QWidget* hidden : {static_cast<QWidget*>(ViewLabel), static_cast<QWidget*>(ViewEventsBox),
                            static_cast<QWidget*>(ViewDataBox)})
        hidden->hide();
    EventMemoryPlace = Control<QLineEdit>(this, "12331", du.rect(80, 22, 60, 10));
    DataMemoryPlace = Control<QLineEdit>(this, "12332", du.rect(144, 22, 60, 10));
    EventMemoryPlace->setEnabled(false);
    DataMemoryPlace->setEnabled(false);
    EventMemoryGauge = MemoryGauge(this, "12333", *EventMemoryPlace);
    DataMemoryGauge = MemoryGauge(this, "12334", *DataMemoryPlace);
    EraseEventsButton = Control<QPushButton>(this, "12302", du.rect(208, 23, 8, 8));
    RawButton = Control<QPushButton>(this, "12330", du.rect(220, 23, 8, 8));
    FixedFuEdit = Control<QLineEdit>(this, "101", du.rect(384, 22, 40, 12));
    FixedFuButton = Control<QPushButton>(this, "102", QStringLiteral("Fixed FU"), du.rect(428, 21, 40, 14));

    struct RangeRadioPlace {
        int mode;
        const char* id;
        const char* text;
        QRect place;
    };
    const RangeRadioPlace ranges[] = {
        {range::kLastMinute, "12307", "Last minute", du.rect(4, 38, 54, 10)},
        {range::kLastHour, "12308", "Last hour", du.rect(60, 38, 48, 10)},
        {range::kLastDay, "12309", "Last day", du.rect(110, 38, 44, 10)},
        {range::kLastMonth, "12310", "Last month", du.rect(156, 38, 52, 10)},
        {range::kAll, "12315", "All", du.rect(210, 38, 28, 10)},
        {range::kRuntimeFrom, "12311", "Runtime from", du.rect(4, 52, 58, 10)},
        {range::kDateFrom, "12313", "Date && time from (approx)", du.rect(150, 52, 104, 10)},
    };
    rangeGroup_ = new QButtonGroup(this);
    for (const RangeRadioPlace& r : ranges) {
        // The range mode is both the index in RangeRadio and the button's id in the group, so
        // idClicked hands SetReadRange the mode itself.
        RangeRadio[static_cast<std::size_t>(r.mode)] =
            Control<QRadioButton>(this, r.id, QString::fromLatin1(r.text), r.place);
        rangeGroup_->addButton(RangeRadio[static_cast<std::size_t>(r.mode)], r.mode);
    }
    RuntimeEdit = Control<QLineEdit>(this, "12312", du.rect(64, 50, 82, 12));
    DateEdit = Control<QLineEdit>(this, "12314", du.rect(256, 50, 92, 12));
    // A unit below "Fixed FU", which they would touch.
    ReadButton = Control<QPushButton>(this, "12318", QStringLiteral("Read"), du.rect(384, 37, 50, 14));
    FileButton = Control<QPushButton>(this, "12316", QStringLiteral("File.."), du.rect(438, 37, 50, 14));
    EraseDataButton =
        Control<QPushButton>(this, "12317", QStringLiteral("Erase data"), du.rect(384, 53, 50, 14));

    // The configuration group takes the right-hand side beside the list.
    List = Control<QTableView>(this, "12001", du.rect(4, 70, 376, 288));
    model_ = new LogListModel(Rows, this);
    List->setModel(model_);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->verticalHeader()->hide();
    List->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 2);
    List->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    List->setWordWrap(false);

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &TFVLLogDialog::LogPageTimer);
    connect(ConnectButton, &QPushButton::clicked, this, &TFVLLogDialog::ConnectClicked);
    connect(PortCombo, &QComboBox::activated, this, &TFVLLogDialog::PortChosen);
    connect(HartRadio, &QRadioButton::clicked, this, [this] { ConnectionChosen(false); });
    connect(UsbRadio, &QRadioButton::clicked, this, [this] { ConnectionChosen(true); });
    connect(EventsBox, &QCheckBox::clicked, this, &TFVLLogDialog::KindsChanged);
    connect(DataBox, &QCheckBox::clicked, this, &TFVLLogDialog::KindsChanged);
    const auto viewKinds = [this] {
        ViewKinds = static_cast<std::uint8_t>((ViewEventsBox->isChecked() ? 1 : 0) +
                                              (ViewDataBox->isChecked() ? 2 : 0));
        RefreshLogPage();
    };
    connect(ViewEventsBox, &QCheckBox::clicked, this, viewKinds);
    connect(ViewDataBox, &QCheckBox::clicked, this, viewKinds);
    connect(rangeGroup_, &QButtonGroup::idClicked, this, &TFVLLogDialog::SetReadRange);
    connect(ReadButton, &QPushButton::clicked, this, &TFVLLogDialog::StartRead);
    connect(EraseDataButton, &QPushButton::clicked, this, [this] { ConfirmErase(2); });
    connect(EraseEventsButton, &QPushButton::clicked, this, [this] { ConfirmErase(1); });
    connect(RawButton, &QPushButton::clicked, this, &TFVLLogDialog::RawRead);
    connect(FileButton, &QPushButton::clicked, this, &TFVLLogDialog::ShowFileMenu);
    connect(FirmwareButton, &QPushButton::clicked, this, &TFVLLogDialog::ShowFirmwareMenu);
    connect(FixedFuButton, &QPushButton::clicked, this, &TFVLLogDialog::WriteFixedFu);
    // Qt reports the current row and the selection as two separate changes. Both lead to
    // ListItemChanged, which ignores a call in which the current row is not selected.
    connect(List->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TFVLLogDialog::ListItemChanged);
    connect(List->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFVLLogDialog::ListItemChanged);

    FileMenuHandlers[logcmd::kRawRead] = [this] { RawRead(); };
}

TFVLLogDialog::~TFVLLogDialog() {
    // The thread works on the page's members: it ends first.
    thread_.reset();
}

// Completes the page once the settings are known. Link gets its port and connection type, and the
// thread gets its hooks, before Start, because from then on the thread may use any of them.
void TFVLLogDialog::SetupWindow() {
    const FerveloSettings& settings = ctx_.settings;
    Link.PortIndex = settings.PortIndex;
    Link.UseUsb = settings.UseUsb;
    Link.LogZoneOffset = CurrentUtcOffset();
    // The thread's changes wake the timer on this thread.
    Link.NotifyPages = [this] {
        // Queued, because the link thread makes this call and a QTimer may be started only from
        // the thread it belongs to.
        QMetaObject::invokeMethod(this, &TFVLLogDialog::WakeTimer, Qt::QueuedConnection);
    };
    thread_ = std::make_unique<LinkThread>(ctx_, Link);
    thread_->Hooks.ReadStarted = [this] {
        Rows.FirstRuntime = 0;
        Rows.CurrentKind = 0;
    };
    thread_->Hooks.FitTimeScale = [this] {
        // Queued as well: the diagram belongs to the window's thread. The hooks after this one
        // forward directly and so run on the thread that calls them.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (Diagram.FitTimeScale) Diagram.FitTimeScale();
            },
            Qt::QueuedConnection);
    };
    // The callback is looked up at each call, not here, so ThreadWork can be filled in after this
    // function has run. An empty one is skipped.
    thread_->Hooks.ConfigToItemRates = [this] {
        if (ThreadWork.ConfigToItemRates) ThreadWork.ConfigToItemRates();
    };
    thread_->Hooks.ItemRatesToConfig = [this] {
        if (ThreadWork.ItemRatesToConfig) ThreadWork.ItemRatesToConfig();
    };
    thread_->Hooks.RunFirmwareUpdate = [this] {
        if (ThreadWork.RunFirmwareUpdate) ThreadWork.RunFirmwareUpdate();
    };
    thread_->Hooks.SpecialFunctions = [this](std::int32_t w, CompanionHart& hart, int portNumber) {
        if (ThreadWork.SpecialFunctions) ThreadWork.SpecialFunctions(w, hart, portNumber);
    };
    // A probe set before SetupWindow is kept; this one is the default. The same holds for
    // RunFirmwareUpdate below.
    if (!ProbePort)
        ProbePort = [this](int index) { return ProbeThroughLink(Link, *ctx_.services().clock, index); };
    portWatch_ = new PortWatch(ctx_.services().sysfsRoot,
                               QString::fromStdString(ctx_.services().serialPorts.dataFolder()), this);
    connect(portWatch_, &PortWatch::Changed, this, &TFVLLogDialog::WakeTimer);
    if (!RunFirmwareUpdate)
        RunFirmwareUpdate = [this](bool stm) { TFVLFWUpdateDialog::Open(ctx_, Link, stm, this); };

    // The widths are pixels of the dialog font the layout was made for (6 pixels a character,
    // 4 dialog units); this font's widths keep the same texts in view. The last, the items' texts,
    // takes the rest of the list and widens only for a text in sight that needs it, so that an
    // empty or narrow log shows no scroll bar.
    const DialogUnits du(font());
    // A column laid out at 60 pixels becomes 60 * 4 / 6 = 40 dialog units, which du.x turns into
    // pixels of the current font.
    for (int c = 0; c < LogListModel::kColumns; ++c)
        List->setColumnWidth(c, du.x(LogListModel::kWidths[c] * 4 / 6));
    platform::FitLastColumn(*List);
    // Never hidden, enabled or not for the program's life.
    EraseEventsButton->setEnabled(settings.EventsEraseEnabled);
    RawButton->setEnabled(settings.RawReadEnabled);
    // With stepByHand set, neither the thread nor the timer starts by itself; WakeTimer tests the
    // same flag.
    if (!ctx_.stepByHand) thread_->Start();
    RefreshLogPage();
}

// Decides whether the timer stays awake: LogPageTimer stops it as soon as this is false. Anything
// new that a tick has to handle must be added here, or it would wait until something else wakes
// the page.
bool TFVLLogDialog::TimerHasWork() const {
    if (Link.CommandWord != word::kNone || Link.Reading || Parsing()) return true;
    if (Link.MessagePending || Link.RefreshRequest || Link.ReadCut || replaceRows_) return true;
    // The port list is looked at while the page is disconnected and idle.
    return portWatch_ && !Link.Connected && (portWatch_->ChangePending() || !portWatch_->Watching());
}

bool TFVLLogDialog::TimerRunning() const {
    return timer_->isActive();
}

// Leaves a running timer alone, since a second start would begin its interval anew and frequent
// calls could hold the tick off. Must be called on the page's own thread.
void TFVLLogDialog::WakeTimer() {
    if (!ctx_.stepByHand && thread_ && !timer_->isActive()) timer_->start(kTimerMs);
}

bool TFVLLogDialog::Busy() const {
    return LogPageBusy(Link.Reading, Link.Online, ParseFileSize);
}

bool TFVLLogDialog::Online() const {
    return Link.Reading && Link.Online;
}

// A running read does not make this false. StartRead and GoOnline rely on that: they test Ready
// first and then take a click during a read as a request to cancel.
bool TFVLLogDialog::Ready() const {
    return Link.Connected && Link.CommandWord == word::kNone;
}

// --- refresh ---

void TFVLLogDialog::RefreshLogPage() {
    if (RefreshConfigGroup) RefreshConfigGroup();
    // Link's fields are gathered once, since the thread may change them meanwhile.
    // DecideLogPageControls and the progress display at the end then work from the same values.
    LogPageState s;
    s.Connected = Link.Connected;
    s.Reading = Link.Reading;
    s.Online = Link.Online;
    s.Parsing = Parsing();
    s.CommandWord = Link.CommandWord;
    s.ReadMask = Link.ReadMask;
    s.RangeMode = Link.RangeMode;
    s.UseUsb = Link.UseUsb;
    s.HartOnlineEnabled = ctx_.settings.HartOnlineEnabled;
    s.LongConfiguration = Link.LongConfiguration;
    s.TrackOnline = TrackOnline;
    const LogPageControls c = DecideLogPageControls(s);

    EventsBox->setEnabled(c.Events);
    // Setting a box from code does not emit clicked, so this does not lead back into KindsChanged.
    EventsBox->setChecked(s.ReadMask & 1);
    DataBox->setEnabled(c.Data);
    DataBox->setChecked(s.ReadMask & 2);
    ViewEventsBox->setEnabled(false);
    ViewEventsBox->setChecked(ViewKinds & 1);
    ViewDataBox->setEnabled(false);
    ViewDataBox->setChecked(ViewKinds & 2);

    EventMemoryGauge->setVisible(c.Gauges);
    DataMemoryGauge->setVisible(c.Gauges);
    if (c.Gauges) {
        // The sizes are two-byte values in a buffer the link thread can also write. The lock keeps
        // a half-written one from being read, and is released before the gauges are drawn.
        std::uint16_t eventPages = 0, dataPages = 0;
        {
            std::lock_guard lock(Link.Lock);
            eventPages = LittleEndian16(Link.LoggingConfig, 0);
            dataPages = LittleEndian16(Link.LoggingConfig, 2);
        }
        const auto& p = Link.LogMemoryPositions;
        EventMemoryGauge->setValue(MemoryFillPercent(p[0], p[1], eventPages, kDefaultEventMemory));
        DataMemoryGauge->setValue(MemoryFillPercent(p[2], p[3], dataPages, kDefaultDataMemory));
    }

    for (std::size_t mode = range::kAll; mode <= range::kLastMinute; ++mode) {
        RangeRadio[mode]->setEnabled(c.Ranges);
        RangeRadio[mode]->setChecked(static_cast<int>(mode) == s.RangeMode);
    }
    RuntimeEdit->setEnabled(c.RuntimeEdit);
    // A start typed for one kind of range is dropped once another range is chosen.
    if (s.RangeMode != range::kRuntimeFrom) RuntimeEdit->clear();
    DateEdit->setEnabled(c.DateEdit);
    if (s.RangeMode != range::kDateFrom) DateEdit->clear();
    EraseDataButton->setEnabled(c.EraseData);
    FileButton->setEnabled(c.File);
    FileButton->setText(QString::fromLatin1(c.FileText));
    ReadButton->setEnabled(c.Read);
    ReadButton->setText(QString::fromLatin1(c.ReadText));

    PortCombo->setEnabled(c.Port);
    PortCombo->setCurrentIndex(Ports.EntryOf(ctx_.settings.PortIndex));
    HartRadio->setEnabled(c.Hart);
    HartRadio->setChecked(!s.UseUsb);
    UsbRadio->setEnabled(c.Usb);
    UsbRadio->setChecked(s.UseUsb);
    DeviceTextEdit->setText(s.Connected
                                ? QString::fromStdString(DeviceText(Link.HardwareRevision, Link.DeviceType,
                                                                    Link.FirmwareDate, Link.FirmwareLetter))
                                : QString());
    FirmwareButton->setEnabled(c.FirmwareUpdate);
    ConnectButton->setEnabled(c.Connect);
    ConnectButton->setText(QString::fromLatin1(c.ConnectText));
    RefreshDiagramControls(c.Track, c.Online, c.OnlineText);

    // A handler that gave the link work, or a file to parse, has the timer follow it.
    if (TimerHasWork()) WakeTimer();

    int percent = -1, phase = 0;
    if (s.Online) {
        // The number of records to come online is unknown, so the display just keeps moving: 250
        // records show as 50 percent, and after 99 it starts again at 0.
        percent = static_cast<int>(Rows.RecordCount() % 100);
        phase = 4;
    } else if ((!s.Reading && !s.Parsing) || Rows.CurrentKind == 0) {
        // Nothing is running, or no row has set the kind yet: -1 stands for no percentage, with
        // phase 0.
        percent = -1;
    } else if (s.Reading) {
        // Subtracting the device's offset turns the PC time into the runtime scale of FirstRuntime
        // and LastRuntime, so the three can be compared.
        const std::int64_t runtimeNow = PcTimeNow(*ctx_.services().clock) - std::int64_t{Link.TimeOffset};
        percent = ReadPercent(runtimeNow, Rows.FirstRuntime, Rows.LastRuntime);
        phase = Rows.CurrentKind;
    } else {
        // How much of the file has been parsed: position 300 of 1200 gives 25.
        percent = static_cast<int>(ParsePosition * 100 / ParseFileSize);
        phase = 3;
    }
    main_.ShowProgress(percent, phase);
}

// The diagram page's Track box and Online button, once that page has them.
void TFVLLogDialog::RefreshDiagramControls(bool trackEnabled, bool onlineEnabled, const char* onlineText) {
    // The controls are looked up by object name at each refresh, so the page holding them may be
    // made later than this one. One that is not found is skipped.
    if (!main_.ScopePage) return;
    if (auto* track = main_.ScopePage->findChild<QAbstractButton*>(QStringLiteral("13016"))) {
        track->setEnabled(trackEnabled);
        track->setChecked(TrackOnline);
    }
    if (auto* online = main_.ScopePage->findChild<QAbstractButton*>(QStringLiteral("13017"))) {
        online->setEnabled(onlineEnabled);
        online->setText(QString::fromLatin1(onlineText));
    }
}

// --- handlers ---

void TFVLLogDialog::ConnectClicked() {
    // One button serves both ways; the link's present state decides which command is sent.
    Link.SetCommand(Link.Connected ? word::kDisconnect : word::kConnect);
    RefreshLogPage();
}

// `entry` is a position in the combo box, which PortIndex() translates into the port's own index.
// An entry past the ports changes nothing, and the refresh then selects the stored port again.
void TFVLLogDialog::PortChosen(int entry) {
    if (entry >= 0 && entry < Ports.PortCount()) {
        ctx_.settings.PortIndex = Ports.PortIndex()[static_cast<std::size_t>(entry)];
        Link.PortIndex = ctx_.settings.PortIndex;
    }
    RefreshLogPage();
    main_.SaveSettings();
}

void TFVLLogDialog::ConnectionChosen(bool usb) {
    // Written to both places: the settings are what gets saved, while Link is what the connection
    // uses, and SetupWindow copies one to the other just once.
    ctx_.settings.UseUsb = usb;
    Link.UseUsb = usb;
    RefreshLogPage();
    main_.SaveSettings();
}

void TFVLLogDialog::KindsChanged() {
    // Bit 0 stands for events and bit 1 for data: both boxes give 3, none gives 0.
    Link.ReadMask =
        static_cast<std::uint8_t>((EventsBox->isChecked() ? 1 : 0) + (DataBox->isChecked() ? 2 : 0));
    RefreshLogPage();
}

// Prefills the start field of the chosen range with a text in the expected form: the present time
// for a date, zero for a runtime. The mode has to be stored before RefreshLogPage runs, because
// that clears the start field of a range that is not chosen.
void TFVLLogDialog::SetReadRange(int mode) {
    Link.RangeMode = mode;
    DateEdit->setText(mode == range::kDateFrom
                          ? FormatDateTime(PcTimeNow(*ctx_.services().clock), false, false)
                          : QString());
    RuntimeEdit->setText(mode == range::kRuntimeFrom ? QStringLiteral("00000-00:00:00.0") : QString());
    DateEdit->setEnabled(!DateEdit->text().isEmpty());
    RuntimeEdit->setEnabled(!RuntimeEdit->text().isEmpty());
    RefreshLogPage();
}

void TFVLLogDialog::StartRead() {
    if (!Ready()) {
        RefreshLogPage();
        return;
    }
    // The Read button also cancels. The request is only noted here; the next tick of LogPageTimer
    // ends the read through EndOfRead.
    if (Link.Reading) {
        CancelRequested = true;
        RefreshLogPage();
        return;
    }
    // A start that does not read as its form would start the read somewhere else: none starts.
    const std::int32_t mode = Link.RangeMode;
    // Just these two ranges have a typed start. For the others RangeValue is left as it was.
    if (mode == range::kDateFrom || mode == range::kRuntimeFrom) {
        const bool date = mode == range::kDateFrom;
        const auto start = date ? ScanRangeDate(DateEdit->text()) : ScanRangeRuntime(RuntimeEdit->text());
        if (!start) {
            ctx_.services().dialogs->message(
                {QStringLiteral("Error"),
                 QStringLiteral("%1 expected as\n%2")
                     .arg(date ? QStringLiteral("Date and time") : QStringLiteral("Runtime"),
                          QString::fromLatin1(date ? kRangeDateForm : kRangeRuntimeForm)),
                 platform::MsgButtons::Ok, platform::MsgIcon::Information});
            RefreshLogPage();
            return;
        }
        Link.RangeValue = *start;
    }
    // The rows shown stay until this read brings its own (ReplaceRows): a read that does not
    // start, or ends without a row, loses nothing that was read before.
    replaceRows_ = true;
    // The silence is counted from here. With the time of an old frame, the first tick after the
    // read begins could find the timeout already past and end it.
    Rows.LastFrameTimeMs = ctx_.services().clock->nowMs();
    Rows.FrameTimeoutMs = Link.UseUsb ? kUsbReadTimeoutMs : kHartReadTimeoutMs;
    // Frames a cancelled read left behind belong to no row of this one.
    ctx_.frameQueue().ClearStore();
    // Set last, because the thread may begin as soon as it sees the word: the timeout and the
    // emptied queue must be in place before that.
    Link.SetCommand(word::kReadLog);
    RefreshLogPage();
}

// Drops the rows of the previous read or file to make room for those of the new one. TakeFrames
// calls it at the first usable frame, and EndOfRead when a complete read brought no row at all.
// Clearing the flag makes this happen once per read; a second time would delete rows just
// received.
void TFVLLogDialog::ReplaceRows() {
    replaceRows_ = false;
    Rows.ClearRows();
    SyncList();
    OnlineRows = false;
    main_.UpdateCaption(QString());
    SelectedRow = -1;
}

void TFVLLogDialog::GoOnline() {
    if (!Ready()) {
        RefreshLogPage();
        return;
    }
    if (Link.Reading) {
        CancelRequested = true;
    } else {
        // Unlike a read, going online clears a read or opened log at once. Rows from an earlier
        // online session stay, and the new ones are added to them.
        if (!OnlineRows) {
            Rows.ClearRows();
            SyncList();
        }
        OnlineRows = true;
        Rows.LastFrameTimeMs = ctx_.services().clock->nowMs();
        Rows.FrameTimeoutMs = kOnlineTimeoutMs;
        if (Diagram.ShowAllEventCategories) Diagram.ShowAllEventCategories();
        ctx_.frameQueue().ClearStore();
        Link.SetCommand(word::kOnline);
        // Values decoded in an earlier session must not pass for current ones.
        Rows.Decode.HasCurrentValue.fill(false);
        main_.UpdateCaption(QString());
        if (Diagram.ResetLiveFollow) Diagram.ResetLiveFollow();
    }
    RefreshLogPage();
}

void TFVLLogDialog::ToggleTrack() {
    TrackOnline = !TrackOnline;
    RefreshLogPage();
}

void TFVLLogDialog::ConfirmErase(int kind) {
    if (Ready()) {
        static const char* const kKinds[] = {"", "EVENTS", "DATA", "EVENTS and DATA"};
        // `kind` is 1 for events, 2 for data and 3 for both, and the mask keeps it inside the four
        // texts.
        const platform::MsgResult answer = ctx_.services().dialogs->message(
            {QStringLiteral("Erase"),
             QString::asprintf("ALL %s WILL BE ERASED FROM THE DEVICE. \nAre you sure ?", kKinds[kind & 3]),
             platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation});
        // The erase words follow one another from kEraseEvents: kind 1 gives that word itself,
        // kind 2 the one after it. They must stay consecutive and in this order.
        if (answer == platform::MsgResult::Yes) Link.SetCommand(word::kEraseEvents - 1 + kind);
    }
    RefreshLogPage();
}

void TFVLLogDialog::RawRead() {
    if (Ready()) Link.SetCommand(word::kRawDump);
    RefreshLogPage();
}

void TFVLLogDialog::WriteFixedFu() {
    // A text that does not begin with a number sends nothing to the device.
    if (const std::optional<float> value = LeadingFloat(FixedFuEdit->text())) Link.SetFixedFu(*value);
    RefreshLogPage();
}

QPoint TFVLLogDialog::MenuPlace(const QWidget& button) const {
    // A little inside the button, near its lower edge: for one of 100 by 20 pixels the menu opens
    // at (10, 15).
    return button.mapToGlobal(QPoint(button.width() / 10, button.height() * 3 / 4));
}

void TFVLLogDialog::ShowFileMenu() {
    // While a file is being parsed the File button cancels instead of opening the menu. As with a
    // read, only the request is noted here.
    if (Parsing()) {
        CancelRequested = true;
        RefreshLogPage();
        return;
    }
    if (Link.Reading || Link.CommandWord != word::kNone) {
        RefreshLogPage();
        return;
    }
    platform::PopupMenu menu;
    menu.at = MenuPlace(*FileButton);
    menu.entries = {{logcmd::kOpenLogFile, QStringLiteral("Open Qz file (*.qzf)")},
                    {logcmd::kSaveLogFile, QStringLiteral("Save Qz file  (*.qzf)")},
                    {},
                    {logcmd::kExportData, QStringLiteral("Export data to text file            (*.txt)")},
                    {logcmd::kExportEvents, QStringLiteral("Export events to text file         (*.txt)")},
                    {logcmd::kExportDataAndEvents, QStringLiteral("Export data/events to text file (*.txt)")},
                    {},
                    {logcmd::kExportSamples, QStringLiteral("Export samples to text file         (*.txt)")}};
    if (ctx_.settings.RawReadEnabled) {
        menu.entries.push_back({});
        menu.entries.push_back({logcmd::kRawRead, QStringLiteral("Read and save raw file  (*.dat)")});
    }
    menu.entries.push_back({});
    menu.entries.push_back({logcmd::kSpecialFunction, QStringLiteral("NQ Output simulation")});
    // No value means the menu was dismissed. A command without a handler in FileMenuHandlers does
    // nothing.
    if (const std::optional<int> chosen = ctx_.services().dialogs->popupMenu(menu)) {
        const auto handler = FileMenuHandlers.find(*chosen);
        if (handler != FileMenuHandlers.end() && handler->second) handler->second();
    }
    RefreshLogPage();
}

void TFVLLogDialog::ShowFirmwareMenu() {
    // Without the STM setting there is no choice to offer, and the update goes straight to the NXP
    // path. If the menu is shown and dismissed, `chosen` is empty and matches neither command, so
    // no update starts.
    std::optional<int> chosen = logcmd::kFirmwareNxp;
    if (ctx_.settings.STMFWUpdateEnabled) {
        platform::PopupMenu menu;
        menu.at = MenuPlace(*FirmwareButton);
        menu.entries = {{logcmd::kFirmwareNxp, QStringLiteral("NXP Update (*.hex)")},
                        {logcmd::kFirmwareStm, QStringLiteral("STM Update (*.hex)")}};
        chosen = ctx_.services().dialogs->popupMenu(menu);
    }
    if (chosen == logcmd::kFirmwareNxp || chosen == logcmd::kFirmwareStm) {
        FirmwareUseStm = chosen == logcmd::kFirmwareStm;
        if (RunFirmwareUpdate) RunFirmwareUpdate(FirmwareUseStm);
    }
    RefreshLogPage();
}

// --- the list ---

void TFVLLogDialog::SyncList() {
    // Called after Rows has changed, to bring the view in line with it. When Sync reports a
    // change, the last row is scrolled into sight.
    if (model_->Sync() && model_->rowCount() > 0) List->scrollToBottom();
}

// Hands out a selection once: further calls give -1 until another row is selected.
int TFVLLogDialog::TakeSelectedRow() {
    const int row = SelectedRow;
    SelectedRow = -1;
    return row;
}

// Selecting through the selection model emits the same signals as a click, so ListItemChanged sets
// SelectedRow here too. A row outside the list is ignored.
void TFVLLogDialog::SelectListRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex index = model_->index(row, 0);
    List->clearSelection();
    List->scrollTo(index);
    List->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TFVLLogDialog::ListItemChanged() {
    const QModelIndex current = List->currentIndex();
    if (!current.isValid() || !List->selectionModel()->isRowSelected(current.row(), {})) return;
    SelectedRow = current.row();
    RefreshLogPage();
}

// --- the timer ---

void TFVLLogDialog::FillPortList() {
    const platform::Services& s = ctx_.services();
    const QStringList names =
        platform::SerialPortNames(s.sysfsRoot, QString::fromStdString(s.serialPorts.dataFolder()));
    // When nothing is reported as changed the combo box is left alone, so a list the user has open
    // is not rebuilt.
    if (!Ports.FillPortList(names, ProbePort)) return;
    PortCombo->clear();
    for (const QString& entry : Ports.Entries()) PortCombo->addItem(entry);
    // Clearing the box lost its selection. It is found again by port index, since the same port
    // may now stand at another position.
    PortCombo->setCurrentIndex(Ports.EntryOf(ctx_.settings.PortIndex));
}

void TFVLLogDialog::LogPageTimer() {
    // Looks at the ports only while disconnected and idle: with a working watch when it has
    // noticed a change, otherwise at ticks 0, 5, 10 and so on.
    if (!Link.Connected && Link.CommandWord == word::kNone && !Link.Reading && !Parsing() && portWatch_ &&
        (portWatch_->Watching() ? portWatch_->TakeChange() : ticks_ % kPortListEveryTicks == 0))
        FillPortList();
    ++ticks_;
    main_.UpdateCaption();
    // A message box opened by an earlier pass lets further ticks arrive.
    if (inTimer_) return;
    inTimer_ = true;

    // exchange reads and clears the flag in one step, so a request the thread makes during the
    // refresh is kept for the next tick.
    if (Link.RefreshRequest.exchange(false)) RefreshLogPage();
    // Has to come before the test below. The cut read is no longer running, so that test would
    // clear replaceRows_, and the frames still waiting would be added to the old rows instead of
    // replacing them.
    if (Link.ReadCut.exchange(false)) FinishCutRead();
    // The read asked for did not start: the rows shown stay as they are.
    if (replaceRows_ && !Link.Reading && Link.CommandWord == word::kNone) replaceRows_ = false;
    if (Link.CommandWord != word::kNone || Link.Reading || Parsing()) {
        if (main_.cursor().shape() != main_.WaitCursor.shape()) main_.setCursor(main_.WaitCursor);
        const std::int64_t now = ctx_.services().clock->nowMs();
        // For USB, a last frame at 10000 ms makes the read quiet from 14000 ms on. Online mode is
        // left out, because there a pause between frames does not mean the end; it runs until
        // cancelled.
        const bool quiet = now - Rows.LastFrameTimeMs >= Rows.FrameTimeoutMs && !Link.Online;
        // A word still waiting holds this back, so a read that has been asked for is not ended
        // before the thread has taken it up.
        if ((quiet || CancelRequested) && Link.Reading && !Parsing() && Link.CommandWord == word::kNone)
            EndOfRead();
        RefreshLogPage();
        if (Parsing()) {
            // One step of the parse per tick, which leaves the window free to answer and the user
            // able to cancel.
            if (ParseStep) ParseStep();
            SyncList();
            if (!Parsing()) RefreshLogPage();  // the parse has ended
        } else if (Link.Reading) {
            TakeFrames();
        }
    } else {
        main_.unsetCursor();
        // Shown once the link is idle. The box lets events through while it is open, and inTimer_
        // keeps the ticks arriving meanwhile from entering this part again.
        if (Link.MessagePending) ShowLinkMessage();
        Rows.CurrentKind = 0;
    }
    inTimer_ = false;
    // Nothing left to follow: the page sleeps until the link thread, the ports or the user wake it.
    if (!TimerHasWork()) timer_->stop();
}

void TFVLLogDialog::FinishRows() {
    // The blank frame holds no record. It is passed with the last argument true, where TakeFrames
    // passes false, to mark the end of the frames.
    LogFrame none{};
    Rows.AppendRow(none, false, true);
    SyncList();
    // Online the diagram follows the newest record through LiveUpdate, so its time scale is not
    // refitted to the whole log.
    if (!Link.Online && Diagram.FitTimeScale) Diagram.FitTimeScale();
    if (Diagram.ShowPresentEventCategories) Diagram.ShowPresentEventCategories();
}

void TFVLLogDialog::EndOfRead() {
    // A read that ran to its end without a row found none in its range; one cancelled before its
    // first row leaves the rows that were there.
    if (replaceRows_ && !CancelRequested) ReplaceRows();
    replaceRows_ = false;
    FinishRows();
    // Only from no word: a word another page set waits for its own answer.
    Link.SetCommand(word::kStop);
    // Reset after the test at the top, which needs it to tell a cancelled read from a complete
    // one. If it stayed set, the next read would be ended at once.
    CancelRequested = false;
}

// Ends a read whose port has gone. Unlike EndOfRead it sets no stop word. The old rows are
// replaced if at least one usable frame was still waiting, and kept if there was none.
void TFVLLogDialog::FinishCutRead() {
    // The frames stored before the port went are the user's log as much as those taken before.
    TakeFrames(std::numeric_limits<int>::max());
    replaceRows_ = false;
    FinishRows();
    CancelRequested = false;
    RefreshLogPage();
}

// Moves up to `limit` frames from the queue into rows, so that a long backlog is spread over
// several ticks. A frame that ConvertOldFrame refuses makes no row but counts towards the limit.
// The first one accepted clears the previous rows if a read is waiting to replace them. The list
// is synchronised once for the whole batch, not for each row.
void TFVLLogDialog::TakeFrames(int limit) {
    const bool type126 = Link.DeviceType == 126;
    LogFrame frame;
    std::int64_t lastKey = -1;
    for (int i = 0; i < limit && ctx_.frameQueue().TakeFrame(frame); ++i) {
        if (!ConvertOldFrame(frame, type126)) continue;
        if (replaceRows_) ReplaceRows();
        lastKey = RecordTimeKey(frame);
        Rows.AppendRow(frame, false, false);
    }
    SyncList();
    // The diagram is moved once per batch, to the newest frame taken; -1 means that none was
    // accepted.
    if (Link.Online && lastKey >= 0 && Diagram.LiveUpdate) Diagram.LiveUpdate(lastKey);
}

void TFVLLogDialog::ShowLinkMessage() {
    // Taken out before the box opens, since the thread keeps running while the user reads it.
    const std::string text = Link.TakeMessage();
    ctx_.services().dialogs->message({QStringLiteral("Error"), QString::fromStdString(text),
                                      platform::MsgButtons::Ok, platform::MsgIcon::Information});
}

void TFVLLogDialog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The column right of the list keeps to the page's right edge, as far from it as the list from
    // the left edge; the list widens by as much. Never left of its place in the layout.
    const int listRight = List->x() + List->width();
    std::vector<QWidget*> column;
    int right = 0;
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Whatever starts right of the list belongs to the column, also in the rows above it: the
        // list ends at 380 dialog units and the firmware button starts at 384.
        if (w->isWindow() || w->x() < listRight) continue;
        column.push_back(w);
        right = std::max(right, w->x() + w->width());
    }
    if (column.empty()) return;
    // rightShift_ is how far the column already stands from its layout place. Say the list starts
    // at 8, the column ends at 880 and the page becomes 1000 wide: the shift is 1000 - 8 - 880 =
    // 112. Narrowed to 950, the column ends at 992 and the sum is 950 - 8 - 992 + 112 = 62, so it
    // moves by 62 - 112 = -50. The 0 stops it at its layout place.
    const int shift = std::max(width() - List->x() - right + rightShift_, 0) - rightShift_;
    if (shift == 0) return;
    for (QWidget* w : column) w->move(w->x() + shift, w->y());
    // The list grows by the same amount, so its right edge moves with the column and the next call
    // finds the same controls beside it.
    List->resize(List->width() + shift, List->height());
    rightShift_ += shift;
}

void TFVLLogDialog::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    // LogoPlace is hidden and serves only as the rectangle for the logo, which is painted on the
    // page itself.
    main_.DrawLogo(painter, LogoPlace->geometry());
}
