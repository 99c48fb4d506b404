/*
 * Paints the logged items as coloured traces over a grid, together with the cursor column and the
 * strip of event circles. DiagramGeometry converts between times, percentages and pixels. Two
 * record walks, one decoding each record and one reading the value cache, feed the same
 * TraceColumns, which gathers the values of a pixel column and draws it once the walk moves on.
 * The cache has to be brought up to date with the store before its walk, since record numbers
 * index its columns directly.
 */
#include "logreader/diagram/DiagramDrawing.h"

#include <QPainter>
#include <algorithm>
#include <bit>
#include <cmath>

#include "common/Palette.h"
#include "logreader/log/DecodeRecord.h"
#include "logreader/log/LogDecodeState.h"
#include "logreader/log/LogEvents.h"
#include "logreader/log/RecordStore.h"

QRgb DiagramColor(std::uint32_t rgb) {
    return RgbColour(rgb).rgb();
}

// Times outside the window give columns outside 0..Width, which the pixel routines clip. A 60000
// ms window 1000 pixels wide puts a time 30000 ms after its start at 500. The cast cuts toward
// zero, so a time less than one pixel before the start also lands on 0.
int DiagramGeometry::XAtTime(std::int64_t t) const {
    return static_cast<int>(double(Width) * double(t - View.WindowStart) /
                            double(WindowLength(View.TimeScaleIndex)));
}

std::int64_t DiagramGeometry::TimeAtX(int x) const {
    // Without a width there is nothing to divide by, as before the first layout, so the window's
    // start is returned.
    if (Width <= 0) return View.WindowStart;
    return static_cast<std::int64_t>(double(View.WindowStart) +
                                     double(WindowLength(View.TimeScaleIndex)) * double(x) / double(Width));
}

int DiagramGeometry::YAtFraction(float f) const {
    double q = (100.0 * double(f) - View.VerticalOffset) / VisibleSpan(View.ZoomIndex);
    // Values beyond the visible span are held at its edge instead of leaving the picture. With
    // height 200, offset 0 and a span of 100, the fraction 0.25 lies at row 150; the bottom edge
    // gives row 200, one below the last pixel row.
    q = std::clamp(q, 0.0, 1.0);
    return static_cast<int>(double(Height) - double(Height) * q);
}

double DiagramGeometry::PercentAtY(int y) const {
    if (Height <= 0) return View.VerticalOffset;
    return VisibleSpan(View.ZoomIndex) * double(Height - y) / double(Height) + View.VerticalOffset;
}

double ItemFraction(double low, double high, float v) {
    const double d = high - low;
    // A range of practically no width would divide by about zero; its values are put at the lower
    // end. A range given upside down still works, as both differences change sign.
    if (d >= -1e-6 && d <= 1e-6) return 0;
    return (double(v) - low) / d;
}

// --- the value cache ---

namespace {

bool IsStartup(const LogFrame& f) {
    return f[1] == kFrameKindEvent && PayloadByte(f, 10) == kEventStartup;
}

// The value an accumulator takes from a decoded cell: digital channels as unsigned integers, byte
// items as their byte, all others as floats.
float AccumulatorValue(int item, std::uint32_t cell) {
    // A float holds whole numbers exactly only up to 16777216; a larger channel value is rounded.
    if (IsDigitalChannelItem(item)) return static_cast<float>(cell);
    if (IsByteItem(item)) return static_cast<float>(cell & 0xFF);
    return std::bit_cast<float>(cell);
}

// A single value's level: a byte item stands 0.001 above its byte.
float LastValueOf(int item, float v) {
    return IsByteItem(item) ? static_cast<float>(double(v) + 0.001) : v;
}

}  // namespace

// Record and Value stay the same length, with each record at most once and in ascending order,
// which the binary searches rely on. When a record brings the item again, the later value replaces
// the earlier one and `blocked_` steps back, so that the block holding it is built again.
void DecodedValueCache::Series::Add(std::int32_t record, float value) {
    if (!Record.empty() && Record.back() == record) {
        Value.back() = value;
        blocked_ = std::min(blocked_, Value.size() - 1);
        return;
    }
    Record.push_back(record);
    Value.push_back(value);
}

