#include "ui/UiColumnCaption.h"

#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <cmath>

ColumnCaption::ColumnCaption(const QString& text, std::vector<const QWidget*> columns, QWidget* parent)
    : QLabel(text, parent), columns_(std::move(columns)) {}

QStringList ColumnCaption::parts() const {
    static const QRegularExpression kGap(QStringLiteral("\\s{2,}"));
    return text().trimmed().split(kGap, Qt::SkipEmptyParts);
}

std::vector<QRect> ColumnCaption::partPlaces() const {
    const QStringList texts = parts();
    if (texts.size() != qsizetype(columns_.size())) return {};
    const QWidget* top = window();
    const int origin = mapTo(top, QPoint()).x();
    std::vector<double> left(columns_.size()), width(columns_.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        const QWidget& column = *columns_[i];
        width[i] = fontMetrics().horizontalAdvance(texts[qsizetype(i)]);
        left[i] = column.mapTo(top, QPoint()).x() - origin + (column.width() - width[i]) / 2;
    }
    // Two parts that would meet move apart, each by half of what they lack.
    const double gap = fontMetrics().horizontalAdvance(u' ');
    for (int pass = 0; pass < 8; ++pass)
        for (std::size_t i = 1; i < left.size(); ++i) {
            const double overlap = left[i - 1] + width[i - 1] + gap - left[i];
            if (overlap <= 0) continue;
            left[i - 1] -= overlap / 2;
            left[i] += overlap / 2;
        }
    const QRect room = contentsRect();
    std::vector<QRect> places;
    for (std::size_t i = 0; i < left.size(); ++i)
        places.emplace_back(int(std::lround(left[i])), room.top(), int(std::ceil(width[i])), room.height());
    return places;
}

void ColumnCaption::paintEvent(QPaintEvent* event) {
    const std::vector<QRect> places = partPlaces();
    if (places.empty()) {
        QLabel::paintEvent(event);
        return;
    }
    const QStringList texts = parts();
    QPainter painter(this);
    for (std::size_t i = 0; i < places.size(); ++i)
        style()->drawItemText(&painter, places[i],
                              int(Qt::AlignHCenter | (alignment() & Qt::AlignVertical_Mask)), palette(),
                              isEnabled(), texts[qsizetype(i)], foregroundRole());
}
