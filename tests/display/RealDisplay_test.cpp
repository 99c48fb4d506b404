// The real program on a real X display: an Xvfb server of this test program's own, the
// simulated transmitter's program on a pseudo-terminal, and real clicks sent with xdotool. What
// the offscreen platform cannot show: every loop that runs exchange after exchange takes Stop,
// Close and a box's buttons between two exchanges, and a lost link ends with one message.

#include "RealDisplay.h"

using namespace display;

namespace {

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
    using RealDisplay::chooseFile;
    using RealDisplay::click;
    using RealDisplay::folder_;
    using RealDisplay::key;
    using RealDisplay::open;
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
