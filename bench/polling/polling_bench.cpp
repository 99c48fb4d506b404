// What a polling window costs while it polls, against the same link alone.
//
//   polling_bench [--runs N] [--exchanges N] [--instructions]
//
// Each measurement is a fresh Kalvento of its own, in this program started again, on the X
// display of $DISPLAY, against nk-sim on a pseudo-terminal answering at 1200 baud: the start
// window identifies the transmitter, then
//   reference  the HART master alone reads the digital input states (12:180) in a chain of clock
//              steps, as the digital I/O monitor reads them, with no window polling;
//   io         the digital I/O monitor reads the input states (Start Input State monitor);
//   device     the device monitor runs its cycle (Start), counted from its cycle's first exchange.
// After some exchanges to warm up, the figures are taken over `--exchanges` exchanges: the
// process's CPU time (all its threads, user and system) and its sleeps (voluntary context
// switches, each a wake-up), per exchange, and the CPU time as a share of one core. The three run
// in turn in each of `--runs` runs; printed: min / median / max of each, and each median of CPU
// time against the reference's.
//
// Times depend on what else the machine does; --instructions instead runs each measurement
// under valgrind's callgrind and prints the instructions per exchange, which do not.

#include <sys/resource.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/UiFormRegistry.h"
#include "link/HartMonitorCounters.h"
#include "link/MemoryMap.h"
#include "monitor/DigIOMonitor.h"
#include "platform/Application.h"
#include "platform/WindowRegistry.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"
#include "sim/NkSimProcess.h"

namespace {

constexpr int kPort = 7;
constexpr int kWarmUpExchanges = 12;
constexpr int kSetupLimitMs = 120000;

double WallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The process's CPU time so far, user and system, in milliseconds, and how often it slept.
struct Usage {
    double user = 0, system = 0, wall = 0;
    long wakeUps = 0;
};

Usage UsageNow() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(u.ru_utime), ms(u.ru_stime), WallMs(), u.ru_nvcsw};
}

// The shown, enabled button `name` of the loaded window `window`, or null.
QAbstractButton* Button(ProgramContext& ctx, const char* window, const char* name) {
    platform::Form* form = ctx.windows().find(window);
    if (!form || !form->isVisible()) return nullptr;
    auto* b = form->findChild<QAbstractButton*>(name);
    return b && b->isVisible() && b->isEnabled() ? b : nullptr;
}

using Path = std::vector<std::pair<const char*, const char*>>;

// Clicks the buttons of `path` one after another, each once it is shown and enabled (looked for
// every 50 ms), then runs `done`; the last one is only waited for when `clickLast` is false. Ends
// the program when a button is not there in time.
void ClickThrough(ProgramContext& ctx, Path path, bool clickLast, std::function<void()> done) {
    auto* timer = new QTimer(qApp);
    const double end = WallMs() + kSetupLimitMs;
    QObject::connect(timer, &QTimer::timeout, timer, [&ctx, timer, end, path, clickLast, done] {
        const auto [window, name] = path.front();
        QAbstractButton* b = Button(ctx, window, name);
        if (!b) {
            if (WallMs() < end) return;
            std::fprintf(stderr, "polling_bench: %s/%s never came\n", window, name);
            std::_Exit(1);
        }
        timer->deleteLater();
        if (path.size() > 1) {
            b->click();
            ClickThrough(ctx, Path(path.begin() + 1, path.end()), clickLast, done);
            return;
        }
        if (clickLast) b->click();
        done();
    });
    timer->start(50);
}

