#include "recipe/UiTwipsPainter.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "recipe/RecipePlot.h"
#include "ui/UiFieldColours.h"

namespace {
constexpr double kTwipsPerPixel = 15;
}

TwipsPainter::TwipsPainter(QWidget& widget, const TwipsPicture& picture)
    : QObject(&widget), widget_(widget), picture_(picture) {
    widget.installEventFilter(this);
}

bool TwipsPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &widget_ && event->type() == QEvent::Paint) {
        QPainter painter(&widget_);
        PaintTwips(painter, picture_);
    }
    return false;
}

void PaintTwips(QPainter& painter, const TwipsPicture& picture) {
    painter.save();
    painter.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
    for (const TwipsItem& item : picture.items()) {
        const QColor colour = ToQColor(item.colour);
        QPen pen(colour, item.width * kTwipsPerPixel);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (item.kind) {
            case TwipsItem::Kind::Line:
                painter.drawLine(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2));
                break;
            case TwipsItem::Kind::Circle:
                painter.drawEllipse(QPointF(item.x1, item.y1), item.radius, item.radius);
                break;
            case TwipsItem::Kind::FilledBox:
                painter.setBrush(colour);
                painter.drawRect(QRectF(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2)).normalized());
                break;
            case TwipsItem::Kind::Text: {
                // The position is the text's top left corner; the font is sized in pixels.
                painter.save();
                painter.resetTransform();
                painter.setPen(colour);
                const QPointF at(item.x1 / kTwipsPerPixel, item.y1 / kTwipsPerPixel);
                painter.drawText(at + QPointF(0, painter.fontMetrics().ascent()), item.text);
                painter.restore();
                break;
            }
        }
    }
    painter.restore();
}
