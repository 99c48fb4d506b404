/*
 * Draws lines, curves and circles given in layout units, with labels anchored to points among
 * them. The shapes are QObject children of the sketch, so the list of children is also the drawing
 * list, and its order the painting order. Painting, label placing and the reported line marks all
 * go through layoutToPixels(), which keeps them in step at any size. Moving or hiding a line asks
 * for a repaint, and a resize places the labels anew.
 */
#include "ui/UiLineSketch.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/DrawnMarks.h"

namespace {
constexpr double kTwipsPerPixel = 15;
}

SketchLine::SketchLine(LineSketch& sketch, const QString& name, QLineF line, Qt::PenStyle style)
    : QObject(&sketch), sketch_(sketch), line_(line), style_(style) {
    setObjectName(name);
}

// A line left as it was costs no repaint, neither of the sketch nor of what lies under it: the
// polling windows set their lines every round.
void SketchLine::setLine(QLineF line) {
    if (line == line_) return;
    line_ = line;
    sketch_.update();
}

void SketchLine::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    sketch_.update();
}

SketchCircle::SketchCircle(LineSketch& sketch, const QString& name, QPointF centre, double radius)
    : QObject(&sketch), centre_(centre), radius_(radius) {
    setObjectName(name);
}

SketchCurve::SketchCurve(LineSketch& sketch, const QString& name, std::vector<QPointF> points)
    : QObject(&sketch), points_(std::move(points)) {
    setObjectName(name);
}

LineSketch::LineSketch(QRectF view, QWidget* parent) : QWidget(parent), view_(view) {
    setMinimumSize(sizeHint() / 2);
    platform::ReportMarks(*this, [this] {
        platform::DrawnMarks marks;
        const QTransform t = layoutToPixels();
        for (const QObject* child : children())
            if (const auto* line = dynamic_cast<const SketchLine*>(child); line && line->isVisible())
                marks.lines.push_back(t.map(line->line()));
        return marks;
    });
}

SketchCurve* LineSketch::addCurve(const QString& name, std::vector<QPointF> points) {
    auto* curve = new SketchCurve(*this, name, std::move(points));
    update();
    return curve;
}

SketchLine* LineSketch::addLine(const QString& name, QLineF line, Qt::PenStyle style) {
    return new SketchLine(*this, name, line, style);
}

SketchCircle* LineSketch::addCircle(const QString& name, QPointF centre, double radius) {
    return new SketchCircle(*this, name, centre, radius);
}

void LineSketch::addLabel(QLabel* label, QPointF at, Qt::Alignment anchor) {
    label->setParent(this);
    label->show();
    labels_.push_back({label, at, anchor});
    placeLabels();
}

void LineSketch::resizeEvent(QResizeEvent*) {
    placeLabels();
}

void LineSketch::placeLabels() {
    const QTransform t = layoutToPixels();
    for (const Anchored& a : labels_) {
        const QPointF p = t.map(a.at);
        QRectF r(QPointF(), QSizeF(a.label->sizeHint()));
        // With AlignRight, a label 40 wide anchored at pixel 100 spans 60 to 100; with
        // AlignHCenter 80 to 120; with neither it starts at 100. The vertical flags work the same
        // way below.
        r.moveLeft(a.anchor & Qt::AlignRight     ? p.x() - r.width()
                   : a.anchor & Qt::AlignHCenter ? p.x() - r.width() / 2
                                                 : p.x());
        r.moveTop(a.anchor & Qt::AlignBottom    ? p.y() - r.height()
                  : a.anchor & Qt::AlignVCenter ? p.y() - r.height() / 2
                                                : p.y());
        // Rounds outwards to whole pixels, so that the label does not get less room than its hint.
        a.label->setGeometry(r.toAlignedRect());
    }
}

void LineSketch::setHeightFollowsWidth(bool follows) {
    heightFollowsWidth_ = follows;
    QSizePolicy policy = sizePolicy();
    // Qt's layouts go by the flag in the size policy, so it is set together with the member that
    // hasHeightForWidth() returns.
    policy.setHeightForWidth(follows);
    setSizePolicy(policy);
    updateGeometry();
}

int LineSketch::heightForWidth(int width) const {
    // Rounded up so that the height does not fall short: a view of 300 by 200 at width 100 gives
    // 66.7, thus 67.
    return int(std::ceil(width * view_.height() / view_.width()));
}

QSize LineSketch::sizeHint() const {
    return QSize(int(view_.width() / kTwipsPerPixel), int(view_.height() / kTwipsPerPixel));
}

QTransform LineSketch::layoutToPixels() const {
    // The smaller ratio fits the whole view in, and dx and dy centre it. A view 200 by 100 with
    // its left at 50 and top at 0, in a widget 100 by 100, gives scale 0.5, dx 0 and dy 25: layout
    // point (50, 0) lands on pixel (0, 25).
    const double scale = std::min(width() / view_.width(), height() / view_.height());
    const double dx = (width() - view_.width() * scale) / 2;
    const double dy = (height() - view_.height() * scale) / 2;
    return QTransform(scale, 0, 0, scale, dx - view_.left() * scale, dy - view_.top() * scale);
}

void LineSketch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QTransform t = layoutToPixels();
    // The shape classes have no Q_OBJECT macro, so qobject_cast cannot tell them apart. The labels
    // are children too and match none of the casts.
    for (const QObject* child : children()) {
        if (const auto* line = dynamic_cast<const SketchLine*>(child)) {
            if (!line->isVisible()) continue;
            const QColor colour =
                line->colour().isValid() ? line->colour() : palette().color(QPalette::WindowText);
            p.setPen(QPen(colour, line->width(), line->style()));
            p.drawLine(t.map(line->line()));
        } else if (const auto* curve = dynamic_cast<const SketchCurve*>(child)) {
            p.setPen(QPen(palette().color(QPalette::WindowText), 1.5));
            QPolygonF polygon;
            for (const QPointF& point : curve->points()) polygon << t.map(point);
            p.drawPolyline(polygon);
        } else if (const auto* circle = dynamic_cast<const SketchCircle*>(child)) {
            p.setPen(QPen(palette().color(QPalette::WindowText), 1));
            const QPointF c = t.map(circle->centre());
            // The scale is equal in both directions, so m11 serves for the radius. At scale 0.1 a
            // radius of 10 would be 1 pixel and is drawn as 2, to stay visible.
            const double r = std::max(2.0, circle->radius() * t.m11());
            p.drawEllipse(c, r, r);
        }
    }
}
