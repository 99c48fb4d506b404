#pragma once

// The real program on a real X display, for the tests of tests/display: an Xvfb server of the
// test program's own, the simulated transmitter's program on a pseudo-terminal with its request
// log, the test-only window probe's map of the controls and its events, and clicks and keys sent
// with xdotool.

#include <dlfcn.h>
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
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <functional>
#include <optional>

#include "TestPaths.h"
#include "program/StartupFiles.h"
#include "sim/NkSimProcess.h"
#include "sim/TiedChild.h"

namespace display {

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
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            sim::TieToParent(parent);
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

inline std::string Text(const QRect& r) {
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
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

inline constexpr int kPort = 5;

// What a window manager sends when the user closes a window by its frame: the client message
// WM_PROTOCOLS / WM_DELETE_WINDOW. Sent through libX11, loaded at run time, with the event's
// layout declared here (Xlib.h's macros clash with Qt's names).
inline bool SendDeleteWindow(const QString& display, unsigned long window) {
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using SendEvent = int (*)(void*, unsigned long, int, long, void*);
    using OneCall = int (*)(void*);
    auto open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto atom = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    auto send = reinterpret_cast<SendEvent>(dlsym(x11, "XSendEvent"));
    auto flush = reinterpret_cast<OneCall>(dlsym(x11, "XFlush"));
    auto close = reinterpret_cast<OneCall>(dlsym(x11, "XCloseDisplay"));
    void* d = open && atom && send && flush && close ? open(display.toLocal8Bit().constData()) : nullptr;
    if (!d) {
        dlclose(x11);
        return false;
    }
    union {
        struct {
            int type;
            unsigned long serial;
            int send_event;
            void* display;
            unsigned long window;
            unsigned long message_type;
            int format;
            long l[5];
        } message;
        long pad[24];
    } event{};
    constexpr int kClientMessage = 33;
    event.message = {kClientMessage, 0, 1, d, window, atom(d, "WM_PROTOCOLS", 0), 32, {}};
    event.message.l[0] = long(atom(d, "WM_DELETE_WINDOW", 0));
    const bool sent = send(d, window, 0, 0, &event) != 0;
    flush(d);
    close(d);
    dlclose(x11);
    return sent;
}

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

    // The simulated transmitter (with nk-sim's further `simOptions`) and the program; with
    // startConnected() also Start in its start window, until the transmitter was identified.
    void launch(const std::vector<std::string>& simOptions = {}) {
        // A turbidity transmitter: its diagnostics have the measurement monitor and the trim.
        std::vector<std::string> options{
            "--data-folder", data().toStdString(),      "--port", std::to_string(kPort), "--app-type", "1",
            "--request-log", requestLog().toStdString()};
        options.insert(options.end(), simOptions.begin(), simOptions.end());
        ASSERT_TRUE(sim_.start(options)) << sim_.error();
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
        program_.setChildProcessModifier([parent = getpid()] { sim::TieToParent(parent); });
        program_.start(TEST_BINARY_DIR "/bin/kalvento", {});
        ASSERT_TRUE(program_.waitForStarted(10000));
    }

    void startConnected(const std::vector<std::string>& simOptions = {}) {
        launch(simOptions);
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

    // Opens a window through the start window's `menu` button and the entry of its menu window.
    void open(const char* menu, const char* menuWindow, const char* entry) {
        click("frmAlku", menu);
        click(menuWindow, entry);
    }

    // Clicks the middle of a control once it is shown and enabled; the time just before.
    Ms click(const QString& window, const QString& name) {
        std::optional<Control> c;
        EXPECT_TRUE(WaitFor([&] { return (c = find(window, name, true)).has_value(); }, 20000))
            << (window + "/" + name).toStdString() << " not shown\n"
            << output();
        if (!c) return Now();
        const QPoint at = scrolledIntoSight(window, name, *c).rect.center();
        const Ms before = Now();
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        return before;
    }

    // A control of a window that scrolls (one larger than the screen), brought into the visible
    // part as the user would: the mouse wheel turned over the scroll bar, a notch at a time, until
    // the control's middle is in sight. A notch turned while a wait window blocks input is lost:
    // the wheel is turned again, for up to 20 s.
    Control scrolledIntoSight(const QString& window, const QString& name, Control c) {
        const Ms end = Now() + 20000;
        for (;;) {
            const std::optional<Control> view = find(window, "qt_scrollarea_viewport");
            if (!view) return c;
            const QPoint at = c.rect.center();
            const QRect& v = view->rect;
            const bool across = at.y() >= v.top() && at.y() <= v.bottom();
            if (across && at.x() >= v.left() && at.x() <= v.right()) return c;
            const bool back = across ? at.x() < v.left() : at.y() < v.top();
            const std::optional<Control> bar =
                find(window, across ? "qt_scrollarea_hcontainer" : "qt_scrollarea_vcontainer");
            EXPECT_TRUE(bar.has_value())
                << (window + "/" + name).toStdString() << " out of sight, no scroll bar";
            if (!bar) return c;
            if (Now() >= end) {
                ADD_FAILURE() << (window + "/" + name).toStdString() << " at " << Text(c.rect)
                              << " not wheeled into sight " << Text(v) << " over the scroll bar at "
                              << Text(bar->rect);
                return c;
            }
            const QPoint on = bar->rect.center();
            xdotool(
                {"mousemove", QString::number(on.x()), QString::number(on.y()), "click", back ? "4" : "5"});
            const QRect before = c.rect;
            WaitFor(
                [&] {
                    if (const std::optional<Control> now = find(window, name)) c = *now;
                    return c.rect != before;
                },
                500);
        }
    }

    // Closes `window` by its frame (WM_DELETE_WINDOW), as the user would: the time just before.
    Ms frameClose(const QString& window) {
        const std::optional<Control> top = find(window, QString());
        EXPECT_TRUE(top.has_value()) << window.toStdString() << " not shown";
        if (!top) return Now();
        QProcess search;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", XServer::instance().display());
        search.setProcessEnvironment(env);
        QString title = top->text;
        title.replace(QRegularExpression(R"(([.\[\](){}*+?|^$\\]))"), R"(\\\1)");
        search.start("xdotool", {"search", "--onlyvisible", "--name", "^" + title + "$"});
        search.waitForFinished(10000);
        const QStringList ids =
            QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(ids.size(), 1) << "windows titled " << top->text.toStdString();
        const Ms before = Now();
        for (const QString& id : ids)
            EXPECT_TRUE(SendDeleteWindow(XServer::instance().display(), id.toULong()));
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

    // Waits until `window`'s `control` is shown and enabled.
    void ready(const char* window, const char* control) {
        ASSERT_TRUE(WaitFor([&] { return find(window, control, true).has_value(); }, 30000))
            << window << "/" << control << " not ready\n"
            << output();
    }

    // Waits until the transmitter has had no request for a second and a half: what the last
    // click started has ended.
    void settle() {
        const Ms since = Now();
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::vector<Request> all = requests(since - 1500);
                return Now() - since > 1500 && (all.empty() || Now() - all.back().at > 1500);
            },
            60000))
            << "never quiet\n"
            << story(since);
    }

    // The window events and the requests since `since`, for a failure's message.
    std::string story(Ms since) const {
        std::string text;
        for (const Event& e : events(since))
            text += std::to_string(e.at - since) + " " + e.text.toStdString() + "\n";
        for (const Request& r : requests(since))
            text += std::to_string(r.at - since) + " request " + r.what.toStdString() + "\n";
        return text;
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

}  // namespace display
