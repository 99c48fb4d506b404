/*
 * Draws a picture through a caller's function, in units that one transform maps to the widget's
 * pixels. The same transform serves painting, the placing of child widgets and the reporting of
 * drawn lines, so the three stay aligned at each size. For the report, the draw function runs a
 * second time on a device that paints nothing and only records lines. The shape functions set the
 * pen and brush they need and leave them set, so a later shape must not count on the painter's
 * earlier state.
 */
#include "ui/UiPicture.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include "platform/DrawnMarks.h"

namespace {

// A paint device that keeps the lines drawn on it, in its pixels: straight lines and the stroked
// (unfilled) paths the cables are; shapes, texts and images leave nothing.
class LineLog : public QPaintDevice {
public:
    explicit LineLog(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<QLineF> lines() const { return engine_.lines; }

protected:
    // QPainter asks the device for these values when it begins. The width and height are the
    // widget's own, so the recorded coordinates are widget pixels.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                // Qt asks for the ratio as a scaled integer so that fractions survive; this is the
                // scaled form of the 1 above.
                return int(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        // Every feature, so that the painter hands over paths and lines as drawn, with its transform.
        Engine() : QPaintEngine(AllFeatures) {}
        // A false result would leave the painter inactive, and nothing would be recorded.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // A state update is valid just for the parts flagged dirty, so the last transform and the
        // last brush are kept here for the draw calls that follow.
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform_ = state.transform();
            if (state.state() & DirtyBrush) filled_ = state.brush().style() != Qt::NoBrush;
        }
        // The lines arrive in picture units because the engine claims to support transforms
        // itself; mapping them here gives pixels.
        void drawLines(const QLineF* l, int count) override {
            for (int i = 0; i < count; ++i) lines.push_back(transform_.map(l[i]));
        }
        void drawPath(const QPainterPath& path) override {
            // Rounded rectangles arrive here as paths too. The brush tells them apart: Device
            // fills its shapes, while Cable draws with no brush.
            if (filled_) return;
            // Each subpath becomes a chain of points already in pixels, and a chain of n points
            // gives n - 1 lines: a cable through three points gives two.
            for (const QPolygonF& stroke : path.toSubpathPolygons(transform_))
                for (qsizetype i = 1; i < stroke.size(); ++i) lines.emplace_back(stroke[i - 1], stroke[i]);
        }
        void drawRects(const QRectF*, int) override {}
        void drawEllipse(const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPoints(const QPointF*, int) override {}
        void drawTextItem(const QPointF&, const QTextItem&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        Type type() const override { return User; }
        std::vector<QLineF> lines;

    private:
        QTransform transform_;
        bool filled_ = false;
    };
    QSize size_;
    // Mutable because paintEngine() is const but must hand out an engine that can be changed.
    mutable Engine engine_;
};

}  // namespace

PictureView::PictureView(Draw draw, QWidget* parent) : QWidget(parent), draw_(std::move(draw)) {
    setMinimumSize(200, 120);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Its cables and pointers keep clear of the labels laid on it.
    platform::ReportMarks(*this, [this] {
        LineLog log(size());
        {
            // The inner block ends the painter before the lines are read and before the device it
            // paints on is destroyed.
            QPainter p(&log);
            p.setTransform(pictureToPixels());
            draw_(p);
        }
        platform::DrawnMarks marks;
        marks.lines = log.lines();
        return marks;
    });
}

// Changing the parent hides a widget, so a child placed before the picture is first shown appears
// together with it. The position is kept in picture units and worked out again at each layout.
void PictureView::place(QWidget* child, QPointF at) {
    child->setParent(this);
    placed_.emplace_back(child, at);
    layoutPlaced();
}

QTransform PictureView::pictureToPixels() const {
    // The smaller ratio makes the whole picture fit, and the spare room is split evenly on both
    // sides. A widget of 400 x 300 gives min(4, 5) = 4; the picture is 240 pixels high and starts
    // at y = 30, so the point (50, 30) lands on (200, 150).
    const double scale = std::min(width() / kPictureWidth, height() / kPictureHeight);
    QTransform t;
    // Qt applies the later call to a point first: the scale acts before the shift, which therefore
    // stays in pixels.
    t.translate((width() - kPictureWidth * scale) / 2, (height() - kPictureHeight * scale) / 2);
    t.scale(scale, scale);
    return t;
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(pictureToPixels());
    draw_(p);
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPlaced();
}

void PictureView::layoutPlaced() {
    const QTransform t = pictureToPixels();
    for (auto& [child, at] : placed_) {
        // The guarded pointer turns null when a child is deleted elsewhere; its entry stays in the
        // list and is passed over.
        if (!child) continue;
        child->adjustSize();
        child->move(t.map(at).toPoint());
    }
}

void SetWhiteBackground(QWidget& window) {
    window.setAutoFillBackground(true);
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
}

namespace picture {

namespace {
// A cosmetic pen keeps its width in pixels whatever the transform's scale, so outlines don't
// thicken as the window grows.
QPen Outline(const QColor& colour = Qt::black, double width = 1.5) {
    QPen pen(colour, width);
    pen.setCosmetic(true);
    return pen;
}
}  // namespace

void Device(QPainter& p, const QRectF& r, const QColor& fill) {
    p.setPen(Outline());
    p.setBrush(fill);
    p.drawRoundedRect(r, 1, 1);
}

void Pc(QPainter& p, const QRectF& r) {
    // The heights add up to the full rectangle: at a height of 20 the screen takes 14, the neck 3
    // and the base 3.
    const QRectF screen(r.left(), r.top(), r.width(), r.height() * 0.7);
    Device(p, screen, QColor(220, 220, 220));
    Device(p, screen.adjusted(1.5, 1.5, -1.5, -1.5), QColor(70, 110, 170));
    Device(p, QRectF(r.center().x() - r.width() * 0.1, screen.bottom(), r.width() * 0.2, r.height() * 0.15),
           QColor(200, 200, 200));
    Device(p,
           QRectF(r.left() + r.width() * 0.15, r.bottom() - r.height() * 0.15, r.width() * 0.7,
                  r.height() * 0.15),
           QColor(200, 200, 200));
}

void Modem(QPainter& p, const QRectF& r) {
    Device(p, r, QColor(240, 240, 230));
    // Its indicator lights: power, loop, HART.
    const QColor lights[] = {Qt::green, Qt::yellow, Qt::red};
    for (int i = 0; i < 3; ++i) {
        // Only the brush changes; the outline pen is still the one Device set. The centres lie at
        // 25, 50 and 75 percent of the width.
        p.setBrush(lights[i]);
        p.drawEllipse(QPointF(r.left() + r.width() * (0.25 + 0.25 * i), r.top() + r.height() * 0.3), 0.8,
                      0.8);
    }
}

void Transmitter(QPainter& p, const QRectF& r) {
    // Housing above, the probe into the process below.
    const QRectF housing(r.left(), r.top(), r.width(), r.height() * 0.6);
    Device(p, housing, QColor(180, 190, 200));
    // The insets leave a display of 0.6 - 0.1 - 0.3 = 0.2 of the full height and 0.6 of the width.
    Device(p, housing.adjusted(r.width() * 0.2, r.height() * 0.1, -r.width() * 0.2, -r.height() * 0.3),
           Qt::white);
    Device(p, QRectF(r.center().x() - r.width() * 0.15, housing.bottom(), r.width() * 0.3, r.height() * 0.4),
           QColor(150, 150, 150));
}

void Meter(QPainter& p, const QRectF& r) {
    Device(p, r, QColor(250, 220, 80));
    Device(p,
           QRectF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.1, r.width() * 0.8, r.height() * 0.3),
           QColor(200, 220, 200));
}

void PowerAdapter(QPainter& p, const QRectF& r) {
    Device(p, r, QColor(50, 50, 50));
    p.setPen(Outline(Qt::white));
    p.drawLine(QPointF(r.left() + r.width() * 0.3, r.center().y()),
               QPointF(r.right() - r.width() * 0.3, r.center().y()));
}

void Cable(QPainter& p, std::initializer_list<QPointF> points, const QColor& colour) {
    QPainterPath path;
    for (const QPointF& point : points) {
        if (path.elementCount() == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    p.setPen(Outline(colour, 2.5));
    // Without this a brush left by an earlier shape would fill the area the cable encloses, and
    // LineLog would skip the path as a shape.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void Marker(QPainter& p, const QRectF& r) {
    p.setPen(Outline(Qt::red, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void Pointer(QPainter& p, QPointF from, QPointF to) {
    p.setPen(Outline(Qt::red, 2));
    // Drawn as a plain line, so LineLog records it; the frame of Marker is a rectangle and is not
    // recorded.
    p.drawLine(from, to);
}

void Logo(QPainter& p, const QRectF& r) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 70, 140));
    p.drawEllipse(r);
    // The white ellipse covers the middle 40 percent in each direction, which leaves a blue ring.
    p.setBrush(Qt::white);
    p.drawEllipse(r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3));
}

}  // namespace picture
