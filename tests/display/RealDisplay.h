#pragma once

// The real program on a real X display, for the tests of tests/display: an Xvfb server of the
// test program's own, the simulated transmitter's program on a pseudo-terminal, real clicks
// sent with xdotool, and what the window probe and the transmitter's request log tell.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <functional>
#include <optional>

#include "TestPaths.h"
#include "program/StartupFiles.h"
#include "sim/NkSimProcess.h"

namespace realdisplay {

using Ms = qint64;

inline Ms Now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// One Xvfb for the whole program, on a display number the server picks free itself.
class XServer {
public:
    static XServer& instance() {
        static XServer server;
        return server;
    }
    const QString& display() const { return display_; }
    const QString& error() const { return error_; }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    XServer() {
        // Servers that start at once try the same free display numbers, and one may take the
        // socket of another's: the test programs that run side by side start theirs in turn.
        const int turn = open("/tmp/kalvento-xvfb-start.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (turn >= 0) flock(turn, LOCK_EX);
        start();
        if (turn >= 0) close(turn);
    }

    void start() {
        int fds[2];
        if (pipe(fds) != 0) {
            error_ = "pipe failed";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            error_ = "Xvfb did not start (scripts/setup installs it)";
            return;
        }
        display_ = ":" + QString::fromStdString(number);
    }
    pid_t pid_ = -1;
    QString display_;
    QString error_;
};

struct Control {
    QString window, name, text;
    bool enabled = false;
    QRect rect;
};

struct Event {
    Ms at = 0;
    QString text;
};

struct Request {
    Ms at = 0;
    QString what;  // the command, and for a memory request its area and address: "151 12:124"
};

inline QStringList Lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Waits for `ready`, looking every 20 ms, at most `ms`.
inline bool WaitFor(const std::function<bool()>& ready, Ms ms) {
    const Ms end = Now() + ms;
    for (;;) {
        if (ready()) return true;
        if (Now() >= end) return false;
        QThread::msleep(20);
    }
}

constexpr int kPort = 5;

// One run of the program against its own simulated transmitter, in a folder of its own.
class RealDisplay : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(XServer::instance().error().isEmpty()) << XServer::instance().error().toStdString();
        ASSERT_FALSE(QStandardPaths::findExecutable("xdotool").isEmpty())
            << "xdotool is missing (scripts/setup installs it)";
        ASSERT_TRUE(folder_.isValid());
        QDir().mkpath(data());
        QDir().mkpath(probe());
    }

    void TearDown() override {
        if (stopped_) kill(sim_.pid(), SIGCONT);
        if (program_.state() != QProcess::NotRunning) {
            program_.kill();
            program_.waitForFinished(5000);
        }
    }

    QString data() const { return folder_.path() + "/data"; }
    QString probe() const { return folder_.path() + "/probe"; }
    QString requestLog() const { return folder_.path() + "/requests.txt"; }

