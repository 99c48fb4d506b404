/*
 * Draws a picture held in twips over a widget and works out where its texts can stand whole and
 * apart. TextPlaces turns the text items into wanted pixel rectangles, and PlaceTexts settles
 * them: fixed texts first, then line labels, then the columns of values that keep clear of both.
 * Painting and the marks reporter both go through TextPlaces with the same transform and widget
 * size, so the reported places are those drawn. Lines and shapes follow the painter's scale, while
 * texts are set in unscaled pixels.
 */
#include "recipe/UiTwipsPainter.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "platform/DrawnMarks.h"
#include "ui/UiFieldColours.h"

namespace {

// The pixels a text keeps from the one beside it.
constexpr qreal kTextGap = 4;
// Between two values of one column.
constexpr qreal kColumnGap = 1;

// The minimum is taken before the maximum, so a rectangle larger than the area starts at 0 and
// runs over the far edge. A text 30 wide at 90 in an area 100 wide moves to 70.
QRectF Inside(QRectF r, QSizeF area) {
    r.moveLeft(std::max(0.0, std::min(r.left(), area.width() - r.width())));
    r.moveTop(std::max(0.0, std::min(r.top(), area.height() - r.height())));
    return r;
}

// Only the sides are widened by the gap, and rectangles that merely touch do not intersect, so
// texts on adjoining rows do not meet.
bool Meets(const QRectF& a, const QRectF& b, qreal gap) {
    return a.adjusted(-gap, 0, gap, 0).intersects(b);
}

// The labels of vertical lines, in order: each on the first free row from its own down.
void PlaceMarks(const std::vector<WantedText>& wanted, qreal gap, QSizeF area, std::vector<QRectF>& placed,
                std::vector<bool>& done) {
    // Holds the labels placed by this call only: a fixed text does not push a label down.
    std::vector<QRectF> marks;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (wanted[i].place != TwipsItem::Place::Mark) continue;
        QRectF spot = wanted[i].rect;
        // Each try is one text height lower. A label 12 high wanted at 0 in an area 40 high tries
        // 0, 12 and 24; if all are taken it stays at its wanted place and overlaps.
        for (QRectF row = spot; row.bottom() <= area.height(); row.translate(0, row.height())) {
            if (std::none_of(marks.begin(), marks.end(),
                             [&](const QRectF& m) { return Meets(row, m, gap); })) {
                spot = row;
                break;
            }
        }
        marks.push_back(spot);
        placed[i] = spot;
        done[i] = true;
    }
}

// One column of values: the texts in order from top to bottom, each as near its wanted top as the
// others let it between `top` and `bottom` (groups that would touch share the room, centred on
// where their members want to be).
void PlaceColumn(const std::vector<std::size_t>& members, const std::vector<WantedText>& wanted, qreal left,
                 qreal top, qreal bottom, std::vector<QRectF>& placed) {
    // From here on k, first and offset count positions in this sorted copy, not in `wanted`; the
    // sort is stable, so equal tops keep the order of the members.
    std::vector<std::size_t> order = members;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return wanted[a].rect.top() < wanted[b].rect.top();
    });
    struct Group {
        std::size_t first, count;
        qreal height, wantedSum;  // the sum of each member's wanted top less its offset in the group
        qreal top = 0;
    };
    std::vector<Group> groups;
    std::vector<qreal> offset(order.size(), 0);
    // The mean puts the group where its members' wishes balance. The inner maximum keeps the upper
    // limit from falling below `top`, which std::clamp requires; a group too tall for the room
    // starts at `top` and runs past `bottom`.
    const auto settle = [&](Group& g) {
        g.top = std::clamp(g.wantedSum / qreal(g.count), top, std::max(top, bottom - g.height));
    };
    for (std::size_t k = 0; k < order.size(); ++k) {
        const QRectF& r = wanted[order[k]].rect;
        groups.push_back({k, 1, r.height(), r.top()});
        settle(groups.back());
        // Joining moves the group, which may then touch the one above, so the check repeats. Two
        // texts 10 high wanting 20 and 24 join with shift 11: the sum is 20 + 24 - 11 = 33, the
        // top 16.5, and they stand at 16.5 and 27.5, each 3.5 off.
        while (groups.size() > 1) {
            Group& below = groups.back();
            Group& above = groups[groups.size() - 2];
            if (above.top + above.height + kColumnGap <= below.top) break;
            const qreal shift = above.height + kColumnGap;
            for (std::size_t m = below.first; m < below.first + below.count; ++m) offset[m] += shift;
            above.wantedSum += below.wantedSum - qreal(below.count) * shift;
            above.count += below.count;
            above.height += kColumnGap + below.height;
            groups.pop_back();
            settle(groups.back());
        }
    }
    for (const Group& g : groups)
        for (std::size_t m = g.first; m < g.first + g.count; ++m)
            placed[order[m]] = QRectF(QPointF(left, g.top + offset[m]), wanted[order[m]].rect.size());
}

}  // namespace

