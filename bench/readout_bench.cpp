// A full read-out of the nk-sim program on a pseudo-terminal that answers at 1200 baud, in
// real time: its total time, and how close it comes to what the line and the fixed waits allow.
//
// The floor adds, for every attempt, the wire time of the request (with the byte after it) and
// of the answer at 11 bits a character and the read's 300 ms tail after the last byte, all cut
// at the read's 800 ms total limit, then the pause after the answer that the command calls for.
// A pseudo-terminal hands each request over at once, so the read starts as it is written; paced
// nk-sim answers only after the request's own wire time, as a modem line would.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>

#include "NkSimLink.h"
#include "image/ReadOut.h"
#include "link/HartFrame.h"
#include "link/LinkPauses.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "platform/Paths.h"
#include "platform/serial/TermiosSerialDevice.h"
#include "program/ProgramContext.h"
#include "ui/BusySteps.h"

namespace {

constexpr std::int16_t kPort = 43;
constexpr double kMsPerByte = 11.0 * 1000.0 / 1200.0;
constexpr double kReadTailMs = 300.0;
constexpr std::size_t kLongFrameCommandIndex = 11;  // five preambles, delimiter, five address bytes

struct Tally {
    double lineMs = 0;  // each attempt's read (request, answer, tail; at most the total limit) and pause
    int attempts = 0;
};

// The real port, counting what crosses it.
class CountingPort : public platform::SerialDevice {
public:
    CountingPort(std::string path, Tally& tally) : port_(std::move(path)), tally_(tally) {}
    int open() override { return port_.open(); }
    int close() override { return port_.close(); }
    bool isOpen() const override { return port_.isOpen(); }
    int configure(const platform::SerialSettings& s) override { return port_.configure(s); }
    int purge() override { return port_.purge(); }
    int setLine(platform::SerialLine line, bool on) override { return port_.setLine(line, on); }
    int write(std::span<const std::uint8_t> data, std::size_t& written) override {
        ++tally_.attempts;
        requestMs_ = static_cast<double>(data.size()) * kMsPerByte;
        if (data.size() > kLongFrameCommandIndex)
            tally_.lineMs += PauseAfterAnswerMs(std::to_string(data[kLongFrameCommandIndex]));
        return port_.write(data, written);
    }
    int read(std::span<std::uint8_t> data, std::size_t& got, const platform::ReadTimeouts& t) override {
        const int r = port_.read(data, got, t);
        const double readMs = requestMs_ + static_cast<double>(got) * kMsPerByte + kReadTailMs;
        tally_.lineMs += t.totalMs > 0 ? std::min(readMs, static_cast<double>(t.totalMs)) : readMs;
        requestMs_ = 0;
        return r;
    }
    int clearErrors(std::uint32_t& flags) override { return port_.clearErrors(flags); }

private:
    platform::TermiosSerialDevice port_;
    Tally& tally_;
    double requestMs_ = 0;  // the request the next read waits behind
};

class NoBusyWindow : public BusySteps {
public:
    void begin(int) override {}
    void step(int) override {}
    void end() override {}
    void hideAfterWrite() override {}
};

void FullReadOutOverPty(benchmark::State& state) {
    QTemporaryDir dir;
    sim::NkSimProcess nkSim(bench::NkSimProgram());
    if (!bench::StartNkSim(nkSim, dir.path(), kPort)) {
        state.SkipWithError("nk-sim did not start");
        return;
    }
    Tally tally;
    platform::Services s = bench::RealTimeServices(dir.path());
    const std::string path = platform::SerialPortPath(kPort, dir.path());
    s.serialPorts.registerPort(kPort, [path, &tally] { return std::make_unique<CountingPort>(path, tally); });
    ProgramContext ctx(std::move(s));
    if (const char* failed = bench::Connect(ctx, kPort)) {
        state.SkipWithError(failed);
        return;
    }
    tally = {};

    NoBusyWindow busy;
    const double wall0 = bench::WallMs();
    for (auto _ : state) {
        if (ReadAllFromDevice(ctx, busy).linkFailed) {
            state.SkipWithError("the link failed during the read-out");
            break;
        }
    }
    const double wall = bench::WallMs() - wall0;
    ctx.serial().CommClose(kPort);
    nkSim.stop();
    if (state.iterations() == 0) return;

    const double n = static_cast<double>(state.iterations());
    const double measured = wall / n, floor = tally.lineMs / n;
    state.counters["measured_ms"] = measured;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = measured / floor;
    std::printf("full read-out: %.0f ms for %.0f attempts; floor %.0f ms, ratio %.3f\n", measured,
                tally.attempts / n, floor, measured / floor);
}

BENCHMARK(FullReadOutOverPty)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
