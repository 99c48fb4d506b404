#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <vector>

class QPainter;
class QWidget;
class TwipsPicture;

// Paints a picture drawn in twips on a widget, its `extent` (in twips) stretched over the
// widget, under whatever the widget paints itself (a frame's border stays on top).
class TwipsPainter : public QObject {
public:
    // Becomes a child of `widget`; `picture` must outlive it.
    TwipsPainter(QWidget& widget, const TwipsPicture& picture, QSizeF extent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& widget_;
    const TwipsPicture& picture_;
    QSizeF extent_;
};

// Paints `picture` with `pixelsPerTwip` across and down.
void PaintTwips(QPainter& painter, const TwipsPicture& picture, QSizeF pixelsPerTwip);

// Where texts go whose drawn rectangles are `wanted`, in drawing order: each keeps its place
// unless it would run into a text placed before it; then it moves to the right of that one,
// `gap` apart (a corrected value whose level meets another value's label, two X labels close
// together). A rectangle wanted again, the same text at the same place, goes where the first went.
std::vector<QRectF> PlaceTexts(const std::vector<QRectF>& wanted, qreal gap);
