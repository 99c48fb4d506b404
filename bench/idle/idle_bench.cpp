// What Kalvento and Fervelo cost while the user does nothing, against a bare Qt window
// (bare_window) idle beside them in the same run.
//
//   idle_bench [--runs N] [--seconds S] [--display :D]
//
// Each run starts, on one X server (its own Xvfb unless a display is given), at the same time:
// the bare window; Kalvento in its start window; Kalvento after Start, the transmitter identified;
// Fervelo disconnected on its log page; Fervelo connected on its log page. Each connected program
// has its own simulated transmitter (nk-sim on a pseudo-terminal), each program its own data
// folders. The buttons are found through the test-only window probe (test_plugins/ of the build)
// and pressed with xdotool. Once all have settled, the CPU time of each process's threads (their
// schedstat) and its wake-ups (their context switches) are counted over S seconds (60 by
// default). Prints, per program, the share of one core in percent and the wake-ups a
// second, min / median / max over the runs (5 by default), and the median of the per-run
// difference to the bare window.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "sim/NkSimProcess.h"

namespace {

using Clock = std::chrono::steady_clock;

// What each thread of a process used so far, by thread id: nanoseconds on a CPU and context
// switches (each a wake-up or a preemption).
struct ThreadUsage {
    long long ns = 0;
    long long switches = 0;
};
using Usage = std::map<QString, ThreadUsage>;

std::optional<Usage> UsageOf(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    if (!tasks.exists()) return std::nullopt;
    Usage usage;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadUsage& u = usage[task];
        QFile schedstat(tasks.filePath(task + "/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly)) u.ns = schedstat.readAll().split(' ').value(0).toLongLong();
        QFile status(tasks.filePath(task + "/status"));
        if (!status.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& l : status.readAll().split('\n'))
            if (l.startsWith("voluntary_ctxt_switches:") || l.startsWith("nonvoluntary_ctxt_switches:"))
                u.switches += l.mid(l.indexOf(':') + 1).trimmed().toLongLong();
    }
    return usage;
}

// What the process's threads used between the two looks; a thread that began between them counts
// from nothing (one that ended between them is not seen).
ThreadUsage Used(const Usage& before, const Usage& after) {
    ThreadUsage used;
    for (const auto& [thread, now] : after) {
        const auto then = before.find(thread);
        const ThreadUsage was = then == before.end() ? ThreadUsage{} : then->second;
        used.ns += now.ns - was.ns;
        used.switches += now.switches - was.switches;
    }
    return used;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool WaitFor(const std::function<bool()>& ready, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        if (ready()) return true;
        QThread::msleep(50);
    }
    return ready();
}

struct Control {
    QString window, name, text;
    bool enabled = false;
    QRect rect;
};

// One program under the bench, in its own folder.
class Subject {
public:
    Subject(QString name, QString program, const QString& root, const QString& display,
            const QString& plugins)
        : name_(std::move(name)), program_(std::move(program)), folder_(root + "/" + name_) {
        QDir().mkpath(nkData());
        QDir().mkpath(ferveloData());
        QDir().mkpath(probe());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("NKAPPDATA", nkData());
        env.insert("FERVELOAPPDATA", ferveloData());
        env.insert("HOME", folder_);
        env.insert("QT_PLUGIN_PATH", plugins);
        env.insert("QT_QPA_GENERIC_PLUGINS", "windowprobe");
        env.insert("WINDOW_PROBE_DIR", probe());
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(folder_);
        process_.setStandardOutputFile(folder_ + "/output.txt");
        process_.setStandardErrorFile(folder_ + "/output.txt");
    }
    ~Subject() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    const QString& name() const { return name_; }
    QString nkData() const { return folder_ + "/NkAppData"; }
    QString ferveloData() const { return folder_ + "/FerveloAppData"; }
    QString probe() const { return folder_ + "/probe"; }
    qint64 pid() const { return process_.processId(); }
    bool running() const { return process_.state() == QProcess::Running; }

    // A transmitter of its own on a pseudo-terminal, linked as port `port` in its data folder.
    bool AttachTransmitter(const std::string& nkSim, int port, const char* profile) {
        sim_ = std::make_unique<sim::NkSimProcess>(nkSim);
        return sim_->start(
            {"--profile", profile, "--data-folder", nkData().toStdString(), "--port", std::to_string(port)});
    }
    void WriteFile(const QString& path, const QByteArray& bytes) const {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
    bool Start() {
        process_.start(program_, {});
        return process_.waitForStarted(10000);
    }

    std::vector<Control> Controls() const {
        std::vector<Control> all;
        QFile f(probe() + "/widgets.txt");
        if (!f.open(QIODevice::ReadOnly)) return all;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList p = line.split('\t');
            if (p.size() != 5) continue;
            const QStringList r = p[4].split(' ');
            if (r.size() != 4) continue;
            all.push_back({p[0], p[1], p[2], p[3] == "1",
                           QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt())});
        }
        return all;
    }
    std::optional<Control> Find(const QString& name, bool enabled) const {
        for (const Control& c : Controls())
            if (c.name == name && (c.enabled || !enabled)) return c;
        return std::nullopt;
    }
    // Presses a control once it is shown and enabled.
    bool Click(const QString& display, const QString& name) {
        std::optional<Control> c;
        if (!WaitFor([&] { return (c = Find(name, true)).has_value(); }, 30)) return false;
        QProcess xdotool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        xdotool.setProcessEnvironment(env);
        const QPoint at = c->rect.center();
        xdotool.start("xdotool",
                      {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    }

private:
    QString name_;
    QString program_;
    QString folder_;
    QProcess process_;
    std::unique_ptr<sim::NkSimProcess> sim_;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 5, seconds = 60;
    QString display;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--runs" && i + 1 < args.size()) {
            runs = std::max(1, args[++i].toInt());
        } else if (args[i] == "--seconds" && i + 1 < args.size()) {
            seconds = std::max(1, args[++i].toInt());
        } else if (args[i] == "--display" && i + 1 < args.size()) {
            display = args[++i];
        } else {
            std::fprintf(stderr, "usage: idle_bench [--runs N] [--seconds S] [--display :D]\n");
            return 2;
        }
    }
    const QString bin = QCoreApplication::applicationDirPath();
    const QString plugins = QDir(bin).absoluteFilePath("../test_plugins");
    for (const QString& needed : {bin + "/bare_window", bin + "/kalvento", bin + "/fervelo", bin + "/nk-sim",
                                  plugins + "/generic/libwindowprobe.so"})
        if (!QFile::exists(needed)) {
            std::fprintf(stderr, "idle_bench: %s is missing (build the tree with its tests)\n",
                         qPrintable(needed));
            return 1;
        }
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) {
        std::fprintf(stderr, "idle_bench: xdotool is missing (scripts/setup installs it)\n");
        return 1;
    }