    // The simulated transmitter and the program; with startConnected() also Start in its start
    // window, until the transmitter was identified.
    void launch() {
        // A turbidity transmitter: its diagnostics have the measurement monitor and the trim.
        ASSERT_TRUE(sim_.start({"--data-folder", data().toStdString(), "--port", std::to_string(kPort),
                                "--app-type", "1", "--request-log", requestLog().toStdString()}))
            << sim_.error();
        ASSERT_TRUE(WriteSetupStp(data(), QString::number(kPort), 0));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", XServer::instance().display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("NKAPPDATA", data());
        env.insert("HOME", folder_.path());
        env.insert("QT_PLUGIN_PATH", TEST_BINARY_DIR "/test_plugins");
        env.insert("QT_QPA_GENERIC_PLUGINS", "windowprobe");
        env.insert("WINDOW_PROBE_DIR", probe());
        env.insert("LSAN_OPTIONS", "suppressions=" TEST_SOURCE_DIR "/scripts/lsan-suppressions.txt");
        program_.setProcessEnvironment(env);
        program_.setStandardOutputFile(folder_.path() + "/kalvento.out");
        program_.setStandardErrorFile(folder_.path() + "/kalvento.out");
        program_.start(TEST_BINARY_DIR "/bin/kalvento", {});
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    void startConnected() {
        launch();
        if (testing::Test::HasFatalFailure()) return;
        click("frmAlku", "cmdLe_Smart");
        ASSERT_TRUE(WaitFor([&] { return find("frmAlku", "cmdDiagnostic", true).has_value(); }, 30000))
            << "not identified\n"
            << output();
    }

    std::string output() const {
        QFile f(folder_.path() + "/kalvento.out");
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    std::vector<Control> controls() const {
        std::vector<Control> all;
        for (const QString& line : Lines(probe() + "/widgets.txt")) {
            const QStringList f = line.split('\t');
            if (f.size() != 5) continue;
            const QStringList r = f[4].split(' ');
            all.push_back({f[0], f[1], f[2], f[3] == "1",
                           QRect(r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt())});
        }
        return all;
    }

    // A visible control of `window`, by its name or, for the unnamed buttons of a message box,
    // by its caption.
    std::optional<Control> find(const QString& window, const QString& name, bool enabled = false) const {
        for (const Control& c : controls())
            if (c.window == window && (c.name == name || (c.name.isEmpty() && c.text == name)) &&
                (c.enabled || !enabled))
                return c;
        return std::nullopt;
    }

    std::vector<Event> events(Ms since = 0) const {
        std::vector<Event> all;
        for (const QString& line : Lines(probe() + "/events.txt")) {
            const int space = line.indexOf(' ');
            const Ms at = line.left(space).toLongLong();
            if (at >= since) all.push_back({at, line.mid(space + 1)});
        }
        return all;
    }

    std::optional<Event> event(const QString& prefix, Ms since) const {
        for (const Event& e : events(since))
            if (e.text.startsWith(prefix)) return e;
        return std::nullopt;
    }

    std::vector<Request> requests(Ms since = 0) const {
        std::vector<Request> all;
        for (const QString& line : Lines(requestLog())) {
            const int space = line.indexOf(' ');
            const Ms at = line.left(space).toLongLong();
            if (at >= since) all.push_back({at, line.mid(space + 1)});
        }
        return all;
    }

    // Clicks the middle of a control once it is shown and enabled; the time just before.
    Ms click(const QString& window, const QString& name) {
        std::optional<Control> c;
        EXPECT_TRUE(WaitFor([&] { return (c = find(window, name, true)).has_value(); }, 20000))
            << (window + "/" + name).toStdString() << " not shown\n"
            << output();
        if (!c) return Now();
        const QPoint at = c->rect.center();
        const Ms before = Now();
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        return before;
    }

    void key(const QString& keys) { xdotool({"key", keys}); }
    // Types `path` into the file dialog that is open and takes it: the time just before.
    Ms chooseFile(const QString& path) {
        click("QFileDialog", "fileNameEdit");
        key("ctrl+a");
        type(path);
        const Ms chosen = Now();
        key("Return");
        return chosen;
    }
    void type(const QString& text) { xdotool({"type", "--delay", "20", text}); }

    void xdotool(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", XServer::instance().display());
        p.setProcessEnvironment(env);
        p.start("xdotool", args);
        p.waitForFinished(10000);
    }

    // Waits until the transmitter has had `count` requests `what` (or any) after `since`.
    bool exchangesRun(Ms since, int count, const QString& what = {}) {
        return WaitFor(
            [&] {
                int n = 0;
                for (const Request& r : requests(since)) n += what.isEmpty() || r.what == what;
                return n >= count;
            },
            30000);
    }

    void freezeTransmitter() {
        kill(sim_.pid(), SIGSTOP);
        stopped_ = true;
    }
    void killTransmitter() { kill(sim_.pid(), SIGKILL); }

    QTemporaryDir folder_;
    sim::NkSimProcess sim_{TEST_BINARY_DIR "/bin/nk-sim"};
    QProcess program_;
    bool stopped_ = false;
};

}  // namespace realdisplay
