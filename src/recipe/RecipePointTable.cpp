/*
 * Turns the texts of the recipe table into sorted points and current outputs, working on plain
 * view structures. ApplyPointTable first has every row checked, then packs the filled rows into
 * the arrays, checks offset, gain and, on request, the range, and only then sorts and computes.
 * Until the sort, a failure puts the packed points back into the rows. After it, the rows are
 * rewritten from the arrays, and the outputs are computed from those texts, so they agree with
 * what the user sees.
 */
#include "recipe/RecipePointTable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/NumberPattern.h"
#include "common/NumberText.h"
#include "configwin/BasicConfigForms.h"

namespace {

using namespace TableColour;

const char* const kOffsetOrGain = "Offset or Gain value?";
const char* const kTooFewPoints = "Function aborted, calibration requires at least two pairs of values";
const char* const kSamplePoints = "Sample points: ";
const char* const kRangeValues = "Lower range or Upper range value?";

// A row that Apply cannot take: the cell at fault and what is wrong with it.
struct BadCell {
    int row = -1;
    bool inX = true;
    QString note;
};

// Reports the first fault in row order, testing X, then Y, then whether both are present. When it
// returns none, each row is either wholly empty or holds two valid singles, and ApplyPointTable
// relies on that when it dereferences the parsed values.
std::optional<BadCell> FindBadCell(const PointTableView& view, QChar sep) {
    for (int r = 0; r < kTableRows; ++r) {
        const auto i = std::size_t(r);
        const QString x = view.x[i].text.trimmed(), y = view.y[i].text.trimmed();
        const QString row = QString::number(r + 1);
        if (!x.isEmpty() && !SingleOfBox(x, sep))
            return BadCell{r, true, "Row " + row + ": the measured value is not a number"};
        if (!y.isEmpty() && !SingleOfBox(y, sep))
            return BadCell{r, false, "Row " + row + ": the display value is not a number"};
        // The empty cell of the pair is the one reported, so the mark lands where the value is
        // missing.
        if (x.isEmpty() != y.isEmpty())
            return BadCell{r, x.isEmpty(), "Row " + row + " needs both a measured value and a display value"};
    }
    return std::nullopt;
}

// Exchanges points so that X runs in the chosen direction (the exchange sort the recipes have
// always been sorted with, so equal X values keep the order it gives them).
void SortPoints(std::array<float, kTableArraySize>& x, std::array<float, kTableArraySize>& y, int n,
                bool descending) {
    // Not a stable sort: ascending, the X values 2 (first), 2 (second), 1 become 1, 2 (second), 2
    // (first), because the swap with 1 carries the first 2 to the end. With n below 2 nothing
    // moves.
    for (int l = 0; l < n - 1; ++l)
        for (int m = l + 1; m < n; ++m) {
            const auto a = std::size_t(l), b = std::size_t(m);
            if (descending ? x[a] < x[b] : x[a] > x[b]) {
                std::swap(x[a], x[b]);
                std::swap(y[a], y[b]);
            }
        }
}

void SetAxisLabels(PointTableView& view, bool descending, QChar sep) {
    for (int k = 0; k <= 10; ++k) {
        // Descending labels run from 4.0 mA and 0 percent at k = 0 to 20.0 mA and 100 percent at k
        // = 10; otherwise they run the other way. For k = 3 that is 8.8 mA and 30 percent, or 15.2
        // mA and 70 percent.
        const double mA = descending ? 4 + 1.6 * k : 20 - 1.6 * k;
        view.mALabels[std::size_t(k)] = QString::number(mA, 'f', 1).replace('.', sep);
        view.percentLabels[std::size_t(k)] = QString::number(descending ? 10 * k : 100 - 10 * k);
    }
}

// A failed Apply: the points found go back into the first rows.
void WriteBack(PointTableView& view, const PointTableArrays& table, QChar sep) {
    // Needed because compaction blanks the rows from the point count on. With rows 1 and 3 filled,
    // row 3 is cleared and its point then exists only in the arrays; this puts it in row 2. The
    // points are still in typed order here.
    for (int r = 0; r < table.TablePointCount; ++r) {
        const auto i = std::size_t(r);
        view.x[i].text = SingleText(table.TableX[i], sep);
        view.y[i].text = SingleText(table.TableY[i], sep);
    }
}

}  // namespace

std::optional<float> SingleOfBox(const QString& text, QChar decimalSeparator) {
    const std::optional<double> v = TypedNumber(text, decimalSeparator);
    // The range is tested in double precision, before the conversion, because converting a double
    // beyond the single range is undefined.
    if (!v || std::fabs(*v) > double(std::numeric_limits<float>::max())) return std::nullopt;
    return float(*v);
}

QString DoubleText(double value, QChar decimalSeparator) {
    return QString::number(value, 'G', 15).replace('.', decimalSeparator);
}

QString MeasuredValueText(float value, QChar decimalSeparator) {
    return PatternText(value, u"0.0######", decimalSeparator);
}

// For example 12.3456 becomes 12345.6, then 12346, then 12.346; the tie 4.0625 becomes 4062.5 and
// ends as 4.062.
double RoundMilliamps(double mA) {
    return RoundHalfEven(mA * 1000) / 1000;
}

