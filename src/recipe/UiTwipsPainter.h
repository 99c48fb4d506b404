#pragma once

#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>
#include <optional>
#include <vector>

#include "recipe/RecipePlot.h"

class QFontMetrics;
class QPainter;

// The one transform of a picture drawn in twips: its `extent` stretched over `size` pixels.
QTransform TwipsToPixels(QSizeF size, QSizeF extent);

// Paints a picture drawn in twips on a widget, its `extent` (in twips) stretched over the
// widget, under whatever the widget paints itself (a frame's border stays on top), and reports
// its border, guide lines and texts as the widget's drawn marks.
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

// Where the texts of `picture` are drawn, in pixels and drawing order, each whole inside `area`
// and apart from the others (PlaceTexts); none for a text drawn again where it already stands
// (each view labels the points it draws), which is drawn once.
std::vector<std::optional<QRectF>> TextPlaces(const TwipsPicture& picture, QSizeF pixelsPerTwip,
                                              const QFontMetrics& metrics, QSizeF area);

// A text where the picture wants it, and how it may move.
struct WantedText {
    QRectF rect;
    TwipsItem::Place place = TwipsItem::Place::Fixed;
};

// Where texts go in `area`, `gap` pixels apart, in the order wanted:
// - a fixed text stays;
// - the label of a vertical line keeps its x and takes the first row, from its own down, where it
//   meets no label placed before it;
// - values at levels stand in columns, one column per x: a column keeps its order from top to
//   bottom, each value as near its level as the others let it, the column inside the area and
//   above the labels below it; a column that would run into the one on its left moves right of
//   it, or joins it where the area has no room.
std::vector<QRectF> PlaceTexts(const std::vector<WantedText>& wanted, qreal gap, QSizeF area);
