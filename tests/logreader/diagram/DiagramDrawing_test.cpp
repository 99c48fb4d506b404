/*
 * Draws small diagrams and event strips into images and checks single pixels, colour counts or
 * whole pictures. Frames built at millisecond time keys go into a RecordStore, and the drawing
 * turns them into columns and rows by the scale, zoom and offset in DiagramState. DrawDiagram is
 * called in two forms, without and with a DecodedValueCache, and the picture drawn without it is
 * the reference the other has to equal. The cache outlives a single picture, so the order of
 * drawing, adding and clearing records is part of what is tested. The event strip is drawn without
 * a cache, and its circles are found by their category colour.
 */
#include "logreader/diagram/DiagramDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "logreader/FrameBuilder.h"
#include "logreader/log/LogEvents.h"
#include "logreader/log/RecordStore.h"

namespace {

using namespace testframes;

constexpr std::uint32_t kRed = Rgb(255, 0, 0);
// The same red as kRed in the form QImage::pixel returns it, with the alpha byte at 0xFF.
// Comparing a pixel with kRed itself would mix two colour types.
constexpr QRgb kRedPixel = 0xFFFF0000;

LogFrame Startup(std::uint32_t runtime) {
    return Event(runtime, kClassInfo, 0, kEventStartup, "Startup");
}

// A record at a time key (ms) with sub-second hundredths.
LogFrame DataAt(std::int64_t key, std::initializer_list<Value> values) {
    // The last argument counts steps of 5 ms: key 1050 gives 1 s and 10. The largest remainder,
    // 999, gives 199 and still fits the byte. Keys that differ by less than a step can end up as
    // the same time.
    return Data(std::uint32_t(key / 1000), values, std::uint8_t(key % 1000 / 5));
}

// An event at a time key (ms).
LogFrame EventOf(std::int64_t key, int type) {
    LogFrame f = Event(std::uint32_t(key / 1000), kClassInfo, 0, type, "e");
    // Event is given whole seconds only, so the 5 ms steps are written into the finished frame.
    // The checksum has to be set again after that, because it was made with the old byte.
    f[3] = std::uint8_t(key % 1000 / 5);
    SetFrameChecksum(f);
    return f;
}

// A 100 × 50 diagram of 10 s (100 ms a column), item 11 red over 0..100 (2 % a row).
struct Diagram {
    // Declared before source, which is constructed from it; members are initialised in the order
    // of their declaration.
    RecordStore store{4096};
    DiagramState view;
    TraceSource source{store};
    int width = 100, height = 50;