void DecodedValueCache::Series::Clear() {
    for (Column<float>* v : {&Value, &Min1, &Max1, &Min2, &Max2}) v->clear();
    Record.clear();
    blocked_ = 0;
}

namespace {

// Room for `more` elements: exactly for a first load, at least doubled while a log grows (an online
// read adds a few records at each update, and each new room copies what was there).
template <class V>
void Grow(V& v, std::size_t more) {
    if (v.size() + more <= v.capacity()) return;
    v.reserve(v.empty() ? more : std::max(v.size() + more, 2 * v.capacity()));
}

}  // namespace

void DecodedValueCache::Series::Reserve(std::size_t more) {
    Grow(Record, more);
    Grow(Value, more);
}

void DecodedValueCache::Series::CompleteBlocks() {
    if (blocked_ == Value.size()) return;
    // From the block of the first value not yet in its block, to the end: whole blocks of the
    // first size from the values, of the second size from those.
    const auto fill = [](const Column<float>& lows, const Column<float>& highs, std::size_t per,
                         std::size_t from, Column<float>& mins, Column<float>& maxs) {
        // Starting at the block that holds `from` also rebuilds a block left part full last time.
        // With 4 per block, 10 values and from = 6, blocks 1 and 2 are made from values 4..9.
        const std::size_t first = from / per, blocks = (lows.size() + per - 1) / per;
        mins.resize(blocks);
        maxs.resize(blocks);
        for (std::size_t b = first; b < blocks; ++b) {
            const std::size_t end = std::min(lows.size(), (b + 1) * per);
            float lo = lows[b * per], hi = highs[b * per];
            for (std::size_t j = b * per + 1; j < end; ++j) {
                lo = std::min(lo, lows[j]);
                hi = std::max(hi, highs[j]);
            }
            mins[b] = lo;
            maxs[b] = hi;
        }
    };
    fill(Value, Value, kBlock1, blocked_, Min1, Max1);
    // The second level is built from the first, so the first must be finished before it, and its
    // start is counted in first-size blocks.
    fill(Min1, Max1, kBlock2 / kBlock1, blocked_ / kBlock1, Min2, Max2);
    blocked_ = Value.size();
}

// Widens `lo` and `hi` by the values in [from, to), so the caller sets both beforehand. Valid only
// after CompleteBlocks has covered the range.
void DecodedValueCache::Series::MinMax(std::size_t from, std::size_t to, float& lo, float& hi) const {
    const auto scan = [&](const Column<float>& mins, const Column<float>& maxs, std::size_t a,
                          std::size_t b) {
        for (std::size_t j = a; j < b; ++j) {
            lo = std::min(lo, mins[j]);
            hi = std::max(hi, maxs[j]);
        }
    };
    // Values up to the first whole block, whole blocks of both sizes, values after the last.
    const std::size_t a1 = (from + kBlock1 - 1) / kBlock1, b1 = to / kBlock1;
    // No whole block fits, as in 5..7 with blocks of 4, where a1 = 2 and b1 = 1.
    if (a1 >= b1) {
        scan(Value, Value, from, to);
        return;
    }
    scan(Value, Value, from, a1 * kBlock1);
    // The same rounding one level up; blocks of the first size fill the gaps on both sides of the
    // large ones.
    const std::size_t a2 = (a1 * kBlock1 + kBlock2 - 1) / kBlock2, b2 = b1 * kBlock1 / kBlock2;
    if (a2 >= b2) {
        scan(Min1, Max1, a1, b1);
    } else {
        scan(Min1, Max1, a1, a2 * (kBlock2 / kBlock1));
        scan(Min2, Max2, a2, b2);
        scan(Min1, Max1, b2 * (kBlock2 / kBlock1), b1);
    }
    scan(Value, Value, b1 * kBlock1, to);
}

void DecodedValueCache::Drop() {
    // Without a store the next Update cannot take the cached values for current ones.
    store_ = nullptr;
    // The memory stays for the next log: its pages are the costly part of a first load.
    keys_.clear();
    events_.clear();
    startups_.clear();
    for (Series& s : series_) s.Clear();
}

