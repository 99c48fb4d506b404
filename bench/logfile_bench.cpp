// Opening a 20 MiB log file until its last row is in the record store: the header, the file read
// whole, and the parse in slices, each row appended and decoded as the log page's list decodes it.
// A typical log (TypicalLog.h). Goal: under 1 second on a release build.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "TypicalLog.h"
#include "logreader/log/HeadlessLogPage.h"
#include "logreader/log/LogFile.h"
#include "platform/Services.h"

namespace {

constexpr qsizetype kFileSize = 20 * 1024 * 1024;

QByteArray TypicalLogFile() {
    const LogFileHeaderBytes header = EncodeLogFileHeader({126, 2, 20170109, 3'700'000'000u, 3600});
    QByteArray out(reinterpret_cast<const char*>(header.data()), static_cast<qsizetype>(header.size()));
    for (long i = 0; out.size() < kFileSize; ++i) {
        const LogFrame f = typicallog::Frame(i);
        out.append(reinterpret_cast<const char*>(f.data()), f[2]);
    }
    return out;
}

void BM_OpenLogFile(benchmark::State& bs) {
    QTemporaryDir folder;
    const QString path = folder.path() + "/typical.qzf";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(TypicalLogFile()) < kFileSize) {
            bs.SkipWithError("cannot write the log file");
            return;
        }
    }
    platform::Services services;
    services.clock = std::make_unique<platform::SystemClock>();
    services.dialogs = std::make_unique<OneFileDialogs>(path);
    HeadlessLogPage page;
    long rows = 0;
    for (auto _ : bs) {
        LogFile file(page, services);
        file.OpenLogFile();
        while (file.Parsing()) file.ParseStep();
        rows = page.rows.RecordCount();
    }
    bs.counters["rows"] = static_cast<double>(rows);
    bs.counters["rows/s"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenLogFile)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
