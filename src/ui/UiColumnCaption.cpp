/*
 * Draws each part of a caption centred over its own column. parts() works out font and rectangles
 * from the current geometry, and paintEvent calls it on every paint, so the caption follows its
 * columns without stored positions.
 */
#include "ui/UiColumnCaption.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <algorithm>

namespace {
// The pixels a part keeps from either edge of its column, and the smallest font it may take.
constexpr int kColumnMargin = 2;
constexpr double kSmallestPoints = 6;
}  // namespace

ColumnCaption::ColumnCaption(const QString& text, std::vector<const QWidget*> columns, QWidget* parent)
    : QLabel(text, parent), columns_(std::move(columns)) {}

QStringList ColumnCaption::texts() const {
    // A single blank stays inside a part, so "Lower value" is one part.
    static const QRegularExpression kGap(QStringLiteral("\\s{2,}"));
    return text().trimmed().split(kGap, Qt::SkipEmptyParts);
}

ColumnCaption::Parts ColumnCaption::parts() const {
    Parts result{font(), {}};
    const QStringList words = texts();
    // Returning without places is the sign for paintEvent to draw a plain label. It also keeps the
    // indexing of words below within range.
    if (words.size() != qsizetype(columns_.size())) return result;
    // With the margin on both sides, a column of 100 pixels offers 96.
    const auto fits = [&](const QFont& f) {
        const QFontMetrics metrics(f);
        for (std::size_t i = 0; i < columns_.size(); ++i)
            if (metrics.horizontalAdvance(words[qsizetype(i)]) > columns_[i]->width() - 2 * kColumnMargin)
                return false;
        return true;
    };
    // Shrinks in quarter points and doesn't go below 6. A part still too wide then is drawn
    // anyway, centred and overhanging. One font serves all parts, so the tightest column sets the
    // size.
    while (!fits(result.font) && result.font.pointSizeF() - 0.25 >= kSmallestPoints)
        result.font.setPointSizeF(result.font.pointSizeF() - 0.25);
    const QFontMetrics metrics(result.font);
    const QWidget* top = window();
    // Columns may have other parents than the caption, so both are measured in the window's
    // coordinates.
    const int origin = mapTo(top, QPoint()).x();
    const QRect room = contentsRect();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const QWidget& column = *columns_[i];
        const int width = metrics.horizontalAdvance(words[qsizetype(i)]);
        // With the column at 200, the caption at 50, a column width of 100 and a text width of 60,
        // left is 150 + 20 = 170.
        const int left = column.mapTo(top, QPoint()).x() - origin + (column.width() - width) / 2;
        result.places.emplace_back(left, room.top(), width, room.height());
    }
    return result;
}

void ColumnCaption::paintEvent(QPaintEvent* event) {
    const Parts p = parts();
    if (p.places.empty()) {
        QLabel::paintEvent(event);
        return;
    }
    const QStringList words = texts();
    QPainter painter(this);
    painter.setFont(p.font);
    // The vertical alignment is the label's own; the horizontal one is replaced, since each
    // rectangle is already centred.
    for (std::size_t i = 0; i < p.places.size(); ++i)
        style()->drawItemText(&painter, p.places[i],
                              int(Qt::AlignHCenter | (alignment() & Qt::AlignVertical_Mask)), palette(),
                              isEnabled(), words[qsizetype(i)], foregroundRole());
}