void DecodedValueCache::Update(const RecordStore& store, std::uint32_t firmwareDate) {
    // Another store or generation, fewer records than cached, or another firmware date, on which
    // decoding depends, makes the cached values useless. In all other cases only the records added
    // since the last call are decoded.
    if (store_ != &store || generation_ != store.Generation() || firmwareDate_ != firmwareDate ||
        Count() > store.RecordCount()) {
        Drop();
        store_ = &store;
        generation_ = store.Generation();
        firmwareDate_ = firmwareDate;
    }
    const long from = Count(), to = store.RecordCount();
    if (from == to) return;
    // The values each item gains, counted first, so that its series grows once to its size
    // instead of by doubling (a million records' copies and fresh pages cost more than the count).
    std::array<std::size_t, kItemCount> gained{};
    // This pass must meet the same items as the decoding pass below: its counts also decide which
    // series get their blocks completed.
    for (long r = from; r < to; ++r) {
        const LogFrame& f = store.Record(r);
        if (f[1] == kFrameKindData)
            WalkDataItems(firmwareDate, f, false,
                          [&](int item, int, int) { ++gained[static_cast<std::size_t>(item)]; });
    }
    for (std::size_t i = 0; i < gained.size(); ++i)
        if (gained[i] > 0) series_[i].Reserve(gained[i]);
    Grow(keys_, static_cast<std::size_t>(to - from));
    for (long r = from; r < to; ++r) {
        const LogFrame& f = store.Record(r);
        // Every record gets a key, events too, so that a position in `keys_` is the record number.
        keys_.push_back(RecordTimeKey(f));
        const auto index = static_cast<std::int32_t>(r);
        if (f[1] == kFrameKindEvent) {
            events_.push_back(index);
            if (IsStartup(f)) startups_.push_back(index);
        } else if (f[1] == kFrameKindData) {
            ForEachDataValue(firmwareDate, f, [&](int item, std::uint32_t cell) {
                series_[static_cast<std::size_t>(item)].Add(index, AccumulatorValue(item, cell));
            });
        }
    }
    // Blocks are made once after all values are in; until then the extremes of the new values
    // cannot be asked for.
    for (std::size_t i = 0; i < gained.size(); ++i)
        if (gained[i] > 0) series_[i].CompleteBlocks();
}

// --- drawing ---

namespace {

// Writes the pixel as a whole QRgb, so the image must have a 32-bit format.
void SetPixel(QImage& image, int x, int y, QRgb c) {
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        reinterpret_cast<QRgb*>(image.scanLine(y))[x] = c;
}

void DrawTimeGrid(QImage& image, const DiagramGeometry& g) {
    const std::int64_t d = WindowLength(g.View.TimeScaleIndex) / TimeScales[g.View.TimeScaleIndex].Divisions;
    // Rounding the start down to a multiple of the spacing ties the lines to fixed times, so they
    // move with the traces when scrolling: start 12500 with spacing 5000 begins at 10000. The
    // first line may then lie left of the picture, hence one line more than there are divisions.
    const std::int64_t first = (g.View.WindowStart / d) * d;
    for (int k = 0; k <= TimeScales[g.View.TimeScaleIndex].Divisions; ++k) {
        const int x = g.XAtTime(first + k * d);
        for (int y = 0; y < image.height(); y += 10) SetPixel(image, x, y, diagramcolor::kGrid);
    }
}

void DrawGrid(QImage& image, const DiagramGeometry& g) {
    DrawTimeGrid(image, g);
    const double step = VisibleSpan(g.View.ZoomIndex) * 0.1;
    // The cast cuts toward zero, so a negative offset needs one step less to begin at or below the
    // lower edge. Offset -15 with step 10 gives -2.5, cut to -2, and the base -20; without the
    // correction it would be -10, inside the picture.
    const double m = g.View.VerticalOffset < 0 ? -1 : 0;
    const double base = step * std::trunc(g.View.VerticalOffset / step + m);
    for (int k = 0; k <= 10; ++k) {
        const double level = (base + step * k) * 0.01;
        const int y = g.YAtFraction(static_cast<float>(level));
        // The levels come from repeated floating-point steps and may miss 0, 50 or 100 percent by
        // a little, hence the narrow bands instead of equality.
        const bool edge = (level > -0.00001 && level < 0.00001) || (level > 0.99999 && level < 1.00001);
        const bool middle = level > 0.49999 && level < 0.50001;
        const QRgb colour = edge ? diagramcolor::kEdgeLevel : diagramcolor::kGrid;
        const int every = edge || middle ? 5 : 10;
        for (int x = 0; x < image.width(); x += every) SetPixel(image, x, y, colour);
    }
}

// One-pixel figures written straight into the picture (a line includes both its ends); what lies
// outside the picture is left out.
class PixelCanvas {
public:
    // Keeps a raw pointer into the pixels, so the image must outlive the canvas and keep its
    // buffer meanwhile. The stride is counted in pixels, not bytes.
    explicit PixelCanvas(QImage& image)
        : bits_(reinterpret_cast<QRgb*>(image.bits())),
          stride_(image.bytesPerLine() / int(sizeof(QRgb))),
          width_(image.width()),
          height_(image.height()) {}

