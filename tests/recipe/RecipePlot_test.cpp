// The recipe curve without the window: the single-precision spline and its evaluation in both
// directions, the plot's scale and the items each view draws, the refusals, the output bars and
// the test's live point.

#include <gtest/gtest.h>

#include <QPointF>
#include <algorithm>
#include <cmath>

#include "recipe/RecipePlot.h"

namespace {

using Kind = TwipsItem::Kind;

struct Knots {
    std::vector<float> x, y;
};

// 1-based arrays of the knots, in the order given.
struct SplineOf {
    // Knot i goes to place i + 1 and place 0 stays 0, so the arrays need n + 1 places for n knots.
    explicit SplineOf(const Knots& k) : n(int(k.x.size())) {
        for (int i = 0; i < n; ++i) {
            x[std::size_t(i + 1)] = k.x[std::size_t(i)];
            y[std::size_t(i + 1)] = k.y[std::size_t(i)];
        }
        curve::Spline(x, y, n, y2);
    }
    // descending must be true for knots given from the highest X to the lowest.
    float at(float arg, bool descending) const { return curve::SpInt(x, y, y2, n, arg, descending); }
    int n;
    SplineArray x{}, y{}, y2{};
};

TEST(RecipeSpline, SecondDerivativesAndValuesInBothDirections) {
    struct Case {
        Knots knots;
        std::vector<float> y2;
        std::vector<std::pair<float, float>> values;
    };
    // The expected y2 follow from end slopes equal to the slopes of the outer segments. For Y 0,
    // 1, 4 those are 1 and 3: with unit steps, 2 * y2(1) + y2(2) = 0 and y2(1) + 4 * y2(2) + y2(3)
    // = 6 * (3 - 1) = 12, which gives -2, 4, -2. At 0.5 the straight line's 0.5 is then lowered by
    // 0.375 * (-2 + 4) / 6 = 0.125 to 0.375. Two knots give zeros, a straight line.
    const Case cases[] = {
        {{{0, 100}, {0, 10}}, {0, 0}, {{50, 5}, {0, 0}, {100, 10}}},
        // Beyond the knots, the cubic of the nearest end segment: 5 at 3 and -3 at -1.
        {{{0, 1, 2}, {0, 1, 4}}, {-2, 4, -2}, {{0.5f, 0.375f}, {1.5f, 2.375f}, {1, 1}, {3, 5}, {-1, -3}}},
        {{{0, 1, 2, 3}, {0, 1, 8, 27}},
         {-2.4f, 4.8f, 19.2f, -9.6f},
         {{0.5f, 0.35f}, {1.5f, 3.0f}, {2.5f, 16.9f}}},
    };
    for (const Case& c : cases) {
        const SplineOf up(c.knots);
        Knots reversed = c.knots;
        std::reverse(reversed.x.begin(), reversed.x.end());
        std::reverse(reversed.y.begin(), reversed.y.end());
        const SplineOf down(reversed);
        const int n = up.n;
        for (int k = 1; k <= n; ++k) {
            EXPECT_NEAR(up.y2[std::size_t(k)], c.y2[std::size_t(k - 1)], 1e-5) << n << " knots, k " << k;
            // Reversing the knots only reverses the y2: knot k of one curve is knot n + 1 - k of
            // the other.
            EXPECT_NEAR(down.y2[std::size_t(n + 1 - k)], c.y2[std::size_t(k - 1)], 1e-5)
                << n << " knots, k " << k;
        }
        for (const auto& [arg, value] : c.values) {
            EXPECT_NEAR(up.at(arg, false), value, 1e-5) << n << " knots at " << arg;
            EXPECT_NEAR(down.at(arg, true), value, 1e-5) << n << " knots at " << arg << ", descending";
        }
    }
}

TEST(RecipeSpline, OnlyASlopeAbove9point9E31GivesANaturalEnd) {
    // A first slope of 1E32: the start is natural (y2(1) = 0), the end stays clamped.
    const SplineOf steep({{0, 1, 2}, {0, 1e32f, 1e32f}});
    EXPECT_EQ(steep.y2[1], 0.0f);
    EXPECT_TRUE(std::isfinite(steep.y2[3]));
    // 1E31 is still clamped.
    const SplineOf clamped({{0, 1, 2}, {0, 1e31f, 1e31f}});
    // With the slope held, 2 * y2(1) + y2(2) = 0, so y2(1) comes to about 1E31 instead of 0.
    EXPECT_NE(clamped.y2[1], 0.0f);
}

// ---- the plot ---------------------------------------------------------------------------

struct Curve {
    PointTableArrays table;
    CurrentCalibCopy current;
    // direction is 1 for points with rising X and -1 for "High to Low".
    float offset = 0, gain = 1, direction = 1;

