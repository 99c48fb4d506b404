#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/Palette.h"
#include "recipe/RecipePointTable.h"

// The recipe window's plot without its widgets: the curve of the applied table, the same curve
// corrected by offset and gain, the curve of the recipe in use, the output bars and the live
// point of the test, drawn as lists of items in twips (1/1440 inch, y growing downwards) that the
// window paints and tests read.

// One thing drawn on a picture. Colours are 0x00BBGGRR.
struct TwipsItem {
    enum class Kind { Line, Circle, FilledBox, Text };
    // How a text may move where it would run into another: a value at a level keeps its column
    // and moves up or down; the label of a vertical line keeps its x and moves a row down; any
    // other text stays.
    enum class Place { Fixed, Level, Mark };
    Kind kind = Kind::Line;
    float x1 = 0, y1 = 0;  // line start, box corner, circle centre, top left of a text
    float x2 = 0, y2 = 0;  // line end, opposite box corner
    float radius = 0;
    std::uint32_t colour = 0;
    int width = 1;  // line width in pixels
    QString text;
    Place place = Place::Fixed;
    bool guide =
        false;  // a line a reader takes a value from (the grid, a level, a point's X): no text crosses it
};

// A picture as its list of items. An item with a coordinate that is not finite is not kept: it
// could not be drawn anywhere.
class TwipsPicture {
public:
    // Forgets everything drawn and paints the picture white from (0, 0) to (width, height).
    void clear(float width, float height);
    void line(float x1, float y1, float x2, float y2, std::uint32_t colour);
    void guide(float x1, float y1, float x2, float y2, std::uint32_t colour);
    void circle(float x, float y, float radius, std::uint32_t colour);
    void fillBox(float x1, float y1, float x2, float y2, std::uint32_t colour);
    void text(float x, float y, const QString& text, std::uint32_t colour,
              TwipsItem::Place place = TwipsItem::Place::Fixed);
    void setLineWidth(int width) { width_ = width; }
    const std::vector<TwipsItem>& items() const { return items_; }

private:
    void add(TwipsItem item);
    std::vector<TwipsItem> items_;
    int width_ = 1;
};

namespace PlotColour {
constexpr std::uint32_t White = Palette::White;
constexpr std::uint32_t Black = Palette::Black;
constexpr std::uint32_t Grey = Palette::Grey;
constexpr std::uint32_t LightGreen = Palette::Green;
constexpr std::uint32_t Red = Palette::Red;
constexpr std::uint32_t Blue = Palette::Blue;
}  // namespace PlotColour

// The size of the plot picture, and the output-bar pictures' height, in twips.
constexpr float kPlotPictureWidth = 8175, kPlotPictureHeight = 4680;
// The heights of the plot's top grid line (PlotYMin + PlotYSpan) and bottom one (PlotYMin).
constexpr float kPlotTopLine = 600, kPlotBottomLine = 4200;
// The output bars' width in twips.
constexpr float kOutputBarWidth = 600;

// Knots of a spline are kept from element 1 on, as the formulas count them.
constexpr int kSplineArraySize = 17;
using SplineArray = std::array<float, kSplineArraySize>;

namespace curve {
// Second derivatives y2[1..n] of the cubic spline through (x[k], y[k]), k = 1..n (n >= 2),
// clamped at the slopes of the first and the last segment, all in single precision. An end
// slope above 9.9E+31 gives a natural end instead.
void Spline(std::span<const float> x, std::span<const float> y, int n, std::span<float> y2);
// The spline's value at `arg`, found by bisection over the knots (ascending X, or descending
// when `descending`); beyond the knots the cubic of the nearest end segment.
float SpInt(std::span<const float> x, std::span<const float> y, std::span<const float> y2, int n, float arg,
            bool descending);
}  // namespace curve

// The plot's state, kept by the window between drawings.
struct RecipePlotState {
    float PlotXMin = 0;   // left end of the X axis
    float PlotXSpan = 0;  // width of the X axis in FU
    float PlotYMin = 0;   // bottom of the display-value axis
    float PlotYSpan = 0;  // height of the display-value axis
    // The spline last computed, and one evaluation of it.
    SplineArray SplineX{}, SplineY{}, SplineY2{};
    std::int16_t SplineKnots = 0;
    float SplineArg = 0, SplineValue = 0;
    // The plot picture and the two output bars (0 mA, 1 percent).
    TwipsPicture plotPicture;
    std::array<TwipsPicture, 2> outputPictures;
};

// What the curve is drawn from.
struct CurveInput {
    const PointTableArrays& table;
    const CurrentCalibCopy& current;
    float offset = 0;
    float gain = 1;
    float sortDirection = 0;  // -1 "High to Low"
    QChar decimalSeparator = '.';
};

namespace recipeplot {

// Screen coordinates of the plot: X from 0 to 7000, the display value from 4200 (PlotYMin) up to
// 600 (PlotYMin + PlotYSpan). A value below PlotYMin lies below the bottom line.
float ScreenX(const RecipePlotState& s, float x);
float ScreenY(const RecipePlotState& s, float y);

void CalcPlotScale(RecipePlotState& s, const CurveInput& in);
// Clears the plot area and draws the grid.
void PXline(TwipsPicture& picture);

// What the check before drawing found.
enum class PlotCheck {
    Drawable,
    Refused,   // the last segment does not rise in X, percent or display value
    Unusable,  // two neighbouring X values are equal, or an axis has no span: no curve exists
};

// The views: each clears the picture and draws the grid, then checks the table; a table that
// cannot be drawn leaves the grid only (the window shows the error box).
PlotCheck DrawXYZ(RecipePlotState& s, const CurveInput& in);  // interpolation
PlotCheck DrawXY(RecipePlotState& s, const CurveInput& in);   // the spline view's points
void DrawSpline(RecipePlotState& s, const CurveInput& in);

// Spline of the applied table (mode other than 2) or of the recipe in use (mode 2) into the
// spline state; false when it has no spline (fewer than two knots, or two equal X values).
bool Spline(RecipePlotState& s, const CurveInput& in, int mode);
// SplineValue := the last spline's value at SplineArg.
void SpInt(RecipePlotState& s, float sortDirection);

// The output bars of consistency recipes over the display-value axis; a range value that is not
// a number draws no bar.
void DrawOutputBars(RecipePlotState& s, std::optional<float> lrv, std::optional<float> urv);

// The test's live point: cross lines, a red circle and the two values.
void DrawTestPoint(RecipePlotState& s, float pv, float x, QChar decimalSeparator);

// "##0.0#": one or two decimals.
QString OneOrTwoDecimals(float value, QChar decimalSeparator);

}  // namespace recipeplot
