// The firmware file check on a file of 100 MB of line feeds around one data record and the end
// record: the check reads the file in chunks and keeps one record line at most. Goal: the
// process's peak memory grows by less than 1 MB over the check, whatever the file's size (it
// grew by the whole file several times over while the file was split into lines in memory).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>

#include "shell/Flash.h"

namespace {

constexpr qint64 kFileSize = 100LL * 1024 * 1024;

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_FirmwareFileOfLineFeeds(benchmark::State& bs) {
    QTemporaryDir folder;
    const QString path = folder.path() + "/feeds.HEX";
    {
        QFile file(path);
        const QByteArray feeds(1024 * 1024, '\n');
        bool written = file.open(QIODevice::WriteOnly) && file.write(":0400000001020304F2\n") > 0;
        for (qint64 n = 0; written && n < kFileSize; n += feeds.size())
            written = file.write(feeds) == feeds.size();
        if (!written || file.write(":00000001FF\n") <= 0) {
            bs.SkipWithError("cannot write the firmware file");
            return;
        }
    }
    const long before = PeakKiB();
    bool accepted = false;
    for (auto _ : bs) accepted = Flash::FirmwareFileAccepted(path);
    if (!accepted) bs.SkipWithError("the file was not accepted");
    bs.SetBytesProcessed(bs.iterations() * kFileSize);
    bs.counters["peak_growth_KiB"] = double(PeakKiB() - before);
}
BENCHMARK(BM_FirmwareFileOfLineFeeds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
