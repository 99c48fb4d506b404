#pragma once

#include <QColor>
#include <QLabel>
#include <QLineF>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <vector>

class LineSketch;

// One line of a sketch, in layout units. Its objectName is its control name ("Line4(2)"), so
// that a test finds it and reads its end points.
class SketchLine : public QObject {
public:
    SketchLine(LineSketch& sketch, const QString& name, QLineF line, Qt::PenStyle style);
    double x1() const { return line_.x1(); }
    double y1() const { return line_.y1(); }
    double x2() const { return line_.x2(); }
    double y2() const { return line_.y2(); }
    QLineF line() const { return line_; }
    Qt::PenStyle style() const { return style_; }
    void setLine(QLineF line);
    void setY(double y1, double y2) { setLine({line_.x1(), y1, line_.x2(), y2}); }
    bool isVisible() const { return visible_; }
    void setVisible(bool visible);
    // A line drawn in its own colour and width; the others take the text colour and width 1.
    void setPen(QColor colour, int width) {
        colour_ = colour;
        width_ = width;
    }
    QColor colour() const { return colour_; }
    int width() const { return width_; }

private:
    LineSketch& sketch_;
    QLineF line_;
    Qt::PenStyle style_;
    bool visible_ = true;
    QColor colour_;
    int width_ = 1;
};

// A small circle of a sketch, in layout units.
class SketchCircle : public QObject {
public:
    SketchCircle(LineSketch& sketch, const QString& name, QPointF centre, double radius);
    QPointF centre() const { return centre_; }
    double radius() const { return radius_; }

private:
    QPointF centre_;
    double radius_;
};

// A curve of a sketch through its points, in layout units: a drawn value, not a line a reader
// takes a place from.
class SketchCurve : public QObject {
public:
    SketchCurve(LineSketch& sketch, const QString& name, std::vector<QPointF> points);
    const std::vector<QPointF>& points() const { return points_; }

private:
    std::vector<QPointF> points_;
};

// Lines, curves and circles drawn in layout units: the part `view` of the layout is mapped onto
// the widget through one transform that keeps the aspect. Its shown lines are its drawn marks:
// no text or control may lie across them.
class LineSketch : public QWidget {
public:
    explicit LineSketch(QRectF view, QWidget* parent = nullptr);
    SketchLine* addLine(const QString& name, QLineF line, Qt::PenStyle style = Qt::SolidLine);
    SketchCurve* addCurve(const QString& name, std::vector<QPointF> points);
    SketchCircle* addCircle(const QString& name, QPointF centre, double radius);
    // Takes `label` as a child placed through the sketch's transform: the corner or edge of the
    // label that `anchor` names lies at `at` (layout units).
    void addLabel(QLabel* label, QPointF at, Qt::Alignment anchor);
    QTransform layoutToPixels() const;
    QSize sizeHint() const override;
    // When set, the layout gives the sketch the height its width asks for, so that no empty band
    // lies above or below the drawing.
    void setHeightFollowsWidth(bool follows);
    bool hasHeightForWidth() const override { return heightFollowsWidth_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLabels();
    QRectF view_;
    bool heightFollowsWidth_ = false;
    struct Anchored {
        QLabel* label;
        QPointF at;
        Qt::Alignment anchor;
    };
    std::vector<Anchored> labels_;
};
