// Where the recorder's samples plot and what a view of the chart draws, through a painter that
// records its primitives.

#include <gtest/gtest.h>
#include <QDateTime>
#include <limits>
#include <vector>

#include "common/OleDate.h"
#include "monitor/RecorderChart.h"
#include "monitor/RecordingPainter.h"

namespace {

using recordertest::Recorded;
using recordertest::RecordingPainter;

struct PlotCase {
    float value, hi, lo;
    int y;
};

TEST(RecorderPlotY, AnalogValuesPlotByTheirPercentOfTheScale) {
    const PlotCase cases[] = {
        {50, 100, 0, 2400},    {110, 100, 0, 240},     {-10, 100, 0, 4560},  {100, 100, 0, 600},
        {0, 100, 0, 4200},     {1000, 100, 0, -23772}, {-1000, 100, 0, 32172},
        {777.5f, 100, 0, -23790},  // between 777 and 778 % the value stays
        {5, 5, 5, 4200},       // equal limits: the limit itself is 0 %
        {6, 5, 5, -23772},     {4, 5, 5, 32172},
        {99.875f, 100, 0, 604},  // 604.5 rounds to the even neighbour
    };
    for (const PlotCase& c : cases)
        EXPECT_EQ(AnalogPlotY(c.value, c.hi, c.lo), c.y) << c.value << " on " << c.lo << ".." << c.hi;
    EXPECT_EQ(AnalogPlotY(std::numeric_limits<float>::quiet_NaN(), 100, 0), 32172);
}

TEST(RecorderPlotY, StripsRiseAHundredUnitsWhenOn) {
    struct StripCase {
        int strip;
        std::uint8_t state;
        int y;
        bool on;
    };
    const StripCase cases[] = {
        {0, 1, 1450, true}, {0, 0, 1550, false}, {0, 2, 1350, false},  // DI1 on only at 1
        {1, 2, 1110, true}, {2, 3, 760, true},   {1, 0, 1310, false},  // DI2, DI3: any state but 0
        {3, 1, 720, true},  {4, 1, 480, true},   {5, 0, 360, false},
    };
    for (const StripCase& c : cases) {
        EXPECT_EQ(StripPlotY(c.strip, c.state), c.y) << c.strip << "/" << int(c.state);
        EXPECT_EQ(StripOn(c.strip, c.state), c.on) << c.strip << "/" << int(c.state);
    }
}

const QColor kLoop1Blue(0, 0, 255);
const QColor kSensorRed(255, 0, 0);

class ChartViews : public testing::Test {
protected:
    ChartViews() : plotY(33001) {
        scale.Loop1URV = 100;
        scale.SenTempHi = 100;
    }
    // Samples 0 to `last`, one a second from 09:59:55; loop 1 at i %, sensor at 50 %.
    void record(int last) {
        store.RecLastIndex = last;
        for (int i = 0; i <= last; ++i) {
            const auto at = std::size_t(i);
            store.RecSamples.L1Value[at] = float(i % 100);
            store.RecSamples.SenTemp[at] = 50;
            store.RecTime[at] = OleDateOf(QDateTime(QDate(2024, 3, 5), QTime(9, 59, 55)).addSecs(i));
            plotY[at] = PlotPositions(store, i, scale);
        }
    }
    ChartView view(int end, bool history) const {
        ChartView v;
        v.endIndex = end;
        v.history = history;
        v.shown[0] = v.shown[1] = true;  // the two traces checked when the window opens
        v.liveDate = QDate(2026, 1, 15);
        return v;
    }

