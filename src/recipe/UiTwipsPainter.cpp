#include "recipe/UiTwipsPainter.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "recipe/RecipePlot.h"
#include "ui/UiFieldColours.h"

namespace {
// The pixels a text keeps from the one it was moved beside.
constexpr qreal kTextGap = 4;
}  // namespace

TwipsPainter::TwipsPainter(QWidget& widget, const TwipsPicture& picture, QSizeF extent)
    : QObject(&widget), widget_(widget), picture_(picture), extent_(extent) {
    widget.installEventFilter(this);
}

bool TwipsPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &widget_ && event->type() == QEvent::Paint) {
        QPainter painter(&widget_);
        PaintTwips(painter, picture_,
                   QSizeF(widget_.width() / extent_.width(), widget_.height() / extent_.height()));
    }
    return false;
}

std::vector<QRectF> PlaceTexts(const std::vector<QRectF>& wanted, qreal gap) {
    std::vector<QRectF> placed;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // The same text drawn again at the same place (each view labels the points it draws)
        // goes where it went before, over it.
        const auto again = std::find(wanted.begin(), wanted.begin() + std::ptrdiff_t(i), wanted[i]);
        if (again != wanted.begin() + std::ptrdiff_t(i)) {
            placed.push_back(placed[std::size_t(again - wanted.begin())]);
            continue;
        }
        QRectF r = wanted[i];
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRectF& before : placed) {
                if (!r.intersects(before)) continue;
                r.moveLeft(before.right() + gap);
                moved = true;
            }
        }
        placed.push_back(r);
    }
    return placed;
}

void PaintTwips(QPainter& painter, const TwipsPicture& picture, QSizeF pixelsPerTwip) {
    // The texts' places first, in pixels: the font does not stretch with the picture.
    std::vector<QRectF> wanted;
    for (const TwipsItem& item : picture.items())
        if (item.kind == TwipsItem::Kind::Text)
            wanted.emplace_back(QPointF(item.x1 * pixelsPerTwip.width(), item.y1 * pixelsPerTwip.height()),
                                QSizeF(painter.fontMetrics().size(0, item.text)));
    const std::vector<QRectF> places = PlaceTexts(wanted, kTextGap);
    std::size_t text = 0;

    painter.save();
    painter.scale(pixelsPerTwip.width(), pixelsPerTwip.height());
    for (const TwipsItem& item : picture.items()) {
        const QColor colour = ToQColor(item.colour);
        QPen pen(colour, item.width);
        pen.setCosmetic(true);  // line widths are pixels whatever the stretch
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
                const QRectF& at = places[text++];
                painter.drawText(at.topLeft() + QPointF(0, painter.fontMetrics().ascent()), item.text);
                painter.restore();
                break;
            }
        }
    }
    painter.restore();
}
