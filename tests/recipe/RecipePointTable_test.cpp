// Apply over the point table's texts: compaction, the refusals, the sort, the axis labels and
// the mA outputs, checked against values worked out by hand.

#include <gtest/gtest.h>
#include <functional>

#include "recipe/RecipePointTable.h"

namespace {

using namespace TableColour;

// A colour the tests compare against to see whether Apply repainted the note. It must differ from
// the TableColour values expected after a repaint.
constexpr std::uint32_t kOld = 0x00123456;

class ApplyTable : public testing::Test {
protected:
    // Each test starts with marked outputs "old0", "old1" and so on, so a cell that Apply skipped
    // can be told from one it wrote or emptied. The lower and upper range texts stay blank here,
    // so a test that turns on checkRange has to fill them first.
    ApplyTable() {
        for (int r = 0; r < kTableRows; ++r) {
            view.out[std::size_t(r)] = {"old" + QString::number(r), Grey};
            view.x[std::size_t(r)].colour = view.y[std::size_t(r)].colour = White;
        }
        view.offset = {"0", White};
        view.gain = {"1", White};
        view.note = {"-", kOld};
    }
    void row(int r, const QString& x, const QString& y) {
        view.x[std::size_t(r)].text = x;
        view.y[std::size_t(r)].text = y;
    }
    // Works on the fixture's own view, table and current, so a second call in the same test starts
    // from what the first one left, including the sorted rows.
    ApplyOutcome apply(float direction = 1, bool checkRange = false) {
        return ApplyPointTable(view, table, current, {direction, checkRange, '.'});
    }
    QString out(int r) const { return view.out[std::size_t(r)].text; }
    QString x(int r) const { return view.x[std::size_t(r)].text; }
    QString y(int r) const { return view.y[std::size_t(r)].text; }

    PointTableView view;
    PointTableArrays table;
    CurrentCalibCopy current;
};

// The display values run from 0 to 256, so the output is 4 + 16 * y / 256 mA: 1 gives 4.0625 and 3
// gives 4.1875. Both are ties at three decimals, which tells rounding halves to even from rounding
// them up.
TEST_F(ApplyTable, OutputsAreRoundedToThreeDecimalsHalvesToEven) {
    const char* ys[] = {"0", "1", "3", "256"};
    for (int r = 0; r < 4; ++r) row(r, QString::number(10 * (r + 1)), ys[r]);
    const ApplyOutcome outcome = apply();
    ASSERT_TRUE(outcome.completed);
    EXPECT_EQ(out(0), "4");
    EXPECT_EQ(out(1), "4.062");  // 4062.5 goes to 4062
    EXPECT_EQ(out(2), "4.188");  // 4187.5 goes to 4188
    EXPECT_EQ(out(3), "20");
    EXPECT_EQ(view.out[0].colour, LightGreen);
    EXPECT_EQ(view.out[3].colour, LightGreen);
    EXPECT_EQ(view.out[1].colour, Grey);
    // (4.062 - 4) / 16 * 100 = 0.3875, while the unrounded 4.0625 would give 0.390625. The
    // percentage therefore has to be taken after the rounding.
    EXPECT_FLOAT_EQ(table.TablePercent[1], 0.3875f);  // from the rounded 4.062 mA
    EXPECT_FLOAT_EQ(table.TablePercent[3], 100.0f);
    EXPECT_EQ(table.TablePointCount, 4);
    EXPECT_EQ(view.userPoint, "4");
    EXPECT_EQ(view.note.text, "Sample points: 4");
    EXPECT_EQ(outcome.CurveFirstDisplay, 0.0f);
    EXPECT_EQ(outcome.CurveLastDisplay, 256.0f);
}

// The ends 0 and 10 set the span, so the middle value 100 gives 4 + 16 * 100 / 10 = 164 mA. That
// row keeps its old text and a zero percentage, yet the last row still receives its 20.
TEST_F(ApplyTable, AnOutputOutsideTheLoopsReachStopsTheOutputsThere) {
    row(0, "1", "0");
    row(1, "2", "100");
    row(2, "3", "10");
    ASSERT_TRUE(apply().completed);
    EXPECT_EQ(out(0), "4");
    EXPECT_EQ(out(1), "old1");  // 164 mA
    EXPECT_EQ(out(2), "20");
    EXPECT_EQ(table.TablePercent[1], 0.0f);
}

// The real span is 5 - 5 = 0, which could not be divided by. With 1 in its place the middle row
// gives 4 + 16 * 0.5 = 12. The same formula would give 4 for the last row, so its 20 is set as the
// end of the loop and not calculated.
TEST_F(ApplyTable, EqualFirstAndLastDisplayValuesTakeASpanOfOne) {
    row(0, "1", "5");
    row(1, "2", "5.5");
    row(2, "3", "5");
    ASSERT_TRUE(apply().completed);
    EXPECT_EQ(out(1), "12");
    EXPECT_EQ(out(2), "20");
}

TEST_F(ApplyTable, EmptyRowsAreCompactedAndTheRowsBeyondAreMarked) {
    const char* xs[] = {"30", "10", "20", "", "50", "40"};
    // Row 3 is empty in both columns, which counts as a gap and not as half a row. Each Y is its X
    // with a zero appended, so a pair split by the compaction or the sort would show.
    for (int r = 0; r < 6; ++r) row(r, xs[r], xs[r][0] ? QString(xs[r]) + "0" : QString());
    ASSERT_TRUE(apply().completed);
    EXPECT_EQ(table.TablePointCount, 5);
    // One row more than the five points found; a full table stays at 16.
    EXPECT_EQ(view.measureRows, 6);
    EXPECT_EQ(view.note.text, "Sample points: 5");
    EXPECT_EQ(view.note.colour, Yellow);
    const char* sorted[] = {"10", "20", "30", "40", "50"};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(x(r), sorted[r]);
        EXPECT_EQ(y(r), QString(sorted[r]) + "0");
    }
    for (int r = 5; r < kTableRows; ++r) {
        EXPECT_TRUE(x(r).isEmpty() && y(r).isEmpty() && out(r).isEmpty()) << r;
    }
    EXPECT_EQ(out(4), "20");
}

