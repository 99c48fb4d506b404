#pragma once

#include <QImage>
#include <array>
#include <cstdint>
#include <vector>

#include "logreader/diagram/DiagramRules.h"
#include "logreader/log/ItemNames.h"
#include "platform/HugePageAllocator.h"

class QPainter;
class RecordStore;
struct LogDecodeState;

// The colours of the diagram and the event strip.
namespace diagramcolor {
inline constexpr QRgb kBackground = 0xFF000000;
inline constexpr QRgb kGrid = 0xFF808080;
inline constexpr QRgb kEdgeLevel = 0xFFFFFFFF;
inline constexpr QRgb kCursor = 0xFFC0C0C0;
}  // namespace diagramcolor

// A Windows RGB value (red + 256 green + 65536 blue) as an opaque Qt colour.
QRgb DiagramColor(std::uint32_t rgb);

// Maps times and levels to the pixels of a drawing area of `width` × `height` for a view.
struct DiagramGeometry {
    const DiagramState& View;
    int Width;
    int Height;

    int XAtTime(std::int64_t t) const;
    std::int64_t TimeAtX(int x) const;
    // q = (100 f − VerticalOffset) / VisibleSpan clamped to 0..1: 1 is the top row, 0 the row just
    // below the area.
    int YAtFraction(float f) const;
    double PercentAtY(int y) const;
};

// v as a fraction of the range low..high; 0 when the range is narrower than 1e-6 either way.
double ItemFraction(double low, double high, float v);

// What the traces are drawn from: the records, the items drawn (a row and a ticked box), their
// ranges and colours.
struct TraceSource {
    const RecordStore& Store;
    std::uint32_t FirmwareDate = 0;
    std::array<bool, kItemCount> Drawn{};
    std::array<double, kItemCount> Low{};
    std::array<double, kItemCount> High{};
    std::array<std::uint32_t, kItemCount> Color{};  // Windows RGB
};

// Every record's values decoded once: the time keys, which records are events (and start-ups),
// and per item the records that hold it with their values, with block minima and maxima so that
// the smallest and largest value of any run of records is found without visiting each one. Grows
// with the store; starts again when the store was cleared, the firmware date changed, or Drop(),
// in the memory it had, so that loading the next log costs no fresh pages.
class DecodedValueCache {
public:
    // Brings the cache up to the store's records.
    void Update(const RecordStore& store, std::uint32_t firmwareDate);
    void Drop();
    long Count() const { return static_cast<long>(keys_.size()); }

    // A million records' values fill tens of MiB at once, in huge pages where the system has them.
    template <class T>
    using Column = std::vector<T, platform::HugePageAllocator<T>>;

    struct Series {
        Column<std::int32_t> Record;  // ascending record indexes holding the item
        Column<float> Value;          // the value as the accumulators take it
        Column<float> Min1, Max1;     // per block of kBlock1 values
        Column<float> Min2, Max2;     // per block of kBlock2 values
        // A record's value; a second value of the same record replaces the first, as decoding
        // keeps the last. The block minima and maxima follow at CompleteBlocks.
        void Clear();
        void Reserve(std::size_t more);
        void Add(std::int32_t record, float value);
        void CompleteBlocks();
        void MinMax(std::size_t from, std::size_t to, float& lo, float& hi) const;

    private:
        std::size_t blocked_ = 0;  // values whose blocks hold them
    };
    static constexpr std::size_t kBlock1 = 32;
    static constexpr std::size_t kBlock2 = kBlock1 * 32;

    const Column<std::int64_t>& Keys() const { return keys_; }
    const std::vector<std::int32_t>& Events() const { return events_; }
    const std::vector<std::int32_t>& Startups() const { return startups_; }
    const Series& ItemSeries(int item) const { return series_[static_cast<std::size_t>(item)]; }

private:
    const RecordStore* store_ = nullptr;
    std::uint64_t generation_ = 0;
    std::uint32_t firmwareDate_ = 0;
    Column<std::int64_t> keys_;
    std::vector<std::int32_t> events_;    // every event record
    std::vector<std::int32_t> startups_;  // start-up events
    std::array<Series, kItemCount> series_;
};

// The diagram: grid and traces into `image` (its size is the area's). The reference drawing
// decodes every record of the three window lengths around the view; the cached one gives the same
// pixels from the cache (which it brings up to date first).
void DrawDiagram(QImage& image, const DiagramState& view, const TraceSource& source);
void DrawDiagram(QImage& image, const DiagramState& view, const TraceSource& source,
                 DecodedValueCache& cache);

// The dotted cursor line at column x, every third row.
void DrawCursorColumn(QImage& image, int x);

// The event strip: the diagram's time grid, and a circle per shown event at its column; `width`
// and `height` are the strip's, the time mapping is the diagram's (`diagramWidth`).
void DrawEventStrip(QImage& image, const DiagramState& view, int diagramWidth, const RecordStore& store,
                    std::uint32_t shownCategories);
