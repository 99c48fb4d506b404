// Decoding a typical log: data frames of 8 float items with an event every 100 frames (every
// tenth of them a clock event). Records per second for the diagram's value mode and for the
// list's texts, and the texts' rate as a share of the value mode's, measured in the same run.
// Both rates should reach at least 1,000,000 on a release build; the program exits with 1 when
// one falls short.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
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

constexpr double kLeastRate = 1'000'000;

// The console's report, keeping each benchmark's records per second.
class RateReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Rates;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (rate != run.counters.end() && run.run_type == Run::RT_Iteration)
                Rates[run.benchmark_name()] = rate->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto value = reporter.Rates.find("BM_ValueMode"), texts = reporter.Rates.find("BM_ListTexts");
    if (value == reporter.Rates.end() || texts == reporter.Rates.end() || value->second <= 0) return 0;
    std::printf("list texts %.2f M/s, value mode %.2f M/s: the texts at %.2f of the value mode's rate\n",
                texts->second / 1e6, value->second / 1e6, texts->second / value->second);
    return texts->second >= kLeastRate && value->second >= kLeastRate ? 0 : 1;
}
