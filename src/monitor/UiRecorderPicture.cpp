/*
 * Draws chart content into the off-screen images of two picture widgets, which then only copy
 * their image to the screen. Callers give coordinates in the chart's units, and each picture's
 * transform maps them to pixels. Fills, markers and ordinary lines are drawn at once, whereas time
 * lines and texts are queued in pixels until the painter is destroyed. Its destructor is therefore
 * the step that completes a drawing: it adds the queued items, hands the marks of what was drawn
 * to the widget and asks for a repaint.
 */
#include "monitor/UiRecorderPicture.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "monitor/RecorderChart.h"

namespace {

// The pixels a time line keeps from a text.
constexpr qreal kTextMargin = 2;

// The longest stretch of the vertical line `l` that runs through none of `texts`.
std::optional<QLineF> ClearOfTexts(const QLineF& l, const std::vector<QRectF>& texts) {
    // The line may run upwards or downwards, so its ends are sorted first.
    const qreal top = std::min(l.y1(), l.y2()), bottom = std::max(l.y1(), l.y2());
    std::vector<std::pair<qreal, qreal>> free{{top, bottom}};
    for (const QRectF& t : texts) {
        const QRectF around = t.adjusted(-kTextMargin, -kTextMargin, kTextMargin, kTextMargin);
        if (l.x1() < around.left() || l.x1() > around.right()) continue;
        // Cuts the text's height, margin included, out of each free stretch. For a line from 0 to
        // 100 and a text from 40 to 50, the margin of 2 leaves 0 to 38 and 52 to 100, and the
        // second is returned as the longer. A stretch wholly above or below the text survives
        // whole through one of the two tests.
        std::vector<std::pair<qreal, qreal>> rest;
        for (const auto& [a, b] : free) {
            if (around.top() > a) rest.emplace_back(a, std::min(b, around.top()));
            if (around.bottom() < b) rest.emplace_back(std::max(a, around.bottom()), b);
        }
        free = rest;
    }
    const auto longest = std::max_element(free.begin(), free.end(), [](const auto& a, const auto& b) {
        return a.second - a.first < b.second - b.first;
    });
    // The list is empty when texts cover the whole line; testing for that first keeps the end
    // iterator from being dereferenced.
    if (longest == free.end() || longest->second <= longest->first) return std::nullopt;
    return QLineF(l.x1(), longest->first, l.x1(), longest->second);
}

// Draws on the two pictures' images, one painter each for the whole drawing.
class PicturePainter : public ChartPainter {
public:
    PicturePainter(RecorderPicture& traces, RecorderPicture& strips) : pictures_{&traces, &strips} {}
    // Finishes the drawing. Time lines wait until here because each must avoid all texts of its
    // picture, including those queued after it.
    ~PicturePainter() override {
        for (std::size_t i = 0; i < painters_.size(); ++i) {
            // A picture that was never drawn on has no painter, and keeps its image and marks.
            if (!painters_[i]) continue;
            QPainter& p = *painters_[i];
            // Queued lines and texts are already in pixels; the chart transform would map them a
            // second time.
            p.resetTransform();
            platform::DrawnMarks& marks = marks_[i];
            std::vector<QRectF> boxes;
            for (const Queued& t : texts_[i]) boxes.push_back(t.area);
            for (const auto& [line, colour] : timeLines_[i]) {
                const std::optional<QLineF> clear = ClearOfTexts(line, boxes);
                if (!clear) continue;
                p.setPen(pen(colour));
                p.drawLine(*clear);
                marks.lines.push_back(*clear);
            }
            // Each text on its own white ground, over the traces.
            for (const Queued& t : texts_[i]) {
                p.fillRect(t.area, Qt::white);
                p.setPen(t.colour);
                p.drawText(t.area, Qt::AlignLeft | Qt::AlignTop, t.text);
                marks.texts.push_back({t.text, t.area});
                if (t.lineX) marks.axisLabels.push_back({{t.text, t.area}, *t.lineX, false, nullptr});
            }
            // The painter must let go of the image before the widget goes on to use it.
            painters_[i].reset();
            pictures_[i]->setMarks(std::move(marks));
            pictures_[i]->update();
        }
    }

