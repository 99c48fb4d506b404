#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>
#include <vector>

class QFontMetrics;
class QLabel;
class QPainter;
class TwipsPicture;

// The one transform of a picture drawn in twips: its `extent` stretched over `size` pixels.
QTransform TwipsToPixels(QSizeF size, QSizeF extent);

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

// Paints `picture` with `pixelsPerTwip` across and down on an `area` of pixels.
void PaintTwips(QPainter& painter, const TwipsPicture& picture, QSizeF pixelsPerTwip, QSizeF area);

// Where the texts of `picture` are drawn, in pixels and drawing order: apart from each other
// (PlaceTexts) and each whole inside `area`, moved in from an edge it would cross.
std::vector<QRectF> TextPlaces(const TwipsPicture& picture, QSizeF pixelsPerTwip, const QFontMetrics& metrics,
                               QSizeF area);

// Labels beside a picture drawn in twips, each centred on a height of the picture: they are placed
// through the picture's own transform wherever the layout puts the two, so a label stands on the
// grid line it names.
class TwipsAxis : public QWidget {
public:
    // `picture` must outlive the axis.
    TwipsAxis(QWidget& picture, QSizeF extent, QWidget* parent);
    // Takes `label` as a child, its vertical centre at `twipsY` of the picture.
    void addLabel(QLabel* label, float twipsY);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    QWidget& picture_;
    QSizeF extent_;
    std::vector<std::pair<QLabel*, float>> labels_;
};

// Where texts go whose drawn rectangles are `wanted`, in drawing order: each keeps its place
// unless it would run into a text placed before it; then it moves to the right of that one,
// `gap` apart (a corrected value whose level meets another value's label, two X labels close
// together); where that would leave `area`, it goes a little below or above its line, the nearest
// place first, and as far right as it must there. A rectangle wanted again, the same text at the
// same place, goes where the first went.
std::vector<QRectF> PlaceTexts(const std::vector<QRectF>& wanted, qreal gap, QSizeF area = QSizeF(1e9, 1e9));