TEST_F(ApplyTable, SixteenPointsWriteNoNote) {
    for (int r = 0; r < kTableRows; ++r) row(r, QString::number(r), QString::number(2 * r));
    ASSERT_TRUE(apply().completed);
    EXPECT_EQ(view.note.text, "-");
    EXPECT_EQ(view.measureRows, 16);
    EXPECT_EQ(out(15), "20");
}

// Direction -1 runs the labels upward from index 0 in steps of 1.6 mA, so index 3 reads 4 + 3 *
// 1.6 = 8.8. The copied calibration is sorted by X as well and each Y moves with its X: 7, 6, 5
// with 70, 60, 50.
TEST_F(ApplyTable, HighToLowSortsDescendingAndReversesTheAxes) {
    row(0, "1", "10");
    row(1, "3", "30");
    row(2, "2", "20");
    current.CurrentCalibPoints = 3;
    current.CurrentCalibX = {5, 7, 6};
    current.CurrentCalibY = {50, 70, 60};
    const ApplyOutcome outcome = apply(-1);
    ASSERT_TRUE(outcome.labelsSet);
    EXPECT_EQ(x(0), "3");
    EXPECT_EQ(x(2), "1");
    EXPECT_EQ(view.mALabels[0], "4.0");  // Label27(4)
    EXPECT_EQ(view.mALabels[3], "8.8");
    EXPECT_EQ(view.mALabels[10], "20.0");
    EXPECT_EQ(view.percentLabels[0], "0");
    EXPECT_EQ(view.percentLabels[10], "100");
    EXPECT_EQ(current.CurrentCalibX[0], 7.0f);
    EXPECT_EQ(current.CurrentCalibY[2], 50.0f);

    // Applied again to the rows already sorted downward, which shows that the order and both axes
    // can be turned back.
    apply(1);
    EXPECT_EQ(view.mALabels[0], "20.0");
    EXPECT_EQ(view.percentLabels[0], "100");
    EXPECT_EQ(current.CurrentCalibX[0], 5.0f);
}

