/*
 * Draws the log diagram and the event strip that shares its time axis, and turns mouse, menu and
 * live-log input into changes of one shared view state. Both windows paint from a buffered image
 * that is drawn again when its inputs change, then put the cursor line on top, so moving the
 * cursor costs no redraw of the traces. The strip passes its drags and double clicks on to the
 * diagram, which alone changes the window start, scale, zoom and cursor. A drag has to begin with
 * BeginDrag, which stores the start values TrackMouse measures from, and finish with EndDrag.
 */
#include "logreader/windows/TFVLScopeWindow.h"

#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>

#include "logreader/log/TimeHelpers.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "platform/Dialogs.h"

namespace {

// The menu's names of the first time scales (one grid division) and of the zoom steps.
constexpr const char* kTimeEntries[kFittedTimeScales] = {
    "0.1 sec", "0.2 sec", "0.5 sec", "1 sec",  "2 sec",  "5 sec",  "10 sec", "30 sec", "1 min",  "2 min",
    "5 min",   "10 min",  "30 min",  "1 hour", "2 hour", "6 hour", "12 hour", "1 day", "2 day", "1 week",
};
// The order matters: entry k is sent as kFirstZoom + k and ends up as ZoomIndex k, so these names
// must stay in step with the zoom steps.
constexpr const char* kZoomEntries[kZoomStepCount] = {
    "100 %", "50 %", "20 %", "10 %", "5 %", "2 %", "1 %", "0.5 %", "0.2 %", "0.1 %",
};

void DrawOverlay(QImage& picture, int x) {
    DrawCursorColumn(picture, x);
}

}  // namespace

// --- the diagram ---

TFVLScopeWindow::TFVLScopeWindow(TFVLScopeDialog& page, DiagramState& view)
    : QWidget(&page), page_(page), view_(view) {
    setObjectName(QStringLiteral("ScopeWindow"));
    // Tells Qt not to clear the background first, so paintEvent has to cover the whole widget; the
    // buffer does, as it is made in the widget's size.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking Qt sends move events only while a button is held, and the cursor could not
    // follow the bare mouse.
    setMouseTracking(true);
}

// Forces a full redraw even when the view, the ranges and the record count are the same as before:
// the trace cache is emptied and stale_ overrides the comparison in Buffer.
void TFVLScopeWindow::Refresh() {
    cache_.Drop();
    stale_ = true;
    update();
    EventStripStale = true;
    if (EventStrip) EventStrip->update();
}

double TFVLScopeWindow::ItemFraction(int item, float v) const {
    const DiagramItemSettings& items = page_.Context().itemSettings;
    // The leading :: picks the free function; without it the name would find this method, which
    // hides it.
    return ::ItemFraction(items.RangeLow[item], items.RangeHigh[item], v);
}

// Collects what a drawing of the traces depends on besides the view. Buffer compares these same
// values to decide whether its image still holds.
TraceSource TFVLScopeWindow::Source() const {
    const LogRows& rows = page_.Main().LogDialog->Rows;
    const LogDecodeState& d = rows.Decode;
    const DiagramItemSettings& items = page_.Context().itemSettings;
    TraceSource s{rows.Store()};
    s.FirmwareDate = d.FirmwareDate;
    // Must come before the loop, which reads the RowColors this call brings up to date.
    page_.AssignRowColors();
    for (int i = 0; i < kItemCount; ++i) {
        // An item is drawn only when it is both meant for the diagram and checked by the user.
        s.Drawn[i] = d.ItemShownOnDiagram[i] && d.ItemChecked[i];
        s.Low[i] = items.RangeLow[i];
        s.High[i] = items.RangeHigh[i];
        // Only drawn items are looked up; one that is not drawn, or whose row lies outside the
        // colour table, gets colour 0.
        const int row = s.Drawn[i] ? page_.ItemToRow(i) : -1;
        s.Color[i] = row >= 0 && row < kDiagramRows ? page_.RowColors[std::size_t(row)] : 0;
    }
    return s;
}

