#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "logreader/diagram/DiagramDrawing.h"

class TFVLEventsWindow;
class TFVLScopeDialog;

// Commands of the scale menu: a time scale (13600 + k) or a zoom step (13700 + k).
namespace scalecmd {
inline constexpr int kFirstTimeScale = 13600;
inline constexpr int kFirstZoom = 13700;
}  // namespace scalecmd

// The drawing area of the diagram page: the traces of the ticked rows over a dotted grid for the
// page's time window, and the cursor line. The mouse moves the cursor, drags the view, opens the
// scale menu (right button) and shows the cursor's record in the log list (double click). During
// an online read the log page has it follow the newest data, once per device second.
//
// The picture is drawn into a back buffer whenever what it shows has changed (view, size, records,
// ranges, colours, ticked rows); the cursor line is drawn over the buffer on every paint.
class TFVLScopeWindow : public QWidget {
    Q_OBJECT
public:
    TFVLScopeWindow(TFVLScopeDialog& page, DiagramState& view);

    // Redraws the traces from the records as they are now (after records were changed in place).
    void Refresh();

    DiagramGeometry Geometry() const { return {view_, width(), height()}; }
    int XAtTime(std::int64_t t) const { return Geometry().XAtTime(t); }
    std::int64_t TimeAtX(int x) const { return Geometry().TimeAtX(x); }
    int YAtFraction(float f) const { return Geometry().YAtFraction(f); }
    double PercentAtY(int y) const { return Geometry().PercentAtY(y); }
    double ItemFraction(int item, float v) const;

    void SetTimeScale(int index);
    void SetZoom(int index);
    void DrawCursorLine();
    void TrackMouse(QPoint point, bool timeOnly);
    void BeginDrag(QPoint point);
    void EndDrag();
    void ShowScaleMenu(QPoint point);
    void ScaleMenuCommand(int command);
    // Follows the newest record of an online read (its time key; 0 leaves the cursor).
    void LiveUpdate(std::int64_t key);
    void ResetLiveFollow();
    // Double click: the log page with the cursor's record selected.
    void ShowRecordInList();

    // The picture as the screen shows it: traces and, over them, the cursor line.
    QImage Picture();
    // The traces drawn by walking and decoding the records themselves, without the cache.
    QImage ReferencePicture() const;

    TFVLEventsWindow* EventStrip = nullptr;
    bool EventStripStale = false;
    std::uint32_t LastLiveSecond = 0;
    bool Dragging = false;
    QPoint DragStartPoint;
    std::int64_t DragStartWindowStart = 0;
    double DragStartOffset = 0;
    bool CursorShown = false;
    int CursorX = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TraceSource Source() const;
    void ViewChanged();
    const QImage& Buffer();

    TFVLScopeDialog& page_;
    DiagramState& view_;
    QImage buffer_;
    DecodedValueCache cache_;
    // What the buffer was drawn from; a difference redraws it.
    struct Drawn {
        std::int64_t WindowStart = 0;
        int TimeScaleIndex = -1;
        int ZoomIndex = -1;
        double VerticalOffset = 0;
        QSize Size;
        std::uint64_t Generation = 0;
        long Count = -1;
        std::uint32_t FirmwareDate = 0;
        std::array<bool, kItemCount> Items{};
        std::array<double, kItemCount> Low{}, High{};
        std::array<std::uint32_t, kItemCount> Color{};
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawn_;
    bool stale_ = true;
};

// The strip under the diagram: a circle for each event of a shown category at the column of its
// time, over the diagram's time grid, with the diagram's cursor line. Its mouse acts on the
// diagram; dragging moves the time only.
class TFVLEventsWindow : public QWidget {
    Q_OBJECT
public:
    TFVLEventsWindow(TFVLScopeDialog& page, TFVLScopeWindow& diagram);

    void DrawCursorLine();
    QImage Picture();

    TFVLScopeWindow& Diagram;
    bool CursorShown = false;
    int CursorX = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    const QImage& Buffer();

    TFVLScopeDialog& page_;
    QImage buffer_;
    struct Drawn {
        std::int64_t WindowStart = 0;
        int TimeScaleIndex = -1;
        QSize Size;
        int DiagramWidth = 0;
        std::uint64_t Generation = 0;
        long Count = -1;
        std::uint32_t Shown = 0;
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawn_;
};
