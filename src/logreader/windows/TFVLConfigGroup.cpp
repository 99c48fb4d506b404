/*
 * Builds the configuration controls straight onto the log page and keeps them in step with two
 * shared pieces of data: the configuration image in the link state and the per-item rates held
 * here. A user's action changes the data or sets a command word, then asks the page to refresh;
 * RefreshConfigGroup, hooked into the page, redraws the controls from copies. Link.Lock guards
 * image and rates, because the link thread converts one into the other through hooks the
 * constructor installs. The outcome of reads and writes comes back as flags that the refresh
 * consumes.
 */
#include "logreader/windows/TFVLConfigGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>

#include "logreader/diagram/DiagramRules.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/DialogUnits.h"
#include "logreader/windows/TFVLItemsDialog.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "logreader/windows/TFVLSpecialFunction1Dialog.h"

namespace {

// Marks a box without an item. It must stay negative, since the users of BoxItem take any item
// below 0 as none.
constexpr int N = -1;
// The item of each box: data items (type 127, others), advanced items (type 127, others).
constexpr int kBoxItems[4][TFVLConfigGroup::kItemBoxes] = {
    {11, 19, 18, 13, 14, 31, 30, 33, 32, 28, 81, 27, 12, N, N, N, N, N, N, N},
    {11, 19, 18, 13, 14, 31, 30, 33, 32, 29, 55, 54, N, N, N, N, N, N, N, N},
    {59, 60, 82, N, N, 61, 62, 83, 84, N, N, N, N, N, N, N, N, N, N, N},
    {44, 46, 75, 76, 77, 45, 47, 78, 79, 80, N, N, N, 48, 49, 50, 51, 52, 53, N},
};
// Event categories each device type logs.
constexpr std::uint32_t kCategories127 = 1215, kCategoriesOther = 1983;
constexpr int kEventsTab = 2;

// Where the group sits on the page, in dialog units.
constexpr int kLeft = 384, kTop = 70, kBoxWidth = 45;

// Hands the control back with its own type, so that it can be created, named by its decimal id and
// stored in one expression.
template <class T>
T* Named(T* control, int id, const QRect& place) {
    control->setObjectName(QString::number(id));
    control->setGeometry(place);
    return control;
}

}  // namespace

