/*
 * Shows the logged items as curves with their ranges, colours and event categories, and reads out
 * values, date and events at a cursor. The page owns the view (window start, scales, cursor) and
 * the category mask, but the records, decode state and link belong to the log page and the item
 * ranges to the context. Handlers change this state first and then call RefreshDiagramPage, which
 * copies it into the controls. The log page must exist before this page is made, and SetupWindow
 * must run before the page is of use.
 */
#include "logreader/windows/TFVLScopeDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include "logreader/diagram/DiagramCursor.h"
#include "logreader/diagram/DiagramRowLayout.h"
#include "logreader/windows/DialogUnits.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/log/LogRows.h"
#include "logreader/windows/TFVLItemControls.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "logreader/windows/TFVLScopeWindow.h"
#include "logreader/log/TimeHelpers.h"
#include "platform/Dialogs.h"
#include "platform/DrawnMarks.h"
#include "platform/WindowFit.h"

namespace {

QString Id(int id) {
    return QString::number(id);
}

// The number becomes the object name, by which a control can be found again with findChild. The
// pointer is handed back so that making and naming fit in one expression.
template <class T>
T* Named(T* control, int id) {
    control->setObjectName(Id(id));
    return control;
}

// A number in a box from its start. A box the user types in keeps the caret where the text
// puts it.
void ShowNumber(QLineEdit& box, const QString& text) {
    // setText leaves the caret at the end, which would scroll a text wider than its box to its
    // tail. Moving it to 0 shows the first digits.
    box.setText(text);
    if (!box.hasFocus()) box.setCursorPosition(0);
}

// The rows' columns in dialog units: check box, value box, a gap, the two range boxes.
constexpr int kColorLeft = 382, kRowLeft = 392, kRowRight = 568, kBoxGap = 4, kBoxWidth = 36;

// Where each event category's box and mark stand: filled column by column, three to a column.
constexpr int kCategoryColumnX[] = {392, 440, 484, 542};
constexpr int kCategoryColumnWidth[] = {36, 36, 44, 28};
constexpr int kMarkColumnX[] = {382, 430, 474, 532};

// A group box as Windows draws one in a dialog: its frame's top line runs through the middle of
// the title, half a line (4 dialog units) below the box's top, so that what the layout places 8
// units down stands clear below the line.
void PlaceGroup(QWidget* page, const DialogUnits& du, const QString& title, const QRect& units) {
    // The group is a sibling of the controls, not their parent, so they keep page coordinates. It
    // has to be made before them, because later siblings lie on top.
    auto* group = new QGroupBox(title, page);
    group->setGeometry(du.rect(units.x(), units.y(), units.width(), units.height()));
    group->setStyleSheet(
        QString("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: %1px; }"
                "QGroupBox::title { subcontrol-origin: margin; left: %2px; padding: 0px 2px; }")
            .arg(du.y(4))
            .arg(du.x(2)));
}

}  // namespace