std::vector<QRectF> PlaceTexts(const std::vector<WantedText>& wanted, qreal gap, QSizeF area) {
    std::vector<QRectF> placed(wanted.size());
    std::vector<bool> done(wanted.size(), false);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (wanted[i].place == TwipsItem::Place::Fixed) {
            placed[i] = wanted[i].rect;
            done[i] = true;
        }
    PlaceMarks(wanted, gap, area, placed, done);

    // The values' columns, left to right.
    std::map<qreal, std::vector<std::size_t>> byX;
    // Left edges are rounded to half pixels so that nearly equal ones share a column: 10.1 and
    // 10.2 both give 10. The map's order supplies the columns from left to right.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!done[i]) byX[std::round(wanted[i].rect.left() * 2) / 2].push_back(i);
    struct Column {
        qreal left, width;
        std::vector<std::size_t> members;
    };
    std::vector<Column> columns;
    for (const auto& [x, members] : byX) {
        qreal width = 0;
        for (std::size_t i : members) width = std::max(width, wanted[i].rect.width());
        if (!columns.empty()) {
            Column& before = columns.back();
            const qreal right = before.left + before.width + gap;
            // With a column at 100, 30 wide, and gap 4, the next may start at 134. One wanted at
            // 120 and 28 wide moves there if the area is at least 162 wide; otherwise it joins the
            // column before.
            if (x < right && right + width <= area.width()) {
                columns.push_back({right, width, members});
                continue;
            }
            if (x < right) {
                before.members.insert(before.members.end(), members.begin(), members.end());
                before.width = std::max(before.width, width);
                continue;
            }
        }
        columns.push_back({x, width, members});
    }
    for (Column& c : columns) {
        c.left = std::max(0.0, std::min(c.left, area.width() - c.width));
        // Above the labels below it and below those above it.
        qreal top = 0, bottom = area.height();
        // `done` marks fixed texts and line labels only. Those that overlap the column sideways
        // narrow its room: from below when their centre is in the lower half of the area,
        // otherwise from above.
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (!done[i]) continue;
            const QRectF& r = placed[i];
            if (r.right() <= c.left || r.left() >= c.left + c.width) continue;
            if (r.center().y() > area.height() / 2)
                bottom = std::min(bottom, r.top() - kColumnGap);
            else
                top = std::max(top, r.bottom() + kColumnGap);
        }
        PlaceColumn(c.members, wanted, c.left, top, bottom, placed);
    }
    return placed;
}

