#pragma once

#include <QImage>
#include <QRectF>
#include <QTransform>
#include <QWidget>
#include <memory>

#include "platform/DrawnMarks.h"

class ChartPainter;

// A chart surface of the recorder: it draws in its own scale units (left, top, width and
// height as the window sets them; a negative width runs x from right to left), mapped to the
// widget's pixels through one transform. What is drawn stays in a kept image until drawn over;
// the picture reports the grid, time lines and texts of its last drawing as its drawn marks.
class RecorderPicture : public QWidget {
    Q_OBJECT
public:
    explicit RecorderPicture(QWidget* parent = nullptr);
    void setScale(const QRectF& scale) { scale_ = scale; }
    const QRectF& scale() const { return scale_; }
    QTransform unitsToPixels() const;
    // The kept image, the size of the widget.
    QImage& image();
    void setMarks(platform::DrawnMarks marks) { marks_ = std::move(marks); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF scale_{0, 0, 1, 1};
    QImage image_;
    platform::DrawnMarks marks_;
};

// Draws on the two pictures' kept images (the traces and the digital strips), one painter each
// for the whole drawing; the pictures repaint when it ends. The texts come last, and a time line
// keeps the longest stretch of its length that runs through no text.
std::unique_ptr<ChartPainter> PicturesPainter(RecorderPicture& traces, RecorderPicture& strips);
