/*
 * Turns a recipe's curve table, and the recipe in use, into lists of drawing items: grid, points,
 * joining lines, splines, output bars and a test point. DrawXYZ and DrawXY clear the picture,
 * check the table and compute the scale, which stays in RecipePlotState. DrawSpline,
 * DrawOutputBars and DrawTestPoint only read that scale through ScreenX and ScreenY, so they
 * belong after one of those two. The spline is shared state as well: Spline loads one curve into
 * the state and SpInt evaluates whichever was loaded last.
 */
#include "recipe/RecipePlot.h"

#include <algorithm>
#include <cmath>

#include "common/NumberPattern.h"

// ---- the picture -------------------------------------------------------------------------

void TwipsPicture::clear(float width, float height) {
    items_.clear();
    fillBox(0, 0, width, height, PlotColour::White);
}

void TwipsPicture::add(TwipsItem item) {
    // An item with a NaN or infinite coordinate is dropped without notice. Drawing on a scale
    // whose span is 0 therefore adds nothing instead of passing on a meaningless position.
    for (float v : {item.x1, item.y1, item.x2, item.y2, item.radius})
        if (!std::isfinite(v)) return;
    // The width in force now is copied into the item, so a later change of width_ leaves the items
    // already listed as they are.
    item.width = width_;
    items_.push_back(std::move(item));
}

namespace {

// Sets only what all kinds share; guide flag, radius, text and place keep their defaults until the
// caller fills them in.
TwipsItem Item(TwipsItem::Kind kind, float x1, float y1, float x2, float y2, std::uint32_t colour) {
    TwipsItem item;
    item.kind = kind;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.colour = colour;
    return item;
}

}  // namespace

void TwipsPicture::line(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    add(Item(TwipsItem::Kind::Line, x1, y1, x2, y2, colour));
}

void TwipsPicture::guide(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    TwipsItem item = Item(TwipsItem::Kind::Line, x1, y1, x2, y2, colour);
    item.guide = true;
    add(std::move(item));
}

void TwipsPicture::circle(float x, float y, float radius, std::uint32_t colour) {
    TwipsItem item = Item(TwipsItem::Kind::Circle, x, y, x, y, colour);
    item.radius = radius;
    add(std::move(item));
}

void TwipsPicture::fillBox(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    add(Item(TwipsItem::Kind::FilledBox, x1, y1, x2, y2, colour));
}

void TwipsPicture::text(float x, float y, const QString& text, std::uint32_t colour, TwipsItem::Place place) {
    TwipsItem item = Item(TwipsItem::Kind::Text, x, y, x, y, colour);
    item.text = text;
    item.place = place;
    add(std::move(item));
}

// ---- the spline --------------------------------------------------------------------------