// Lays out the controls in dialog units, connects them and hands the log page its diagram hooks.
// The lists stay empty and the rows blank until SetupWindow. main.LogDialog must already be set,
// since the hooks are stored in it.
TFVLScopeDialog::TFVLScopeDialog(TFVLMainDialog& main, FerveloContext& context)
    : QWidget(&main), main_(main), ctx_(context) {
    setObjectName(QStringLiteral("13000"));
    const DialogUnits du(font());

    PlaceGroup(this, du, QStringLiteral("Data && Events"), QRect(4, 0, 372, 368));
    // This box and StripPlace are never shown; they just carry the rectangles that the two drawing
    // windows take over below.
    DrawingPlace = Named(new QLineEdit(this), 13001);
    DrawingPlace->setGeometry(du.rect(8, 8, 332, 252));
    DrawingPlace->hide();
    TopPercent = Named(new QLabel(this), 13002);
    TopPercent->setGeometry(du.rect(344, 8, 28, 8));
    BottomPercent = Named(new QLabel(this), 13003);
    BottomPercent->setGeometry(du.rect(344, 252, 28, 8));
    ZoomList = Named(new QComboBox(this), 13010);
    ZoomList->setGeometry(du.rect(344, 128, 28, 12));
    (new QLabel(QStringLiteral("%"), this))->setGeometry(du.rect(348, 140, 20, 8));
    LeftRuntime = Named(new QLabel(this), 13004);
    LeftRuntime->setGeometry(du.rect(8, 262, 100, 8));
    LeftDate = Named(new QLabel(this), 13005);
    LeftDate->setGeometry(du.rect(8, 270, 100, 8));
    RightRuntime = Named(new QLabel(this), 13006);
    RightRuntime->setGeometry(du.rect(272, 262, 68, 8));
    RightRuntime->setAlignment(Qt::AlignRight);
    RightDate = Named(new QLabel(this), 13007);
    RightDate->setGeometry(du.rect(266, 270, 74, 8));
    RightDate->setAlignment(Qt::AlignRight);
    TimeScaleList = Named(new QComboBox(this), 13008);
    TimeScaleList->setGeometry(du.rect(148, 264, 50, 12));
    FitButton = Named(new QPushButton(QStringLiteral("Fit to window"), this), 13009);
    FitButton->setGeometry(du.rect(212, 263, 50, 14));
    StripPlace = Named(new QLineEdit(this), 13011);
    StripPlace->setGeometry(du.rect(8, 279, 332, 20));
    StripPlace->hide();
    ScopeWindow = new TFVLScopeWindow(*this, View);
    ScopeWindow->setGeometry(DrawingPlace->geometry());
    EventsWindow = new TFVLEventsWindow(*this, *ScopeWindow);
    EventsWindow->setGeometry(StripPlace->geometry());
    // The diagram and the event strip are drawings whose edges nothing may cross.
    for (QWidget* drawing : {static_cast<QWidget*>(ScopeWindow), static_cast<QWidget*>(EventsWindow)})
        platform::ReportMarks(*drawing, [drawing] {
            platform::DrawnMarks marks;
            platform::AddBorder(marks, QRectF(drawing->rect()).adjusted(0, 0, -1, -1));
            return marks;
        });
    EventsBox = Named(new QPlainTextEdit(this), 13012);
    EventsBox->setGeometry(du.rect(8, 300, 364, 48));
    EventsBox->setReadOnly(true);
    // Without focus the read-only box stays out of the Tab order and cannot take the keyboard from
    // the range boxes.
    EventsBox->setFocusPolicy(Qt::NoFocus);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(15);
    courier.setWeight(QFont::Normal);
    courier.setStretch(QFont::AnyStretch);
    EventsBox->setFont(courier);
    (new QLabel(QStringLiteral("Runtime"), this))->setGeometry(du.rect(8, 354, 28, 8));
    CursorRuntimeBox = Named(new QLineEdit(this), 13013);
    CursorRuntimeBox->setGeometry(du.rect(36, 352, 68, 12));
    CursorRuntimeBox->setReadOnly(true);
    (new QLabel(QStringLiteral("Date and Time"), this))->setGeometry(du.rect(116, 354, 48, 8));
    CursorDateBox = Named(new QLineEdit(this), 13014);
    CursorDateBox->setGeometry(du.rect(164, 352, 88, 12));
    CursorDateBox->setReadOnly(true);
    PcClock = Named(new QLabel(QStringLiteral("2011-11-29  16:38:06"), this), 13015);
    PcClock->setGeometry(du.rect(292, 354, 80, 12));
    PcClock->setAlignment(Qt::AlignRight);
    // Room for the longest runtimes and dates the edges and the cursor show.
    const QString runtime = FormatRuntime(-(100000LL * 86400 - 1) * 1000 - 990, 2);
    // The runtime above is negative, 100000 * 86400 - 1 seconds and 990 ms, which is 99999 days
    // 23:59:59.99. Sign, day count and fraction all get room. The date has two digits in month,
    // day and each part of the time.
    const QString date =
        FormatDateTime(PcTimeOf(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58))), true, false);
    for (QWidget* edge : {static_cast<QWidget*>(LeftRuntime), static_cast<QWidget*>(RightRuntime),
                          static_cast<QWidget*>(CursorRuntimeBox)})
        platform::ReserveText(*edge, {runtime});
    for (QWidget* edge : {static_cast<QWidget*>(LeftDate), static_cast<QWidget*>(RightDate),
                          static_cast<QWidget*>(CursorDateBox)})
        platform::ReserveText(*edge, {date});
    // The right edge's texts end where the diagram ends: one wider than its box takes its room on
    // the left, and the time scale and its button move left as far as that needs.
    const QFontMetrics metrics(font());
    // QRect's right edge is the last pixel inside, hence the + 1. With the edge at 339 and a text
    // 120 wide the left side becomes 220; a box that already starts further left keeps its start.
    for (const auto& [edge, text] : {std::pair{RightRuntime, runtime}, std::pair{RightDate, date}}) {
        QRect r = edge->geometry();
        r.setRight(DrawingPlace->geometry().right());
        r.setLeft(std::min(r.left(), r.right() + 1 - metrics.size(0, text).width()));
        edge->setGeometry(r);
    }
    // The list and the button move by the same amount and so keep their distance. If the texts
    // start at 420 and the gap is 6, room is 414; a button ending at 430 gives a shift of 16, and
    // one ending before 414 gives 0.
    const int room = std::min(RightRuntime->x(), RightDate->x()) - du.x(4);
    const int shift = std::max(0, FitButton->geometry().right() + 1 - room);
    for (QWidget* centre : {static_cast<QWidget*>(TimeScaleList), static_cast<QWidget*>(FitButton)})
        centre->move(centre->x() - shift, centre->y());

    PlaceGroup(this, du, QStringLiteral("Items"), QRect(380, 0, 192, 340));
    // One row more than the diagram has is made: a hidden one at y 296. It has no colour button
    // and no connections, so loops over ColorButton must stop before kDiagramRows, while the four
    // box arrays hold one entry more.
    for (int r = 0; r <= kDiagramRows; ++r) {
        const int y = r < kDiagramRows ? 8 + 12 * r : 296;
        ItemBox[r] = Named(new QCheckBox(this), 13100 + r);
        ItemBox[r]->setGeometry(du.rect(392, y, 64, 12));
        ValueBox[r] = new TFVLFocusCheckEdit(this, 13200 + r);
        ValueBox[r]->setGeometry(du.rect(456, y, 36, 12));
        LowBox[r] = new TFVLFocusCheckEdit(this, 13300 + r);
        LowBox[r]->setGeometry(du.rect(496, y, 36, 12));
        HighBox[r] = new TFVLFocusCheckEdit(this, 13400 + r);
        HighBox[r]->setGeometry(du.rect(532, y, 36, 12));
        // No box takes the focus at first; RefreshDiagramPage opens the range boxes of rows whose
        // item is not checked.
        for (TFVLFocusCheckEdit* box : {ValueBox[r], LowBox[r], HighBox[r]}) box->SetAcceptsFocus(false);
        if (r == kDiagramRows) {
            for (QWidget* w : {static_cast<QWidget*>(ItemBox[r]), static_cast<QWidget*>(ValueBox[r]),
                               static_cast<QWidget*>(LowBox[r]), static_cast<QWidget*>(HighBox[r])})
                w->hide();
            break;
        }
        ColorButton[r] = new TFVLItemColorControl(this, 14600 + r, TFVLItemColorControl::Bar);
        ColorButton[r]->setGeometry(du.rect(kColorLeft, 10 + 12 * r, 8, 8));
        // The clicked signal comes from the user's clicks and not from setChecked, so
        // RefreshDiagramPage can set the boxes without running these handlers again.
        connect(ItemBox[r], &QCheckBox::clicked, this, [this, r] { ItemCheckClicked(r); });
        connect(ColorButton[r], &QPushButton::clicked, this, [this, r] { ShowRowMenu(r); });
        connect(LowBox[r], &QLineEdit::returnPressed, this, &TFVLScopeDialog::NextRangeBox);
        connect(HighBox[r], &QLineEdit::returnPressed, this, &TFVLScopeDialog::NextRangeBox);
    }
    for (int n = 0; n < 11; ++n) {
        const int column = n / 3, line = n % 3;
        CategoryBox[n] = Named(new QCheckBox(QLatin1String(EventCategoryCaptions[n]), this), 13500 + n);
        CategoryBox[n]->setGeometry(du.rect(kCategoryColumnX[column], 306 + 10 * line, kCategoryColumnWidth[column], 12));
        CategoryMark[n] = new TFVLItemColorControl(this, 14700 + n, TFVLItemColorControl::Dot);
        CategoryMark[n]->setGeometry(du.rect(kMarkColumnX[column], 308 + 10 * line, 8, 8));
        connect(CategoryBox[n], &QCheckBox::clicked, this, [this, n] { EventCategoryCheckClicked(n); });
        // QWidget has several update methods; qOverload picks the one without arguments. The click
        // does nothing but repaint the mark.
        connect(CategoryMark[n], &QPushButton::clicked, CategoryMark[n], qOverload<>(&QWidget::update));
    }
    PlaceGroup(this, du, QStringLiteral("Online"), QRect(380, 340, 98, 28));
    TrackBox = Named(new QCheckBox(QStringLiteral("Track"), this), 13016);
    TrackBox->setGeometry(du.rect(384, 350, 32, 12));
    OnlineButton = Named(new QPushButton(QStringLiteral("Online"), this), 13017);
    OnlineButton->setGeometry(du.rect(422, 350, 50, 14));
    // No member keeps this box, so the next line finds it by its name in order to hide it.
    Named(new QLineEdit(this), 11004)->setGeometry(du.rect(482, 342, 92, 28));
    findChild<QLineEdit*>(QStringLiteral("11004"))->hide();

    // FitTimeScale changes just the view, so the labels and the drawing have to be brought up to
    // date here.
    connect(FitButton, &QPushButton::clicked, this, [this] {
        FitTimeScale();
        RefreshDiagramPage();
        update();
    });
    // The activated signal is sent for a choice by the user, not when RefreshDiagramPage sets the
    // index.
    connect(TimeScaleList, &QComboBox::activated, ScopeWindow, &TFVLScopeWindow::SetTimeScale);
    connect(ZoomList, &QComboBox::activated, ScopeWindow, &TFVLScopeWindow::SetZoom);
    connect(TrackBox, &QCheckBox::clicked, this, [this] {
        main_.LogDialog->ToggleTrack();
        RefreshDiagramPage();
    });
    connect(OnlineButton, &QPushButton::clicked, this, [this] {
        main_.LogDialog->GoOnline();
        RefreshDiagramPage();
    });

    // The hooks capture this page but live in the log page, so the log page must not call them
    // once this page is gone.
    TFVLLogDialog::DiagramHooks& hooks = main_.LogDialog->Diagram;
    hooks.FitTimeScale = [this] { FitTimeScale(); };
    hooks.ShowAllEventCategories = [this] { ShowAllEventCategories(); };
    hooks.ShowPresentEventCategories = [this] { ShowPresentEventCategories(); };
    hooks.ResetLiveFollow = [this] { ScopeWindow->ResetLiveFollow(); };
    hooks.LiveUpdate = [this](std::int64_t key) { ScopeWindow->LiveUpdate(key); };
    // Before set-up the answer is 0 and 0, and the link thread is not touched. Afterwards bytes 4
    // and 9 go to ItemLabel as the primary and secondary unit code, read afresh for each label.
    UnitCodes = [this]() -> std::pair<int, int> {
        if (!setUp_) return {0, 0};
        const auto& bytes = main_.LogDialog->Thread().Hart().Dynamic.Bytes;
        return {bytes[4], bytes[9]};
    };
}