    QRgb Pen = 0xFF000000;

    void Point(int x, int y) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) Row(y)[x] = Pen;
    }
    void Line(int x0, int y0, int x1, int y1) {
        // A line wholly left or right of the picture ends here, so the vertical case below has a
        // valid column and only needs its rows limited.
        if (std::max(x0, x1) < 0 || std::min(x0, x1) >= width_) return;
        if (x0 == x1) {
            const int top = std::max(0, std::min(y0, y1)), bottom = std::min(height_ - 1, std::max(y0, y1));
            for (int y = top; y <= bottom; ++y) Row(y)[x0] = Pen;
            return;
        }
        // Bresenham, from the left end.
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int dx = x1 - x0, dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        // `dy` is negative, and `error` decides after each pixel whether x, y or both advance.
        // From (0,0) to (2,1) it starts at 1 and sets (0,0), (1,1) and (2,1).
        int error = dx + dy;
        for (int x = x0, y = y0;;) {
            if (x >= width_) return;
            Point(x, y);
            if (x == x1 && y == y1) return;
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                ++x;
            }
            if (e2 <= dx) {
                error += dx;
                y += sy;
            }
        }
    }
    // A 3 × 3 square outlined in the pen, its middle black.
    void Marker(int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) Point(x + dx, y + dy);
        // The pen is put back because DrawColumn sets it once per item and may draw more with it.
        const QRgb pen = Pen;
        Pen = diagramcolor::kBackground;
        Point(x, y);
        Pen = pen;
    }

private:
    QRgb* Row(int y) { return bits_ + std::ptrdiff_t(y) * stride_; }

    QRgb* bits_;
    int stride_, width_, height_;
};

// The accumulators of the traces and their drawing one pixel column at a time. The reference and
// the cached drawing fill the accumulators differently and draw through this same code.
class TraceColumns {
public:
    TraceColumns(QImage& image, const DiagramGeometry& g, const TraceSource& source)
        : canvas_(image), g_(g), src_(source) {
        for (int i = kItemCount - 1; i >= 0; --i)
            if (source.Drawn[i]) drawn_.push_back(i);
        Reset();
    }

    const std::vector<int>& Drawn() const { return drawn_; }

    void Reset() {
        for (int i : drawn_) {
            Acc& a = acc_[i];
            a.Count = 0;
            a.HasLastPoint = false;
            // A minimum above the maximum stands for "no values"; DrawColumn tests the previous
            // pair this way before it joins two columns.
            a.Min = a.PrevMin = 1e9f;
            a.Max = a.PrevMax = -1e9f;
        }
    }

    void Add(int item, float v) {
        Acc& a = acc_[item];
        // Only the single-value level is lifted for byte items; the extremes keep the plain value.
        a.Last = LastValueOf(item, v);
        a.Min = std::min(a.Min, v);
        a.Max = std::max(a.Max, v);
        ++a.Count;
    }
    // Several values of one item at once: their count, extremes and the last of them.
    void AddRun(int item, long count, float lo, float hi, float last) {
        // Must leave the accumulator as the same values passed one by one to Add would, or the
        // cached picture would differ from the reference.
        Acc& a = acc_[item];
        a.Last = LastValueOf(item, last);
        a.Min = std::min(a.Min, lo);
        a.Max = std::max(a.Max, hi);
        a.Count += count;
    }

