#pragma once

#include <QTransform>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QLabel;

// Labels beside a drawing, each centred on a height of the drawing's own units: they are placed
// through the drawing's transform wherever the layout or the window puts the two, so that a label
// stands on the grid line it names. The drawing reports them as its axis labels.
class GridAxis : public QWidget {
public:
    // The drawing's units to its pixels.
    using Transform = std::function<QTransform()>;
    // `drawing` must outlive the axis.
    GridAxis(QWidget& drawing, Transform unitsToPixels, QWidget* parent);
    // Takes `label` as a child, its vertical centre at `unitsY` of the drawing.
    void addLabel(QLabel* label, double unitsY);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void place();
    // The drawing's top in this widget's coordinates: a layout or a frame may set the two apart.
    int drawingTop() const;
    QWidget& drawing_;
    Transform unitsToPixels_;
    std::vector<std::pair<QLabel*, double>> labels_;
};