namespace curve {

// Computes the second derivatives of a cubic spline into y2 by one forward sweep and one backward
// sweep. The arrays count from 1 and element 0 is unused. n must be at least 2 and neighbouring X
// values must differ, because their differences are divisors. Example: points (0,0), (1,1), (2,4)
// give y2 = -2, 4, -2.
void Spline(std::span<const float> x, std::span<const float> y, int n, std::span<float> y2) {
    constexpr float kNaturalAbove = 9.9e31f;
    SplineArray u{};
    for (int k = 1; k <= n; ++k) y2[std::size_t(k)] = 0;
    const auto X = [&](int k) { return x[std::size_t(k)]; };
    const auto Y = [&](int k) { return y[std::size_t(k)]; };
    // The slope prescribed at each end is that of the first or last segment itself. With two
    // points every second derivative comes out as 0, and the spline is the straight line between
    // them.
    const float yp1 = (Y(2) - Y(1)) / (X(2) - X(1));
    const float ypn = (Y(n) - Y(n - 1)) / (X(n) - X(n - 1));
    // An end slope above the limit switches that end to a second derivative of 0 instead of a
    // prescribed slope.
    if (yp1 > kNaturalAbove) {
        y2[1] = 0;
        u[1] = 0;
    } else {
        y2[1] = -0.5f;
        u[1] = (3.0f / (X(2) - X(1))) * ((Y(2) - Y(1)) / (X(2) - X(1)) - yp1);
    }
    // During this sweep y2[k] is not yet a second derivative: it holds the factor of the next one,
    // and u[k] the constant part. In the example above, i = 2 gives sig 0.5, p 1.75, factor -0.286
    // and constant 3.43.
    for (int i = 2; i <= n - 1; ++i) {
        const auto k = std::size_t(i);
        const float sig = (X(i) - X(i - 1)) / (X(i + 1) - X(i - 1));
        const float p = sig * y2[k - 1] + 2.0f;
        y2[k] = (sig - 1.0f) / p;
        u[k] = (6.0f * ((Y(i + 1) - Y(i)) / (X(i + 1) - X(i)) - (Y(i) - Y(i - 1)) / (X(i) - X(i - 1))) /
                    (X(i + 1) - X(i - 1)) -
                sig * u[k - 1]) /
               p;
    }
    float qn = 0, un = 0;
    if (!(ypn > kNaturalAbove)) {
        qn = 0.5f;
        un = (3.0f / (X(n) - X(n - 1))) * (ypn - (Y(n) - Y(n - 1)) / (X(n) - X(n - 1)));
    }
    const auto N = std::size_t(n);
    y2[N] = (un - qn * u[N - 1]) / (qn * y2[N - 1] + 1.0f);
    // Has to run downwards: each step turns factor and constant into the final value using the
    // neighbour above, which must be final already. In the example, y2[3] = -2 gives y2[2] =
    // -0.286 * -2 + 3.43 = 4.
    for (int k = n - 1; k >= 1; --k)
        y2[std::size_t(k)] = y2[std::size_t(k)] * y2[std::size_t(k) + 1] + u[std::size_t(k)];
}

// Halves the index range until two neighbouring knots enclose arg, then evaluates the cubic
// between them. An arg outside the table uses the first or last segment, continued beyond its end.
// The direction flag must match the order of x, or the search ends in the wrong segment.
float SpInt(std::span<const float> x, std::span<const float> y, std::span<const float> y2, int n, float arg,
            bool descending) {
    int klo = 1, khi = n;
    while (khi - klo > 1) {
        // The midpoint rounded to the nearest integer, a half to the even one.
        const int sum = khi + klo;
        // Indices 1 and 4 add up to 5 and give 2; 2 and 5 add up to 7 and give 4. The result stays
        // strictly between klo and khi while they are more than 1 apart, so the loop ends.
        int k = sum / 2;
        if (sum % 2 != 0 && k % 2 != 0) ++k;
        // In both directions a knot equal to arg becomes the lower index.
        const bool above = descending ? !(x[std::size_t(k)] >= arg) : x[std::size_t(k)] > arg;
        if (above)
            khi = k;
        else
            klo = k;
    }
    const auto lo = std::size_t(klo), hi = std::size_t(khi);
    // Negative for a descending table, which does no harm: a and b are ratios that still add up to
    // 1, and the cubic part uses h squared. At a knot one of them is 1 and the other 0, so the
    // cubic part vanishes and the knot's own y remains.
    const float h = x[hi] - x[lo];
    const float a = (x[hi] - arg) / h;
    const float b = (arg - x[lo]) / h;
    return a * y[lo] + b * y[hi] + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (h * h) / 6.0f;
}

}  // namespace curve

// ---- the plot ----------------------------------------------------------------------------