TFVLScopeDialog::~TFVLScopeDialog() = default;

// This is the log page's own state, not a copy: a tick or a hidden item set through it changes
// what the log page's rows hold.
LogDecodeState& TFVLScopeDialog::Decode() const {
    return main_.LogDialog->Rows.Decode;
}

DiagramItemSettings& TFVLScopeDialog::Items() const {
    return ctx_.itemSettings;
}

void TFVLScopeDialog::SaveSettings() {
    main_.SaveSettings();
}

// setUp_ is set first because the refresh below makes item labels, and UnitCodes reads the device
// data just when it is set. The lists are filled before the refresh, which selects entries in them
// by index.
void TFVLScopeDialog::SetupWindow() {
    setUp_ = true;
    for (const TimeScale& s : TimeScales) TimeScaleList->addItem(QLatin1String(s.Label));
    for (const ZoomStep& z : ZoomSteps) ZoomList->addItem(QLatin1String(z.Label));
    for (int r = 0; r < kDiagramRows; ++r) {
        ItemBox[r]->setText(QString());
        ValueBox[r]->clear();
        LowBox[r]->clear();
        HighBox[r]->clear();
        LowBox[r]->hide();
        HighBox[r]->hide();
    }
    EventsBox->setEnabled(false);
    RefreshDiagramPage();
    // When the program is stepped by hand there is no timer, and the clock text changes just at
    // set-up and when the page is shown.
    if (!ctx_.stepByHand) {
        clock_ = new QTimer(this);
        connect(clock_, &QTimer::timeout, this, &TFVLScopeDialog::ClockTick);
        // A clock nobody sees does not tick: it runs while the page is shown.
        if (isVisible()) clock_->start(kClockMs);
    }
    ClockTick();
}

