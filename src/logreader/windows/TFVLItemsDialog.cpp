/*
 * Builds and runs the form that edits the logging configuration item by item. The handlers for
 * mode, intervals and rows keep no pending edits: they check a choice against the device's limits,
 * write it through group_ and call RefreshItems, which sets the controls again from the stored
 * state. A refused choice is therefore undone on screen by the same refresh that shows an accepted
 * one. OnRowColor stands apart, since it changes the item colours in the program's settings and
 * saves them.
 */
#include "logreader/windows/TFVLItemsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>

#include "logreader/program/FerveloContext.h"
#include "logreader/windows/DialogUnits.h"
#include "logreader/windows/TFVLConfigGroup.h"
#include "logreader/windows/TFVLItemControls.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "platform/Services.h"
#include "platform/WindowFit.h"

namespace {

// The three item limits are checked only for a device with the long configuration.
constexpr int kMaxItems = 23;
constexpr int kMaxFastItems = 8;
constexpr int kMaxFastestItems = 4;
// With a fast interval below this, kMaxFastestItems replaces kMaxFastItems as the limit of fast
// items.
constexpr int kFastestMs = 100;
// In dialog units. The fourth column starts at 6 + 3 * 149 = 453, and its last radio button ends
// at 453 + 126 + 10 = 589, inside the group's right edge at 596.
constexpr int kColumnWidth = 149;
// The 28 lines of a column, 9 dialog units apart, end inside the "Items" group (44 to 336).
constexpr int kRowsTop = 64;
constexpr int kRowPitch = 9;
constexpr int kRateIds[3] = {17000, 16800, 16600};  // by rate class: Fast, Medium, Slow
// Offsets within a column, by rate class as well: Slow stands leftmost at 90 and Fast rightmost at
// 126.
constexpr int kRateX[3] = {126, 108, 90};

// Hands the control back with its own type, so that a member can be created, named by its id and
// placed in one expression.
template <class T>
T* Named(T* control, int id, const QRect& place) {
    control->setObjectName(QString::number(id));
    control->setGeometry(place);
    return control;
}

QLabel* Label(QWidget* parent, const char* text, const QRect& place) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(place);
    return label;
}

QLabel* GroupFrame(QWidget* parent, const char* title, const QRect& place, const DialogUnits& du) {
    auto* frame = new QLabel(parent);
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(place);
    Label(parent, title, QRect(place.left() + du.x(4), place.top() + du.y(1), du.x(60), du.y(8)));
    return frame;
}

void FillPlain(QComboBox& list) {
    for (const char* text : PlainIntervalTexts()) list.addItem(QString::fromLatin1(text));
}

}  // namespace

// One array serves the whole program, and the reference lets ChooseItemColor write back into it.
// It starts with 0x010101 followed by greys from 0x101010 up to 0xF0F0F0 (15 * 0x101010). The
// first entry is not plain black, which a thick bar would show as the button's own colour.
std::array<std::uint32_t, 16>& ItemCustomColors() {
    static std::array<std::uint32_t, 16> colours = [] {
        std::array<std::uint32_t, 16> c{};
        c[0] = 0x010101;
        for (std::uint32_t k = 1; k < 16; ++k) c[k] = k * 0x101010;
        return c;
    }();
    return colours;
}

bool ChooseItemColor(platform::Services& services, std::uint32_t& colour) {
    platform::ColorDialog dialog{colour, ItemCustomColors()};
    const std::optional<std::uint32_t> chosen = services.dialogs->chooseColor(dialog);
    // Stored before the answer is looked at, so custom colours defined in the dialog are kept even
    // when the user cancels.
    ItemCustomColors() = dialog.customColors;
    if (!chosen) return false;
    // The mask drops the top byte and leaves a plain 0x00BBGGRR value.
    colour = *chosen & 0xFFFFFFu;
    return true;
}

