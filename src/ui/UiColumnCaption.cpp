#include "ui/UiColumnCaption.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <cmath>

ColumnCaption::ColumnCaption(const QString& text, std::vector<const QWidget*> columns, QWidget* parent)
    : QLabel(text, parent), columns_(std::move(columns)) {}

void ColumnCaption::paintEvent(QPaintEvent* event) {
    static const QRegularExpression kGap(QStringLiteral("\\s{2,}"));
    const QStringList parts = text().trimmed().split(kGap, Qt::SkipEmptyParts);
    if (parts.size() != qsizetype(columns_.size())) {
        QLabel::paintEvent(event);
        return;
    }
    // Each part centred over its column; parts wider than their columns move apart, a blank
    // between two, as little as that takes.
    const QWidget* top = window();
    const int origin = mapTo(top, QPoint()).x();
    std::vector<double> left(std::size_t(parts.size())), width(left.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        const QWidget& column = *columns_[i];
        width[i] = fontMetrics().horizontalAdvance(parts[qsizetype(i)]);
        left[i] = column.mapTo(top, QPoint()).x() - origin + (column.width() - width[i]) / 2;
    }
    const double gap = fontMetrics().horizontalAdvance(u' ');
    for (int pass = 0; pass < 8; ++pass)
        for (std::size_t i = 1; i < left.size(); ++i) {
            const double overlap = left[i - 1] + width[i - 1] + gap - left[i];
            if (overlap <= 0) continue;
            left[i - 1] -= overlap / 2;
            left[i] += overlap / 2;
        }
    QPainter painter(this);
    const QRect room = contentsRect();
    for (std::size_t i = 0; i < left.size(); ++i) {
        const QRect at(int(std::lround(left[i])), room.top(), int(std::ceil(width[i])), room.height());
        style()->drawItemText(&painter, at, int(Qt::AlignHCenter | (alignment() & Qt::AlignVertical_Mask)),
                              palette(), isEnabled(), parts[qsizetype(i)], foregroundRole());
    }
}