TEST_F(ApplyTable, TheRefusalsEndWithTheirNoteAndKeepThePoints) {
    struct Case {
        const char* what;
        std::function<void(PointTableView&)> setUp;
        QString note;
        std::uint32_t noteColour;
    };
    const Case cases[] = {
        {"no rows", [](PointTableView&) {},
         "Function aborted, calibration requires at least two pairs of values", kOld},
        {"offset", [](PointTableView& v) { v.offset.text = "abc"; }, "Offset or Gain value?", Yellow},
        {"range", [](PointTableView& v) { v.lrv.text = "x"; }, "Lower range or Upper range value?", Yellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Apply writes into the view, so each case needs a new one or it would inherit the
        // question marks and compacted rows of the case before.
        view = {};
        view.offset = {"0", White};
        view.gain = {"1", White};
        view.lrv = {"1", White};
        view.urv = {"2", White};
        view.note = {"-", kOld};
        // Compared as std::string because == on two const char pointers would compare addresses,
        // not text. The points go into rows 1 and 3 so that the move to rows 0 and 1 can be seen
        // even though Apply refuses.
        if (std::string(c.what) != "no rows") {
            row(1, "7", "70");
            row(3, "5", "50");
        }
        c.setUp(view);
        const ApplyOutcome outcome = apply(1, true);
        EXPECT_FALSE(outcome.completed);
        EXPECT_FALSE(outcome.labelsSet);
        EXPECT_EQ(view.note.text, c.note);
        EXPECT_EQ(view.note.colour, c.noteColour);
        if (std::string(c.what) == "no rows") continue;
        // The points found are in the first rows, as found, not sorted.
        EXPECT_EQ(x(0), "7");
        EXPECT_EQ(y(1), "50");
        EXPECT_TRUE(x(2).isEmpty());
    }
    // The view still holds the last case here, so these checks depend on "range" staying at the
    // end of the list. Only the bad limit is marked; the valid upper one keeps its colour.
    EXPECT_EQ(view.lrv.text, "?");
    EXPECT_EQ(view.lrv.colour, Yellow);
    EXPECT_EQ(view.urv.colour, White);
}

TEST_F(ApplyTable, AnOffsetThatIsNoNumberShowsAQuestionMark) {
    row(0, "1", "1");
    row(1, "2", "2");
    view.offset.text = "abc";
    EXPECT_FALSE(apply().completed);
    EXPECT_EQ(view.offset.text, "?");
    EXPECT_EQ(view.offset.colour, Yellow);
    // The gain started White, so this shows that a valid field is repainted even when its
    // neighbour causes the refusal.
    EXPECT_EQ(view.gain.colour, WindowBackground);
}

TEST_F(ApplyTable, ATypoOrAHalfRowIsRefusedWhereItStands) {
    struct Case {
        QString x, y;
        bool markX;
        QString note;
    };
    // Notes count rows from 1, so index 2 is "Row 3". When half a pair is missing, the empty cell
    // is the one marked. 1e300 is a well-formed number but lies beyond the range of a float, about
    // 3.4e38, and is refused like a typo.
    const Case cases[] = {
        {"1x", "5", true, "Row 3: the measured value is not a number"},
        {"2", "5..", false, "Row 3: the display value is not a number"},
        {"2", "", false, "Row 3 needs both a measured value and a display value"},
        {"", "5", true, "Row 3 needs both a measured value and a display value"},
        {"1e300", "5", true, "Row 3: the measured value is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        view.x = {};
        view.y = {};
        row(0, "1", "10");
        row(1, "", "");
        row(2, c.x, c.y);
        row(3, "3", "30");
        EXPECT_FALSE(apply().completed);
        EXPECT_EQ(view.note.text, c.note);
        EXPECT_EQ(view.note.colour, Yellow);
        EXPECT_EQ((c.markX ? view.x : view.y)[2].colour, Yellow);
        // Nothing is compacted or emptied.
        EXPECT_EQ(x(2), c.x);
        EXPECT_EQ(x(3), "3");
        // The table is shared by all the cases, so a zero here means that no refusal so far has
        // stored a point count.
        EXPECT_EQ(table.TablePointCount, 0);
    }
}

// A measured value keeps at least one decimal, so 30 becomes "30,0", and a tiny negative value
// becomes zero without a minus sign. The separator passed in replaces the point, with no grouping
// of thousands.
TEST(RecipeNumberTexts, MeasuredValuesAndOutputs) {
    EXPECT_EQ(MeasuredValueText(12.3f, '.'), "12.3");
    EXPECT_EQ(MeasuredValueText(1234.567f, ','), "1234,567");
    EXPECT_EQ(MeasuredValueText(30, ','), "30,0");
    EXPECT_EQ(MeasuredValueText(0.123456789f, '.'), "0.1234568");
    EXPECT_EQ(MeasuredValueText(-0.00000001f, '.'), "0.0");
    EXPECT_EQ(DoubleText(RoundMilliamps(4.0625), ','), "4,062");
    EXPECT_EQ(DoubleText(RoundMilliamps(-12.3456), '.'), "-12.346");
}

}  // namespace