// One measurement in this process, printed as "user-ms system-ms wall-ms wake-ups exchanges".
int MeasureOne(int argc, char** argv, const std::string& mode, int exchanges) {
    // For the reference the start window's Diagnostics shows that the transmitter was identified.
    Path path{{"frmAlku", "cmdLe_Smart"}, {"frmAlku", "cmdDiagnostic"}};
    if (mode == "io") {
        path.insert(path.end(), {{"frmDiagnostics", "cmdIOMon"}, {"frmDigIOmonitor", "cmdReadIState"}});
    } else if (mode == "device") {
        path.insert(path.end(), {{"frmDiagnostics", "cmdMeasMonitor"}, {"frmDevMonitor", "cmdStart"}});
    } else if (mode != "reference") {
        std::fprintf(stderr, "polling_bench: no mode %s\n", mode.c_str());
        return 2;
    }
    platform::Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QTemporaryDir folder;
    const QString data = folder.path() + "/data";
    QDir().mkpath(data);
    sim::NkSimProcess nkSim((QCoreApplication::applicationDirPath() + "/nk-sim").toStdString());
    // A turbidity transmitter: its diagnostics offer the device monitor.
    if (!nkSim.start({"--pacing", "--app-type", "1", "--data-folder", data.toStdString(), "--port",
                      std::to_string(kPort)}) ||
        !WriteSetupStp(data, QString::number(kPort), 0)) {
        std::fprintf(stderr, "polling_bench: nk-sim did not start: %s\n", nkSim.error().c_str());
        return 1;
    }
    ProgramContext ctx(platform::Services::production(data));
    RegisterKalventoForms(ctx);
    ctx.windows().show("frmAlku");

    // Exchanges as the statistics count them: two frames each. The measurement starts after the
    // warm-up and ends `exchanges` later.
    const auto counted = [&ctx] { return ctx.counters().value(HartCounter::Total) / 2; };
    int first = 0;
    Usage start;
    const auto measure = [&] {
        first = counted() + kWarmUpExchanges;
        QObject::connect(&ctx.counters(), &HartMonitorCounters::changed, &app, [&] {
            const int now = counted();
            if (start.wall == 0 && now == first) {
                CALLGRIND_TOGGLE_COLLECT;
                start = UsageNow();
            } else if (start.wall > 0 && now == first + exchanges) {
                const Usage end = UsageNow();
                CALLGRIND_TOGGLE_COLLECT;
                std::printf("%.3f %.3f %.3f %ld %d\n", end.user - start.user, end.system - start.system,
                            end.wall - start.wall, end.wakeUps - start.wakeUps, exchanges);
                std::fflush(stdout);
                nkSim.stop();
                std::_Exit(0);
            }
        });
    };
    // The reference's reads, from the clock's steps one after another.
    QObject reader;
    std::function<void()> read = [&] {
        ReadMonitorByte(ctx, Mem::DigitalInputStates);
        ctx.clock().startTimer(0, &reader, read);
    };
    const bool reference = mode == "reference";
    // The device monitor first reads the settings it shows, many exchanges that are not its
    // cycle: the warm-up begins once the cycle's gauge moves.
    const auto cycleRuns = [&ctx] {
        platform::Form* form = ctx.windows().find("frmDevMonitor");
        auto* gauge = form ? form->findChild<QProgressBar*>("Gauge1") : nullptr;
        return gauge && gauge->value() > 0;
    };
    ClickThrough(ctx, path, !reference, [&] {
        if (reference) ctx.clock().startTimer(0, &reader, read);
        if (mode != "device") {
            measure();
            return;
        }
        auto* wait = new QTimer(&app);
        QObject::connect(wait, &QTimer::timeout, wait, [&, wait] {
            if (!cycleRuns()) return;
            wait->deleteLater();
            measure();
        });
        wait->start(20);
    });
    return app.exec();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The figures of one mode over the runs, each per exchange but the share of a core.
struct Figures {
    std::vector<double> cpuMs, systemMs, percentOfCore, wakeUps, instructions;
};

// Runs this program once more for one measurement of `mode`, under callgrind when `instructions`;
// false when it failed.
bool RunOne(const QString& mode, int exchanges, bool instructions, Figures& f) {
    QTemporaryDir folder;
    const QString callgrindOut = folder.path() + "/callgrind.out";
    QStringList args{"--one", mode, "--exchanges", QString::number(exchanges)};
    QString program = QCoreApplication::applicationFilePath();
    if (instructions) {
        args.prepend(program);
        args =
            QStringList{"--tool=callgrind", "--collect-atstart=no", "--callgrind-out-file=" + callgrindOut} +
            args;
        program = "valgrind";
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return false;
    const QStringList v = QString::fromLatin1(p.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    if (v.size() != 5) return false;
    const double user = v[0].toDouble(), system = v[1].toDouble(), wall = v[2].toDouble(),
                 n = v[4].toDouble();
    f.cpuMs.push_back((user + system) / n);
    f.systemMs.push_back(system / n);
    f.percentOfCore.push_back(100.0 * (user + system) / wall);
    f.wakeUps.push_back(v[3].toDouble() / n);
    if (!instructions) return true;
    QFile out(callgrindOut);
    if (!out.open(QIODevice::ReadOnly)) return false;
    for (QByteArray line; !(line = out.readLine()).isEmpty();)
        if (line.startsWith("summary:")) f.instructions.push_back(line.mid(8).trimmed().toDouble() / n);
    return !f.instructions.empty();
}

std::string Spread(const std::vector<double>& v, double scale = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f / %.2f / %.2f", *std::min_element(v.begin(), v.end()) * scale,
                  Median(v) * scale, *std::max_element(v.begin(), v.end()) * scale);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, exchanges = 30;
    bool instructions = false;
    std::string one;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--exchanges" && i + 1 < argc) {
            exchanges = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--instructions") {
            instructions = true;
        } else if (a == "--one" && i + 1 < argc) {
            one = argv[++i];
        } else {
            std::fprintf(stderr, "usage: polling_bench [--runs N] [--exchanges N] [--instructions]\n");
            return 2;
        }
    }
    if (!one.empty()) return MeasureOne(argc, argv, one, exchanges);

    QCoreApplication app(argc, argv);
    const std::vector<std::pair<QString, const char*>> modes{
        {"reference", "link alone"}, {"io", "digital I/O monitor"}, {"device", "device monitor"}};
    std::vector<Figures> figures(modes.size());
    for (int r = 0; r < runs; ++r)
        for (std::size_t m = 0; m < modes.size(); ++m)
            if (!RunOne(modes[m].first, exchanges, instructions, figures[m])) {
                std::fprintf(stderr, "polling_bench: a run of the %s failed\n", modes[m].second);
                return 1;
            }
    std::printf("%d runs of %d exchanges each; min / median / max, per exchange\n", runs, exchanges);
    if (instructions) {
        std::printf("%-20s %26s %8s\n", "", "instructions (millions)", "x link");
        for (std::size_t m = 0; m < modes.size(); ++m)
            std::printf("%-20s %26s %8.2f\n", modes[m].second, Spread(figures[m].instructions, 1e-6).c_str(),
                        Median(figures[m].instructions) / Median(figures[0].instructions));
        return 0;
    }
    std::printf("%-20s %22s %22s %22s %22s %7s\n", "", "CPU ms", "of it system ms", "% of one core",
                "wake-ups", "x link");
    for (std::size_t m = 0; m < modes.size(); ++m) {
        const Figures& f = figures[m];
        std::printf("%-20s %22s %22s %22s %22s %7.2f\n", modes[m].second, Spread(f.cpuMs).c_str(),
                    Spread(f.systemMs).c_str(), Spread(f.percentOfCore).c_str(), Spread(f.wakeUps).c_str(),
                    Median(f.cpuMs) / Median(figures[0].cpuMs));
    }
    return 0;
}