    void fill(ChartPicture picture, const QRectF& area, const QColor& colour) override {
        on(picture).fillRect(area, colour);
    }
    void line(ChartPicture picture, QPointF from, QPointF to, const QColor& colour, ChartLine kind) override {
        QPainter& p = on(picture);
        // Mapped now, while the chart transform is still set; marks and queued lines are kept in
        // pixels.
        const QLineF inPixels = p.transform().map(QLineF(from, to));
        if (kind == ChartLine::Time) {
            timeLines_[index(picture)].emplace_back(inPixels, colour);
            return;
        }
        p.setPen(pen(colour));
        p.drawLine(from, to);
        if (kind == ChartLine::Grid) marks_[index(picture)].lines.push_back(inPixels);
    }
    void marker(ChartPicture picture, QPointF centre, int radius, const QColor& colour) override {
        QPainter& p = on(picture);
        p.setPen(pen(colour));
        p.setBrush(Qt::black);
        p.drawEllipse(centre, radius, radius);
    }
    void text(ChartPicture picture, QPointF at, const QString& text, const QColor& colour,
              ChartText anchor) override {
        QPainter& p = on(picture);
        QPointF corner = p.transform().map(at);
        const qreal width = p.fontMetrics().horizontalAdvance(text);
        std::optional<qreal> lineX;
        // The label is centred on its time line, and the line's x is noted before the shift: at x
        // 100 with a width of 30, the text starts at 85 and lineX stays 100.
        if (anchor == ChartText::TopCentre) {
            lineX = corner.x();
            corner.rx() -= width / 2;
        }
        // A time label the picture would cut, one only partly scrolled in or out, is left out:
        // it shows once it fits whole.
        if (corner.x() < 0 || corner.x() + width > p.device()->width()) return;
        texts_[index(picture)].push_back(
            {QRectF(corner, QSizeF(width, p.fontMetrics().height())), text, colour, lineX});
    }

private:
    // A cosmetic pen keeps its width in pixels; otherwise the chart transform would scale the line
    // thickness too.
    static QPen pen(const QColor& colour) {
        QPen p(colour);
        p.setCosmetic(true);
        return p;
    }
    static std::size_t index(ChartPicture picture) { return picture == ChartPicture::Traces ? 0 : 1; }
    // Creates a picture's painter on first use and keeps it for the whole drawing. image() comes
    // first, as it brings the image to the widget's current size, for which the transform is
    // computed.
    QPainter& on(ChartPicture picture) {
        const std::size_t i = index(picture);
        if (!painters_[i]) {
            RecorderPicture& target = *pictures_[i];
            painters_[i].emplace(&target.image());
            painters_[i]->setFont(target.font());
            painters_[i]->setTransform(target.unitsToPixels());
        }
        return *painters_[i];
    }

    struct Queued {
        QRectF area;  // in pixels
        QString text;
        QColor colour;
        std::optional<qreal> lineX;  // the time line it is the label of
    };
    // Not owned: both widgets must outlive the painter, whose destructor still writes to them.
    // This array and those below share the positions given by index().
    std::array<RecorderPicture*, 2> pictures_;
    std::array<std::optional<QPainter>, 2> painters_;
    std::array<std::vector<Queued>, 2> texts_;
    std::array<std::vector<std::pair<QLineF, QColor>>, 2> timeLines_;
    std::array<platform::DrawnMarks, 2> marks_;
};

}  // namespace

// The result appears on the widgets once the returned object is destroyed.
std::unique_ptr<ChartPainter> PicturesPainter(RecorderPicture& traces, RecorderPicture& strips) {
    return std::make_unique<PicturePainter>(traces, strips);
}

RecorderPicture::RecorderPicture(QWidget* parent) : QWidget(parent) {
    platform::ReportMarks(*this, [this] { return marks_; });
}

// Qt applies the last added step first, so a point is shifted by the scale's corner and then
// stretched. With left 10, width 50 and a widget 500 wide, x 20 lands on pixel 100. Width and
// height of scale_ must not be zero.
QTransform RecorderPicture::unitsToPixels() const {
    QTransform t;
    t.scale(width() / scale_.width(), height() / scale_.height());
    t.translate(-scale_.left(), -scale_.top());
    return t;
}

// After a resize the old content is copied unscaled to the top left of a white image; it is cut
// off or leaves white until the next drawing.
QImage& RecorderPicture::image() {
    if (image_.size() != size()) {
        QImage fresh(size(), QImage::Format_RGB32);
        fresh.fill(Qt::white);
        // This temporary painter ends with the statement, before the new image is assigned.
        QPainter(&fresh).drawImage(0, 0, image_);
        image_ = fresh;
    }
    return image_;
}

void RecorderPicture::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, image());
}