    QProcess xvfb;
    // Ended with the bench, whichever way it ends.
    struct Ender {
        QProcess& process;
        ~Ender() {
            if (process.state() == QProcess::NotRunning) return;
            process.terminate();
            process.waitForFinished(5000);
        }
    } endXvfb{xvfb};
    if (display.isEmpty()) {
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1600x1200x24", "-nolisten", "tcp"});
        const auto numbered = [&] {
            return xvfb.canReadLine() || (xvfb.waitForReadyRead(100) && xvfb.canReadLine());
        };
        if (!xvfb.waitForStarted(10000) || !WaitFor(numbered, 10)) {
            std::fprintf(stderr, "idle_bench: Xvfb did not start (install xvfb, or give --display)\n");
            return 1;
        }
        display = ":" + QString::fromLatin1(xvfb.readLine()).trimmed();
    }
    const std::string nkSim = (bin + "/nk-sim").toStdString();
    const QStringList names{"bare window", "Kalvento", "Kalvento connected", "Fervelo", "Fervelo connected"};
    std::vector<std::vector<double>> cpu(names.size()), wakeups(names.size());

    for (int run = 0; run < runs; ++run) {
        QTemporaryDir root;
        std::vector<std::unique_ptr<Subject>> subjects;
        const char* const programs[] = {"bare_window", "kalvento", "kalvento", "fervelo", "fervelo"};
        for (int i = 0; i < int(names.size()); ++i)
            subjects.push_back(
                std::make_unique<Subject>(names[i], bin + "/" + programs[i], root.path(), display, plugins));
        Subject& kalventoOn = *subjects[2];
        Subject& ferveloOn = *subjects[4];
        for (int i : {1, 2}) subjects[i]->WriteFile(subjects[i]->nkData() + "/setup.stp", "5,0\r\n");
        for (int i : {3, 4})
            subjects[i]->WriteFile(subjects[i]->ferveloData() + "/Fervelo.ini",
                                   "[Settings]\r\nPort=COM6\r\nConnection=USB\r\n");
        // Kalvento's transmitter and a logging one (device type 126) for Fervelo.
        if (!kalventoOn.AttachTransmitter(nkSim, 5, "nk") ||
            !ferveloOn.AttachTransmitter(nkSim, 6, "type126")) {
            std::fprintf(stderr, "idle_bench: nk-sim did not start\n");
            return 1;
        }
        // The connected ones first, each connected as the user connects it (Start in Kalvento's
        // start window, Connect on Fervelo's log page) while its window is the newest, on top;
        // then the others.
        if (!kalventoOn.Start() || !kalventoOn.Click(display, "cmdLe_Smart") ||
            !WaitFor([&] { return kalventoOn.Find("cmdDiagnostic", true).has_value(); }, 60)) {
            std::fprintf(stderr, "idle_bench: Kalvento did not connect\n");
            return 1;
        }
        const auto ferveloConnected = [&] {
            const std::optional<Control> c = ferveloOn.Find("12323", true);
            return c && c->text == "Disconnect";
        };
        if (!ferveloOn.Start() || !ferveloOn.Click(display, "12323") || !WaitFor(ferveloConnected, 60)) {
            std::fprintf(stderr, "idle_bench: Fervelo did not connect\n");
            return 1;
        }
        for (int i : {0, 1, 3})
            if (!subjects[i]->Start()) {
                std::fprintf(stderr, "idle_bench: %s did not start\n", qPrintable(names[i]));
                return 1;
            }
        // Whatever the starts and the connects left to do is done.
        QThread::sleep(10);
        std::vector<Usage> before;
        for (auto& s : subjects) before.push_back(UsageOf(s->pid()).value_or(Usage{}));
        const auto start = Clock::now();
        QThread::sleep(unsigned(seconds));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        for (std::size_t i = 0; i < subjects.size(); ++i) {
            const std::optional<Usage> after = UsageOf(subjects[i]->pid());
            if (!after || !subjects[i]->running()) {
                std::fprintf(stderr, "idle_bench: %s ended during the run\n", qPrintable(names[int(i)]));
                return 1;
            }
            const ThreadUsage used = Used(before[i], *after);
            cpu[i].push_back(double(used.ns) / 1e9 / elapsed * 100.0);
            wakeups[i].push_back(double(used.switches) / elapsed);
        }
        std::fprintf(stderr, "run %d of %d done\n", run + 1, runs);
    }

    std::printf("idle for %d s, %d runs on %s: percent of one core and wake-ups a second,\n", seconds, runs,
                qPrintable(display));
    std::printf("min / median / max; the median of each run's difference to the bare window\n");
    std::printf("%-20s %23s %10s %23s\n", "program", "CPU %", "- bare", "wake-ups/s");
    for (std::size_t i = 0; i < cpu.size(); ++i) {
        std::vector<double> minusBare;
        for (std::size_t r = 0; r < cpu[i].size(); ++r) minusBare.push_back(cpu[i][r] - cpu[0][r]);
        const auto [cpuMin, cpuMax] = std::minmax_element(cpu[i].begin(), cpu[i].end());
        const auto [wMin, wMax] = std::minmax_element(wakeups[i].begin(), wakeups[i].end());
        std::printf("%-20s %7.3f %7.3f %7.3f  %+9.3f %7.1f %7.1f %7.1f\n", qPrintable(names[int(i)]), *cpuMin,
                    Median(cpu[i]), *cpuMax, Median(minusBare), *wMin, Median(wakeups[i]), *wMax);
    }
    return 0;
}
