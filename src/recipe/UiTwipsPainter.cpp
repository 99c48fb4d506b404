#include "recipe/UiTwipsPainter.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "recipe/RecipePlot.h"
#include "ui/UiFieldColours.h"

namespace {
// The pixels a text keeps from the one it was moved beside.
constexpr qreal kTextGap = 4;

// `r` moved right past every placed text it meets; none when that leaves `bounds`.
std::optional<QRectF> PushRight(QRectF r, const std::vector<QRectF>& placed, qreal gap,
                                const QRectF& bounds) {
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRectF& before : placed) {
            if (!r.intersects(before)) continue;
            r.moveLeft(before.right() + gap);
            moved = true;
        }
    }
    if (!bounds.contains(r)) return std::nullopt;
    return r;
}

}  // namespace

TwipsPainter::TwipsPainter(QWidget& widget, const TwipsPicture& picture, QSizeF extent)
    : QObject(&widget), widget_(widget), picture_(picture), extent_(extent) {
    widget.installEventFilter(this);
}

QTransform TwipsToPixels(QSizeF size, QSizeF extent) {
    return QTransform::fromScale(size.width() / extent.width(), size.height() / extent.height());
}

bool TwipsPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &widget_ && event->type() == QEvent::Paint) {
        QPainter painter(&widget_);
        const QTransform t = TwipsToPixels(widget_.size(), extent_);
        PaintTwips(painter, picture_, QSizeF(t.m11(), t.m22()), widget_.size());
    }
    return false;
}

TwipsAxis::TwipsAxis(QWidget& picture, QSizeF extent, QWidget* parent)
    : QWidget(parent), picture_(picture), extent_(extent) {
    picture.installEventFilter(this);
}

void TwipsAxis::addLabel(QLabel* label, float twipsY) {
    label->setParent(this);
    label->show();
    labels_.emplace_back(label, twipsY);
    updateGeometry();
    place();
}

QSize TwipsAxis::sizeHint() const {
    int width = 0;
    for (const auto& [label, y] : labels_) width = std::max(width, label->sizeHint().width());
    // As high as the picture, whose size is usually fixed rather than hinted.
    return QSize(width, std::max(picture_.minimumHeight(), picture_.sizeHint().height()));
}

bool TwipsAxis::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &picture_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) place();
    return false;
}

void TwipsAxis::resizeEvent(QResizeEvent*) {
    place();
}

void TwipsAxis::moveEvent(QMoveEvent*) {
    place();
}

void TwipsAxis::showEvent(QShowEvent*) {
    place();
}

void TwipsAxis::place() {
    // The picture's top in this widget's coordinates: the layout may set the two apart.
    const QWidget* top = window();
    const int pictureTop = picture_.mapTo(top, QPoint()).y() - mapTo(top, QPoint()).y();
    const QTransform t = TwipsToPixels(picture_.size(), extent_);
    for (const auto& [label, y] : labels_) {
        const int height = label->sizeHint().height();
        const double centre = pictureTop + t.map(QPointF(0, y)).y();
        label->setGeometry(0, int(std::lround(centre - height / 2.0)), width(), height);
    }
}

std::vector<QRectF> PlaceTexts(const std::vector<QRectF>& wanted, qreal gap, QSizeF area) {
    // How far a text may leave its line, in half text heights each way, when the right has no room.
    constexpr int kHalfSteps = 6;
    const QRectF bounds(QPointF(), area);
    std::vector<QRectF> placed;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        // The same text drawn again at the same place (each view labels the points it draws)
        // goes where it went before, over it.
        const auto again = std::find(wanted.begin(), wanted.begin() + std::ptrdiff_t(i), wanted[i]);
        if (again != wanted.begin() + std::ptrdiff_t(i)) {
            placed.push_back(placed[std::size_t(again - wanted.begin())]);
            continue;
        }
        const QRectF& r = wanted[i];
        std::optional<QRectF> spot;
        for (int k = 0; !spot && k <= 2 * kHalfSteps; ++k) {
            const qreal dy = (k % 2 ? 1 : -1) * ((k + 1) / 2) * r.height() / 2;  // 0, down, up, ...
            spot = PushRight(r.translated(0, dy), placed, gap, bounds);
        }
        // With no free place left it keeps its own.
        placed.push_back(spot.value_or(r));
    }
    return placed;
}

std::vector<QRectF> TextPlaces(const TwipsPicture& picture, QSizeF pixelsPerTwip, const QFontMetrics& metrics,
                               QSizeF area) {
    // In pixels: the font does not stretch with the picture.
    // A text cut by the picture's edge reads as another number ("20." for "20.0"): each is moved
    // inside, before and after the texts are set apart.
    const auto inside = [area](QRectF r) {
        r.moveLeft(std::max(0.0, std::min(r.left(), area.width() - r.width())));
        r.moveTop(std::max(0.0, std::min(r.top(), area.height() - r.height())));
        return r;
    };
    std::vector<QRectF> wanted;
    for (const TwipsItem& item : picture.items())
        if (item.kind == TwipsItem::Kind::Text)
            wanted.push_back(
                inside(QRectF(QPointF(item.x1 * pixelsPerTwip.width(), item.y1 * pixelsPerTwip.height()),
                              QSizeF(metrics.size(0, item.text)))));
    std::vector<QRectF> places = PlaceTexts(wanted, kTextGap, area);
    std::transform(places.begin(), places.end(), places.begin(), inside);
    return places;
}

void PaintTwips(QPainter& painter, const TwipsPicture& picture, QSizeF pixelsPerTwip, QSizeF area) {
    const std::vector<QRectF> places = TextPlaces(picture, pixelsPerTwip, painter.fontMetrics(), area);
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
