// Redrawing the diagram, 1,000 × 500 pixels with 8 traces, over a typical log of 1,000,000
// records that all lie in the visible window. The cached drawing should take under 16 ms a
// redraw on a release build, and loading the cache (decoding the whole log once, after a read or
// a file load) at most 150 ms; the reference drawing (every record decoded on each paint) is the
// measure the cached one is compared with. Before any timing the program checks that both give
// the same pixels and that the traces are drawn; otherwise it exits with 1 and times nothing.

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
    return cache;
}

// The cached drawing gives the reference drawing's pixels, and those hold the traces.
bool DrawingsAgree() {
    QImage reference(1000, 500, QImage::Format_RGB32), cached(1000, 500, QImage::Format_RGB32);
    const TraceSource source = Source();
    DrawDiagram(reference, View(), source);
    DrawDiagram(cached, View(), source, Cache());
    if (!(reference == cached)) {
        std::fprintf(stderr, "diagram_bench: the cached drawing differs from the reference drawing\n");
        return false;
    }
    long tracePixels = 0;
    for (int y = 0; y < cached.height(); ++y)
        for (int x = 0; x < cached.width(); ++x)
            for (int item : typicallog::kItems)
                if (cached.pixel(x, y) == DiagramColor(source.Color[item])) ++tracePixels;
    if (tracePixels < cached.width()) {
        std::fprintf(stderr, "diagram_bench: the drawing is blank (%ld trace pixels)\n", tracePixels);
        return false;
    }
    return true;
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

// Decoding the whole log into the cache, after a read or a file load, as the drawing window does
// it: in the memory of its earlier logs. The first load of a run takes its memory fresh, which
// costs what the machine's first touch of a page costs.
void BM_CacheLoad(benchmark::State& bs) {
    DecodedValueCache cache;
    cache.Update(TypicalLog(), 20170109);
    for (auto _ : bs) {
        cache.Drop();
        cache.Update(TypicalLog(), 20170109);
        benchmark::DoNotOptimize(cache.Count());
    }
}
BENCHMARK(BM_CacheLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CacheFirstLoad(benchmark::State& bs) {
    for (auto _ : bs) {
        DecodedValueCache cache;
        cache.Update(TypicalLog(), 20170109);
        benchmark::DoNotOptimize(cache.Count());
    }
}
BENCHMARK(BM_CacheFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!DrawingsAgree()) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
