#pragma once

#include <QObject>

class QPainter;
class QWidget;
class TwipsPicture;

// Paints a picture drawn in twips on a widget, at 15 twips to the pixel, under whatever the
// widget paints itself (a frame's border stays on top).
class TwipsPainter : public QObject {
public:
    // Becomes a child of `widget`; `picture` must outlive it.
    TwipsPainter(QWidget& widget, const TwipsPicture& picture);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& widget_;
    const TwipsPicture& picture_;
};

void PaintTwips(QPainter& painter, const TwipsPicture& picture);