// Being shown before set-up does nothing, as the lists are still empty. Later the refresh catches
// up with what changed while the page was hidden, and the clock is set at once instead of one
// interval late.
void TFVLScopeDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!setUp_) return;
    RefreshDiagramPage();
    ClockTick();
    if (clock_) clock_->start(kClockMs);
}

void TFVLScopeDialog::hideEvent(QHideEvent* event) {
    if (clock_) clock_->stop();
    QWidget::hideEvent(event);
}

void TFVLScopeDialog::ClockTick() {
    PcClock->setText(FormatDateTime(PcTimeNow(*ctx_.services().clock), false, false));
}

// A row has no fixed item: rows are handed out in item order to the items shown on the diagram.
// Callers take a negative answer as an empty row, and must ask again after the shown items change.
int TFVLScopeDialog::RowToItem(int row) const {
    return ::RowToItem(Decode(), row);
}

int TFVLScopeDialog::ItemToRow(int item) const {
    return ::ItemToRow(Decode(), item);
}

// UnitCodes can be replaced or left empty; without it both codes are 0.
QString TFVLScopeDialog::ItemLabel(int item) const {
    const auto [primary, secondary] = UnitCodes ? UnitCodes() : std::pair<int, int>{0, 0};
    return ::ItemLabel(item, primary, secondary);
}

void TFVLScopeDialog::AssignRowColors() {
    RowColors = ::AssignRowColors(Decode(), Items().ItemColor);
}

// Gives an empty text when there are no records, as there is then nothing to relate a runtime to a
// date. A key of 12345 becomes 12 seconds; -1500 becomes -1, since the division truncates towards
// zero.
QString TFVLScopeDialog::EdgeDate(std::int64_t timeKey) const {
    if (main_.LogDialog->Rows.RecordCount() == 0) return {};
    const LogDecodeState& d = Decode();
    // Whole seconds, truncated; a key left of the transmitter's start is a runtime before it.
    const std::int64_t s = timeKey / 1000;
    const std::int64_t local = RuntimeToLocalTime(d.PcTimeOfRuntime(s), d.LogZoneOffset);
    return FormatDateTime(local, d.RtcOffsetAt(s) == 0, false);
}

// Copies the view, decode state, item settings and read-out texts into the controls. It can be
// called at any time after set-up and as often as needed. Of the drawings it renews just the
// cursor lines, so a caller that changed the curves must also ask for a repaint.
void TFVLScopeDialog::RefreshDiagramPage() {
    // Rows replaced since the read-outs were made (another log, a new read): read the cursor
    // out again, so that no value of the previous rows stands beside the new labels.
    if (main_.LogDialog->Rows.Generation() != readoutRows_) {
        readoutRows_ = main_.LogDialog->Rows.Generation();
        UpdateCursorReadouts();
    }
    // VerticalOffset is the lower edge of the visible part. With an offset of 0.25 and a span of
    // 0.5 the top label is made from 0.75 and the bottom one from 0.25.
    const double span = VisibleSpan(View.ZoomIndex);
    TopPercent->setText(PercentText(View.VerticalOffset + span, span));
    BottomPercent->setText(PercentText(View.VerticalOffset, span));
    const std::int64_t length = WindowLength(View.TimeScaleIndex);
    const int precision = WindowTimePrecision(length);
    LeftRuntime->setText(FormatRuntime(View.WindowStart, precision));
    RightRuntime->setText(FormatRuntime(View.WindowStart + length, precision));
    // Must come before the row loop below, which takes each button's colour from RowColors.
    AssignRowColors();
    LeftDate->setText(EdgeDate(View.WindowStart));
    RightDate->setText(EdgeDate(View.WindowStart + length));
    {
        const QSignalBlocker a(ZoomList), b(TimeScaleList);
        ZoomList->setCurrentIndex(View.ZoomIndex);
        TimeScaleList->setCurrentIndex(View.TimeScaleIndex);
    }
    CursorRuntimeBox->setText(CursorRuntimeText);
    CursorDateBox->setText(CursorDateText);
    // Setting the text would scroll the box back to its start, so unchanged text is left alone and
    // the user keeps the place while reading.
    if (EventsBox->toPlainText() != CursorEventsText) EventsBox->setPlainText(CursorEventsText);
    ScopeWindow->DrawCursorLine();
    EventsWindow->DrawCursorLine();

    const LogDecodeState& d = Decode();
    const DiagramItemSettings& items = Items();
    // i runs over the items and r over the rows, and r advances just for shown items: with items
    // 0, 2 and 5 shown, they take rows 0, 1 and 2. ItemCheckClicked and ShowCursorValues count in
    // the same way and must stay in step with this loop.
    int r = 0;
    for (int i = 0; i < kItemCount && r < kDiagramRows; ++i) {
        if (!d.ItemShownOnDiagram[i]) continue;
        const bool checked = d.ItemChecked[i];
        ItemBox[r]->setText(ItemLabel(i));
        ItemBox[r]->setEnabled(true);
        ItemBox[r]->setChecked(checked);
        ValueBox[r]->setEnabled(true);
        const bool plottable = IsPlottableItem(i);
        // A checked item's range boxes are locked; the user unticks the item, types, and ticks it
        // again. The text is rewritten from the stored range on each refresh, so typed numbers
        // must be taken over before a refresh.
        for (TFVLFocusCheckEdit* box : {LowBox[r], HighBox[r]}) {
            ShowNumber(*box, RangeBoxText(box == LowBox[r] ? items.RangeLow[i] : items.RangeHigh[i], i));
            box->setVisible(plottable);
            box->setEnabled(!checked);
            box->SetAcceptsFocus(!checked);
        }
        ColorButton[r]->setVisible(checked);
        ColorButton[r]->ShownColor = RowColors[r];
        ColorButton[r]->update();
        ++r;
    }
    // Rows left over are blanked, so that nothing remains of an item that was shown there before.
    for (; r < kDiagramRows; ++r) {
        ItemBox[r]->setText(QString());
        ItemBox[r]->setEnabled(false);
        ItemBox[r]->setChecked(false);
        ValueBox[r]->setEnabled(false);
        LowBox[r]->hide();
        HighBox[r]->hide();
        ColorButton[r]->hide();
    }
    LayOutRows();
    for (int n = 0; n < 11; ++n) {
        // Category n is bit n of both masks, so category 3 is bit 8. The box can be used when the
        // log has such events; the tick and the mark also need the user's mask.
        const std::uint32_t bit = 1u << n;
        const bool shown = (d.PresentEventCategories & bit) && (ShownEventCategories & bit);
        CategoryBox[n]->setText(QLatin1String(EventCategoryCaptions[n]));
        CategoryBox[n]->setEnabled(d.PresentEventCategories & bit);
        CategoryBox[n]->setChecked(shown);
        CategoryMark[n]->setVisible(shown);
        CategoryMark[n]->ShownColor = EventCategoryColors[n];
        CategoryMark[n]->update();
    }
}