    // Draws the values gathered for column x, joins them to column prevX and makes them the
    // previous ones. An item without values in this column is skipped and keeps its last point, so
    // its next value can be joined across the gap. With `brk` everything is forgotten after
    // drawing, and the next values begin a new trace.
    void DrawColumn(int prevX, int x, bool brk) {
        for (int i : drawn_) {
            Acc& a = acc_[i];
            if (a.Count <= 0) continue;
            canvas_.Pen = DiagramColor(src_.Color[i]);
            // Several values in one column become a vertical bar from the lowest to the highest.
            if (a.Count >= 2) {
                const double fMax = ItemFraction(src_.Low[i], src_.High[i], a.Max);
                const double fMin = ItemFraction(src_.Low[i], src_.High[i], a.Min);
                const int yMax = g_.YAtFraction(float(fMax)), yMin = g_.YAtFraction(float(fMin));
                Line(x, yMax, x, yMin);
                if (a.PrevMax >= a.PrevMin) {
                    // The join runs between the nearest ends when the two ranges do not overlap:
                    // after 10..20, a column of 30..40 is joined from 20 to 30. Overlapping ranges
                    // are joined middle to middle.
                    if (a.PrevMax < a.Min)
                        Line(prevX, Row(i, a.PrevMax), x, yMin);
                    else if (a.PrevMin > a.Max)
                        Line(prevX, Row(i, a.PrevMin), x, yMax);
                    else
                        Line(prevX, Row(i, (a.PrevMin + a.PrevMax) * 0.5f), x,
                             g_.YAtFraction(float((fMin + fMax) * 0.5)));
                }
                // A following column with a single value starts its line from the middle of this
                // bar.
                a.LastPoint = QPoint(x, (yMax + yMin) / 2);
            } else {
                const int y = Row(i, a.Last);
                // Leaves out a line that starts beyond the right edge or ends left of the picture.
                if (a.HasLastPoint && a.LastPoint.x() < g_.Width && x >= 0) {
                    if (a.LastPoint == QPoint(x, y)) {
                        canvas_.Point(x, y);
                    } else {
                        Line(a.LastPoint.x(), a.LastPoint.y(), x, y);
                        // Points more than 6 pixels apart get markers, so that measured values
                        // stand out from the line between them.
                        if (x - a.LastPoint.x() > 6) {
                            Marker(a.LastPoint.x(), a.LastPoint.y());
                            Marker(x, y);
                        }
                    }
                }
                a.LastPoint = QPoint(x, y);
            }
            a.HasLastPoint = true;
            a.Count = 0;
            a.PrevMin = a.Min;
            a.PrevMax = a.Max;
            a.Min = 1e9f;
            a.Max = -1e9f;
        }
        if (brk) Reset();
    }

private:
    struct Acc {
        bool HasLastPoint = false;
        QPoint LastPoint;
        float Last = 0, Min = 1e9f, Max = -1e9f, PrevMin = 1e9f, PrevMax = -1e9f;
        long Count = 0;
    };

    int Row(int item, float v) const {
        return g_.YAtFraction(float(ItemFraction(src_.Low[item], src_.High[item], v)));
    }
    void Line(int x0, int y0, int x1, int y1) { canvas_.Line(x0, y0, x1, y1); }
    void Marker(int x, int y) { canvas_.Marker(x, y); }

    PixelCanvas canvas_;
    // Geometry and source are held by reference and must outlive this object.
    const DiagramGeometry& g_;
    const TraceSource& src_;
    std::vector<int> drawn_;  // descending: lower item numbers end up on top
    std::array<Acc, kItemCount> acc_{};
};

