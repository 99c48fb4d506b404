// A full exchange of command 3 with the nk-sim program on a pseudo-terminal that answers at
// 1200 baud, in real time: how close the HART master comes to what the line and its fixed
// waits allow, and what the waiting costs in CPU.
//
// The floor is the wire time of the request (with the byte after it) and of the answer at 11
// bits a character and the read's 300 ms tail after the last byte, all cut at the read's 800 ms
// total limit, then the 500 ms pause after command 3. A pseudo-terminal hands the request over
// at once, so the read starts as it is written; paced nk-sim answers only after the request's
// own wire time, as a modem line would deliver it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "NkSimLink.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "program/ProgramContext.h"

namespace {

constexpr std::int16_t kPort = 42;
constexpr double kMsPerByte = 11.0 * 1000.0 / 1200.0;
constexpr double kReadTailMs = 300.0;
constexpr double kReadTotalMs = 800.0;
constexpr double kPauseMs = 500.0;

double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

void Command3OverPty(benchmark::State& state) {
    QTemporaryDir dir;
    sim::NkSimProcess nkSim(bench::NkSimProgram());
    if (!bench::StartNkSim(nkSim, dir.path(), kPort)) {
        state.SkipWithError("nk-sim did not start");
        return;
    }
    ProgramContext ctx(bench::RealTimeServices(dir.path()));
    if (const char* failed = bench::Connect(ctx, kPort)) {
        state.SkipWithError(failed);
        return;
    }
    clsComm& comm = ctx.comm();

    const double cpu0 = ProcessCpuMs(), wall0 = bench::WallMs();
    for (auto _ : state) {
        if (comm.haCommand(3) != 0) {
            state.SkipWithError("command 3 failed");
            break;
        }
    }
    const double cpu = ProcessCpuMs() - cpu0, wall = bench::WallMs() - wall0;
    ctx.serial().CommClose(kPort);
    nkSim.stop();
    if (state.iterations() == 0) return;

    const int requestBytes = 14 + 1;  // a long frame without data, and the byte after it
    const int answerBytes = ctx.linkState().RxCount;
    const double measured = wall / static_cast<double>(state.iterations());
    const double floor =
        std::min((requestBytes + answerBytes) * kMsPerByte + kReadTailMs, kReadTotalMs) + kPauseMs;
    state.counters["measured_ms"] = measured;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = measured / floor;
    state.counters["cpu_pct"] = 100.0 * cpu / wall;
    std::printf(
        "command 3: %.1f ms per exchange; floor %.1f ms (request %d + answer %d bytes and tail, at most the "
        "total limit; pause), ratio "
        "%.3f; process CPU %.3f %% of wall time\n",
        measured, floor, requestBytes, answerBytes, measured / floor, 100.0 * cpu / wall);
}

BENCHMARK(Command3OverPty)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
