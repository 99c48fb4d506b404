// Redrawing the diagram, 1,000 × 500 pixels with 8 traces, over a typical log of 1,000,000
// records that all lie in the visible window. The cached drawing should take under 16 ms a
// redraw on a release build; the reference drawing (every record decoded on each paint) is the
// measure it is compared with. Both give the same pixels (checked once before timing).

#include <benchmark/benchmark.h>

#include <QImage>
#include <cstdio>

#include "TypicalLog.h"
#include "logreader/diagram/DiagramDrawing.h"
#include "logreader/log/RecordStore.h"

namespace {

constexpr long kRecords = 1'000'000;

const RecordStore& TypicalLog() {
    static RecordStore store(kRecords);
    typicallog::Fill(store, kRecords);
    return store;
}

TraceSource Source() {
    TraceSource source{TypicalLog()};
    source.FirmwareDate = 20170109;
    std::uint32_t colour = 0x0000FF;
    for (int item : typicallog::kItems) {
        source.Drawn[item] = true;
        source.Low[item] = 0;
        source.High[item] = 380;
        source.Color[item] = colour;
        colour = (colour << 3) | 0x40;
    }
    return source;
}

// 12 hours a division, 14 divisions: the log's 5.8 days in the visible window.
DiagramState View() {
    DiagramState view;
    view.TimeScaleIndex = 16;
    view.WindowStart = RecordTimeKey(TypicalLog().Record(0)) - 3'600'000;
    return view;
}

DecodedValueCache& Cache() {
    static DecodedValueCache cache;
    static bool checked = false;
    if (!checked) {
        checked = true;
        QImage reference(1000, 500, QImage::Format_RGB32), cached(1000, 500, QImage::Format_RGB32);
        DrawDiagram(reference, View(), Source());
        DrawDiagram(cached, View(), Source(), cache);
        if (!(reference == cached)) std::fprintf(stderr, "the cached drawing differs from the reference\n");
    }
    return cache;
}

void BM_CachedRedraw(benchmark::State& bs) {
    DecodedValueCache& cache = Cache();
    const TraceSource source = Source();
    const DiagramState view = View();
    QImage image(1000, 500, QImage::Format_RGB32);
    for (auto _ : bs) {
        DrawDiagram(image, view, source, cache);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CachedRedraw)->Unit(benchmark::kMillisecond);

// A drag: each redraw a little further on.
void BM_CachedRedrawWhileDragging(benchmark::State& bs) {
    DecodedValueCache& cache = Cache();
    const TraceSource source = Source();
    DiagramState view = View();
    QImage image(1000, 500, QImage::Format_RGB32);
    for (auto _ : bs) {
        view.WindowStart += 977'000;
        DrawDiagram(image, view, source, cache);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_CachedRedrawWhileDragging)->Unit(benchmark::kMillisecond);

void BM_ReferenceRedraw(benchmark::State& bs) {
    const TraceSource source = Source();
    const DiagramState view = View();
    QImage image(1000, 500, QImage::Format_RGB32);
    for (auto _ : bs) {
        DrawDiagram(image, view, source);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ReferenceRedraw)->Unit(benchmark::kMillisecond)->Iterations(3);

// Decoding the whole log into the cache, once after a read or a file load.
void BM_CacheBuild(benchmark::State& bs) {
    for (auto _ : bs) {
        DecodedValueCache cache;
        cache.Update(TypicalLog(), 20170109);
        benchmark::DoNotOptimize(cache.Count());
    }
}
BENCHMARK(BM_CacheBuild)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