// The column walk of the records from `first` to `end`: each data record's column; a column is
// drawn when the first record of the next one arrives, and a start-up event or a jump over four
// times the last spacing breaks every trace.
void DrawTracesReference(QImage& image, const DiagramGeometry& g, const TraceSource& source, long first,
                         long end) {
    TraceColumns columns(image, g, source);
    LogDecodeState scratch;
    scratch.FirmwareDate = source.FirmwareDate;
    scratch.FormatSampleText = nullptr;
    DecodedRecord values;
    int prevX = -1, prevPrevX = -1;
    for (long r = first; r < end; ++r) {
        const LogFrame& f = source.Store.Record(r);
        if (f[1] == kFrameKindEvent) {
            // The column gathered so far is drawn at once, since the values after the start-up
            // must not join it even when they fall into the same pixel column.
            if (IsStartup(f)) columns.DrawColumn(prevPrevX, prevX, true);
            continue;
        }
        DecodeRecord(scratch, f, values);
        const int x = g.XAtTime(RecordTimeKey(f));
        if (x != prevX) {
            // Compares the new step with the last one: after columns 100 and 105, a record at 125
            // is still joined, one at 126 is not. The gathered column is drawn first, and the
            // break takes effect behind it.
            const bool brk = (x - prevX) > 4 * (prevX - prevPrevX);
            columns.DrawColumn(prevPrevX, prevX, brk);
            prevPrevX = prevX;
            prevX = x;
        }
        for (int i : columns.Drawn())
            if (values.Present[i]) columns.Add(i, AccumulatorValue(i, values.Value[i]));
    }
    // No further record arrives to trigger the last column, so it is drawn here.
    columns.DrawColumn(prevPrevX, prevX, true);
}

// The same walk over runs of records: a run ends at the next start-up event or where the column
// changes, and its values are taken per item from the cache's series.
void DrawTracesCached(QImage& image, const DiagramGeometry& g, const TraceSource& source,
                      const DecodedValueCache& cache, long first, long end) {
    TraceColumns columns(image, g, source);
    const DecodedValueCache::Column<std::int64_t>& keys = cache.Keys();
    const std::vector<std::int32_t>& events = cache.Events();
    const std::vector<std::int32_t>& startups = cache.Startups();
    // Both lists are ascending record numbers, so two binary searches give the number of entries
    // in [a, b) without visiting them.
    const auto countIn = [](const std::vector<std::int32_t>& v, long a, long b) {
        return std::lower_bound(v.begin(), v.end(), b) - std::lower_bound(v.begin(), v.end(), a);
    };
    std::vector<std::size_t> at(kItemCount, 0);  // each drawn series' first value at or after `pos`
    for (int i : columns.Drawn()) {
        const auto& rec = cache.ItemSeries(i).Record;
        at[i] = std::size_t(std::lower_bound(rec.begin(), rec.end(), first) - rec.begin());
    }
    int prevX = -1, prevPrevX = -1;
    auto nextStartup = std::lower_bound(startups.begin(), startups.end(), first);
    long pos = first;
    while (pos < end) {
        // Runs never reach across a start-up event: the inner loop ends at the next one, or at
        // `end` when none comes before it.
        const long stop = nextStartup != startups.end() && *nextStartup < end ? *nextStartup : end;
        while (pos < stop) {
            const int x = g.XAtTime(keys[pos]);
            // The first record of a later column: the column of a key can only grow.
            const long runEnd = std::partition_point(keys.begin() + pos, keys.begin() + stop,
                                                     [&](std::int64_t k) { return g.XAtTime(k) <= x; }) -
                                keys.begin();
            // A run of events alone must not move the column, just as the reference walk passes
            // events over before it works out x.
            if (runEnd - pos > countIn(events, pos, runEnd)) {  // the run holds a data record
                if (x != prevX) {
                    const bool brk = (x - prevX) > 4 * (prevX - prevPrevX);
                    columns.DrawColumn(prevPrevX, prevX, brk);
                    prevPrevX = prevX;
                    prevX = x;
                }
                for (int i : columns.Drawn()) {
                    const DecodedValueCache::Series& s = cache.ItemSeries(i);
                    // The position only moves forward, so each search begins where the item's last
                    // run ended.
                    const std::size_t from = at[i];
                    const std::size_t to =
                        std::size_t(std::lower_bound(s.Record.begin() + long(from), s.Record.end(), runEnd) -
                                    s.Record.begin());
                    if (to == from) continue;
                    float lo = 1e9f, hi = -1e9f;
                    s.MinMax(from, to, lo, hi);
                    columns.AddRun(i, long(to - from), lo, hi, s.Value[to - 1]);
                    at[i] = to;
                }
            }
            pos = runEnd;
        }
        if (stop < end) {
            columns.DrawColumn(prevPrevX, prevX, true);
            ++nextStartup;
            // The start-up record itself holds no values and is stepped over.
            pos = stop + 1;
        }
    }
    columns.DrawColumn(prevPrevX, prevX, true);
}