// Returns the diagram without the cursor line. The reference stays good only until the next call
// that draws again, so callers that paint on it take a copy.
const QImage& TFVLScopeWindow::Buffer() {
    const TraceSource source = Source();
    // Anything that alters the traces belongs in this key, or the old image would stay on screen.
    // The cursor time is left out on purpose, since the cursor is painted on top.
    Drawn now{view_.WindowStart, view_.TimeScaleIndex, view_.ZoomIndex, view_.VerticalOffset, size(),
              source.Store.Generation(), source.Store.RecordCount(), source.FirmwareDate, source.Drawn,
              source.Low, source.High, source.Color};
    if (stale_ || !(now == drawn_) || buffer_.isNull()) {
        // At least one pixel each way, because a QImage with a zero side is null and cannot be
        // painted on.
        buffer_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
        DrawDiagram(buffer_, view_, source, cache_);
        drawn_ = now;
        stale_ = false;
    }
    return buffer_;
}

QImage TFVLScopeWindow::Picture() {
    // The copy keeps the cursor column out of the cached buffer, where it would remain after the
    // cursor moved.
    QImage picture = Buffer().copy();
    DrawOverlay(picture, XAtTime(view_.CursorTime));
    return picture;
}

// Draws from scratch, without the trace cache, the buffer or the cursor line, and leaves the
// cached state untouched, so it can be compared with what Buffer gives.
QImage TFVLScopeWindow::ReferencePicture() const {
    QImage image(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
    DrawDiagram(image, view_, Source());
    return image;
}

void TFVLScopeWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Buffer());
    // The cursor line stands at CursorTime even before a cursor was placed.
    CursorX = XAtTime(view_.CursorTime);
    // Dots on every third pixel row make the line dotted and let the traces show through.
    for (int y = 0; y < height(); y += 3) {
        p.setPen(QColor::fromRgb(diagramcolor::kCursor));
        p.drawPoint(CursorX, y);
    }
    CursorShown = true;
    if (EventStripStale && EventStrip) {
        EventStrip->update();
        EventStripStale = false;
    }
}

// Shows the page's present state: the buffer is drawn again only where what it shows changed.
void TFVLScopeWindow::DrawCursorLine() {
    update();
}

void TFVLScopeWindow::ViewChanged() {
    update();
    if (EventStrip) EventStrip->update();
    page_.RefreshDiagramPage();
}

// Changes the scale around a fixed point: the cursor's column if a cursor is set, otherwise the
// middle of the window. An index out of range is ignored.
void TFVLScopeWindow::SetTimeScale(int index) {
    if (index < 0 || index >= kTimeScaleCount) return;
    if (view_.CursorSet) {
        const int xc = XAtTime(view_.CursorTime);
        view_.TimeScaleIndex = index;
        // TimeAtX already uses the new scale here, so the difference is how far the cursor's old
        // column has drifted from the cursor time. Shifting the window by it puts the cursor back
        // in that column. The column must therefore be read before the index changes.
        view_.WindowStart += view_.CursorTime - TimeAtX(xc);
    } else {
        const std::int64_t centre = view_.WindowStart + WindowLength(view_.TimeScaleIndex) / 2;
        view_.TimeScaleIndex = index;
        // For example, a window from 0 to 60000 has its centre at 30000; with a new length of
        // 20000 it starts at 20000 and ends at 40000.
        view_.WindowStart = centre - WindowLength(index) / 2;
    }
    ViewChanged();
}

void TFVLScopeWindow::SetZoom(int index) {
    if (index < 0 || index >= kZoomStepCount) return;
    // Step 0 also clears the vertical offset; the other steps keep the middle of the visible span.
    // With spans of 100 and then 50 and offset 0, the centre is 50 and the new offset 25.
    if (index == 0) {
        view_.ZoomIndex = 0;
        view_.VerticalOffset = 0;
    } else {
        const auto centre = static_cast<float>(VisibleSpan(view_.ZoomIndex) * 0.5 + view_.VerticalOffset);
        view_.ZoomIndex = index;
        view_.VerticalOffset = centre - VisibleSpan(index) * 0.5;
    }
    ViewChanged();
}

// The point is in the coordinates of the window that was pressed. The strip calls this too, which
// works because TrackMouse only uses differences between points of the same window.
void TFVLScopeWindow::BeginDrag(QPoint point) {
    Dragging = true;
    DragStartPoint = point;
    DragStartWindowStart = view_.WindowStart;
    DragStartOffset = view_.VerticalOffset;
}

void TFVLScopeWindow::EndDrag() {
    Dragging = false;
}

