// The real program on a real X display: an Xvfb server of this test program's own, the
// simulated transmitter's program on a pseudo-terminal, and real clicks sent with xdotool. What
// the offscreen platform cannot show: every loop that runs exchange after exchange takes Stop,
// Close and a box's buttons between two exchanges, and a lost link ends with one message.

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
#include "sim/TiedChild.h"

namespace {

using Ms = qint64;

Ms Now() {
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

QStringList Lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Waits for `ready`, looking every 20 ms, at most `ms`.
bool WaitFor(const std::function<bool()>& ready, Ms ms) {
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
        program_.setChildProcessModifier([parent = getpid()] { sim::TieToParent(parent); });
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

// ---- every loop takes Stop or Close between two exchanges --------------------------------

struct Loop {
    const char* name;
    // Opens the window and starts the loop.
    std::function<void(RealDisplay&)> start;
    // A request that the loop makes in each cycle.
    const char* request;
    // The clicks that end it (window and control), and the event that shows they did.
    std::vector<std::pair<const char*, const char*>> stop;
    const char* acted;
    // What the stopping click itself sends (the one-reference Stop reads command 15 again).
    const char* stopSends = "";
};

void PrintTo(const Loop& loop, std::ostream* os) {
    *os << loop.name;
}

}  // namespace

// The fixture's helpers for the table's steps.
class LoopTest : public RealDisplay, public testing::WithParamInterface<Loop> {
public:
    void open(const char* menu, const char* menuWindow, const char* entry) {
        click("frmAlku", menu);
        click(menuWindow, entry);
    }
    using RealDisplay::chooseFile;
    using RealDisplay::click;
    using RealDisplay::folder_;
    using RealDisplay::key;
};

TEST_P(LoopTest, StopsWithinTwoSecondsAndSendsNothingAfter) {
    const Loop& loop = GetParam();
    startConnected();
    if (HasFatalFailure()) return;
    const Ms started = Now();
    loop.start(*this);
    // Into the loop's cycle: past the reads that some of them make once at their start.
    ASSERT_TRUE(exchangesRun(started, 2, loop.request)) << "the loop did not run\n" << output();
    // A few exchanges into the loop, the user's clicks.
    Ms clicked = 0;
    for (const auto& [window, control] : loop.stop) clicked = click(window, control);
    // The event that shows the loop ended, or (for "text WINDOW/CONTROL CAPTION") the caption a
    // control shows from then on, seen at most 20 ms late.
    const QString acted = loop.acted;
    std::optional<Ms> at;
    const auto seen = [&]() -> std::optional<Ms> {
        if (!acted.startsWith("text ")) {
            const std::optional<Event> e = event(acted, clicked);
            return e ? std::optional(e->at) : std::nullopt;
        }
        const QStringList f = acted.split(' ');
        const QStringList control = f[1].split('/');
        const std::optional<Control> c = find(control[0], control[1]);
        return c && c->text.trimmed() == f[2] ? std::optional(Now()) : std::nullopt;
    };
    ASSERT_TRUE(WaitFor([&] { return (at = seen()).has_value(); }, 20000)) << loop.acted << " never came\n"
                                                                           << output();
    EXPECT_LE(*at - clicked, 2000) << loop.acted;
    QThread::msleep(1500);
    std::vector<Request> after = requests(*at + 1);
    std::erase_if(after, [&](const Request& r) { return r.what == loop.stopSends; });
    EXPECT_TRUE(after.empty()) << after.size() << " requests after the loop ended, the first: "
                               << after.front().what.toStdString();
}

namespace {

using Clicks = std::vector<std::pair<const char*, const char*>>;

// Opens `window` through the start window's `menu` button and its menu's `entry`, then clicks
// `clicks`.
std::function<void(RealDisplay&)> Opens(const char* menu, const char* menuWindow, const char* entry,
                                        Clicks clicks) {
    return [=](RealDisplay& t) {
        auto& l = static_cast<LoopTest&>(t);
        l.open(menu, menuWindow, entry);
        for (const auto& [window, control] : clicks) l.click(window, control);
    };
}

std::function<void(RealDisplay&)> Diagnostics(const char* entry, Clicks clicks) {
    return Opens("cmdDiagnostic", "frmDiagnostics", entry, std::move(clicks));
}

std::function<void(RealDisplay&)> Configuration(const char* entry, Clicks clicks) {
    return Opens("cmdConfiguration", "frmTrbdConf", entry, std::move(clicks));
}

// The recipe window in calculation mode `mode` (1 one reference value, 2 point table), chosen in
// its list with the keys, then `start` clicked.
std::function<void(RealDisplay&)> Recipe(int mode, const char* start) {
    return [=](RealDisplay& t) {
        auto& l = static_cast<LoopTest&>(t);
        l.open("cmdConfiguration", "frmTrbdConf", "cmdRange1Loop");
        l.click("frmUserfunc", "cmbCalMode");
        l.key("Home");
        for (int i = 0; i < mode; ++i) l.key("Down");
        l.key("Return");
        l.click("frmUserfunc", start);
    };
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Loops, LoopTest,
    testing::Values(
        Loop{"DeviceMonitor", Diagnostics("cmdMeasMonitor", {{"frmDevMonitor", "cmdStart"}}), "194",
             Clicks{{"frmDevMonitor", "cmdStop"}}, "enabled frmDevMonitor/cmdStart"},
        // With a log file open, Stop asks first: the box's OK ends the cycle.
        Loop{"DeviceMonitorWithLog",
             [](RealDisplay& t) {
                 auto& l = static_cast<LoopTest&>(t);
                 l.open("cmdDiagnostic", "frmDiagnostics", "cmdMeasMonitor");
                 l.click("frmDevMonitor", "cmdSave");
                 l.chooseFile(l.folder_.path() + "/monitor.txt");
                 l.click("frmDevMonitor", "cmdStart");
             },
             "194", Clicks{{"frmDevMonitor", "cmdStop"}, {"QMessageBox", "OK"}},
             "enabled frmDevMonitor/cmdStart"},
        Loop{"DigitalIOMonitorStop", Diagnostics("cmdIOMon", {{"frmDigIOmonitor", "cmdReadIState"}}),
             "151 12:180", Clicks{{"frmDigIOmonitor", "cmdStop"}}, "enabled frmDigIOmonitor/cmdReadIState"},
        Loop{"DigitalIOMonitorClose", Diagnostics("cmdIOMon", {{"frmDigIOmonitor", "cmdReadDO"}}),
             "151 12:181", Clicks{{"frmDigIOmonitor", "cmdClose"}}, "hide frmDigIOmonitor"},
        Loop{"LoopTest", Diagnostics("cmdLoopStepTest", {{"frmCurrent", "cmdStart"}, {"QMessageBox", "OK"}}),
             "40", Clicks{{"frmCurrent", "cmdStop"}}, "disabled frmCurrent/cmdStop"},
        Loop{"TemperatureTrimMonitor", Diagnostics("cmdTempTrim", {{"frmTempSensorTrim", "cmdMittaa1"}}),
             "194", Clicks{{"frmTempSensorTrim", "cmdStop"}}, "enabled frmTempSensorTrim/cmdMittaa1"},
        Loop{"TurbidityTrimMonitor",
             Diagnostics("cmdTurbidityTrim", {{"frmTrbdTrim", "cmdStartTrim"},
                                              {"frmTrbdTrim", "cmdOk"},
                                              {"frmTrbdTrim", "cmdOk"}}),
             "151 12:124", Clicks{{"frmTrbdTrim", "cmdCancel"}}, "enabled frmTrbdTrim/cmdStartTrim"},
        Loop{"Recorder",
             [](RealDisplay& t) {
                 auto& l = static_cast<LoopTest&>(t);
                 l.click("frmAlku", "cmdRecorder");
                 l.click("frmRecorder", "cmdStart");
             },
             "198", Clicks{{"frmRecorder", "cmdStop"}}, "enabled frmRecorder/cmdStart"},
        Loop{"BasicConfigurationMeasure", Configuration("cmdProcessConf", {{"frmUniConfig", "cmdMeasure"}}),
             "3", Clicks{{"frmUniConfig", "cmdGoStartW"}}, "hide frmUniConfig"},
        Loop{"RecipeMeasure", Recipe(2, "cmdMeasure(0)"), "151 12:124",
             Clicks{{"frmUserfunc", "cmdMeasure(0)"}}, "enabled frmUserfunc/cmdAccept"},
        Loop{"RecipeTest", Recipe(2, "cmdTest"), "151 12:112", Clicks{{"frmUserfunc", "cmdTest"}},
             "enabled frmUserfunc/cmdRead"},
        Loop{"RecipeOneReference", Recipe(1, "cmdMeasReference"), "151 12:124",
             Clicks{{"frmUserfunc", "cmdMeasReference"}}, "text frmUserfunc/cmdMeasReference Start", "15"}),
    [](const testing::TestParamInfo<Loop>& info) { return std::string(info.param.name); });

// ---- the sanitizer build on a real display ---------------------------------------------------

// On a real display the program talks to the session's D-Bus, whose library keeps memory to the
// end: with the suppression of that library, the sanitizer build ends cleanly.
TEST_F(RealDisplay, TheProgramEndsCleanlyThroughExit) {
    launch();
    if (HasFatalFailure()) return;
    click("frmAlku", "cmbExit");
    ASSERT_TRUE(program_.waitForFinished(30000)) << output();
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program_.exitCode(), 0) << output();
}

// ---- a lost link ends with one message -------------------------------------------------------

TEST_F(RealDisplay, RecordingWithTheTransmitterGoneShowsOneBoxThenStopActs) {
    startConnected();
    if (HasFatalFailure()) return;
    click("frmAlku", "cmdRecorder");
    const Ms started = click("frmRecorder", "cmdStart");
    ASSERT_TRUE(exchangesRun(started, 2));
    const Ms killed = Now();
    killTransmitter();
    ASSERT_TRUE(WaitFor(
        [&] { return event("show QMessageBox\tError reading from com-port", killed).has_value(); }, 10000))
        << output();
    click("QMessageBox", "OK");
    // The recording goes on, silently, until Stop.
    QThread::msleep(3000);
    const Ms clicked = click("frmRecorder", "cmdStop");
    std::optional<Event> acted;
    ASSERT_TRUE(
        WaitFor([&] { return (acted = event("enabled frmRecorder/cmdStart", clicked)).has_value(); }, 20000));
    EXPECT_LE(acted->at - clicked, 2000);
    QThread::msleep(1000);
    int boxes = 0;
    for (const Event& e : events(killed)) boxes += e.text.startsWith("show QMessageBox");
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(find("frmRecorder", "lblLogFile")->text, "Stop...");
}

// A save and a full read-out against a transmitter that stopped answering: each ends within
// 15 s, with the lost-link message, and the save writes no file.
TEST_F(RealDisplay, ASaveAgainstASilentTransmitterEndsSoonAndWritesNoFile) {
    startConnected();
    if (HasFatalFailure()) return;
    click("frmAlku", "cmdConfiguration");
    click("frmTrbdConf", "cmdProcessConf");
    ASSERT_TRUE(WaitFor([&] { return find("frmUniConfig", "cmdSave", true).has_value(); }, 20000));
    freezeTransmitter();
    click("frmUniConfig", "cmdSave");
    const QString file = folder_.path() + "/saved.cfg";
    const Ms saved = chooseFile(file);
    std::optional<Control> response;
    ASSERT_TRUE(WaitFor(
        [&] {
            response = find("frmUniConfig", "txtResponse");
            return response && response->text.contains("not saved");
        },
        30000))
        << output();
    EXPECT_LE(Now() - saved, 15000);
    EXPECT_EQ(response->text, "The transmitter did not answer: the configuration was not saved.");
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(RealDisplay, AReadOutAgainstASilentTransmitterEndsSoon) {
    startConnected();
    if (HasFatalFailure()) return;
    click("frmAlku", "cmdConfiguration");
    click("frmTrbdConf", "cmdProcessConf");
    ASSERT_TRUE(WaitFor([&] { return find("frmUniConfig", "cmdInfo", true).has_value(); }, 20000));
    freezeTransmitter();
    const Ms clicked = click("frmUniConfig", "cmdInfo");
    std::optional<Control> response;
    ASSERT_TRUE(WaitFor(
        [&] {
            response = find("frmInfo", "txtResponse");
            return response && response->text.startsWith("No answer");
        },
        30000))
        << output();
    EXPECT_LE(Now() - clicked, 15000);
}
