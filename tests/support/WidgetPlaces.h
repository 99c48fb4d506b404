#pragma once

#include <QRectF>
#include <QWidget>

// Where controls stand in their window, as a user sees them.
namespace places {

// `w`'s rectangle in its window's coordinates.
inline QRectF InWindow(const QWidget& w) {
    return QRectF(w.mapTo(w.window(), QPoint()), QSizeF(w.size()));
}

// Whether the horizontal centre of `heading` lies over `column`.
inline bool StandsOver(const QWidget& heading, const QWidget& column) {
    const QRectF h = InWindow(heading), c = InWindow(column);
    return h.center().x() >= c.left() && h.center().x() <= c.right();
}

}  // namespace places
