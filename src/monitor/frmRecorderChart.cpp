// The recorder window's chart: the live view while recording, the history view of the scroll
// bar, both drawn in chart units onto the pictures' kept images.

#include <QCheckBox>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <optional>

#include "common/NumberText.h"
#include "monitor/RecorderChart.h"
#include "monitor/frmRecorder.h"
#include "program/ProgramContext.h"

namespace {

// Draws on the two pictures' images, one painter each for the whole drawing.
class PicturePainter : public ChartPainter {
public:
    PicturePainter(RecorderPicture& traces, RecorderPicture& strips) : pictures_{&traces, &strips} {}
    // Ending a painter before update() matters: the image must no longer be painted on when the
    // widget copies it. A picture that was not drawn on has no painter and gets no repaint.
    ~PicturePainter() override {
        for (std::size_t i = 0; i < painters_.size(); ++i) {
            if (!painters_[i]) continue;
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
    // Maps the label's top left corner to pixels and then drops the transform, so the letters keep
    // the font's own size whatever the chart scale is.
    void text(ChartPicture picture, QPointF at, const QString& text, const QColor& colour) override {
        QPainter& p = on(picture);
        const QPointF corner = p.transform().map(at);
        // A time label the picture would cut, one only partly scrolled in or out, is left out:
        // it shows once it fits whole.
        const qreal width = p.fontMetrics().horizontalAdvance(text);
        // On a picture 600 pixels wide, a label 60 pixels wide is drawn at x = 540 but left out at
        // 541.
        if (corner.x() < 0 || corner.x() + width > p.device()->width()) return;
        p.save();
        p.resetTransform();
        p.setPen(colour);
        // The rectangle is only room for the text: the alignment puts the label at its top left
        // corner.
        p.drawText(QRectF(corner, QSizeF(1000, 100)), Qt::AlignLeft | Qt::AlignTop, text);
        p.restore();
    }

private:
    // A cosmetic pen keeps its width in pixels; without it the chart transform would scale the
    // line width too.
    static QPen pen(const QColor& colour) {
        QPen p(colour);
        p.setCosmetic(true);
        return p;
    }
    // Opens a picture's painter at its first use and keeps it until the drawing ends, so font and
    // transform are set once. Pen and brush carry over between calls, which is why each drawing
    // method sets the pen it needs.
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

    std::array<RecorderPicture*, 2> pictures_;
    std::array<std::optional<QPainter>, 2> painters_;
};

}  // namespace

// Brings the kept image to the widget's size before handing it out. The old content stays at the
// top left, unscaled: growing from 600 to 800 pixels adds a white strip of 200 at the right,
// shrinking cuts off what no longer fits.
QImage& RecorderPicture::image() {
    if (image_.size() != size()) {
        QImage fresh(size(), QImage::Format_RGB32);
        fresh.fill(Qt::white);
        // The temporary painter ends with this statement, so `fresh` is free of it when it is
        // assigned below.
        QPainter(&fresh).drawImage(0, 0, image_);
        image_ = fresh;
    }
    return image_;
}

void RecorderPicture::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, image());
}

// `draw` gets a painter that lives only for this call and must not keep it. Leaving the function
// destroys the PicturePainter, which is what schedules the repaint.
template <class Draw>
void frmRecorder::drawChart(Draw&& draw) {
    if (chartPainter_) {
        draw(*chartPainter_);
        return;
    }
    PicturePainter painter(*Picture1, *Picture2);
    draw(painter);
}

// The table gives each chart row its check box, so the rows need not follow the order of Check1.
std::array<bool, 12> frmRecorder::shownChartRows() const {
    std::array<bool, 12> shown{};
    for (std::size_t row = 0; row < shown.size(); ++row)
        shown[row] = Check1[std::size_t(kChartRowTable[row].check)]->isChecked();
    return shown;
}

void frmRecorder::PXline() {
    drawChart([](ChartPainter& p) { DrawChartGrid(p); });
}

void frmRecorder::clearChart() {
    drawChart([](ChartPainter& p) { ClearChart(p); });
}

void frmRecorder::LiveRedraw() {
    RecorderState& rec = ctx_.recorder();
    const SampleStore& store = ctx_.samples();
    const int newest = rec.NewestIndex;
    if (!SampleStore::IsSlot(newest)) return;
    // Only the newest slot is computed here, with the scale of this moment; HScrSelaa_Change
    // computes the slots again from 0.
    rec.RecPlotY[std::size_t(newest)] = PlotPositions(store, newest, rec.RecScale);
    ChartView view;
    view.endIndex = newest;
    view.shown = shownChartRows();
    view.liveDate = ctx_.clock().wallClock().date();
    drawChart([&](ChartPainter& p) { DrawChartView(p, store, rec.RecPlotY, view); });
}

void frmRecorder::HScrSelaa_Change() {
    RecorderState& rec = ctx_.recorder();
    const SampleStore& store = ctx_.samples();
    clearChart();
    // repaint() paints at once where update() would wait for the event loop, so the empty chart
    // shows while the positions are computed.
    Picture1->repaint();
    Picture2->repaint();
    rec.HistoryEndIndex = HistoryEnd(HScrSelaa->value(), store.RecLastIndex);
    // With an end below 1 the pictures stay cleared and the boxes keep their texts.
    if (rec.HistoryEndIndex < 1) return;
    const int end = std::min(rec.HistoryEndIndex, SampleStore::kLastSlot);
    // All positions up to the end are computed again, because the scale may have changed since
    // they were stored.
    for (int i = 0; i <= end; ++i) rec.RecPlotY[std::size_t(i)] = PlotPositions(store, i, rec.RecScale);

    ChartView view;
    view.endIndex = end;
    view.shown = shownChartRows();
    view.history = true;
    ChartDrawn drawn;
    drawChart([&](ChartPainter& p) { drawn = DrawChartView(p, store, rec.RecPlotY, view); });

    // The recipe boxes follow the samples drawn and end at the oldest one's recipe.
    if (drawn.oldestIndex) {
        const int r = store.RecSamples.RspInx[std::size_t(*drawn.oldestIndex)];
        if (RecorderState::IsRecipeRow(r)) {
            const RecorderRecipe& row = rec.RecorderRecipes[std::size_t(r)];
            const QChar sep = ctx_.locale().decimalSeparator;
            txtRecipe->setText(row.RecipeName + " No.:" + QString::number(r));
            txtURange->setText(SingleText(row.URV, sep));
            txtLRange->setText(SingleText(row.LRV, sep));
        }
    }
    if (drawn.ranPastStart) {
        txtNowTime->setText("-");
        txtNowTime2->setText("-");
    }
}

void frmRecorder::setHistoryScroll() {
    const HistoryScroll scroll = HistoryScrollFor(ctx_.samples().RecLastIndex);
    // The maximum goes first because a scroll bar limits its value to its range: with an old
    // maximum of 10, a value of 40 set first would stay at 10.
    HScrSelaa->setMaximum(scroll.maximum);
    HScrSelaa->setValue(scroll.value);
}