// Buttons and the interval list are connected through clicked and activated, which Qt emits for
// the user's actions but not for setChecked or setCurrentIndex. A refresh can therefore set them
// without being taken for an edit.
TFVLConfigGroup::TFVLConfigGroup(TFVLLogDialog& page, TFVLMainDialog& main, FerveloContext& context)
    : QObject(&page), page_(page), main_(main), ctx_(context) {
    ItemRate.fill(kRateOff);
    const DialogUnits du(page.font());
    auto* frame = new QLabel(&page);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(du.rect(kLeft, kTop, 184, 288));
    (new QLabel(QStringLiteral("Configuration"), &page))->setGeometry(du.rect(kLeft + 4, kTop + 2, 80, 8));

    (new QLabel(QStringLiteral("Data storage mode"), &page))->setGeometry(du.rect(kLeft + 4, kTop + 14, 80, 8));
    static const char* const kModes[] = {"Off", "Cyclic", "Digital I/O", "Trigger"};
    for (int m = 0; m < 4; ++m) {
        ModeRadio[m] = Named(new QRadioButton(QString::fromLatin1(kModes[m]), &page), 12003 + m,
                             du.rect(kLeft + 6, kTop + 24 + 11 * m, 70, 10));
        // Qt groups radio buttons by parent, and these share the page with its other controls.
        // Without this they could untick radios outside the group, and setChecked(false) on the
        // ticked one would be refused during a refresh.
        ModeRadio[m]->setAutoExclusive(false);
        connect(ModeRadio[m], &QRadioButton::clicked, this, [this, m] { SetStorageMode(m); });
    }
    (new QLabel(QStringLiteral("Storage interval"), &page))->setGeometry(du.rect(kLeft + 90, kTop + 14, 80, 8));
    IntervalList = Named(new QComboBox(&page), 12007, du.rect(kLeft + 90, kTop + 24, 86, 12));
    // The position in this list is what OnStorageInterval turns into a code, so the order must
    // match ListIndexToInterval.
    for (const char* text : PlainIntervalTexts()) IntervalList->addItem(QString::fromLatin1(text));
    connect(IntervalList, &QComboBox::activated, this, &TFVLConfigGroup::OnStorageInterval);
    (new QLabel(QStringLiteral("Storage time"), &page))->setGeometry(du.rect(kLeft + 90, kTop + 42, 80, 8));
    StorageTimeEdit = Named(new QLineEdit(&page), 12008, du.rect(kLeft + 90, kTop + 52, 86, 12));
    StorageTimeEdit->setReadOnly(true);

    ItemTabs = Named(new QTabBar(&page), 12002, du.rect(kLeft + 4, kTop + 72, 176, 14));
    for (const char* text : {"Data items", "Advanced items", "Events"}) ItemTabs->addTab(QString::fromLatin1(text));
    // Connected after the tabs are added: the first addTab emits currentChanged, which would run
    // TabChanged and a page refresh before the boxes below exist.
    connect(ItemTabs, &QTabBar::currentChanged, this, &TFVLConfigGroup::TabChanged);
    for (int b = 0; b < kItemBoxes; ++b) {
        // Boxes fill columns of five from the top: box 7 stands in column 1, row 2. The N gaps in
        // kBoxItems use this to start a new column, as item 61 does at box 5.
        ItemBox[b] = Named(new QCheckBox(&page), 12100 + b,
                           du.rect(kLeft + 4 + kBoxWidth * (b / 5), kTop + 90 + 12 * (b % 5), kBoxWidth - 1, 10));
        connect(ItemBox[b], &QCheckBox::clicked, this, [this, b] { OnItemCheck(b); });
    }
    // These boxes, three to a column, lie over the item boxes; the refresh shows one set or the
    // other, depending on the tab.
    for (int n = 0; n < kCategoryBoxes; ++n)
        CategoryBox[n] = Named(new QCheckBox(QString::fromLatin1(EventCategoryCaptions[n]), &page), 12200 + n,
                               du.rect(kLeft + 4 + kBoxWidth * (n / 3), kTop + 90 + 12 * (n % 3), kBoxWidth - 1, 10));

    DetailsButton = Named(new QPushButton(QStringLiteral("Details.."), &page), 14031,
                          du.rect(kLeft + 6, kTop + 156, 52, 14));
    ReadButton = Named(new QPushButton(QStringLiteral("Read"), &page), 12300, du.rect(kLeft + 66, kTop + 156, 52, 14));
    WriteButton = Named(new QPushButton(QStringLiteral("Write"), &page), 12301, du.rect(kLeft + 126, kTop + 156, 52, 14));
    connect(DetailsButton, &QPushButton::clicked, this, &TFVLConfigGroup::OpenItemsDialog);
    connect(ReadButton, &QPushButton::clicked, this, &TFVLConfigGroup::ReadConfiguration);
    connect(WriteButton, &QPushButton::clicked, this, &TFVLConfigGroup::WriteConfiguration);

    // The link thread converts between the rates and the image under the link's lock.
    page.ThreadWork.ConfigToItemRates = [this] {
        ::ConfigToItemRates(page_.Link.LoggingConfig, ItemRate, Device());
    };
    // Neither conversion hook takes Link.Lock itself, so the caller must hold it: both work on the
    // live image and rates, not on copies.
    page.ThreadWork.ItemRatesToConfig = [this] {
        ::ItemRatesToConfig(page_.Link.LoggingConfig, ItemRate, Device());
    };
    page.RefreshConfigGroup = [this] { RefreshConfigGroup(); };
    page.FileMenuHandlers[logcmd::kSpecialFunction] = [this] { OpenSpecialFunctionDialog(); };
    // The colour chooser is hooked up only if the diagram page exists by now; nothing here sets it
    // later.
    if (main.ScopeDialog)
        main.ScopeDialog->ChooseItemColor = [this](std::uint32_t colour) -> std::optional<std::uint32_t> {
            if (::ChooseItemColor(ctx_.services(), colour)) return colour;
            return std::nullopt;
        };
}

ConfigDevice TFVLConfigGroup::Device() const {
    const LinkState& link = page_.Link;
    return {link.LongConfiguration, link.DeviceType == 126, link.FirmwareDate};
}

// Gives a copy made under the lock, so that a refresh can work through the whole image without
// holding up the link thread.
LoggingConfigImage TFVLConfigGroup::Config() const {
    std::lock_guard lock(page_.Link.Lock);
    return page_.Link.LoggingConfig;
}