std::vector<std::optional<QRectF>> TextPlaces(const TwipsPicture& picture, QSizeF pixelsPerTwip,
                                              const QFontMetrics& metrics, QSizeF area) {
    // In pixels: the font does not stretch with the picture. A text cut by the picture's edge
    // reads as another number ("20." for "20.0"): each is moved inside.
    std::vector<const TwipsItem*> texts;
    for (const TwipsItem& item : picture.items())
        if (item.kind == TwipsItem::Kind::Text) texts.push_back(&item);
    std::vector<std::optional<QRectF>> places(texts.size());
    std::vector<WantedText> wanted;
    std::vector<std::size_t> wantedOf;  // the text of each wanted place
    std::vector<std::size_t> first(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const TwipsItem& t = *texts[i];
        // The search ends before item i, so a text without an earlier twin yields i itself. A twin
        // needs the same text and exactly the same twips; its place stays empty.
        const auto same = std::find_if(
            texts.begin(), texts.begin() + std::ptrdiff_t(i),
            [&](const TwipsItem* e) { return e->text == t.text && e->x1 == t.x1 && e->y1 == t.y1; });
        first[i] = std::size_t(same - texts.begin());
        if (first[i] != i) continue;
        const QRectF r(QPointF(t.x1 * pixelsPerTwip.width(), t.y1 * pixelsPerTwip.height()),
                       QSizeF(metrics.size(0, t.text)));
        wanted.push_back({Inside(r, area), t.place});
        wantedOf.push_back(i);
    }
    const std::vector<QRectF> placed = PlaceTexts(wanted, kTextGap, area);
    // Held inside once more, because a column with too little room can run past the bottom.
    for (std::size_t k = 0; k < placed.size(); ++k) places[wantedOf[k]] = Inside(placed[k], area);
    return places;
}

void PaintTwips(QPainter& painter, const TwipsPicture& picture, QSizeF pixelsPerTwip, QSizeF area) {
    // Worked out before the painter is scaled, since the places are in pixels.
    const std::vector<std::optional<QRectF>> places =
        TextPlaces(picture, pixelsPerTwip, painter.fontMetrics(), area);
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
                // The counter advances for a skipped text too, which keeps it in step with
                // TextPlaces.
                const std::optional<QRectF>& at = places[text++];
                if (!at) break;  // drawn already, where it stands
                // The position is the text's top left corner; the font is sized in pixels.
                painter.save();
                painter.resetTransform();
                painter.setPen(colour);
                // drawText takes the baseline, so the ascent is added to the top edge.
                painter.drawText(at->topLeft() + QPointF(0, painter.fontMetrics().ascent()), item.text);
                painter.restore();
                break;
            }
        }
    }
    painter.restore();
}

// Neither side of `extent` may be zero. 545 pixels over 8175 twips give 1/15 pixel per twip.
QTransform TwipsToPixels(QSizeF size, QSizeF extent) {
    return QTransform::fromScale(size.width() / extent.width(), size.height() / extent.height());
}

TwipsPainter::TwipsPainter(QWidget& widget, const TwipsPicture& picture, QSizeF extent)
    : QObject(&widget), widget_(widget), picture_(picture), extent_(extent) {
    widget.installEventFilter(this);
    // The reporter can be called after this painter is gone; the guarded pointer is then null and
    // the marks come back empty.
    platform::ReportMarks(widget, [self = QPointer<TwipsPainter>(this)] {
        platform::DrawnMarks marks;
        if (!self) return marks;
        const QWidget& w = self->widget_;
        if (auto* frame = qobject_cast<const QFrame*>(&w); frame && frame->frameShape() != QFrame::NoFrame)
            platform::AddBorder(marks, QRectF(w.rect()).adjusted(0, 0, -1, -1));
        const QTransform t = TwipsToPixels(w.size(), self->extent_);
        const std::vector<std::optional<QRectF>> places =
            TextPlaces(self->picture_, QSizeF(t.m11(), t.m22()), w.fontMetrics(), w.size());
        std::size_t text = 0;
        for (const TwipsItem& item : self->picture_.items()) {
            if (item.kind == TwipsItem::Kind::Line && item.guide)
                marks.lines.push_back(t.map(QLineF(item.x1, item.y1, item.x2, item.y2)));
            if (item.kind != TwipsItem::Kind::Text) continue;
            if (const std::optional<QRectF>& at = places[text++]) marks.texts.push_back({item.text, *at});
        }
        return marks;
    });
}

// Returning false lets the widget handle the paint event afterwards, on top of the picture. The
// local painter ends with its block, before the widget opens its own.
bool TwipsPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &widget_ && event->type() == QEvent::Paint) {
        QPainter painter(&widget_);
        const QTransform t = TwipsToPixels(widget_.size(), extent_);
        PaintTwips(painter, picture_, QSizeF(t.m11(), t.m22()), widget_.size());
    }
    return false;
}