// Shares out the row width by what the texts need. It measures labels and range boxes as they
// stand, so it has to run after RefreshDiagramPage has filled them.
void TFVLScopeDialog::LayOutRows() {
    const DialogUnits du(font());
    const QFontMetrics metrics(LowBox[0]->font());
    // A line edit's own width beyond its text: what its size hint adds to 17 characters.
    const int margins = LowBox[0]->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    // If the size hint is 140 and an x is 7 wide, margins is 140 - 119 = 21, and a text 50 wide
    // needs a box of 71.
    const auto need = [&](const QString& text) { return margins + metrics.horizontalAdvance(text); };
    int labelNeed = 0;
    std::array<int, 3> boxNeed{};
    const DiagramItemSettings& items = Items();
    for (int r = 0; r < kDiagramRows; ++r) {
        const int i = RowToItem(r);
        // Rows are filled from the top without gaps, so the first empty one ends the measuring.
        if (i < 0) break;
        labelNeed = std::max(labelNeed, ItemBox[r]->sizeHint().width());
        // The value column is sized from bounds derived from the item's range, not from the value
        // now shown, so the columns do not shift as the cursor moves.
        for (const QString& text : ValueTextBounds(i, items.RangeLow[i], items.RangeHigh[i]))
            boxNeed[0] = std::max(boxNeed[0], need(text));
        if (!IsPlottableItem(i)) continue;
        boxNeed[1] = std::max(boxNeed[1], need(LowBox[r]->text()));
        boxNeed[2] = std::max(boxNeed[2], need(HighBox[r]->text()));
    }
    const RowColumns c =
        LayRowColumns(du.x(kRowRight - kRowLeft), du.x(kBoxGap), du.x(kBoxWidth), labelNeed, boxNeed);
    // The rows start beside their colour buttons, wherever the window's fit has moved those.
    const int left = ColorButton[0]->x() + du.x(kRowLeft - kColorLeft);
    // The spare hidden row is moved as well. Just x and width change; y and height stay as they
    // are. The high box follows the low box without a gap.
    for (int r = 0; r <= kDiagramRows; ++r) {
        const QRect row = ItemBox[r]->geometry();
        int x = left;
        ItemBox[r]->setGeometry(x, row.y(), c.Label, row.height());
        x += c.Label;
        ValueBox[r]->setGeometry(x, row.y(), c.Box[0], row.height());
        x += c.Box[0] + du.x(kBoxGap);
        LowBox[r]->setGeometry(x, row.y(), c.Box[1], row.height());
        HighBox[r]->setGeometry(x + c.Box[1], row.y(), c.Box[2], row.height());
    }
}

// Fits the time window to the first and last record. With no records, or when either cannot be
// read, the view stays as it was. It changes the view without refreshing the labels, which is left
// to the caller.
void TFVLScopeDialog::FitTimeScale() {
    const LogRows& rows = main_.LogDialog->Rows;
    const long n = rows.RecordCount();
    if (n == 0) return;
    LogFrame first, last;
    if (!rows.Store().GetRecord(0, first) || !rows.Store().GetRecord(n - 1, last)) return;
    FitTimeWindow(View, RecordTimeKey(first), RecordTimeKey(last), main_.LogDialog->Link.Online);
    TimeScaleList->setFocus();
}