ItemRates TFVLConfigGroup::Rates() const {
    std::lock_guard lock(page_.Link.Lock);
    return ItemRate;
}

void TFVLConfigGroup::MarkModified() {
    page_.ConfigModifiedFlag = true;
    main_.UpdateCaption();
}

// The offset is used unchecked and must lie inside the image. The inner block releases the lock
// before the caption is updated, so no window work runs under it.
void TFVLConfigGroup::SetConfigByte(std::size_t offset, std::uint8_t value) {
    {
        std::lock_guard lock(page_.Link.Lock);
        page_.Link.LoggingConfig[offset] = value;
    }
    MarkModified();
}

// An item outside the table is ignored and leaves no mark. With markModified false the rate
// changes but the mark and caption stay as they were.
void TFVLConfigGroup::SetItemRate(int item, std::uint8_t rate, bool markModified) {
    if (item < 0 || item >= kItemCount) return;
    {
        std::lock_guard lock(page_.Link.Lock);
        ItemRate[static_cast<std::size_t>(item)] = rate;
    }
    if (markModified) MarkModified();
}

bool TFVLConfigGroup::ConnectedIdle() const {
    const LinkState& link = page_.Link;
    return link.Connected && !link.Reading && link.CommandWord == word::kNone && !page_.Parsing();
}

bool TFVLConfigGroup::Ready() const {
    return ConnectedIdle();
}

// Two rows per tab, type 127 first: tab 1 with another type picks row 3, where box 13 holds item
// 48. The events tab has no rows, so it gives -1 and its item boxes are hidden.
int TFVLConfigGroup::BoxItem(int tab, int box, bool type127) {
    if (tab < 0 || tab > 1 || box < 0 || box >= kItemBoxes) return -1;
    return kBoxItems[2 * tab + (type127 ? 0 : 1)][box];
}

void TFVLConfigGroup::RefreshConfigGroup() {
    LinkState& link = page_.Link;
    // The mark goes only with a write the device took. A write the link thread refused leaves
    // the edits unwritten; a read that failed leaves them (or an earlier device's configuration)
    // where the device's should be.
    const bool marked = page_.ConfigModifiedFlag;
    // exchange clears each flag as it is read, so one outcome is handled once. The failures are
    // tested after the success, so that a failure wins when both are pending.
    if (link.ConfigWritten.exchange(false)) page_.ConfigModifiedFlag = false;
    if (link.ConfigNotWritten.exchange(false)) page_.ConfigModifiedFlag = true;
    if (link.ConfigNotRead.exchange(false)) page_.ConfigModifiedFlag = true;
    if (page_.ConfigModifiedFlag != marked) main_.UpdateCaption();
    const bool idle = ConnectedIdle();
    const LoggingConfigImage config = Config();
    const ItemRates rates = Rates();
    const ConfigDevice device = Device();

    for (int m = 0; m < 4; ++m) {
        ModeRadio[m]->setChecked(config[cfg::kStorageMode] == m);
        // Trigger can be shown when the configuration holds it, but it cannot be chosen here.
        ModeRadio[m]->setEnabled(idle && m != kStorageTrigger);
    }
    // The long configuration keeps its interval in another byte; OnStorageInterval must pick the
    // same one, or an edit would not show.
    const int interval = config[device.LongConfiguration ? cfg::kMediumInterval : cfg::kStorageInterval];
    IntervalList->setCurrentIndex(IntervalToListIndex(interval, false, false));
    IntervalList->setEnabled(idle);
    StorageTimeEdit->setText(QString::fromStdString(FormatStorageTime(config, rates, device.LongConfiguration)));
    StorageTimeEdit->setEnabled(idle);

    const bool type127 = link.DeviceType == 127;
    for (int b = 0; b < kItemBoxes; ++b) {
        const int item = BoxItem(ItemTab, b, type127);
        // allowed also guards the rate lookup below: it is false for item -1, so the table is
        // never indexed with it.
        const bool allowed = item >= 0 && ItemAllowed(item, device.Type126, device.LongConfiguration, device.FirmwareDate);
        QCheckBox* box = ItemBox[b];
        box->setChecked(link.Connected && link.DeviceType != 0 && allowed &&
                        rates[static_cast<std::size_t>(item)] != kRateOff);
        if (item >= 0) {
            const std::string_view name = ItemNames(item).DisplayName;
            box->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
        } else {
            box->setText(QString());
        }
        box->setVisible(item >= 0);
        // With the long configuration the boxes show the rates but cannot change them.
        box->setEnabled(!device.LongConfiguration && idle && allowed);
    }
    const std::uint32_t categories = type127 ? kCategories127 : kCategoriesOther;
    for (int n = 0; n < kCategoryBoxes; ++n) {
        // Bit n ticks box n: 1215 sets bits 0 to 5, 7 and 10, and 1983 adds bits 8 and 9. The
        // ticks follow from the device type, not from the configuration, so the boxes stay
        // disabled.
        CategoryBox[n]->setChecked(link.Connected && (categories & (1u << n)));
        CategoryBox[n]->setVisible(ItemTab == kEventsTab);
        CategoryBox[n]->setEnabled(false);
    }
    {
        // currentChanged is also emitted for changes made by code; unblocked, it would lead back
        // into TabChanged and another refresh.
        const QSignalBlocker quiet(ItemTabs);
        ItemTabs->setCurrentIndex(ItemTab);
    }
    // Unlike the other controls, the tabs need no connection and stay usable during a read.
    ItemTabs->setEnabled(link.CommandWord == word::kNone && !page_.Parsing());
    DetailsButton->setEnabled(link.DeviceType != 125);
    ReadButton->setEnabled(idle);
    WriteButton->setEnabled(idle);
}

