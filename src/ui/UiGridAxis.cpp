/*
 * Keeps a column of labels level with heights in a neighbouring drawing. Each label is stored with
 * its height in the drawing's units, and place() works out its pixels anew from the transform when
 * either widget moves or resizes and when the axis is shown. The axis hears of the drawing's
 * changes through an event filter, and a callback given to the drawing reports the visible labels
 * in the drawing's own coordinates.
 */
#include "ui/UiGridAxis.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "platform/DrawnMarks.h"

GridAxis::GridAxis(QWidget& drawing, Transform unitsToPixels, QWidget* parent)
    : QWidget(parent), drawing_(drawing), unitsToPixels_(std::move(unitsToPixels)) {
    drawing.installEventFilter(this);
    // The drawing may outlive the axis, so the callback holds a guarded pointer and reports no
    // marks once the axis is gone.
    platform::ReportMarks(drawing, [self = QPointer<GridAxis>(this)] {
        platform::DrawnMarks marks;
        if (!self) return marks;
        const QTransform t = self->unitsToPixels_();
        // Leads from axis to drawing coordinates through their common window: an axis at y 40
        // beside a drawing at y 30 gives a shift of +10.
        const QPoint shift =
            self->mapTo(self->window(), QPoint()) - self->drawing_.mapTo(self->window(), QPoint());
        for (const auto& [label, y] : self->labels_) {
            if (!label->isVisibleTo(self->window())) continue;
            marks.axisLabels.push_back({{label->text(), QRectF(label->geometry().translated(shift))},
                                        t.map(QPointF(0, y)).y(),
                                        true,
                                        label});
        }
        return marks;
    });
}

void GridAxis::addLabel(QLabel* label, double unitsY) {
    label->setParent(this);
    label->setAlignment((label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    label->show();
    labels_.emplace_back(label, unitsY);
    updateGeometry();
    place();
}

QSize GridAxis::sizeHint() const {
    int width = 0;
    for (const auto& [label, y] : labels_) width = std::max(width, label->sizeHint().width());
    // As high as the drawing, whose size is usually fixed rather than hinted.
    return QSize(width, std::max(drawing_.minimumHeight(), drawing_.sizeHint().height()));
}

bool GridAxis::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &drawing_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        if (event->type() == QEvent::Resize) updateGeometry();
        place();
    }
    return false;
}

void GridAxis::resizeEvent(QResizeEvent*) {
    place();
}

void GridAxis::moveEvent(QMoveEvent*) {
    place();
}

void GridAxis::showEvent(QShowEvent*) {
    place();
}

int GridAxis::drawingTop() const {
    const QWidget* top = window();
    return drawing_.mapTo(top, QPoint()).y() - mapTo(top, QPoint()).y();
}

void GridAxis::place() {
    const QTransform t = unitsToPixels_();
    const int top = drawingTop();
    for (const auto& [label, y] : labels_) {
        const int height = label->sizeHint().height();
        // With the drawing 10 pixels above the axis (top -10), a mapped height of 50 and a label
        // 16 high, the centre is 40 and the label starts at 32.
        const double centre = top + t.map(QPointF(0, y)).y();
        label->setGeometry(0, int(std::lround(centre - height / 2.0)), width(), height);
    }
}