void TFVLScopeDialog::ShowAllEventCategories() {
    // (1 << 11) - 1 is 2047: bits 0 to 10, one for each category.
    ShownEventCategories = (1u << 11) - 1;
}

void TFVLScopeDialog::ShowPresentEventCategories() {
    // This copies the mask as it is now. A category that first turns up in later records is not in
    // it and stays hidden until its box is ticked or the mask is set again.
    ShownEventCategories = Decode().PresentEventCategories;
}

// The check box has already changed when this runs, so its state is the user's wish. A click on a
// row without an item is ignored.
void TFVLScopeDialog::ItemCheckClicked(int row) {
    const int item = RowToItem(row);
    if (item < 0) return;
    LogDecodeState& d = Decode();
    DiagramItemSettings& items = Items();
    if (IsPlottableItem(item)) {
        if (ItemBox[row]->isChecked()) {
            d.ItemChecked[item] = true;
            LowBox[row]->SetAcceptsFocus(false);
            HighBox[row]->SetAcceptsFocus(false);
            SaveSettings();
        } else {
            d.ItemChecked[item] = false;
            LowBox[row]->SetAcceptsFocus(true);
            HighBox[row]->SetAcceptsFocus(true);
        }
        // Take over the typed ranges of every row and mark them saved.
        int q = 0;
        // q counts shown items just as RefreshDiagramPage does, so each pair of boxes is matched
        // with its own item. The values are read before the refresh at the end, which would
        // overwrite what was typed.
        for (int j = 0; j < kItemCount && q < kDiagramRows; ++j) {
            if (!d.ItemShownOnDiagram[j]) continue;
            items.RangeLow[j] = RangeBoxValue(LowBox[q]->text(), j);
            items.RangeHigh[j] = RangeBoxValue(HighBox[q]->text(), j);
            items.SavedRangeLow[j] = items.RangeLow[j];
            items.SavedRangeHigh[j] = items.RangeHigh[j];
            items.RangeChanged[j] = false;
            ++q;
        }
    } else {
        // An item that cannot be plotted has no curve to switch on, so its tick is taken back.
        ItemBox[row]->setChecked(false);
    }
    RefreshDiagramPage();
}

// Works on one bit of the mask: with categories 0 to 2 shown the mask is 7, and unticking category
// 2 clears bit 4 and leaves 3. The other categories are untouched.
void TFVLScopeDialog::EventCategoryCheckClicked(int n) {
    if (CategoryBox[n]->isChecked())
        ShownEventCategories |= 1u << n;
    else
        ShownEventCategories &= ~(1u << n);
    RefreshDiagramPage();
}

// Builds the menu afresh for this row and runs the chosen command. PopupRow is set first, because
// RowMenuCommand, HideShowItem and ChangeRowColor take their row from it.
void TFVLScopeDialog::ShowRowMenu(int row) {
    ColorButton[row]->update();
    PopupRow = row;
    const int item = RowToItem(row);
    if (item < 0) return;
    const DiagramItemSettings& items = Items();
    const LogDecodeState& d = Decode();
    bool anyChanged = false;
    // Looks at all items, also those not shown now, so that a changed range of a hidden item can
    // still be saved.
    for (int j = 0; j < kItemCount; ++j) anyChanged = anyChanged || items.RangeChanged[j];
    using platform::PopupMenuEntry;
    const PopupMenuEntry separator{0, QString(), true};
    platform::PopupMenu menu;
    menu.entries = {
        {scopecmd::kFitRange, QStringLiteral("Fit range"), true},
        separator,
        {scopecmd::kZoomRangeIn, QStringLiteral("Zoom range in"), true},
        {scopecmd::kZoomRangeOut, QStringLiteral("Zoom range out"), true},
        separator,
        {scopecmd::kMoveDiagramUp, QStringLiteral("Move diagram up"), true},
        {scopecmd::kMoveDiagramDown, QStringLiteral("Move diagram down"), true},
        separator,
        {scopecmd::kStackAll, QStringLiteral("Stack ALL diagrams"), true},
        separator,
        {scopecmd::kSaveRange, QStringLiteral("Save range"), items.RangeChanged[item]},
        {scopecmd::kSaveAllRanges, QStringLiteral("Save ALL ranges"), anyChanged},
        separator,
        {scopecmd::kChangeColor, QStringLiteral("Change color"), true},
    };
    // This list turns a hide/show command back into an item, so it is rebuilt together with the
    // menu. The third entry gets kFirstHideShow + 2 and its item stands at index 2.
    HideShowItems.clear();
    const std::string_view shownName = ItemNames(item).DisplayName;
    for (int j = 0; j < kItemCount; ++j) {
        // Offers the items that are in the log but have no row. The separator is added with the
        // first of them, so the menu does not end in a bare line.
        if (!d.ItemLogged[j] || d.ItemShownOnDiagram[j]) continue;
        if (HideShowItems.empty()) menu.entries.push_back(separator);
        const std::string_view name = ItemNames(j).DisplayName;
        // The names are string views, which need not end in a zero, so their length is passed
        // along. The command number is taken from the list's size before the item is added, which
        // makes it the item's index.
        menu.entries.push_back({scopecmd::kFirstHideShow + int(HideShowItems.size()),
                                QStringLiteral("Hide %1 / Show %2")
                                    .arg(QLatin1String(shownName.data(), qsizetype(shownName.size())),
                                         QLatin1String(name.data(), qsizetype(name.size()))),
                                true});
        HideShowItems.push_back(j);
    }
    const QRect b = ColorButton[row]->geometry();
    // The menu opens just inside the button, a tenth across and three quarters down: for a button
    // 10 wide and 16 high that is 1 and 12 pixels from its corner, turned into screen coordinates.
    menu.at = mapToGlobal(QPoint(b.left() + b.width() / 10, b.top() + b.height() * 3 / 4));
    if (const std::optional<int> chosen = ctx_.services().dialogs->popupMenu(menu)) RowMenuCommand(*chosen);
}