void TFVLConfigGroup::Refresh() {
    page_.RefreshLogPage();
}

void TFVLConfigGroup::SetStorageMode(int mode) {
    SetConfigByte(cfg::kStorageMode, static_cast<std::uint8_t>(mode));
    Refresh();
}

void TFVLConfigGroup::OnStorageInterval(int entry) {
    const std::uint8_t code = ListIndexToInterval(entry, false, false);
    SetConfigByte(page_.Link.LongConfiguration ? cfg::kMediumInterval : cfg::kStorageInterval, code);
    Refresh();
}

void TFVLConfigGroup::OnItemCheck(int box) {
    if (ItemTab == kEventsTab) return;
    const int item = BoxItem(ItemTab, box, page_.Link.DeviceType == 127);
    // Qt has already toggled the box when clicked arrives, so isChecked gives the new state.
    if (item >= 0) SetItemRate(item, ItemBox[box]->isChecked() ? kRateMedium : kRateOff, false);
    Refresh();
}

void TFVLConfigGroup::TabChanged(int tab) {
    if (page_.Link.CommandWord != word::kNone || page_.Parsing()) {
        // The tab bar has already moved by now, so a refused change has to be put back, quietly,
        // to the tab still in ItemTab.
        const QSignalBlocker quiet(ItemTabs);
        ItemTabs->setCurrentIndex(ItemTab);
        return;
    }
    ItemTab = tab;
    Refresh();
}

void TFVLConfigGroup::ReadConfiguration() {
    if (Ready() && page_.Link.SetCommand(word::kReadConfig)) {
        // An accepted read is going to replace the edits, so the mark goes at once; if the read
        // fails, ConfigNotRead brings it back in RefreshConfigGroup.
        page_.ConfigModifiedFlag = false;
        main_.UpdateCaption();
    }
    Refresh();
}

void TFVLConfigGroup::WriteConfiguration() {
    // The mark stays until the device has taken the write (RefreshConfigGroup).
    if (Ready()) page_.Link.SetCommand(word::kWriteConfig);
    Refresh();
}

void TFVLConfigGroup::OpenItemsDialog() {
    // The QPointer turns null when the dialog is destroyed, so a new one is opened only when none
    // is left.
    if (!ItemsDialog) ItemsDialog = TFVLItemsDialog::Open(*this, page_, main_, ctx_);
    Refresh();
}

void TFVLConfigGroup::OpenSpecialFunctionDialog() {
    if (!SpecialFunctionDialog) SpecialFunctionDialog = new TFVLSpecialFunction1Dialog(page_, main_, ctx_);
    // The dialog is kept and reused. It is set up again when it was hidden, while one already on
    // screen is only brought to the front.
    if (!SpecialFunctionDialog->isVisible()) SpecialFunctionDialog->SetupWindow();
    SpecialFunctionDialog->show();
    SpecialFunctionDialog->raise();
}