    Diagram() {
        view.TimeScaleIndex = 3;  // 10 divisions of 1 s
        source.FirmwareDate = 20991231;
        source.Low.fill(0);
        source.High.fill(100);
        Draw(11, kRed);
    }
    void Draw(int item, std::uint32_t color) {
        source.Drawn[item] = true;
        source.Color[item] = color;
    }
    void Add(const LogFrame& f) { store.Append(f); }
    QImage Reference() const {
        QImage image(width, height, QImage::Format_RGB32);
        DrawDiagram(image, view, source);
        return image;
    }
    // Not const, unlike Reference, because drawing may update the cache. Successive calls share
    // that cache, so a later picture also checks what an earlier one left in it.
    QImage Cached() {
        QImage image(width, height, QImage::Format_RGB32);
        DrawDiagram(image, view, source, cache);
        return image;
    }
    // The reference picture, after checking that the cached drawing gives the same pixels.
    QImage Picture() {
        const QImage reference = Reference();
        // EXPECT rather than ASSERT: the function returns a value, and a fatal assertion can only
        // return from a void function. After a mismatch the caller still gets the reference and
        // goes on with its own checks.
        EXPECT_TRUE(Cached() == reference) << "the cached drawing differs from the reference";
        return reference;
    }
    DecodedValueCache cache;
};

bool Red(const QImage& image, int x, int y) {
    return image.pixel(x, y) == kRedPixel;
}
int RedCount(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += Red(image, x, y);
    return n;
}

// With 10,000 ms over 200 columns a column is 50 ms wide, so 5049 is 49 ms into column 0. Division
// drops the fraction toward zero: 4990 gives -10 / 50 = 0, not -1, while 4900 gives exactly -2.
// Column 0 therefore also takes times just before the window.
TEST(DiagramGeometry, MapsTimesLevelsAndFractions) {
    DiagramState view;
    view.TimeScaleIndex = 3;  // 10,000 ms
    view.WindowStart = 5000;
    const DiagramGeometry g{view, 200, 100};
    EXPECT_EQ(g.XAtTime(5000), 0);
    EXPECT_EQ(g.XAtTime(10000), 100);
    EXPECT_EQ(g.XAtTime(5049), 0);
    EXPECT_EQ(g.XAtTime(4990), 0) << "truncated toward zero";
    EXPECT_EQ(g.XAtTime(4900), -2);
    EXPECT_EQ(g.TimeAtX(100), 10000);
    EXPECT_EQ(g.TimeAtX(-2), 4900);

    struct Case {
        // Zoom and offset choose the visible percent range. Zoom 1 with offset 25 shows 25 to 75
        // %, so 0.5 lies in the middle, at row 50, and 0.2 falls below the range and is held at
        // row 100. Zoom 3 shows 10 %, so offset -5 puts zero at row 50.
        int zoom;
        double offset;
        float fraction;
        int row;
    };
    for (const Case c : {Case{0, 0, 1.0f, 0}, Case{0, 0, 0.0f, 100}, Case{0, 0, 0.5f, 50}, Case{0, 0, 1.7f, 0},
                         Case{0, 0, -0.3f, 100}, Case{1, 25, 0.5f, 50}, Case{1, 25, 0.2f, 100},
                         Case{3, -5, 0.0f, 50}}) {
        // The geometry was built before these changes and still has to follow them, so it must
        // read the view at each call and not keep values from its construction.
        view.ZoomIndex = c.zoom;
        view.VerticalOffset = c.offset;
        EXPECT_EQ(g.YAtFraction(c.fraction), c.row) << c.zoom << " " << c.offset << " " << c.fraction;
    }
    view.ZoomIndex = 1;  // 50 %
    view.VerticalOffset = 25;
    EXPECT_DOUBLE_EQ(g.PercentAtY(100), 25);
    EXPECT_DOUBLE_EQ(g.PercentAtY(0), 75);

    EXPECT_DOUBLE_EQ(ItemFraction(0, 100, 25.0f), 0.25);
    EXPECT_DOUBLE_EQ(ItemFraction(100, 0, 25.0f), 0.75) << "a reversed range turns the trace over";
    // A range no wider than 1e-6, in either direction, gives fraction 0 instead of a huge
    // quotient. At 2e-6 the value is scaled again, so the limit itself belongs to the narrow side.
    EXPECT_EQ(ItemFraction(0, 1e-6, 1000.0f), 0);
    EXPECT_EQ(ItemFraction(0, -1e-6, -1000.0f), 0);
    EXPECT_NE(ItemFraction(0, 2e-6, 1000.0f), 0);
}

TEST(DiagramPicture, AnEmptyStoreGivesTheGridOnlyWithWhiteEdgeLevels) {
    Diagram d;
    const QImage image = d.Picture();
    EXPECT_EQ(RedCount(image), 0);
    EXPECT_EQ(image.pixel(0, 0), diagramcolor::kEdgeLevel) << "top edge: every fifth column white";
    EXPECT_EQ(image.pixel(5, 0), diagramcolor::kEdgeLevel);
    EXPECT_EQ(image.pixel(3, 0), diagramcolor::kBackground);
    EXPECT_EQ(image.pixel(5, 25), diagramcolor::kGrid) << "the middle level every fifth column";
    // The row comes from the geometry because 0.1f is slightly more than 0.1: 50 × (1 - 0.1f) is
    // just under 45 and truncates to 44.
    const int tenth = DiagramGeometry{d.view, 100, 50}.YAtFraction(0.1f);
    EXPECT_EQ(tenth, 44) << "0.1 as a float lies just above a tenth";
    EXPECT_EQ(image.pixel(20, tenth), diagramcolor::kGrid) << "other levels every tenth column";
    EXPECT_EQ(image.pixel(15, tenth), diagramcolor::kBackground);
    EXPECT_EQ(image.pixel(10, 10), diagramcolor::kGrid) << "time division every tenth row";
    EXPECT_EQ(image.pixel(10, 13), diagramcolor::kBackground);
    // Records far outside the three window lengths leave the picture as it was.
    d.Add(DataAt(60000, {{11, 50.0f}}));
    // Two records, so that a line between them could also show if they were drawn. At 100 ms a
    // column they would stand at columns 600 and 610 of a picture 100 wide.
    d.Add(DataAt(61000, {{11, 50.0f}}));
    EXPECT_TRUE(d.Picture() == image);
}

// At 100 ms a column, 1000 and 1050 both fall into column 10, and the column shows the span from
// its lowest to its highest value. Rows 19 to 39 are 21 pixels, so the count also proves that no
// marker or other red pixel was added.
TEST(DiagramPicture, RecordsOfOneColumnGiveOneVerticalLine) {
    Diagram d;
    d.Add(DataAt(1000, {{11, 20.0f}}));
    d.Add(DataAt(1050, {{11, 60.0f}}));
    const QImage image = d.Picture();
    // 60 % and 20 % of 50 rows, a float's breadth above rows 20 and 40.
    for (int y = 19; y <= 39; ++y) EXPECT_TRUE(Red(image, 10, y)) << y;
    EXPECT_EQ(RedCount(image), 21);
}

// The value 50 lies at row 25, and 1000 ms is column 10. Neighbours 10 columns apart get markers
// that reach one row up and down; at exactly 6 columns they get none. A jump of 1600 ms after
// spacings of 200 ms exceeds four times 200 and breaks the trace, and a start-up breaks it
// whatever the spacing.
TEST(DiagramPicture, TracesBreakAtStartupsAndLongGapsAndMarkDistantPoints) {
    struct Case {
        const char* name;
        std::vector<LogFrame> records;
        // Given as column and row. Pixels on row 25 between two records tell whether they are
        // joined; those on rows 24 and 26 tell whether a record has a marker.
        std::vector<QPoint> red, notRed;
    };
    const std::vector<Case> cases = {
        {"joined, markers over 6 px",
         {DataAt(1000, {{11, 50.0f}}), DataAt(2000, {{11, 50.0f}}), DataAt(3000, {{11, 50.0f}})},
         {{15, 25}, {25, 25}, {10, 24}, {20, 26}, {30, 24}},
         {{10, 23}}},
        {"start-up between",
         {DataAt(1000, {{11, 50.0f}}), DataAt(2000, {{11, 50.0f}}), Startup(2), DataAt(3000, {{11, 50.0f}})},
         {{15, 25}},
         {{25, 25}, {30, 24}}},
        {"a jump over four spacings",
         {DataAt(1000, {{11, 50.0f}}), DataAt(1200, {{11, 50.0f}}), DataAt(1400, {{11, 50.0f}}),
          DataAt(3000, {{11, 50.0f}})},
         {{11, 25}, {13, 25}},
         {{20, 25}, {14, 24}}},
        {"6 px apart: no markers",
         {DataAt(1000, {{11, 50.0f}}), DataAt(1600, {{11, 50.0f}})},
         {{13, 25}},
         {{10, 24}, {16, 24}, {16, 26}}},
    };
    for (const Case& c : cases) {
        Diagram d;
        for (const LogFrame& f : c.records) d.Add(f);
        const QImage image = d.Picture();
        for (QPoint p : c.red) EXPECT_TRUE(Red(image, p.x(), p.y())) << c.name << " " << p.x() << "," << p.y();
        for (QPoint p : c.notRed) EXPECT_FALSE(Red(image, p.x(), p.y())) << c.name << " " << p.x() << "," << p.y();
    }
}

// The two drawing paths differ by one row here. A record alone in its column is drawn at 50.001 %,
// and 50 × (1 - 0.50001) = 24.9995 truncates to row 24. Two records in one column are drawn from
// their minimum and maximum, exactly 50 %, which is row 25.
TEST(DiagramPicture, AByteItemStandsAThousandthAboveItsValueAloneButNotInAColumn) {
    Diagram d;
    d.source.Drawn[11] = false;
    d.Draw(54, kRed);
    d.Add(DataAt(1000, {{54, 50}}));
    d.Add(DataAt(2000, {{54, 50}}));
    QImage image = d.Picture();
    EXPECT_TRUE(Red(image, 15, 24)) << "50.001 % of 50 rows";
    EXPECT_FALSE(Red(image, 15, 25));

    // Cleared without renewing the cache, so the next Picture also checks that the cache notices
    // the store was emptied and filled again.
    d.store.Clear();
    d.Add(DataAt(1000, {{54, 50}}));
    d.Add(DataAt(1010, {{54, 50}}));
    image = d.Picture();
    EXPECT_TRUE(Red(image, 10, 25)) << "minimum and maximum are the byte itself";
    EXPECT_EQ(RedCount(image), 1);
}

// A log of `n` records with the shapes the drawing has to get right: dense and sparse items, a
// digital channel, a byte item, start-ups, gaps, and events between.
void FillLog(RecordStore& store, long n) {
    // The start and the seed are fixed, so each call builds the same sequence and a shorter log
    // equals the beginning of a longer one. The tests rely on this when they refill a store and go
    // on using the old start time.
    std::int64_t key = 1'000'000;
    unsigned seed = 12345;
    const auto next = [&seed] {
        // Unsigned arithmetic may wrap here without harm. The shift and mask leave 0 to 65535,
        // taken from above the low bits, which repeat with short periods in a generator of this
        // kind.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (long i = 0; i < n; ++i) {
        const unsigned r = next();
        // At least 10 ms is added per record, two of the 5 ms steps a frame can hold, so the
        // stored times stay strictly ascending.
        key += 10 + r % 200;
        if (r % 5000 == 1) key += 400'000;  // a gap
        if (r % 3000 == 7) {
            store.Append(EventOf(key, kEventStartup));
            continue;
        }
        if (r % 97 == 3) {
            store.Append(EventOf(key, kEventHartMsg));
            continue;
        }
        // Runs from about 5 to 101, so some values pass the top of the 0 to 100 range that the
        // test gives this item.
        const auto wave = float(50 + 45 * std::sin(double(i) / 300) + float(r % 7));
        const std::uint32_t digital = 7'000'000u + (r * 97u) % 10'000'000u;
        const int byte = int(r % 256);
        if (i % 37 == 0)
            store.Append(DataAt(key, {{11, wave}, {12, float(r % 1000) / 10}, {44, digital}, {54, byte}}));
        else if (i % 5 == 0)
            store.Append(DataAt(key, {{11, wave}, {54, byte}}));
        else
            store.Append(DataAt(key, {{11, wave}, {44, digital}}));
    }
}

TEST(DiagramPicture, TheCachedDrawingGivesTheReferencePixels) {
    RecordStore store(100'000);
    FillLog(store, 100'000);
    TraceSource source{store};
    source.FirmwareDate = 20991231;
    const int items[] = {11, 12, 44, 54};
    const std::uint32_t colors[] = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255), Rgb(255, 255, 0)};
    for (int k = 0; k < 4; ++k) {
        source.Drawn[items[k]] = true;
        source.Color[items[k]] = colors[k];
    }
    source.Low[11] = 0, source.High[11] = 100;
    source.Low[12] = 100, source.High[12] = 0;  // reversed
    source.Low[44] = 7e6, source.High[44] = 17e6;
    source.Low[54] = 0, source.High[54] = 255;
    // Taken before the store is cleared further down, where the first time is used again for the
    // refilled log.
    const std::int64_t first = RecordTimeKey(store.Record(0));
    const std::int64_t last = RecordTimeKey(store.Record(store.RecordCount() - 1));
    struct View {
        int scale;
        std::int64_t start;
        int zoom;
        double offset;
    };
    const View views[] = {
        {19, first - 1000, 0, 0},           // the whole log in a third of the window
        {17, first + 1'000'000, 0, 0},      // a day: several records a column
        {13, first + 3'000'000, 2, 40},     // an hour, zoomed in
        {9, first + 5'000'000, 4, -2},      // 2 min, below the range
        {5, first + 700'000, 0, 0},         // 1 min: about a record a column
        {0, first + 2'000'000, 0, 0},       // 1 s: sparse
        {15, last - 10'000'000, 9, 99.9},   // the end of the log, the top tenth of a percent
    };
    // One cache serves the whole row of views, so it has to stay right when scale, start, zoom and
    // offset change between pictures.
    DecodedValueCache cache;
    for (const View& v : views) {
        DiagramState view;
        view.TimeScaleIndex = v.scale;
        view.WindowStart = v.start;
        view.ZoomIndex = v.zoom;
        view.VerticalOffset = v.offset;
        QImage reference(300, 120, QImage::Format_RGB32), cached(300, 120, QImage::Format_RGB32);
        DrawDiagram(reference, view, source);
        DrawDiagram(cached, view, source, cache);
        EXPECT_TRUE(cached == reference) << "scale " << v.scale << " start " << v.start;
    }
    // A narrow range draws at fraction 0; the cache follows a cleared and refilled store.
    source.Low[11] = 5, source.High[11] = 5 + 5e-7;
    store.Clear();
    FillLog(store, 20'000);
    DiagramState view;
    view.TimeScaleIndex = 17;
    view.WindowStart = first;
    QImage reference(300, 120, QImage::Format_RGB32), cached(300, 120, QImage::Format_RGB32);
    DrawDiagram(reference, view, source);
    DrawDiagram(cached, view, source, cache);
    EXPECT_TRUE(cached == reference);
}

// Records that arrive while the diagram is shown (an online read) join the cache where it left
// off, within a block of values; a frame naming an item twice gives its last value, as decoding
// does.
TEST(DiagramPicture, TheCacheTakesOnArrivingRecordsAndTheLastOfTwoValues) {
    // The Picture between the two loops is needed: it leaves the cache holding 45 records, and the
    // second call has to add the other 65. The last record lies 54.5 s after the window start,
    // inside the 60 s. In the second loop the two values differ widely, for i = 45 they are 15 and
    // 0, so keeping the first would change pixels.
    Diagram d;
    d.view.TimeScaleIndex = 5;  // 60 s, about a record a column
    d.view.WindowStart = 1'000'000;
    for (int i = 0; i < 45; ++i) d.Add(DataAt(1'000'000 + 500 * i, {{11, float(i % 37)}}));
    EXPECT_GT(RedCount(d.Picture()), 0);
    for (int i = 45; i < 110; ++i)
        d.Add(DataAt(1'000'000 + 500 * i, {{11, float(i * 7 % 50)}, {11, float(i % 3)}}));
    EXPECT_GT(RedCount(d.Picture()), 0);
}

// --- the event strip ---

struct Strip {
    RecordStore store{256};
    DiagramState view;
    Strip() { view.TimeScaleIndex = 3; }
    QImage Picture(std::uint32_t shown, int height = 20) const {
        QImage image(100, height, QImage::Format_RGB32);
        DrawEventStrip(image, view, 100, store, shown);
        return image;
    }
};


QRgb CategoryColour(int type) {
    // The category is looked up from a real frame, as EventCategory takes one; its time plays no
    // part, so 0 will do.
    return DiagramColor(EventCategoryColors[EventCategory(EventOf(0, type))]);
}
int CategoryBit(int type) {
    // The strip's shown mask has one bit per category, at the position of the category number.
    return 1 << EventCategory(EventOf(0, type));
}
// The lowest row that shows `colour` between columns x0 and x1; -1 where none does.
int LowestRow(const QImage& image, QRgb colour, int x0 = 0, int x1 = 99) {
    // Rows count downward, so the search starts at the bottom and the first hit is the lowest.
    for (int y = image.height() - 1; y >= 0; --y)
        for (int x = x0; x <= x1; ++x)
            if (image.pixel(x, y) == colour) return y;
    return -1;
}
int CountOf(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

// At 100 ms a column the first three events share column 30. The first circle ends at the bottom
// row, 19, and the next ones two rows higher each, at 17 and 15. They overlap, so equal colour
// counts with and without the others prove that the first circle is not covered. The event at
// 10000 would be column 100, one past the last.
TEST(EventStrip, StacksTheCirclesOfAColumnTwoPixelsApartTheFirstLowestAndOnTop) {
    const QRgb start = CategoryColour(kEventStartup), rtc = CategoryColour(kEventRtc),
               config = CategoryColour(kEventConfChange);
    Strip three, alone;
    for (Strip* s : {&three, &alone}) s->store.Append(EventOf(3000, kEventStartup));
    three.store.Append(EventOf(3010, kEventRtc));
    three.store.Append(EventOf(3020, kEventConfChange));
    three.store.Append(EventOf(10000, kEventRtc));  // the right edge time: outside the window
    const QImage image = three.Picture(~0u);
    EXPECT_EQ(LowestRow(image, start), 19);
    EXPECT_EQ(LowestRow(image, rtc), 17);
    EXPECT_EQ(LowestRow(image, config), 15);
    EXPECT_EQ(CountOf(image, start), CountOf(alone.Picture(~0u), start)) << "the lowest circle is drawn last";
    EXPECT_EQ(LowestRow(image, rtc, 90, 99), -1);
    EXPECT_EQ(image.pixel(30, 1), diagramcolor::kGrid) << "the column's line through the strip";
    EXPECT_EQ(three.Picture(0).pixel(30, 1), diagramcolor::kBackground) << "nothing shown: the grid only";
}

TEST(EventStrip, AHiddenCategoryNeitherMarksNorSplitsAColumn) {
    Strip s;
    s.store.Append(EventOf(3000, kEventStartup));
    s.store.Append(EventOf(3010, kEventRtc));
    s.store.Append(EventOf(3020, kEventConfChange));
    // Clearing one bit hides only that category. The configuration change then moves down from row
    // 15 to 17, so hidden events must be skipped before the circles are stacked and leave no empty
    // place.
    const QImage image = s.Picture(~0u & ~std::uint32_t(CategoryBit(kEventRtc)));
    EXPECT_EQ(LowestRow(image, CategoryColour(kEventRtc)), -1);
    EXPECT_EQ(LowestRow(image, CategoryColour(kEventConfChange)), 17) << "second circle of the same column";
}

TEST(EventStrip, AFullColumnShowsItsFirstEventsAndAPlus) {
    // 12 rows: at most three circles.
    Strip full, three;
    for (Strip* s : {&full, &three}) {
        s->store.Append(EventOf(5000, kEventStartup));
        s->store.Append(EventOf(5000, kEventRtc));
        s->store.Append(EventOf(5000, kEventConfChange));
    }
    full.store.Append(EventOf(5000, kEventHartError));
    // Both strips hold the same first three events, so a difference between the pictures can only
    // come from the fourth, which shows as the plus and not as a circle of its own.
    const QImage image = full.Picture(~0u, 12);
    EXPECT_EQ(LowestRow(image, CategoryColour(kEventHartError)), -1) << "the fourth event is left out";
    EXPECT_EQ(LowestRow(image, CategoryColour(kEventStartup)), 11);
    EXPECT_FALSE(image == three.Picture(~0u, 12)) << "the \"+\" on the lowest circle";
}

}  // namespace