    // Points in table order; their percent as Apply computes it from the display values.
    void set(const Knots& k) {
        // The table and the recipe in use get the same points, so they differ only where a test
        // changes one afterwards.
        const int n = int(k.x.size());
        table.TablePointCount = std::int16_t(n);
        current.CurrentCalibPoints = std::int16_t(n);
        // The span may be negative: for Y 10, 0 it is -10 and the percent still run from 0 to 100.
        // The first and last Y must differ, as the span is a divisor.
        const float span = k.y.back() - k.y.front();
        for (int i = 0; i < n; ++i) {
            const auto r = std::size_t(i);
            table.TableX[r] = current.CurrentCalibX[r] = k.x[r];
            table.TableY[r] = current.CurrentCalibY[r] = k.y[r];
            table.TablePercent[r] = (k.y[r] - k.y.front()) / span * 100;
        }
    }
    CurveInput input() const { return {table, current, offset, gain, direction, '.'}; }
};

std::vector<TwipsItem> Of(const TwipsPicture& p, Kind kind, std::uint32_t colour) {
    std::vector<TwipsItem> out;
    for (const TwipsItem& i : p.items())
        if (i.kind == kind && i.colour == colour) out.push_back(i);
    return out;
}

bool HasCircle(const TwipsPicture& p, std::uint32_t colour, float x, float y) {
    for (const TwipsItem& i : Of(p, Kind::Circle, colour))
        if (std::fabs(i.x1 - x) < 0.01 && std::fabs(i.y1 - y) < 0.01 && i.radius == 40) return true;
    return false;
}

QStringList TextsAt(const TwipsPicture& p, float x) {
    QStringList out;
    for (const TwipsItem& i : Of(p, Kind::Text, PlotColour::Black))
        if (i.x1 == x) out << i.text;
    return out;
}

// The blue spline's sampled points, from its circle along its segments.
std::vector<QPointF> Samples(const TwipsPicture& p, std::uint32_t colour) {
    // Lines before the first circle of the colour are skipped, as are later circles. Each line
    // after it adds its end, so a curve of 200 segments gives 201 points.
    std::vector<QPointF> out;
    for (const TwipsItem& i : p.items()) {
        if (i.colour != colour) continue;
        if (i.kind == Kind::Circle && out.empty()) out.emplace_back(i.x1, i.y1);
        if (i.kind == Kind::Line && !out.empty()) out.emplace_back(i.x2, i.y2);
    }
    return out;
}

// The grid as the views leave it when they refuse: the picture cleared, the plot area white,
// six grey lines.
void ExpectGridOnly(const TwipsPicture& p) {
    // Two filled boxes and six lines. With any other count the assertion returns here, before the
    // items are indexed.
    ASSERT_EQ(p.items().size(), 8u);
    EXPECT_EQ(p.items()[0].kind, Kind::FilledBox);
    EXPECT_EQ(p.items()[0].x2, 8175);
    EXPECT_EQ(p.items()[1].x2, 7505);
    for (int k = 0; k < 6; ++k) {
        const TwipsItem& line = p.items()[std::size_t(2 + k)];
        EXPECT_EQ(line.colour, PlotColour::Grey);
        // From 600 to 4200, the 3600 units of height on which the span of Y is drawn, in five
        // steps of 720.
        EXPECT_EQ(line.y1, 600 + 720 * k);
        EXPECT_EQ((std::array{line.x1, line.x2}), (std::array{0.0f, 7000.0f}));
    }
}

TEST(RecipePlot, TwoPointSplineViewPlacesThePointsAndSamplesOnTheScale) {
    Curve c;
    c.set({{0, 100}, {0, 10}});
    RecipePlotState s;
    ASSERT_EQ(recipeplot::DrawXY(s, c.input()), recipeplot::PlotCheck::Drawable);
    recipeplot::DrawSpline(s, c.input());
    EXPECT_EQ((std::array{s.PlotXMin, s.PlotXSpan, s.PlotYMin, s.PlotYSpan}),
              (std::array{0.0f, 100.0f, 0.0f, 10.0f}));
    // X maps to 0 to 7000: 50 / 100 * 7000 = 3500. Y runs upward from 4200 to 600: 4200 - 5 / 10 *
    // 3600 = 2400.
    EXPECT_EQ(recipeplot::ScreenX(s, 50), 3500);
    EXPECT_EQ(recipeplot::ScreenY(s, 5), 2400);
    EXPECT_EQ(recipeplot::ScreenY(s, 0), 4200);
    EXPECT_EQ(recipeplot::ScreenY(s, 10), 600);
    const TwipsPicture& p = s.plotPicture;
    EXPECT_TRUE(HasCircle(p, PlotColour::Red, 0, 4200));
    EXPECT_TRUE(HasCircle(p, PlotColour::Red, 7000, 600));
    EXPECT_TRUE(HasCircle(p, PlotColour::Black, 7000, 600));
    // The table's labels beside the level lines, the X labels under the points; with gain 1 and
    // offset 0 only the recipe in use prints values at 7450.
    EXPECT_EQ(TextsAt(p, 7100), (QStringList{"0.0", "10.0"}));
    EXPECT_EQ(TextsAt(p, 7450), (QStringList{"0.0", "10.0"}));
    EXPECT_EQ(TextsAt(p, 7000), (QStringList{"100.0", "100.0", "100.0"}));
    const std::vector<QPointF> blue = Samples(p, PlotColour::Blue);
    ASSERT_EQ(blue.size(), 201u);
    // The 200 steps from 0 to 100 are 0.5 each, so sample 100 is X 50, where the straight line has
    // Y 5.
    EXPECT_EQ(blue[100], QPointF(3500, 2400));
    EXPECT_EQ(Samples(p, PlotColour::Black).size(), 201u);
    EXPECT_EQ(Samples(p, PlotColour::Red).size(), 201u);
    // The spline state now holds the recipe in use.
    EXPECT_EQ(s.SplineKnots, 2);

    // "High to Low": the samples run from 100 down to 0 through the same places.
    Curve d;
    d.set({{100, 0}, {10, 0}});
    d.direction = -1;
    RecipePlotState t;
    ASSERT_EQ(recipeplot::DrawXY(t, d.input()), recipeplot::PlotCheck::Drawable);
    recipeplot::DrawSpline(t, d.input());
    std::vector<QPointF> back = Samples(t.plotPicture, PlotColour::Blue);
    ASSERT_EQ(back.size(), 201u);
    EXPECT_EQ(back.front(), QPointF(7000, 600));
    std::reverse(back.begin(), back.end());
    for (std::size_t i = 0; i < blue.size(); ++i) {
        EXPECT_NEAR(back[i].x(), blue[i].x(), 0.01) << i;
        EXPECT_NEAR(back[i].y(), blue[i].y(), 0.01) << i;
    }
}

TEST(RecipePlot, InterpolationViewJoinsThePointsAndLabelsCorrectedValues) {
    Curve c;
    c.set({{0, 50, 100}, {0, 2.25f, 10}});
    // The recipe in use differs: its own two points, offset 1, gain 2.
    c.current.CurrentCalibPoints = 2;
    // The third place still holds the values from set, but the count of 2 keeps it out of the
    // curve.
    c.current.CurrentCalibX[1] = 100;
    c.current.CurrentCalibY[1] = 10;
    c.current.CurrentCalibOffset = 1;
    c.current.CurrentCalibGain = 2;
    c.offset = 0.5f;
    RecipePlotState s;
    ASSERT_EQ(recipeplot::DrawXYZ(s, c.input()), recipeplot::PlotCheck::Drawable);
    // Y from 0 to the recipe in use's 21.
    EXPECT_EQ((std::array{s.PlotYMin, s.PlotYSpan}), (std::array{0.0f, 21.0f}));
    const TwipsPicture& p = s.plotPicture;
    // A curve of n points has n - 1 segments: two for the three table points, plain and corrected,
    // and one for the recipe in use.
    EXPECT_EQ(Of(p, Kind::Line, PlotColour::Blue).size(), 2u);
    EXPECT_EQ(Of(p, Kind::Line, PlotColour::Red).size(), 2u);
    EXPECT_EQ(Of(p, Kind::Line, PlotColour::Black).size(), 1u);
    EXPECT_EQ(TextsAt(p, 7100), (QStringList{"0.0", "2.25", "10.0"}));
    // Corrected (0.5, 2.75, 10.5) then the recipe in use (1, 21).
    EXPECT_EQ(TextsAt(p, 7450), (QStringList{"0.5", "2.75", "10.5", "1.0", "21.0"}));
    EXPECT_TRUE(HasCircle(p, PlotColour::Black, 7000, 600));
}

TEST(RecipePlot, RefusedTablesLeaveTheGridOnly) {
    struct Case {
        const char* what;
        Knots knots;
        std::vector<float> percent;
        recipeplot::PlotCheck check;
    };
    // An empty percent list keeps what set computed. With Y 0, 6, 5 the span is 5, so 6 is 120
    // percent and the last point falls back to 100. Equal X values at inner points give Unusable,
    // while an equal pair at the end gives Refused.
    const Case cases[] = {
        {"percent falls", {{0, 50, 100}, {0, 6, 5}}, {0, 120, 100}, recipeplot::PlotCheck::Refused},
        {"last X equal", {{0, 50, 50}, {0, 5, 10}}, {}, recipeplot::PlotCheck::Refused},
        {"last Y equal", {{0, 50, 100}, {0, 10, 10}}, {0, 100, 100}, recipeplot::PlotCheck::Refused},
        {"X equal inside", {{0, 40, 40, 100}, {0, 2, 5, 10}}, {}, recipeplot::PlotCheck::Unusable},
    };
    for (const Case& k : cases) {
        Curve c;
        c.set(k.knots);
        for (std::size_t i = 0; i < k.percent.size(); ++i) c.table.TablePercent[i] = k.percent[i];
        for (bool spline : {false, true}) {
            RecipePlotState s;
            EXPECT_EQ(spline ? recipeplot::DrawXY(s, c.input()) : recipeplot::DrawXYZ(s, c.input()), k.check)
                << k.what;
            ExpectGridOnly(s.plotPicture);
        }
    }
}

TEST(RecipePlot, NoItemWithoutAFiniteCoordinate) {
    // The recipe in use has two equal X values: its points are drawn, its curve is not.
    Curve c;
    c.set({{0, 50, 100}, {0, 5, 10}});
    // X becomes 0, 0, 100: a first segment of width 0, which has no finite slope.
    c.current.CurrentCalibX[1] = 0;
    RecipePlotState s;
    ASSERT_EQ(recipeplot::DrawXY(s, c.input()), recipeplot::PlotCheck::Drawable);
    recipeplot::DrawSpline(s, c.input());
    EXPECT_EQ(Of(s.plotPicture, Kind::Circle, PlotColour::Black).size(), 3u);
    // Samples can still pick up the circle of a point as its start, so one entry is allowed; a
    // second would mean a drawn line.
    EXPECT_TRUE(Samples(s.plotPicture, PlotColour::Black).size() <= 1u);
    EXPECT_EQ(Samples(s.plotPicture, PlotColour::Blue).size(), 201u);
    TwipsPicture p;
    p.line(0, std::nanf(""), 1, 1, 0);
    p.circle(INFINITY, 0, 40, 0);
    EXPECT_TRUE(p.items().empty());
}

TEST(RecipePlot, ValuesBelowTheScaleLieBelowTheBottomLine) {
    Curve c;
    c.set({{0, 50, 100}, {0, -5, 10}});
    RecipePlotState s;
    ASSERT_EQ(recipeplot::DrawXY(s, c.input()), recipeplot::PlotCheck::Drawable);
    recipeplot::DrawSpline(s, c.input());
    // The scale starts at 0 although the middle point is -5, so that point lands at 4200 + 5 / 10
    // * 3600 = 6000.
    EXPECT_TRUE(HasCircle(s.plotPicture, PlotColour::Red, 3500, 6000));
    const std::vector<QPointF> blue = Samples(s.plotPicture, PlotColour::Blue);
    ASSERT_EQ(blue.size(), 201u);
    EXPECT_GT(blue[100].y(), 4200);

    // The live point: PlotYMin - 1 and PlotYMin + 1 lie on either side of the bottom line.
    recipeplot::DrawTestPoint(s, -1, 120, '.');
    recipeplot::DrawTestPoint(s, 1, 120, '.');
    const std::vector<TwipsItem> red = Of(s.plotPicture, Kind::Circle, PlotColour::Red);
    // One unit is a tenth of the span, 360: 4200 + 360 and 4200 - 360. Each call adds one red
    // circle, so the last two are the live points, after those of the table.
    EXPECT_EQ(red[red.size() - 2].y1, 4560);
    EXPECT_EQ(red.back().y1, 3840);
    EXPECT_EQ(red.back().x1, 8400);  // beyond the right end, not clamped
}

TEST(RecipePlot, TestPointCrossLinesCircleAndLabels) {
    RecipePlotState s;
    // The scale is set by hand, so no curve is needed. 10 / 40 and 64 / 256 are both a quarter,
    // exact in binary, which lets the positions 1750 and 3300 be compared for equality.
    s.PlotXMin = 10;
    s.PlotXSpan = 40;
    s.PlotYMin = 0;
    s.PlotYSpan = 256;
    recipeplot::DrawTestPoint(s, 64, 20, ',');
    const auto& items = s.plotPicture.items();
    ASSERT_EQ(items.size(), 5u);
    const float y = 4200 - 900;
    EXPECT_EQ((std::array{items[0].x1, items[0].y1, items[0].x2, items[0].y2}),
              (std::array{0.0f, y, 7100.0f, y}));
    EXPECT_EQ(items[0].colour, PlotColour::Black);
    EXPECT_EQ((std::pair{items[1].text, items[1].x1}), (std::pair{QString("64,0"), 7450.0f}));
    EXPECT_EQ(items[1].y1, y - 100);
    EXPECT_TRUE(HasCircle(s.plotPicture, PlotColour::Red, 1750, y));
    EXPECT_EQ((std::array{items[3].x1, items[3].y1, items[3].x2, items[3].y2}),
              (std::array{1750.0f, 0.0f, 1750.0f, 4300.0f}));
    EXPECT_EQ((std::tuple{items[4].text, items[4].x1, items[4].y1}),
              (std::tuple{QString("20,0"), 1750.0f, 4280.0f}));
}

TEST(RecipePlot, OutputBarsSpanTheRecipeRange) {
    RecipePlotState s;
    s.PlotYMin = 0;
    s.PlotYSpan = 10;
    // Both ends of the bar go through the plot's Y scale: 10 is its top at 600, and 2.5 lies a
    // quarter of the way up at 3300.
    recipeplot::DrawOutputBars(s, 2.5f, 10.0f);
    const std::array<std::uint32_t, 2> colours{PlotColour::Blue, PlotColour::LightGreen};
    const std::array<QStringList, 2> labels{QStringList{"4.0", "20.0"}, QStringList{"0", "100"}};
    for (std::size_t i = 0; i < 2; ++i) {
        const TwipsPicture& p = s.outputPictures[i];
        EXPECT_EQ(TextsAt(p, 300), labels[i]);
        const std::vector<TwipsItem> bar = Of(p, Kind::FilledBox, colours[i]);
        ASSERT_EQ(bar.size(), 1u);
        EXPECT_EQ((std::array{bar[0].x1, bar[0].y1, bar[0].x2, bar[0].y2}),
                  (std::array{150.0f, 600.0f, 150.0f, 3300.0f}));
        EXPECT_EQ(bar[0].width, 5);
    }
    // A missing end leaves no bar, and the one from the call before must be gone too, since the
    // state is the same.
    recipeplot::DrawOutputBars(s, std::nullopt, 10.0f);
    EXPECT_TRUE(Of(s.outputPictures[0], Kind::FilledBox, PlotColour::Blue).empty());
}

TEST(RecipePlot, OneOrTwoDecimals) {
    // The value is rounded to two decimals and a zero in the second is then dropped: 1.999 becomes
    // 2.00 and so "2.0". The half in 0.125, exact in binary, goes up to 0.13, where rounding half
    // to even would give 0.12.
    const std::pair<double, const char*> cases[] = {{1.25, "1.25"},    {1.2, "1.2"},   {5, "5.0"},
                                                    {-0.5, "-0.5"},    {1.999, "2.0"}, {0.125, "0.13"},
                                                    {1234.5, "1234.5"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(recipeplot::OneOrTwoDecimals(value, '.'), text) << value;
}

}  // namespace
