// Decoding a typical log: data frames of 8 float items with an event every 100 frames (every
// tenth of them a clock event). Records per second for the diagram's value mode and for the
// list's texts; both should reach at least 1,000,000 on a release build.

#include <benchmark/benchmark.h>

#include <string>

#include "TypicalLog.h"
#include "logreader/log/DecodeRecord.h"
#include "logreader/log/RecordClock.h"
#include "logreader/log/RecordStore.h"
#include "logreader/log/TimeHelpers.h"

namespace {

constexpr long kRecords = 200'000;

const RecordStore& TypicalLog() {
    static RecordStore store(kRecords);
    if (store.RecordCount() == 0)
        for (long i = 0; i < kRecords; ++i) store.Append(typicallog::Frame(i));
    return store;
}

LogDecodeState FreshState() {
    LogDecodeState state;
    state.FirmwareDate = 20170109;
    state.LogZoneOffset = CurrentUtcOffset();
    state.TimeOffset = 3'700'000'000;
    return state;
}

void BM_ValueMode(benchmark::State& bs) {
    const RecordStore& store = TypicalLog();
    LogDecodeState state = FreshState();
    DecodedRecord out;
    for (auto _ : bs) {
        for (long i = 0; i < store.RecordCount(); ++i) {
            DecodeRecord(state, store.Record(i), out);
            benchmark::DoNotOptimize(out.Value.data());
        }
    }
    bs.SetItemsProcessed(bs.iterations() * store.RecordCount());
}
BENCHMARK(BM_ValueMode)->Unit(benchmark::kMillisecond);

void BM_ListTexts(benchmark::State& bs) {
    const RecordStore& store = TypicalLog();
    LogDecodeState state = FreshState();
    ListRowText row;
    for (auto _ : bs) {
        state.ClearClockAnchors();  // as a new read does
        for (long i = 0; i < store.RecordCount(); ++i) {
            DecodeRecord(state, store.Record(i), row, false);
            benchmark::DoNotOptimize(row.Text.data());
        }
    }
    bs.SetItemsProcessed(bs.iterations() * store.RecordCount());
}
BENCHMARK(BM_ListTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