// Without a drag the cursor follows the mouse; during a drag the view moves instead and the cursor
// time stays. timeOnly is set by the strip, whose height has no meaning on the percent scale.
void TFVLScopeWindow::TrackMouse(QPoint point, bool timeOnly) {
    TFVLLogDialog& log = *page_.Main().LogDialog;
    if (!Dragging) {
        // While the online log is being followed, LiveUpdate places the cursor, so a hovering
        // mouse must not pull it away. Dragging still works.
        if (log.Link.Online && log.TrackOnline) return;
        view_.CursorTime = TimeAtX(point.x());
        view_.CursorSet = true;
        page_.UpdateCursorReadouts();
        page_.RefreshDiagramPage();
        return;
    }
    // Counted from the values at the press, not from the last move, so rounding does not add up.
    // Both times are read with the same current window start, so only their distance counts.
    view_.WindowStart = DragStartWindowStart - (TimeAtX(point.x()) - TimeAtX(DragStartPoint.x()));
    if (!timeOnly) {
        double offset = DragStartOffset - (PercentAtY(point.y()) - PercentAtY(DragStartPoint.y()));
        const double step = VisibleSpan(view_.ZoomIndex) * 0.1;
        // Nudges the offset away from zero, so that a value a hair below a full step, such as
        // 14.9999999 with step 5, becomes 15 and not 10.
        const double e = offset >= 0 ? 1e-6 : -1e-6;
        // Snaps to tenths of the visible span, towards zero: with a span of 50 the step is 5, and
        // 12 becomes 10 while -12 becomes -10.
        view_.VerticalOffset = std::trunc((offset + e) / step) * step;
    }
    update();
    if (EventStrip) EventStrip->update();
    EventStripStale = true;
    page_.RefreshDiagramPage();
}

void TFVLScopeWindow::ShowScaleMenu(QPoint point) {
    platform::PopupMenu menu;
    for (int k = 0; k < kFittedTimeScales; ++k)
        menu.entries.push_back({scalecmd::kFirstTimeScale + k, QLatin1String(kTimeEntries[k]), true,
                                k == view_.TimeScaleIndex});
    menu.entries.push_back({0, QString(), true});
    for (int k = 0; k < kZoomStepCount; ++k)
        menu.entries.push_back({scalecmd::kFirstZoom + k, QLatin1String(kZoomEntries[k]), true, k == view_.ZoomIndex});
    menu.at = mapToGlobal(point);
    if (const std::optional<int> chosen = page_.Context().services().dialogs->popupMenu(menu))
        ScaleMenuCommand(*chosen);
}

void TFVLScopeWindow::ScaleMenuCommand(int command) {
    // A command of kFirstTimeScale + 3 selects scale 3, named "1 sec" in the menu. Numbers outside
    // both ranges do nothing.
    if (command >= scalecmd::kFirstTimeScale && command < scalecmd::kFirstTimeScale + kFittedTimeScales)
        SetTimeScale(command - scalecmd::kFirstTimeScale);
    else if (command >= scalecmd::kFirstZoom && command < scalecmd::kFirstZoom + kZoomStepCount)
        SetZoom(command - scalecmd::kFirstZoom);
}

// Moves the diagram along with the online log, at most once per second of log time. A key of 0
// leaves the cursor where it is.
void TFVLScopeWindow::LiveUpdate(std::int64_t key) {
    TFVLLogDialog& log = *page_.Main().LogDialog;
    const std::uint32_t offset = log.Link.TimeOffset;
    if (offset == 0) return;
    const auto clock = static_cast<std::uint64_t>(PcTimeNow(*page_.Context().services().clock));
    // Keeps the unsigned subtraction below from wrapping round.
    if (offset >= clock) return;
    const auto now = static_cast<std::uint32_t>(clock - offset);
    if (LastLiveSecond != 0 && now <= LastLiveSecond) return;
    if (log.TrackOnline) {
        // Widened before multiplying, since seconds times 1000 would overflow 32 bits.
        const std::int64_t ms = std::int64_t{now} * 1000;
        const std::int64_t length = WindowLength(view_.TimeScaleIndex);
        // The window moves only once the present time has left it, and then puts that time in the
        // middle: at second 100 with a length of 60000 it starts at 70000. The traces thus stand
        // still between jumps.
        if (ms < view_.WindowStart || ms >= view_.WindowStart + length) {
            view_.WindowStart = ms - length / 2;
            page_.update();
        }
        if (key != 0) {
            view_.CursorTime = key;
            view_.CursorSet = true;
        }
        page_.UpdateCursorReadouts();
        page_.RefreshDiagramPage();
    }
    stale_ = true;  // the records grew
    update();
    if (EventStrip) EventStrip->update();
    EventStripStale = true;
    LastLiveSecond = now;
}

