#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QPainter;

// A picture of the information windows: drawn in picture units (kPictureWidth x
// kPictureHeight) and mapped to the widget through one transform that keeps the aspect.
// Labels placed on it keep their place in picture units when the window is resized.
class PictureView : public QWidget {
public:
    static constexpr double kPictureWidth = 100;
    static constexpr double kPictureHeight = 60;
    using Draw = std::function<void(QPainter&)>;

    explicit PictureView(Draw draw, QWidget* parent = nullptr);
    // Puts `child` (made a child of the picture) with its top left corner at `at`.
    void place(QWidget* child, QPointF at);
    QTransform pictureToPixels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPlaced();

    Draw draw_;
    std::vector<std::pair<QPointer<QWidget>, QPointF>> placed_;
};

// The information windows stand on white.
void SetWhiteBackground(QWidget& window);

// The shapes the pictures are made of, in picture units.
namespace picture {
void Device(QPainter& p, const QRectF& r, const QColor& fill);
void Pc(QPainter& p, const QRectF& r);
void Modem(QPainter& p, const QRectF& r);
void Transmitter(QPainter& p, const QRectF& r);
void Meter(QPainter& p, const QRectF& r);
void PowerAdapter(QPainter& p, const QRectF& r);
void Cable(QPainter& p, std::initializer_list<QPointF> points, const QColor& colour = QColor(60, 60, 60));
// A red frame or pointer line, as drawn over photographs to show a part.
void Marker(QPainter& p, const QRectF& r);
void Pointer(QPainter& p, QPointF from, QPointF to);
void Logo(QPainter& p, const QRectF& r);
}  // namespace picture