    SampleStore store;
    RecScale scale;
    PlotTable plotY;
    RecordingPainter painter;
};

TEST_F(ChartViews, TheLiveViewAfterFiveSamplesDrawsFiveMarkersAndFourLinesATrace) {
    record(4);
    const ChartDrawn drawn = DrawChartView(painter, store, plotY, view(4, false));
    EXPECT_EQ(drawn.places, 5);
    for (const QColor& trace : {kLoop1Blue, kSensorRed}) {
        const auto markers = painter.of(Recorded::Marker, trace);
        ASSERT_EQ(markers.size(), 5u);
        EXPECT_EQ(painter.of(Recorded::Line, trace).size(), 4u);
        // The newest at the right edge, older ones 70 units to the left, nothing beyond the oldest.
        for (std::size_t t = 0; t < markers.size(); ++t) EXPECT_EQ(markers[t].a.x(), 70.0 * double(t));
    }
    const auto blue = painter.of(Recorded::Marker, kLoop1Blue);
    EXPECT_EQ(blue[0].a.y(), 4200 - 36 * 4);  // 4 %
    EXPECT_EQ(blue[0].radius, 20);
    EXPECT_EQ(painter.of(Recorded::Marker, kSensorRed)[0].radius, 10);
    EXPECT_TRUE(painter.of(Recorded::Marker, QColor(0, 0, 0)).empty());  // loop-1 current unchecked

    // The grid first: both pictures white, six cyan lines from 100 % down to 0 %.
    ASSERT_GE(painter.drawn.size(), 8u);
    EXPECT_EQ(painter.drawn[0].kind, Recorded::Fill);
    EXPECT_EQ(painter.drawn[0].b, QPointF(7505, 4680));
    const auto grid = painter.of(Recorded::Line, QColor(0, 128, 128));
    ASSERT_EQ(grid.size(), 6u);
    for (std::size_t i = 0; i < grid.size(); ++i) {
        EXPECT_EQ(grid[i].a, QPointF(0, 600 + 720.0 * double(i)));
        EXPECT_EQ(grid[i].b, QPointF(7505, 600 + 720.0 * double(i)));
    }
    // Index 0 gets its time line and label; the live view carries today's date.
    const auto texts = painter.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Date: 2026-01-15");
    EXPECT_EQ(texts[0].a, QPointF(1580, 100));
    EXPECT_EQ(texts[1].text, "09:59:55");
    EXPECT_EQ(texts[1].a, QPointF(280, 4380)) << "centred under its time line";
    EXPECT_EQ(texts[1].anchor, ChartText::TopCentre);
    EXPECT_EQ(painter.of(Recorded::Line, QColor(128, 128, 128)).at(0).line, ChartLine::Time);
}

TEST_F(ChartViews, TimeLinesStandAtEveryTenthIndexAndOnlyRealDatesGetALabel) {
    record(40);
    store.RecTime[20] = 1500;  // a cleared stamp
    DrawChartView(painter, store, plotY, view(40, false));
    const QColor grey(128, 128, 128);
    EXPECT_EQ(painter.of(Recorded::Line, grey, ChartPicture::Strips).size(), 5u);
    std::vector<double> xs;  // indices 40, 30, 20, 10, 0
    for (const Recorded& r : painter.of(Recorded::Line, grey)) xs.push_back(r.a.x());
    EXPECT_EQ(xs, (std::vector<double>{0, 700, 1400, 2100, 2800}));
    std::vector<QString> labels;
    for (const Recorded& r : painter.texts()) labels.push_back(r.text);
    EXPECT_EQ(labels, (std::vector<QString>{"10:00:35", "Date: 2026-01-15", "10:00:25", "10:00:05", "09:59:55"}));
}

// An unchecked trace still passes its point on, so the lines of the others stay whole.
TEST_F(ChartViews, AnUncheckedTraceLeavesTheOthersLinesWhole) {
    record(3);
    ChartView v = view(3, false);
    v.shown[0] = false;
    DrawChartView(painter, store, plotY, v);
    EXPECT_TRUE(painter.of(Recorded::Marker, kSensorRed).empty());
    const auto lines = painter.of(Recorded::Line, kLoop1Blue);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].a, QPointF(140, 4200 - 36));
    EXPECT_EQ(lines[2].b, QPointF(210, 4200));
}

TEST_F(ChartViews, TheHistoryViewStopsAtTheLeftEdgeOrAtIndexZero) {
    record(999);
    EXPECT_EQ(HistoryEnd(0, 999), 100);
    EXPECT_EQ(HistoryEnd(40, 999), 300);
    EXPECT_EQ(HistoryEnd(180, 999), 999);

    ChartDrawn drawn = DrawChartView(painter, store, plotY, view(100, true));
    EXPECT_EQ(drawn.places, 101);
    EXPECT_EQ(drawn.oldestIndex, 0);
    EXPECT_TRUE(drawn.ranPastStart);
    EXPECT_EQ(painter.texts().at(1).text, "Date: 2024-03-05");  // after index 100's time label

    painter.drawn.clear();
    drawn = DrawChartView(painter, store, plotY, view(300, true));
    EXPECT_EQ(drawn.places, 109);
    EXPECT_EQ(drawn.oldestIndex, 192);
    EXPECT_FALSE(drawn.ranPastStart);
    const auto markers = painter.of(Recorded::Marker, kLoop1Blue);
    EXPECT_EQ(markers.back().a.x(), 7560);
}

TEST(RecorderHistoryScroll, TheScrollBarEndsAtTheNewestSamples) {
    const std::pair<int, int> cases[] = {{0, 2}, {99, 2}, {100, 0}, {499, 80}, {999, 180}, {32760, 6532}};
    for (const auto& [last, max] : cases) {
        const HistoryScroll s = HistoryScrollFor(last);
        EXPECT_EQ(s.maximum, max) << last;
        EXPECT_EQ(s.value, last < 100 ? 0 : max) << last;
    }
}

}  // namespace