// Connects the handlers to activated and clicked, which Qt emits for user actions and not for
// changes made by code. RefreshItems can therefore set all the controls without calling the
// handlers back; signals such as toggled or currentIndexChanged would make it loop.
TFVLItemsDialog::TFVLItemsDialog(TFVLConfigGroup& group, TFVLLogDialog& page, TFVLMainDialog& main,
                                 FerveloContext& context)
    : QDialog(&main), group_(group), page_(page), main_(main), ctx_(context) {
    setObjectName(QStringLiteral("14000"));
    setWindowTitle(QStringLiteral("Details"));
    const DialogUnits du(font());
    setFixedSize(du.x(600), du.y(339));
    platform::FitOnShow(*this, platform::WindowUnits::DialogUnits);

    GroupFrame(this, "Data storage", du.rect(4, 2, 376, 40), du);
    Label(this, "Mode", du.rect(10, 12, 70, 8));
    ModeList = Named(new QComboBox(this), 14010, du.rect(10, 22, 70, 12));
    for (const char* text : {"Off", "Cyclic  (default)", "Digital I/O", "Trigger"})
        ModeList->addItem(QString::fromLatin1(text));
    Label(this, "Trigger signal", du.rect(86, 12, 70, 8));
    TriggerSignalList = Named(new QComboBox(this), 14011, du.rect(86, 22, 70, 12));
    Label(this, "Trigger direction", du.rect(162, 12, 70, 8));
    TriggerHigh = Named(new QRadioButton(QStringLiteral("High"), this), 14012, du.rect(162, 23, 32, 10));
    TriggerLow = Named(new QRadioButton(QStringLiteral("Low"), this), 14013, du.rect(196, 23, 32, 10));
    Label(this, "Trigger limit", du.rect(234, 12, 60, 8));
    TriggerLimit = Named(new QLineEdit(this), 14014, du.rect(234, 22, 60, 12));
    Label(this, "Estimated time", du.rect(300, 12, 76, 8));
    EstimateEdit = Named(new QLineEdit(this), 14030, du.rect(300, 22, 76, 12));
    EstimateEdit->setReadOnly(true);

    GroupFrame(this, "Intervals", du.rect(384, 2, 212, 40), du);
    // In the order of IntervalListKind (Slow 0, Medium 1, Fast 2). The rate classes used for the
    // rows run the other way (Fast 0, Medium 1, Slow 2), so an index of one kind must not be used
    // for the other.
    static const char* const kListNames[] = {"Slow", "Medium", "Fast"};
    for (int list = 0; list < 3; ++list) {
        Label(this, kListNames[list], du.rect(390 + 68 * list, 12, 60, 8));
        IntervalList[list] = Named(new QComboBox(this), 14020 + list, du.rect(390 + 68 * list, 22, 62, 12));
        connect(IntervalList[list], &QComboBox::activated, this,
                [this, list](int position) { OnIntervalSelect(list, position); });
    }
    connect(ModeList, &QComboBox::activated, this, &TFVLItemsDialog::OnModeSelect);

    GroupFrame(this, "Items", du.rect(4, 44, 592, 292), du);
    // Each heading centred over its radio buttons. The three words are wider than the buttons'
    // spacing, so Medium stands a line below Slow and Fast: side by side they ran together.
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, this);
    for (int column = 0; column < kColumns; ++column) {
        const int x0 = 6 + kColumnWidth * column;
        static const char* const kHeadings[] = {"Fast", "Medium", "Slow"};
        for (int c = 0; c < 3; ++c) {
            QLabel* heading = Label(this, kHeadings[c], {});
            const int width = heading->sizeHint().width();
            // The middle of the radio indicator in pixels: the button's left edge plus half the
            // width the style gives the indicator.
            const int centre = du.x(x0 + kRateX[c]) + indicator / 2;
            heading->setGeometry(centre - width / 2, du.y(c == kRateMedium ? 54 : 46), width, du.y(8));
        }
    }
    for (int r = 0; r < kItemRows; ++r) {
        const int x0 = 6 + kColumnWidth * (r / kLines), y = kRowsTop + kRowPitch * (r % kLines);
        RowColor[r] = new TFVLItemColorControl(this, 16000 + r, TFVLItemColorControl::ThickBar);
        RowColor[r]->setGeometry(du.rect(x0, y, 8, 8));
        connect(RowColor[r], &QPushButton::clicked, this, [this, r] { OnRowColor(r); });
        RowCheck[r] = Named(new QCheckBox(this), 16200 + r, du.rect(x0 + 10, y, 10, 8));
        connect(RowCheck[r], &QCheckBox::clicked, this, [this, r] { OnRowCheck(r); });
        RowName[r] = Named(new QLabel(this), 16400 + r, du.rect(x0 + 21, y, 66, 8));
        for (int c = 0; c < 3; ++c) {
            RowRate[r][c] = Named(new QRadioButton(this), kRateIds[c] + r, du.rect(x0 + kRateX[c], y, 10, 8));
            // All the rows' radio buttons share the dialog as parent, and Qt would otherwise let
            // just one of them be checked in the whole dialog. Without the automatic rule
            // RefreshItems decides which are checked, and can leave all three of a row clear for
            // an item that is off.
            RowRate[r][c]->setAutoExclusive(false);
            connect(RowRate[r][c], &QRadioButton::clicked, this, [this, r, c] { OnRowRate(r, c); });
        }
    }
    // The lists must hold their texts before RefreshItems selects positions in them.
    FillIntervalLists();
    RefreshItems();
}