// Clearing the last second lets the next LiveUpdate through even if log time has gone back, which
// the once-per-second test would otherwise hold up.
void TFVLScopeWindow::ResetLiveFollow() {
    LastLiveSecond = 0;
    update();
    page_.update();
    page_.RefreshDiagramPage();
    LiveUpdate(0);
}

void TFVLScopeWindow::ShowRecordInList() {
    TFVLMainDialog& main = page_.Main();
    main.SelectPage(0);
    // RecordAtCursor gives -1 without a cursor or a later record, and that is passed on as it is.
    main.LogDialog->SelectListRow(page_.RecordAtCursor());
}

void TFVLScopeWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        ShowScaleMenu(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    page_.TimeScaleList->setFocus();
    BeginDrag(event->position().toPoint());
    // Kept on the page and shared by both windows; the release handler puts it back, so it has to
    // be saved before the drag shape is set.
    page_.DragSavedCursor = cursor();
    setCursor(Qt::SizeAllCursor);
}

void TFVLScopeWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setCursor(page_.DragSavedCursor);
    EndDrag();
}

void TFVLScopeWindow::mouseMoveEvent(QMouseEvent* event) {
    TrackMouse(event->position().toPoint(), false);
}

void TFVLScopeWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ShowRecordInList();
}

// --- the event strip ---

TFVLEventsWindow::TFVLEventsWindow(TFVLScopeDialog& page, TFVLScopeWindow& diagram)
    : QWidget(&page), Diagram(diagram), page_(page) {
    setObjectName(QStringLiteral("EventsWindow"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    // Registers the strip with the diagram, which from here on repaints it with its own changes;
    // until then the diagram's null checks skip it.
    Diagram.EventStrip = this;
}

const QImage& TFVLEventsWindow::Buffer() {
    const DiagramState& view = page_.View;
    const RecordStore& store = page_.Main().LogDialog->Rows.Store();
    // The diagram's width is part of the key because the strip is drawn to the diagram's time
    // axis, so a wider diagram moves the events even if the strip's own size is the same.
    const Drawn now{view.WindowStart,    view.TimeScaleIndex,  size(), Diagram.width(), store.Generation(),
                    store.RecordCount(), page_.ShownEventCategories};
    if (!(now == drawn_) || buffer_.isNull()) {
        buffer_ = QImage(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
        DrawEventStrip(buffer_, view, Diagram.width(), store, page_.ShownEventCategories);
        drawn_ = now;
    }
    return buffer_;
}

QImage TFVLEventsWindow::Picture() {
    QImage picture = Buffer().copy();
    DrawOverlay(picture, Diagram.XAtTime(page_.View.CursorTime));
    return picture;
}

void TFVLEventsWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Buffer());
    // The column comes from the diagram, so the two cursor lines stand at the same x.
    CursorX = Diagram.XAtTime(page_.View.CursorTime);
    p.setPen(QColor::fromRgb(diagramcolor::kCursor));
    for (int y = 0; y < height(); y += 3) p.drawPoint(CursorX, y);
    CursorShown = true;
}

void TFVLEventsWindow::DrawCursorLine() {
    update();
}

void TFVLEventsWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    page_.TimeScaleList->setFocus();
    Diagram.BeginDrag(event->position().toPoint());
    page_.DragSavedCursor = cursor();
    setCursor(Qt::SizeHorCursor);
}

void TFVLEventsWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setCursor(page_.DragSavedCursor);
    Diagram.EndDrag();
}

void TFVLEventsWindow::mouseMoveEvent(QMouseEvent* event) {
    // The strip's own x serves as a diagram x here, so both windows need the same left edge for
    // the cursor to land under the mouse.
    Diagram.TrackMouse(event->position().toPoint(), true);
}

void TFVLEventsWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) Diagram.ShowRecordInList();
}
