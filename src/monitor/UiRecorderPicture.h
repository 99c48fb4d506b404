#pragma once

#include <QImage>
#include <QRectF>
#include <QTransform>
#include <QWidget>
#include <memory>

class ChartPainter;

// A chart surface of the recorder: it draws in its own scale units (left, top, width and
// height as the window sets them; a negative width runs x from right to left), mapped to the
// widget's pixels through one transform. What is drawn stays in a kept image until drawn over.
class RecorderPicture : public QWidget {
    Q_OBJECT
public:
    explicit RecorderPicture(QWidget* parent = nullptr) : QWidget(parent) {}
    void setScale(const QRectF& scale) { scale_ = scale; }
    const QRectF& scale() const { return scale_; }
    QTransform unitsToPixels() const;
    // The kept image, the size of the widget.
    QImage& image();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF scale_{0, 0, 1, 1};
    QImage image_;
};

// Draws on the two pictures' kept images (the traces and the digital strips), one painter each
// for the whole drawing; the pictures repaint when it ends.
std::unique_ptr<ChartPainter> PicturesPainter(RecorderPicture& traces, RecorderPicture& strips);