namespace recipeplot {

namespace {

using namespace PlotColour;

constexpr float kCircleRadius = 40;
constexpr float kLevelLineEnd = 7100;  // right end of a display value's level line
constexpr float kCorrectedLabelX = 7450;
constexpr float kVerticalLineEnd = 4300;
constexpr int kSamples = 200;

// Only exactly -1 means descending; any other value counts as ascending.
bool Descending(float sortDirection) {
    return sortDirection == -1.0f;
}

QString OneDecimal(float value, QChar sep) {
    return PatternText(value, u"##0.0", sep);
}

// One point of a curve with its level line, the display value's label, the circle, and its X
// line with the X label.
struct PointMark {
    float x;
    float y;
    QString yLabel;  // none when empty
    // In picture units, whereas x and y are in the curve's own units.
    float yLabelX;
    std::uint32_t circle;
};

void DrawPoint(RecipePlotState& s, const PointMark& p, QChar sep) {
    TwipsPicture& pic = s.plotPicture;
    const float sx = ScreenX(s, p.x), sy = ScreenY(s, p.y);
    pic.guide(0, sy, kLevelLineEnd, sy, LightGreen);
    if (!p.yLabel.isEmpty()) pic.text(p.yLabelX, sy - 100, p.yLabel, Black, TwipsItem::Place::Level);
    pic.circle(sx, sy, kCircleRadius, p.circle);
    pic.guide(sx, 0, sx, kVerticalLineEnd, Grey);
    pic.text(sx, kVerticalLineEnd - 20, OneDecimal(p.x, sep), Black, TwipsItem::Place::Mark);
}

// The points of a curve, each joined to the one before by `segments` unless that is null.
template <class Label>
void DrawPoints(RecipePlotState& s, std::span<const float> x, std::span<const float> y, int n, float gain,
                float offset, std::uint32_t circle, const std::uint32_t* segments, float labelX, Label label,
                QChar sep) {
    for (int i = 0; i < n; ++i) {
        // A gain of 1 and an offset of 0 draw the table as it stands.
        const float v = gain * y[std::size_t(i)] + offset;
        DrawPoint(s, {x[std::size_t(i)], v, label(v), labelX, circle}, sep);
        if (segments && i > 0) {
            const float w = gain * y[std::size_t(i - 1)] + offset;
            s.plotPicture.line(ScreenX(s, x[std::size_t(i - 1)]), ScreenY(s, w),
                               ScreenX(s, x[std::size_t(i)]), ScreenY(s, v), *segments);
        }
    }
}

// Without a correction the corrected curve lies on the table's own, and the callers leave out its
// labels, which would only repeat the same values.
bool Corrected(const CurveInput& in) {
    return in.offset != 0 || in.gain != 1;
}

std::span<const float> TableX(const CurveInput& in) {
    return in.table.TableX;
}
std::span<const float> TableY(const CurveInput& in) {
    return in.table.TableY;
}

// The last spline at 201 samples from `first` to `last`, as gain * value + offset.
void DrawSampledSpline(RecipePlotState& s, float first, float last, float gain, float offset,
                       float sortDirection, std::uint32_t colour) {
    // The step is always positive; its sign comes from the sort direction, which must agree with
    // the order of first and last. From 4 to 20 the step is 0.08, and a descending table runs from
    // 20 down to 4.
    const float step = std::fabs(last - first) / float(kSamples);
    float px = 0, py = 0;
    for (int i = 0; i <= kSamples; ++i) {
        s.SplineArg = Descending(sortDirection) ? first - float(i) * step : first + float(i) * step;
        SpInt(s, sortDirection);
        const float sx = ScreenX(s, s.SplineArg), sy = ScreenY(s, gain * s.SplineValue + offset);
        // The first sample has no predecessor to join, so it is marked with a circle instead.
        if (i == 0)
            s.plotPicture.circle(sx, sy, kCircleRadius, colour);
        else
            s.plotPicture.line(px, py, sx, sy, colour);
        px = sx;
        py = sy;
    }
}

bool EqualNeighbours(std::span<const float> x, int n) {
    for (int i = 1; i < n; ++i)
        if (x[std::size_t(i)] == x[std::size_t(i - 1)]) return true;
    return false;
}

// Clears the picture, draws the grid and checks the table: its last segment must rise in X,
// percent and display value, no two neighbouring X values may be equal, and both axes need a
// span. The scale is computed on the way.
PlotCheck ClearAndCheck(RecipePlotState& s, const CurveInput& in) {
    // Clearing comes before the checks, so a rejected table leaves the bare grid and not the
    // previous curve. A table rejected before CalcPlotScale leaves the earlier scale in place.
    s.plotPicture.clear(kPlotPictureWidth, kPlotPictureHeight);
    PXline(s.plotPicture);
    const int n = in.table.TablePointCount;
    if (n < 2) return PlotCheck::Refused;
    const auto i = std::size_t(n - 1), j = std::size_t(n - 2);
    const auto& t = in.table;
    // X and the display value may step either way as long as the last step is not zero; only the
    // percent has to increase.
    if (std::fabs(t.TableX[i] - t.TableX[j]) == 0) return PlotCheck::Refused;
    // The negated comparison also refuses a NaN difference.
    if (!(t.TablePercent[i] - t.TablePercent[j] > 0)) return PlotCheck::Refused;
    if (!(std::fabs(t.TableY[i] - t.TableY[j]) > 0)) return PlotCheck::Refused;
    if (EqualNeighbours(TableX(in), n)) return PlotCheck::Unusable;
    CalcPlotScale(s, in);
    // Both spans are divisors in ScreenX and ScreenY.
    for (float span : {s.PlotXSpan, s.PlotYSpan})
        if (!(span != 0 && std::isfinite(span))) return PlotCheck::Unusable;
    return PlotCheck::Drawable;
}

void DrawCurrentRecipeLines(RecipePlotState& s, const CurveInput& in) {
    const CurrentCalibCopy& c = in.current;
    const std::uint32_t black = Black;
    DrawPoints(
        s, c.CurrentCalibX, c.CurrentCalibY, std::clamp<int>(c.CurrentCalibPoints, 0, kTableRows),
        c.CurrentCalibGain, c.CurrentCalibOffset, Black, &black, kCorrectedLabelX,
        [&](float v) { return OneDecimal(v, in.decimalSeparator); }, in.decimalSeparator);
}

}  // namespace

// The lowest X goes to 0 and the highest to 7000, whatever the sort order. With a minimum of 4 and
// a span of 16, X = 12 lands on 3500.
float ScreenX(const RecipePlotState& s, float x) {
    return (x - s.PlotXMin) / s.PlotXSpan * 7000.0f;
}

float ScreenY(const RecipePlotState& s, float y) {
    return kPlotBottomLine - (y - s.PlotYMin) / s.PlotYSpan * (kPlotBottomLine - kPlotTopLine);
}

// Looks only at the end points of each curve, not at the points between them. The table counts
// both raw and corrected, and the recipe in use with its own gain and offset, so that all three
// share one scale.
void CalcPlotScale(RecipePlotState& s, const CurveInput& in) {
    const auto& t = in.table;
    const auto& c = in.current;
    const int n = t.TablePointCount;
    const int nc = std::clamp<int>(c.CurrentCalibPoints, 0, kTableRows);
    const bool down = Descending(in.sortDirection);
    // The ends of each curve that lie at the low and at the high end of the X axis.
    const auto lowEnd = [&](int count) { return std::size_t(down ? count - 1 : 0); };
    // For a descending table of 20, 12, 4 the low end is index 2 and the high end index 0.
    const auto highEnd = [&](int count) { return std::size_t(down ? 0 : count - 1); };
    float xmin = 999999, xmax = -999999, ymin = 999999, ymax = -999999;
    const auto low = [&](float x, float y) {
        xmin = std::min(xmin, x);
        ymin = std::min(ymin, y);
    };
    const auto high = [&](float x, float y) {
        xmax = std::max(xmax, x);
        ymax = std::max(ymax, y);
    };
    if (n >= 1) {
        const auto p = lowEnd(n), q = highEnd(n);
        low(t.TableX[p], t.TableY[p]);
        low(t.TableX[p], in.offset + in.gain * t.TableY[p]);
        high(t.TableX[q], t.TableY[q]);
        high(t.TableX[q], in.offset + in.gain * t.TableY[q]);
    }
    // Before the first upload there is no recipe in use to show.
    if (nc >= 1) {
        const auto pc = lowEnd(nc), qc = highEnd(nc);
        low(c.CurrentCalibX[pc], c.CurrentCalibOffset + c.CurrentCalibGain * c.CurrentCalibY[pc]);
        high(c.CurrentCalibX[qc], c.CurrentCalibOffset + c.CurrentCalibGain * c.CurrentCalibY[qc]);
    }
    s.PlotXMin = xmin;
    s.PlotXSpan = std::fabs(xmax - xmin);
    s.PlotYMin = ymin;
    s.PlotYSpan = std::fabs(ymax - ymin);
}

void PXline(TwipsPicture& picture) {
    picture.fillBox(0, 0, 7505, kPlotPictureHeight, White);
    for (int k = 0; k <= 5; ++k) {
        const float y = kPlotTopLine + 720.0f * float(k);
        picture.guide(0, y, 7000, y, Grey);
    }
}

PlotCheck DrawXYZ(RecipePlotState& s, const CurveInput& in) {
    if (const PlotCheck check = ClearAndCheck(s, in); check != PlotCheck::Drawable) return check;
    const QChar sep = in.decimalSeparator;
    const int n = in.table.TablePointCount;
    const std::uint32_t blue = Blue, red = Red;
    const auto twoDecimals = [sep](float v) { return OneOrTwoDecimals(v, sep); };
    // DrawTableLines
    DrawPoints(s, TableX(in), TableY(in), n, 1, 0, Red, &blue, kLevelLineEnd, twoDecimals, sep);
    // DrawCorrectedLines
    const auto corrected = [&](float v) { return Corrected(in) ? OneOrTwoDecimals(v, sep) : QString(); };
    // Drawn even without a correction; the red segments then follow the blue ones exactly, and the
    // empty label is skipped by DrawPoint.
    DrawPoints(s, TableX(in), TableY(in), n, in.gain, in.offset, Red, &red, kCorrectedLabelX, corrected, sep);
    DrawCurrentRecipeLines(s, in);
    return PlotCheck::Drawable;
}

// Draws the points without joining lines and leaves out the recipe in use; DrawSpline adds both
// the curves and that recipe on the scale computed here.
PlotCheck DrawXY(RecipePlotState& s, const CurveInput& in) {
    if (const PlotCheck check = ClearAndCheck(s, in); check != PlotCheck::Drawable) return check;
    const QChar sep = in.decimalSeparator;
    const int n = in.table.TablePointCount;
    const auto oneDecimal = [sep](float v) { return OneDecimal(v, sep); };
    // DrawTablePoints
    DrawPoints(s, TableX(in), TableY(in), n, 1, 0, Red, nullptr, kLevelLineEnd, oneDecimal, sep);
    // DrawCorrectedPoints
    const auto corrected = [&](float v) { return Corrected(in) ? OneDecimal(v, sep) : QString(); };
    DrawPoints(s, TableX(in), TableY(in), n, in.gain, in.offset, Red, nullptr, kCorrectedLabelX, corrected,
               sep);
    return PlotCheck::Drawable;
}

void DrawSpline(RecipePlotState& s, const CurveInput& in) {
    const auto& t = in.table;
    const int n = t.TablePointCount;
    if (Spline(s, in, 1)) {
        const float first = t.TableX[0], last = t.TableX[std::size_t(n - 1)];
        // DrawTableSpline, DrawCorrectedSpline
        DrawSampledSpline(s, first, last, 1, 0, in.sortDirection, Blue);
        // The same spline serves again: gain and offset applied to its values give the same curve
        // as a spline through the corrected points.
        DrawSampledSpline(s, first, last, in.gain, in.offset, in.sortDirection, Red);
    }
    // DrawCurrentRecipeSpline
    const CurrentCalibCopy& c = in.current;
    const int nc = std::clamp<int>(c.CurrentCalibPoints, 0, kTableRows);
    // Replaces the table's spline in the state, so the table's curves must be finished by now. The
    // points drawn next do not touch it. True also means nc is at least 2, which the index nc - 1
    // below relies on.
    const bool curve = Spline(s, in, 2);
    DrawPoints(
        s, c.CurrentCalibX, c.CurrentCalibY, nc, c.CurrentCalibGain, c.CurrentCalibOffset, Black, nullptr,
        kCorrectedLabelX, [&](float v) { return OneDecimal(v, in.decimalSeparator); }, in.decimalSeparator);
    if (curve)
        DrawSampledSpline(s, c.CurrentCalibX[0], c.CurrentCalibX[std::size_t(nc - 1)], c.CurrentCalibGain,
                          c.CurrentCalibOffset, in.sortDirection, Black);
}

// Mode 2 loads the recipe in use, any other mode the table. On false the state still holds the
// previous spline, so SpInt must not be called for this curve.
bool Spline(RecipePlotState& s, const CurveInput& in, int mode) {
    const bool current = mode == 2;
    const int n =
        std::clamp<int>(current ? in.current.CurrentCalibPoints : in.table.TablePointCount, 0, kTableRows);
    std::span<const float> x = current ? std::span<const float>(in.current.CurrentCalibX) : TableX(in);
    std::span<const float> y = current ? std::span<const float>(in.current.CurrentCalibY) : TableY(in);
    // Two equal X values have no spline between them.
    if (n < 2 || EqualNeighbours(x, n)) return false;
    s.SplineX.fill(0);
    s.SplineY.fill(0);
    for (int i = 0; i < n; ++i) {
        // Shifted by one, because curve::Spline and curve::SpInt count knots from 1.
        s.SplineX[std::size_t(i + 1)] = x[std::size_t(i)];
        s.SplineY[std::size_t(i + 1)] = y[std::size_t(i)];
    }
    s.SplineKnots = std::int16_t(n);
    curve::Spline(s.SplineX, s.SplineY, n, s.SplineY2);
    return true;
}

void SpInt(RecipePlotState& s, float sortDirection) {
    s.SplineValue =
        curve::SpInt(s.SplineX, s.SplineY, s.SplineY2, s.SplineKnots, s.SplineArg, Descending(sortDirection));
}

// Places the range ends on the plot's current vertical scale, so the bars line up with the curve
// beside them. A missing end loses its label, and the bar needs both.
void DrawOutputBars(RecipePlotState& s, std::optional<float> lrv, std::optional<float> urv) {
    const std::array<std::pair<const char*, const char*>, 2> ends{{{"4.0", "20.0"}, {"0", "100"}}};
    const std::array<std::uint32_t, 2> bar{Blue, LightGreen};
    for (std::size_t i = 0; i < 2; ++i) {
        TwipsPicture& pic = s.outputPictures[i];
        pic.clear(kOutputBarWidth, kPlotPictureHeight);
        if (lrv) pic.text(300, ScreenY(s, *lrv), ends[i].first, Black);
        if (urv) pic.text(300, ScreenY(s, *urv), ends[i].second, Black);
        // The bar's box has the same x on both sides, so the width of 5 is set for it. It goes
        // back to 1 because clear does not reset it.
        pic.setLineWidth(5);
        if (lrv && urv) pic.fillBox(150, ScreenY(s, *urv), 150, ScreenY(s, *lrv), bar[i]);
        pic.setLineWidth(1);
    }
}

// Adds to the existing picture without clearing it, so marks pile up until the next full drawing.
// pv is plotted as given, with no gain or offset applied.
void DrawTestPoint(RecipePlotState& s, float pv, float x, QChar sep) {
    TwipsPicture& pic = s.plotPicture;
    const float y = ScreenY(s, pv);
    pic.guide(0, y, kLevelLineEnd, y, Black);
    pic.text(kCorrectedLabelX, y - 100, OneOrTwoDecimals(pv, sep), Black, TwipsItem::Place::Level);
    const float sx = ScreenX(s, x);
    pic.circle(sx, y, kCircleRadius, Red);
    pic.guide(sx, 0, sx, kVerticalLineEnd, Black);
    pic.text(sx, kVerticalLineEnd - 20, OneDecimal(x, sep), Black, TwipsItem::Place::Mark);
}

QString OneOrTwoDecimals(float value, QChar sep) {
    QString text = PatternText(value, u"##0.00", sep);
    // Drops at most one zero, so one decimal always remains: 12.50 becomes 12.5, 12.00 becomes
    // 12.0, and 12.34 stays.
    if (text.endsWith(u'0')) text.chop(1);
    return text;
}

}  // namespace recipeplot