void DrawDiagramWith(QImage& image, const DiagramState& view, const TraceSource& source,
                     DecodedValueCache* cache) {
    image.fill(diagramcolor::kBackground);
    const DiagramGeometry g{view, image.width(), image.height()};
    DrawGrid(image, g);
    const std::int64_t length = WindowLength(view.TimeScaleIndex);
    long first = -1, end = -1;
    // One window length on either side is included, so that lines coming from or leading to points
    // outside the picture are drawn. A 60000 ms window at 600000 takes the records from 540000 to
    // 720000. Without records the grid alone remains.
    if (!source.Store.FindRecordRange(view.WindowStart - length, 3 * length, first, end)) return;
    if (cache) {
        cache->Update(source.Store, source.FirmwareDate);
        DrawTracesCached(image, g, source, *cache, first, end);
    } else {
        DrawTracesReference(image, g, source, first, end);
    }
}

}  // namespace

// Decodes the records anew at each call and keeps nothing between calls.
void DrawDiagram(QImage& image, const DiagramState& view, const TraceSource& source) {
    DrawDiagramWith(image, view, source, nullptr);
}

// The caller keeps `cache` from call to call; a new one each time would decode the whole store
// again.
void DrawDiagram(QImage& image, const DiagramState& view, const TraceSource& source,
                 DecodedValueCache& cache) {
    DrawDiagramWith(image, view, source, &cache);
}

void DrawCursorColumn(QImage& image, int x) {
    // Dots on every third row leave the traces below the cursor visible.
    for (int y = 0; y < image.height(); y += 3) SetPixel(image, x, y, diagramcolor::kCursor);
}

void DrawEventStrip(QImage& image, const DiagramState& view, int diagramWidth, const RecordStore& store,
                    std::uint32_t shownCategories) {
    image.fill(diagramcolor::kBackground);
    // Takes the diagram's width, not the strip's own, so that an event stands at the same x as its
    // time in the diagram.
    const DiagramGeometry g{view, diagramWidth, image.height()};
    DrawTimeGrid(image, g);
    long first = -1, end = -1;
    if (!store.FindRecordRange(view.WindowStart, WindowLength(view.TimeScaleIndex), first, end)) return;
    const int bottom = image.height();
    const int mid = bottom / 2, size = bottom - mid, half = size / 2;
    // Each circle stands 2 pixels above the one before, so a quarter of the height in circles just
    // fills the upper half: height 40 allows 10, the topmost starting at row 2.
    const int limit = bottom / 4;
    QPainter p(&image);
    p.setBrush(Qt::NoBrush);
    // A full column keeps its first events in time order and shows "+".
    std::vector<int> categories;
    bool overflow = false;
    const auto drawColumn = [&](int x) {
        if (categories.empty()) return;
        p.setPen(QPen(QColor::fromRgb(diagramcolor::kGrid), 1));
        p.drawLine(x, 0, x, bottom);
        // Drawn from last to first, so that the earliest event ends up in front and carries the
        // "+".
        for (int k = int(categories.size()) - 1; k >= 0; --k) {
            p.setPen(QPen(QColor::fromRgb(DiagramColor(EventCategoryColors[categories[k]])), 1));
            const QRect box(x - half, mid - 2 * k, size, bottom - mid);
            // The one-pixel outline reaches a pixel beyond the rectangle to the right and below,
            // so the rectangle is made that much smaller.
            p.drawEllipse(box.adjusted(0, 0, -1, -1));
            if (k == 0 && overflow) {
                p.setPen(QPen(QColor::fromRgb(diagramcolor::kGrid), 1));
                p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("+"));
            }
        }
        categories.clear();
        overflow = false;
    };
    int lastX = -1;
    for (long r = first; r < end; ++r) {
        const LogFrame& f = store.Record(r);
        if (f[1] != kFrameKindEvent) continue;
        const int c = EventCategory(f);
        if (!(shownCategories & (1u << c))) continue;
        const int x = g.XAtTime(RecordTimeKey(f));
        // Records come in time order, so a change of x means the previous column is complete. The
        // first call finds no categories and draws nothing.
        if (x != lastX) {
            drawColumn(lastX);
            lastX = x;
        }
        if (int(categories.size()) < limit)
            categories.push_back(c);
        else
            overflow = true;
    }
    // The last column has no successor to trigger it.
    drawColumn(lastX);
}