TFVLItemsDialog* TFVLItemsDialog::Open(TFVLConfigGroup& group, TFVLLogDialog& page, TFVLMainDialog& main,
                                       FerveloContext& context) {
    auto* dialog = new TFVLItemsDialog(group, page, main, context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

bool TFVLItemsDialog::Type126() const {
    return page_.Link.DeviceType == 126;
}

// Fills the three lists and records in listsFor126_ which layout the Fast list got. The Fast list
// holds the sub-second texts followed by the plain ones; for type 126 the first three are left
// out, so position 0 is then the fourth sub-second text. Conversions between position and interval
// code must use this flag, not the current device type, because it describes what the list really
// holds.
void TFVLItemsDialog::FillIntervalLists() {
    listsFor126_ = Type126();
    for (QComboBox* list : IntervalList) list->clear();
    FillPlain(*IntervalList[Slow]);
    FillPlain(*IntervalList[Medium]);
    const auto& sub = SubSecondIntervalTexts();
    // Type 126 cannot log faster than every 100 ms.
    for (std::size_t i = listsFor126_ ? 3 : 0; i < sub.size(); ++i)
        IntervalList[Fast]->addItem(QString::fromLatin1(sub[i]));
    FillPlain(*IntervalList[Fast]);
}

// Closing needs no saving step, as each accepted change has already been written when it was made.
void TFVLItemsDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Redraws the dialog from copies of the configuration and the rates taken once at the top, so that
// all rows are judged by the same state. It is the common last step of the handlers that edit the
// configuration, and it also shows a changed device type or link state.
void TFVLItemsDialog::RefreshItems() {
    const LinkState& link = page_.Link;
    // Edits are open only while the link is idle, so none is made under a running read, a waiting
    // command or a file being parsed.
    const bool editable = link.Connected && !link.Reading && link.CommandWord == word::kNone && !page_.Parsing();
    const LoggingConfigImage config = group_.Config();
    const ItemRates rates = group_.Rates();
    const ConfigDevice device = group_.Device();

    const int mode = config[cfg::kStorageMode];
    // A stored mode beyond the known ones leaves the list blank instead of showing a wrong text.
    ModeList->setCurrentIndex(mode <= kStorageTrigger ? mode : -1);
    ModeList->setEnabled(editable);
    const bool trigger = mode == kStorageTrigger && editable;
    for (QWidget* w : {static_cast<QWidget*>(TriggerSignalList), static_cast<QWidget*>(TriggerHigh),
                       static_cast<QWidget*>(TriggerLow), static_cast<QWidget*>(TriggerLimit)})
        w->setEnabled(trigger);

    // The device may have changed type since the lists were filled. The refill comes before the
    // positions below are set, since they depend on which texts the Fast list holds.
    if (listsFor126_ != Type126()) FillIntervalLists();
    if (device.LongConfiguration) {
        IntervalList[Slow]->setCurrentIndex(IntervalToListIndex(config[cfg::kSlowInterval], false, false));
        IntervalList[Medium]->setCurrentIndex(IntervalToListIndex(config[cfg::kMediumInterval], false, false));
        IntervalList[Fast]->setCurrentIndex(IntervalToListIndex(config[cfg::kFastInterval], true, !listsFor126_));
    } else {
        IntervalList[Slow]->setCurrentIndex(-1);
        // The short configuration has a single storage interval. It is shown in the Medium list,
        // while Slow and Fast stay blank and disabled.
        IntervalList[Medium]->setCurrentIndex(IntervalToListIndex(config[cfg::kStorageInterval], false, false));
        IntervalList[Fast]->setCurrentIndex(-1);
    }
    IntervalList[Medium]->setEnabled(editable);
    IntervalList[Slow]->setEnabled(editable && device.LongConfiguration);
    IntervalList[Fast]->setEnabled(editable && device.LongConfiguration);

    const ItemRowTable& rows = Rows();
    for (int r = 0; r < kItemRows; ++r) {
        const int item = rows[static_cast<std::size_t>(r)].RowItem;
        // The row table follows the device type, and the colours follow the rows.
        const std::uint32_t colour = ctx_.itemSettings.ItemColor[static_cast<std::size_t>(item)];
        // Repaints just the buttons whose colour changed, not all 112 at each refresh.
        if (RowColor[r]->ShownColor != colour) {
            RowColor[r]->ShownColor = colour;
            RowColor[r]->update();
        }
        const bool available = link.DeviceType != 0 &&
                               ItemAllowed(item, device.Type126, device.LongConfiguration, device.FirmwareDate);
        // An item the device does not offer is shown as off, whatever class the rates hold for it.
        const int rateClass = available ? rates[static_cast<std::size_t>(item)] : kRateOff;
        RowCheck[r]->setChecked(rateClass != kRateOff);
        RowCheck[r]->setEnabled(link.Connected && available && editable);
        // Item 0 marks a row without an item, so its name stays empty.
        const std::string_view name = item != 0 ? ItemNames(item).DisplayName : std::string_view();
        RowName[r]->setText(QString::fromLatin1(name.data(), qsizetype(name.size())));
        for (int c = 0; c < 3; ++c) {
            // An item that is off matches none of the three classes, so all its radio buttons are
            // cleared.
            RowRate[r][c]->setChecked(rateClass == c);
            RowRate[r][c]->setEnabled(link.Connected && available && editable && rateClass != kRateOff);
        }
    }
    // The log page is redrawn along with the dialog, including its configuration group when
    // RefreshConfigGroup is set.
    page_.RefreshLogPage();
    EstimateEdit->setText(QString::fromStdString(FormatStorageTime(config, rates, device.LongConfiguration)));
}

void TFVLItemsDialog::Refuse(const char* text) {
    ctx_.services().dialogs->message({QStringLiteral("Error"), QString::fromLatin1(text), platform::MsgButtons::Ok,
                                      platform::MsgIcon::Exclamation});
}

// The position in the list is itself the stored mode, so the texts of ModeList must keep their
// order. Positions outside the known modes write nothing.
void TFVLItemsDialog::OnModeSelect(int position) {
    if (position >= 0 && position <= kStorageTrigger)
        group_.SetConfigByte(cfg::kStorageMode, static_cast<std::uint8_t>(position));
    RefreshItems();
}

// Keeps the three intervals strictly ordered, Fast below Medium below Slow, by comparing the new
// choice in milliseconds with its stored neighbours. Equal values are refused too: with Medium at
// 2000 ms, a Slow choice of 2000 ms is turned down. To move all three up, the user has to start
// with Slow; to move them down, with Fast.
void TFVLItemsDialog::OnIntervalSelect(int list, int position) {
    const std::uint8_t code = list == Fast ? ListIndexToInterval(position, true, !listsFor126_)
                                           : ListIndexToInterval(position, false, false);
    const LoggingConfigImage config = group_.Config();
    // With the short configuration there is one interval and no order to keep. A choice in the
    // Medium list is written straight away, and the other lists have no effect.
    if (!page_.Link.LongConfiguration) {
        if (list == Medium) group_.SetConfigByte(cfg::kStorageInterval, code);
        RefreshItems();
        return;
    }
    const int fastCount = LoggedItemTotals(group_.Rates(), true, true).Count;
    const int ms = IntervalMs(code);
    const int fastMs = IntervalMs(config[cfg::kFastInterval]);
    const int mediumMs = IntervalMs(config[cfg::kMediumInterval]);
    const int slowMs = IntervalMs(config[cfg::kSlowInterval]);
    const char* refusal = nullptr;
    // The first rule that fails gives the message. Four fast items still allow an interval below
    // 100 ms; a fifth blocks it until one leaves the fast class.
    if (list == Fast && ms < kFastestMs && fastCount > kMaxFastestItems)
        refusal = "Maximum number of fast data items is 4 (with interval less than 100 ms)";
    else if (list == Fast && ms >= mediumMs)
        refusal = "Fast data rate must be faster than medium data rate";
    else if (list == Medium && ms <= fastMs)
        refusal = "Medium data rate must be slower than fast data rate";
    else if (list == Medium && ms >= slowMs)
        refusal = "Medium data rate must be faster than slow data rate";
    else if (list == Slow && ms <= mediumMs)
        refusal = "Slow data rate must be slower than medium data rate";
    if (refusal) {
        Refuse(refusal);
    } else {
        // Indexed by IntervalListKind, so the order must match the lists: Slow, Medium, Fast.
        static constexpr std::size_t kOffsets[] = {cfg::kSlowInterval, cfg::kMediumInterval, cfg::kFastInterval};
        group_.SetConfigByte(kOffsets[list], code);
    }
    RefreshItems();
}

// The box has already changed when clicked arrives, so isChecked gives the wanted state. A newly
// checked item starts in the Medium class. The count does not include it yet, hence the >= in the
// test: with 22 items logged it becomes the 23rd, with 23 it is refused.
void TFVLItemsDialog::OnRowCheck(int row) {
    const int item = Rows()[static_cast<std::size_t>(row)].RowItem;
    if (!RowCheck[row]->isChecked()) {
        group_.SetItemRate(item, kRateOff, true);
    } else if (page_.Link.LongConfiguration && LoggedItemTotals(group_.Rates(), false, true).Count >= kMaxItems) {
        // Cleared before the message opens, so that the box does not stand checked behind the
        // refusal.
        RowCheck[row]->setChecked(false);
        Refuse("Maximum number of data items is 23");
    } else {
        group_.SetItemRate(item, kRateMedium, true);
    }
    RefreshItems();
}

void TFVLItemsDialog::OnRowRate(int row, int rateClass) {
    const int item = Rows()[static_cast<std::size_t>(row)].RowItem;
    const char* refusal = nullptr;
    if (page_.Link.LongConfiguration && rateClass == kRateFast) {
        const int fastCount = LoggedItemTotals(group_.Rates(), true, true).Count;
        // Seven fast items leave room for an eighth. With a fast interval of, say, 50 ms the next
        // test already stops at four; at 100 ms or more it does not apply.
        if (fastCount >= kMaxFastItems)
            refusal = "Maximum number of fast data items is 8";
        else if (fastCount >= kMaxFastestItems && IntervalMs(group_.Config()[cfg::kFastInterval]) < kFastestMs)
            refusal = "Maximum number of fast data items is 4 (with interval less than 100 ms)";
    }
    if (refusal)
        Refuse(refusal);
    else
        group_.SetItemRate(item, static_cast<std::uint8_t>(rateClass), true);
    // A click on the button already checked clears it, as the buttons are not exclusive; the
    // refresh checks it again from the stored class.
    RefreshItems();
}

// Works on a copy of the colour, so Cancel leaves the setting as it was. It does not depend on the
// link being idle, because the colour belongs to the program's settings and not to the device.
// Only the row's own button needs repainting, so there is no full refresh.
void TFVLItemsDialog::OnRowColor(int row) {
    const int item = Rows()[static_cast<std::size_t>(row)].RowItem;
    if (item == 0) return;
    std::uint32_t& colour = ctx_.itemSettings.ItemColor[static_cast<std::size_t>(item)];
    std::uint32_t chosen = colour;
    if (!ChooseItemColor(ctx_.services(), chosen)) return;
    colour = chosen;
    RowColor[row]->ShownColor = chosen;
    RowColor[row]->update();
    main_.SaveSettings();
}