// Ranges affect both the boxes and the curves, so the controls are refreshed and a repaint is
// asked for.
void TFVLScopeDialog::RangesChanged() {
    RefreshDiagramPage();
    update();
}

void TFVLScopeDialog::RowMenuCommand(int command) {
    const int item = RowToItem(PopupRow);
    if (item < 0) return;
    DiagramItemSettings& items = Items();
    // When ApplyRangeCommand answers false the item is not marked as changed and nothing is
    // redrawn.
    const auto apply = [&](RangeCommand c) {
        if (!ApplyRangeCommand(c, items.RangeLow[item], items.RangeHigh[item])) return;
        items.RangeChanged[item] = true;
        RangesChanged();
    };
    switch (command) {
        // Leaves a margin of 5 percent of the height below and above the curve.
        case scopecmd::kFitRange: FitItemRange(PopupRow, 0.05f, 0.95f); return;
        case scopecmd::kZoomRangeIn: apply(RangeCommand::ZoomIn); return;
        case scopecmd::kZoomRangeOut: apply(RangeCommand::ZoomOut); return;
        case scopecmd::kMoveDiagramUp: apply(RangeCommand::MoveUp); return;
        case scopecmd::kMoveDiagramDown: apply(RangeCommand::MoveDown); return;
        // Gives each row an equal band, the first row at the top. With four rows x is 0.25: row 0
        // gets 0.75 to 1 and row 3 gets 0 to 0.25. Each fit marks its item's range as changed.
        case scopecmd::kStackAll: {
            int n = 0;
            while (RowToItem(n) >= 0) ++n;
            if (n == 0) return;
            const float x = 1.0f / float(n);
            for (int j = 0; j < n; ++j) FitItemRange(j, x * float(n - j - 1), x * float(n - j));
            return;
        }
        // The range in use is copied to the saved one before the settings are written, and
        // clearing the mark greys out the menu entry next time.
        case scopecmd::kSaveRange:
            items.SavedRangeLow[item] = items.RangeLow[item];
            items.SavedRangeHigh[item] = items.RangeHigh[item];
            items.RangeChanged[item] = false;
            SaveSettings();
            return;
        case scopecmd::kSaveAllRanges: {
            const LogDecodeState& d = Decode();
            // Covers the logged items, whether they have a row now or not.
            for (int j = 0; j < kItemCount; ++j) {
                if (!d.ItemLogged[j]) continue;
                items.SavedRangeLow[j] = items.RangeLow[j];
                items.SavedRangeHigh[j] = items.RangeHigh[j];
                items.RangeChanged[j] = false;
            }
            SaveSettings();
            return;
        }
        case scopecmd::kChangeColor: ChangeRowColor(); return;
        default: break;
    }
    // What the switch did not handle may be a hide/show entry. A number outside the list built
    // with the last menu does nothing.
    const int k = command - scopecmd::kFirstHideShow;
    if (k >= 0 && k < int(HideShowItems.size())) HideShowItem(k);
}

// Sets the item's range so that its values fill the part of the height from bottom to top, both
// given as fractions. The new range is in use at once but is not written to the settings until it
// is saved.
void TFVLScopeDialog::FitItemRange(int row, float bottom, float top) {
    const int item = RowToItem(row);
    if (item < 0) return;
    const auto [low, high] =
        FittedItemRange(main_.LogDialog->Rows.Store(), Decode(), item, bottom, top);
    DiagramItemSettings& items = Items();
    items.RangeLow[item] = low;
    items.RangeHigh[item] = high;
    items.RangeChanged[item] = true;
    RangesChanged();
}

// Swaps one shown item for another, so the number of used rows stays the same. The new item need
// not take the old row: with 0, 2 and 5 shown, replacing 2 by 7 gives rows 0, 5 and 7.
void TFVLScopeDialog::HideShowItem(int k) {
    if (k < 0 || k >= int(HideShowItems.size())) return;
    const int item = RowToItem(PopupRow);
    if (item < 0) return;
    LogDecodeState& d = Decode();
    d.ItemShownOnDiagram[item] = false;
    d.ItemShownOnDiagram[HideShowItems[k]] = true;
    RangesChanged();
}

void TFVLScopeDialog::ChangeRowColor() {
    const int item = RowToItem(PopupRow);
    // Nothing happens when no colour chooser is set, and an empty answer from it leaves the colour
    // as it was.
    if (item < 0 || !ChooseItemColor) return;
    DiagramItemSettings& items = Items();
    if (const std::optional<std::uint32_t> colour = ChooseItemColor(items.ItemColor[item])) {
        // Keeps the lower 24 bits, so 0xFF102030 is stored as 0x102030.
        items.ItemColor[item] = *colour & 0xFFFFFFu;
        SaveSettings();
    }
    update();
}