ApplyOutcome ApplyPointTable(PointTableView& view, PointTableArrays& table, CurrentCalibCopy& current,
                             const ApplyOptions& options) {
    const QChar sep = options.decimalSeparator;
    ApplyOutcome outcome;
    // Emptied before the check, so an Apply that stops at a bad cell leaves a table of zero
    // points.
    for (int r = 0; r < kTableRows; ++r) table.TableX[std::size_t(r)] = table.TableY[std::size_t(r)] = 0;
    table.TablePointCount = 0;

    if (const std::optional<BadCell> bad = FindBadCell(view, sep)) {
        TableCell& cell = bad->inX ? view.x[std::size_t(bad->row)] : view.y[std::size_t(bad->row)];
        cell.colour = Yellow;
        view.note = {bad->note, Yellow};
        return outcome;
    }

    // Compaction: empty rows are skipped, their display cell marked.
    int error = 0;
    // Both the number of points found and the next free array element. The error code beside it
    // becomes 1 for an empty row, 2 for offset or gain and 3 for the range, a later code replacing
    // an earlier one.
    int n = 0;
    for (int r = 0; r < kTableRows; ++r) {
        const auto i = std::size_t(r);
        // Testing X is enough, since a row with only one value has already ended Apply.
        if (view.x[i].text.trimmed().isEmpty()) {
            view.y[i] = {QString(), Yellow};
            error = 1;
            continue;
        }
        view.x[i].colour = view.y[i].colour = WindowBackground;
        table.TableX[std::size_t(n)] = *SingleOfBox(view.x[i].text, sep);
        table.TableY[std::size_t(n)] = *SingleOfBox(view.y[i].text, sep);
        ++n;
    }
    table.TablePointCount = std::int16_t(n);
    view.userPoint = QString::number(n);
    // One row beyond the points stays open for the next measurement, up to the table's end: 3
    // points give 4 rows, 16 points give 16.
    view.measureRows = std::min(n + 1, kTableRows);
    for (int r = n; r < kTableRows; ++r) {
        const auto i = std::size_t(r);
        view.x[i] = {QString(), Yellow};
        view.y[i] = {QString(), Yellow};
        view.out[i].text.clear();
    }

    // Both boxes are examined before Apply gives up, so two wrong entries are marked in one pass.
    for (TableCell* box : {&view.offset, &view.gain}) {
        if (SingleOfBox(box->text, sep)) {
            box->colour = WindowBackground;
        } else {
            *box = {"?", Yellow};
            error = 2;
        }
    }

    const auto fail = [&](const QString& message) {
        if (!message.isEmpty()) view.note = {message, Yellow};
        WriteBack(view, table, sep);
        return outcome;
    };
    if (error == 2) return fail(kOffsetOrGain);
    // Fewer than two points always means that some row was empty, so error 1 is set here. The
    // empty message makes fail keep the note text just assigned.
    if (error == 1 && n < 2) {
        view.note.text = kTooFewPoints;
        return fail(QString());
    }
    if (error == 1) view.note = {kSamplePoints + QString::number(n), Yellow};
    if (options.checkRange) {
        for (TableCell* box : {&view.lrv, &view.urv}) {
            box->colour = White;
            if (!SingleOfBox(box->text, sep)) {
                *box = {"?", Yellow};
                error = 3;
            }
        }
        if (error == 3) return fail(kRangeValues);
    }

    const bool descending = options.sortDirection == -1;
    SortPoints(table.TableX, table.TableY, n, descending);
    // The uploaded recipe must run in the same direction as the table, because the plot evaluates
    // splines with one direction flag. The count is clamped to 0..16 to keep the sort inside the
    // arrays.
    SortPoints(current.CurrentCalibX, current.CurrentCalibY,
               std::clamp<int>(current.CurrentCalibPoints, 0, kTableRows), descending);
    SetAxisLabels(view, descending, sep);
    outcome.labelsSet = true;

    for (int r = 0; r < n; ++r) {
        const auto i = std::size_t(r);
        view.x[i].text = SingleText(table.TableX[i], sep);
        view.y[i].text = SingleText(table.TableY[i], sep);
    }
    // The outputs come from the display values as the rows now show them.
    const auto shown = [&](int r) { return *TypedNumber(view.y[std::size_t(r)].text, sep); };
    outcome.CurveFirstDisplay = float(shown(0));
    outcome.CurveLastDisplay = float(shown(n - 1));
    float span = outcome.CurveLastDisplay - outcome.CurveFirstDisplay;
    // Equal end values would divide by zero; with a span of 1, a row showing that same value gets
    // 4 mA.
    if (span == 0) span = 1;
    const double first = shown(0);
    for (int r = 0; r < n; ++r) {
        // With end values 0 and 50, a displayed 20 gives 4 + 20 * 16 / 50 = 10.4 mA, which is 40
        // percent.
        const double mA = 4 + (shown(r) - first) * 16 / double(span);
        // An output outside the loop's reach ends the computation; the rows from there keep
        // what they showed.
        if (!(mA > -32 && mA < 32)) break;
        const double rounded = RoundMilliamps(mA);
        view.out[std::size_t(r)].text = DoubleText(rounded, sep);
        // Taken from the rounded current: with end values 0 and 3, a displayed 1 gives 9.333 mA
        // and so 33.33125 percent, not 33.3333.
        table.TablePercent[std::size_t(r)] = float((rounded - 4) / 16 * 100);
    }
    for (int r = 0; r < kTableRows; ++r) {
        const auto i = std::size_t(r);
        view.x[i].colour = view.y[i].colour = White;
        view.out[i].colour = Grey;
    }
    // The end outputs are fixed texts that replace the computed ones, so they read 4 and 20 even
    // when the end values are equal. At least two points exist here, so these are different rows.
    view.out[0] = {"4", LightGreen};
    view.out[std::size_t(n - 1)] = {"20", LightGreen};
    outcome.completed = true;
    return outcome;
}
