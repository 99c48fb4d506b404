#pragma once

#include <QLineF>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

// Where a drawing puts what a user reads it by, in the drawing widget's own pixels: the lines
// that must keep clear of every text and control (a plot's border, its grid, a time line, a
// guide), the texts it draws itself, and the labels that name one of its grid lines. The checks
// of a window's texts read it; the drawing reports what it shows at the moment it is asked.
struct DrawnMarks {
    struct Text {
        QString text;
        QRectF box;  // where the text is drawn
    };
    // A label whose middle stands on a grid line: on its height for a horizontal line, on its x for
    // a vertical one. `label` is the control that shows it, or null for a text the drawing draws.
    struct AxisLabel {
        Text text;
        qreal line = 0;
        bool horizontalLine = true;
        const QWidget* label = nullptr;
    };
    std::vector<QLineF> lines;
    std::vector<Text> texts;
    std::vector<AxisLabel> axisLabels;
};

// From now on, as long as `drawing` lives, `report` tells a part of its marks (a drawing and the
// axes beside it may each tell theirs).
void ReportMarks(QWidget& drawing, std::function<DrawnMarks()> report);

// All that `drawing` reports now, or nothing when it reports nothing.
std::optional<DrawnMarks> MarksOf(const QWidget& drawing);

// The four edges of `r` as lines.
void AddBorder(DrawnMarks& marks, const QRectF& r);

}  // namespace platform
