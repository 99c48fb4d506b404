/*
 * Keeps each report function in a child object of the drawing widget, so that it lives as long as
 * the widget does. Asking for the marks finds these children, calls each and joins their answers.
 */
#include "platform/DrawnMarks.h"

#include <QObject>
#include <QWidget>

namespace platform {

namespace {

// Tells reporters from other children: without Q_OBJECT, findChildren matches Reporter as plain
// QObject, so no other direct child may bear this name.
const char* const kReporterName = "drawnMarks";

class Reporter : public QObject {
public:
    Reporter(QWidget& drawing, std::function<DrawnMarks()> report)
        : QObject(&drawing), report_(std::move(report)) {
        setObjectName(kReporterName);
    }
    DrawnMarks marks() const { return report_(); }

private:
    std::function<DrawnMarks()> report_;
};

template <class T>
void Append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

void ReportMarks(QWidget& drawing, std::function<DrawnMarks()> report) {
    new Reporter(drawing, std::move(report));
}

std::optional<DrawnMarks> MarksOf(const QWidget& drawing) {
    const QList<Reporter*> reporters =
        drawing.findChildren<Reporter*>(kReporterName, Qt::FindDirectChildrenOnly);
    // Differs from a reporter with nothing to show, which yields empty marks.
    if (reporters.isEmpty()) return std::nullopt;
    DrawnMarks all;
    for (const Reporter* r : reporters) {
        const DrawnMarks m = r->marks();
        Append(all.lines, m.lines);
        Append(all.texts, m.texts);
        Append(all.axisLabels, m.axisLabels);
    }
    return all;
}

void AddBorder(DrawnMarks& marks, const QRectF& r) {
    // QRectF's right is x plus width: a 10 by 5 box at (0, 0) has its far corner at (10, 5).
    marks.lines.insert(marks.lines.end(),
                       {QLineF(r.topLeft(), r.topRight()), QLineF(r.topRight(), r.bottomRight()),
                        QLineF(r.bottomRight(), r.bottomLeft()), QLineF(r.bottomLeft(), r.topLeft())});
}

}  // namespace platform