// Moves the focus to the next range box that can be edited: down the low boxes, then down the high
// boxes, then round to the start. The high box of row 2 has position kDiagramRows + 2.
void TFVLScopeDialog::NextRangeBox() {
    // The box that has the focus (or will have it when the window is active again).
    const QWidget* focused = window()->focusWidget();
    int position = -1;
    for (int q = 0; q < kDiagramRows; ++q) {
        if (LowBox[q] == focused) position = q;
        if (HighBox[q] == focused) position = kDiagramRows + q;
    }
    if (position < 0) return;
    // Starts at 1 and stops before a full turn, so the present box is not tried again; if no other
    // box can take the focus, it stays.
    for (int step = 1; step < 2 * kDiagramRows; ++step) {
        const int p = (position + step) % (2 * kDiagramRows);
        TFVLFocusCheckEdit* box = p < kDiagramRows ? LowBox[p] : HighBox[p - kDiagramRows];
        // Boxes of checked items refuse the focus and those of empty rows are hidden, so both
        // kinds are passed over.
        if (!box->AcceptsFocus() || !box->isVisibleTo(this)) continue;
        box->setFocus();
        // With the number selected, typing replaces it.
        box->selectAll();
        return;
    }
}

// Whatever closes the page (Escape in it) closes the main dialog, and with it the program.
void TFVLScopeDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFVLScopeDialog::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The test keeps a page that is itself the top window from closing itself again from within
    // its own close.
    if (window() != this) window()->close();
}

// --- the cursor read-outs ---

void TFVLScopeDialog::UpdateCursorReadouts() {
    // Noted before the test for a cursor, so that without one RefreshDiagramPage does not call
    // this again for the same rows.
    readoutRows_ = main_.LogDialog->Rows.Generation();
    if (!View.CursorSet) return;
    CursorRuntimeText = FormatRuntime(View.CursorTime, WindowTimePrecision(WindowLength(View.TimeScaleIndex)));
    CursorDateText = EdgeDate(View.CursorTime);
    ShowCursorValues(View.CursorTime);
    CollectCursorEvents(View.CursorTime);
}

// Fills the value boxes for time t. During a tracked online read they show the current values,
// whatever t is; otherwise a value weighted between the records around t. If no record lies at or
// before t, the boxes are left empty.
void TFVLScopeDialog::ShowCursorValues(std::int64_t t) {
    const RecordStore& store = main_.LogDialog->Rows.Store();
    const LogDecodeState& d = Decode();
    const long k = FindRecordAtOrBefore(store, t);
    const bool live = main_.LogDialog->Link.Online && main_.LogDialog->TrackOnline;
    int r = 0;
    NeighbourValues values;
    for (int i = 0; i < kItemCount && r < kDiagramRows; ++i) {
        if (!d.ItemShownOnDiagram[i]) continue;
        QString text;
        if (k >= 0) {
            if (live) {
                // The current value is passed as the previous one with weight 1 and the next with
                // weight 0, so it is shown unmixed.
                if (d.HasCurrentValue[i]) text = CursorValueText(i, d.CurrentValue[i], 0, 1, 0);
            } else if (FindNeighbourValues(store, d.FirmwareDate, t, k, i, values) && values.Previous.Present[i] &&
                       values.Next.Present[i]) {
                text = CursorValueText(i, values.Previous.Value[i], values.Next.Value[i], values.WeightPrevious,
                                       values.WeightNext);
            }
        }
        // The row advances even when the text is empty, so that a missing value leaves its own box
        // blank and does not move the later ones up.
        ShowNumber(*ValueBox[r++], text);
    }
    for (; r < kDiagramRows; ++r) ValueBox[r]->clear();
}

// Events are looked for within a tenth of the window length, so a window of 60000 ms gives 6000
// ms, and just in the categories now shown. The box is greyed when no line is found.
void TFVLScopeDialog::CollectCursorEvents(std::int64_t t) {
    int lines = 0;
    CursorEventsText = CursorEventLines(main_.LogDialog->Rows.Store(), Decode(), t,
                                          WindowLength(View.TimeScaleIndex) / 10, ShownEventCategories, &lines);
    EventsBox->setEnabled(lines > 0);
}

// Puts the cursor on a record and scrolls just when it would fall outside the middle 60 percent of
// the window. With length 1000 and start 0, a cursor at 900 moves the start to 100 and one at 100
// moves it to -100; one at 500 leaves it. A record number out of range is ignored.
void TFVLScopeDialog::PlaceCursorAtRecord(int record) {
    const RecordStore& store = main_.LogDialog->Rows.Store();
    if (record < 0 || record >= store.RecordCount()) return;
    View.CursorTime = RecordTimeKey(store.Record(record));
    View.CursorSet = true;
    const auto length = double(WindowLength(View.TimeScaleIndex));
    const auto cursor = double(View.CursorTime);
    if (cursor < double(View.WindowStart) + 0.2 * length)
        View.WindowStart = static_cast<std::int64_t>(cursor - 0.2 * length);
    else if (cursor > double(View.WindowStart) + 0.8 * length)
        View.WindowStart = static_cast<std::int64_t>(cursor - 0.8 * length);
    // The read-outs are made first, because RefreshDiagramPage copies their texts into the boxes.
    UpdateCursorReadouts();
    RefreshDiagramPage();
}

// Asks the store for the records in a range of length 1 that begins at the cursor time and returns
// the first. The answer is -1 when no cursor is set.
int TFVLScopeDialog::RecordAtCursor() const {
    if (!View.CursorSet) return -1;
    long first = -1, end = -1;
    main_.LogDialog->Rows.Store().FindRecordRange(View.CursorTime, 1, first, end);
    return static_cast<int>(first);
}

// Brings everything up to date after a change: the drawing, then the cursor texts, then the
// controls that show those texts.
void TFVLScopeDialog::RefreshDiagram() {
    ScopeWindow->Refresh();
    UpdateCursorReadouts();
    RefreshDiagramPage();
}
