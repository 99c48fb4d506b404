#include "monitor/UiRecorderPicture.h"

#include <QPaintEvent>
#include <QPainter>
#include <optional>
#include <vector>

#include "monitor/RecorderChart.h"

namespace {

// Draws on the two pictures' images, one painter each for the whole drawing.
class PicturePainter : public ChartPainter {
public:
    PicturePainter(RecorderPicture& traces, RecorderPicture& strips) : pictures_{&traces, &strips} {}
    ~PicturePainter() override {
        for (std::size_t i = 0; i < painters_.size(); ++i) {
            if (!painters_[i]) continue;
            // The texts last, each on its own white ground: no time line of the drawing crosses
            // the date or a time label.
            QPainter& p = *painters_[i];
            p.resetTransform();
            for (const Queued& t : texts_[i]) {
                p.fillRect(t.area, Qt::white);
                p.setPen(t.colour);
                p.drawText(t.area, Qt::AlignLeft | Qt::AlignTop, t.text);
            }
            painters_[i].reset();
            pictures_[i]->update();
        }
    }

    void fill(ChartPicture picture, const QRectF& area, const QColor& colour) override {
        on(picture).fillRect(area, colour);
    }
    void line(ChartPicture picture, QPointF from, QPointF to, const QColor& colour) override {
        QPainter& p = on(picture);
        p.setPen(pen(colour));
        p.drawLine(from, to);
    }
    void marker(ChartPicture picture, QPointF centre, int radius, const QColor& colour) override {
        QPainter& p = on(picture);
        p.setPen(pen(colour));
        p.setBrush(Qt::black);
        p.drawEllipse(centre, radius, radius);
    }
    void text(ChartPicture picture, QPointF at, const QString& text, const QColor& colour) override {
        QPainter& p = on(picture);
        const QPointF corner = p.transform().map(at);
        // A time label the picture would cut, one only partly scrolled in or out, is left out:
        // it shows once it fits whole.
        const qreal width = p.fontMetrics().horizontalAdvance(text);
        if (corner.x() < 0 || corner.x() + width > p.device()->width()) return;
        texts_[picture == ChartPicture::Traces ? 0 : 1].push_back(
            {QRectF(corner, QSizeF(width, p.fontMetrics().height())), text, colour});
    }

private:
    static QPen pen(const QColor& colour) {
        QPen p(colour);
        p.setCosmetic(true);
        return p;
    }
    QPainter& on(ChartPicture picture) {
        const auto i = std::size_t(picture == ChartPicture::Traces ? 0 : 1);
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
    };
    std::array<RecorderPicture*, 2> pictures_;
    std::array<std::optional<QPainter>, 2> painters_;
    std::array<std::vector<Queued>, 2> texts_;
};

}  // namespace

std::unique_ptr<ChartPainter> PicturesPainter(RecorderPicture& traces, RecorderPicture& strips) {
    return std::make_unique<PicturePainter>(traces, strips);
}

QTransform RecorderPicture::unitsToPixels() const {
    QTransform t;
    t.scale(width() / scale_.width(), height() / scale_.height());
    t.translate(-scale_.left(), -scale_.top());
    return t;
}

QImage& RecorderPicture::image() {
    if (image_.size() != size()) {
        QImage fresh(size(), QImage::Format_RGB32);
        fresh.fill(Qt::white);
        QPainter(&fresh).drawImage(0, 0, image_);
        image_ = fresh;
    }
    return image_;
}

void RecorderPicture::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, image());
}
