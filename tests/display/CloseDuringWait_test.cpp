// Windows closed while their own code waits, on a real display under the sanitizers: by the
// window frame (WM_DELETE_WINDOW), their own Close or menu Exit, or the start window's Cancel, in a
// pause of a handler or in the second before a timer step. The program lives on and ends with 0
// through Exit. A window that was not writing goes at once and nothing more is sent for it than
// its closing itself sends; one whose writes were under way stays, with a word, until the writes
// have ended, and goes then.

#include "RealDisplay.h"

using namespace display;

namespace {

struct Wait {
    const char* name;
    // Opens the window, then the click that starts the handler or step that waits.
    std::function<void(RealDisplay&)> open;
    const char* window;
    const char* start;
    // The request that comes right before the wait, and the wait's length in ms.
    const char* before;
    Ms wait;
    // Empty: the frame's close; otherwise the control that closes it ("mnuExit": the menu's
    // last entry, Exit).
    const char* close = "";
    // Closing sends the request that came before the wait again (the relays' return to normal).
    bool closeSendsBefore = false;
    // The window of the control that closes it, when not the window itself.
    const char* closeWindow = nullptr;
    // A write sequence: at least this many requests go out after the close, before the window
    // goes; 0 for other work, which ends at the close.
    int writesAfter = 0;
    // Where the word that the close waits for the writes shows: window and control.
    const char* wordWindow = "frmWait";
    const char* wordControl = "lblCloseNote";
    const char* word = "The window closes when the writes end.";
    // nk-sim's fault script.
    const char* faults = nullptr;
};

void PrintTo(const Wait& wait, std::ostream* os) {
    *os << wait.name;
}

}  // namespace

class CloseDuringWait : public RealDisplay, public testing::WithParamInterface<Wait> {
public:
    using RealDisplay::click;
    using RealDisplay::key;
    using RealDisplay::open;
    using RealDisplay::ready;
    using RealDisplay::settle;

    // Brings `window` over the others, as the user would by clicking what shows of it (there is no
    // window manager to do it).
    void bringToFront(const QString& window) {
        const std::optional<Control> top = find(window, QString());
        ASSERT_TRUE(top.has_value()) << window.toStdString() << " not shown";
        QString title = top->text;
        title.replace(QRegularExpression(R"(([.\[\](){}*+?|^$\\]))"), R"(\\\1)");
        xdotool({"search", "--onlyvisible", "--name", "^" + title + "$", "windowraise"});
        QThread::msleep(200);
    }

    // Closes the window as the case says: the time just before.
    Ms close(const Wait& w) {
        const char* window = w.closeWindow ? w.closeWindow : w.window;
        if (!*w.close) return frameClose(window);
        if (w.closeWindow) bringToFront(window);
        if (QString(w.close) != "mnuExit") return click(window, w.close);
        // The menu bar's first menu, then its last entry by the keyboard.
        const std::optional<Control> bar = find(window, "menuBar", true);
        EXPECT_TRUE(bar.has_value()) << window << " has no menu bar";
        if (!bar) return Now();
        const QPoint at(bar->rect.left() + 15, bar->rect.center().y());
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        QThread::msleep(300);
        const Ms before = Now();
        key("Up");
        key("Return");
        return before;
    }
};

TEST_P(CloseDuringWait, TheProgramLivesSendsNothingMoreAndEndsWithZero) {
    const Wait& w = GetParam();
    std::vector<std::string> simOptions;
    if (w.faults) {
        const QString script = folder_.path() + "/faults.txt";
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(w.faults);
        f.close();
        simOptions = {"--faults", script.toStdString()};
    }
    startConnected(simOptions);
    if (HasFatalFailure()) return;
    w.open(*this);
    if (HasFatalFailure()) return;
    const Ms started = click(w.window, w.start);
    std::optional<Request> before;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const Request& r : requests(started))
                if (!before && r.what.startsWith(w.before)) before = r;
            return before.has_value();
        },
        30000))
        << w.before << " never sent\n"
        << story(started) << output();
    // Into the wait, well before its end.
    QThread::msleep(std::uint64_t(w.wait / 3));
    const Ms closed = close(w);
    if (w.writesAfter > 0) {
        // The window stays and a word says why, until its writes have ended.
        ASSERT_TRUE(WaitFor(
            [&] {
                const std::optional<Control> word = find(w.wordWindow, w.wordControl);
                return word && word->text == w.word;
            },
            5000))
            << "no word that the close waits for the writes\n"
            << story(started) << output();
    }
    std::optional<Event> hidden;
    ASSERT_TRUE(WaitFor([&] { return (hidden = event(QString("hide ") + w.window, closed)).has_value(); },
                        w.writesAfter > 0 ? 60000 : 10000))
        << "not closed\n"
        << story(started) << output();
    // Past the wait's end, and a second more.
    QThread::msleep(std::uint64_t(w.wait + 1000));
    ASSERT_EQ(program_.state(), QProcess::Running) << output();
    if (w.writesAfter > 0) {
        const std::vector<Request> writes = requests(closed);
        const auto beforeHide =
            std::count_if(writes.begin(), writes.end(), [&](const Request& r) { return r.at <= hidden->at; });
        EXPECT_GE(beforeHide, w.writesAfter) << "the close cut the writes\n" << story(started);
        // The busy window went with the window's work.
        EXPECT_FALSE(find("frmWait", QString()).has_value()) << story(started);
    }
    std::vector<Request> after = requests(w.writesAfter > 0 ? hidden->at + 1 : closed);
    std::erase_if(after, [&](const Request& r) {
        return w.closeSendsBefore && r.at <= hidden->at && r.what == before->what;
    });
    EXPECT_TRUE(after.empty()) << after.size() << " requests after the close, the first: "
                               << after.front().what.toStdString();

    click("frmAlku", "cmbExit");
    ASSERT_TRUE(program_.waitForFinished(30000)) << output();
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit) << output();
    EXPECT_EQ(program_.exitCode(), 0) << output();
}

namespace {

// The recipe window of the first loop in calculation mode `mode` (0 linear, 2 point table), its
// recipe read from the transmitter.
std::function<void(RealDisplay&)> Recipe(int mode) {
    return [mode](RealDisplay& t) {
        auto& c = static_cast<CloseDuringWait&>(t);
        c.open("cmdConfiguration", "frmTrbdConf", "cmdRange1Loop");
        c.ready("frmUserfunc", "cmbCalMode");
        c.click("frmUserfunc", "cmbCalMode");
        c.key("Home");
        for (int i = 0; i < mode; ++i) c.key("Down");
        c.key("Return");
        c.settle();
        c.click("frmUserfunc", "cmdRead");
        c.settle();
    };
}

// The digital I/O monitor in its relay test mode.
void RelayTest(RealDisplay& t) {
    auto& c = static_cast<CloseDuringWait&>(t);
    c.open("cmdDiagnostic", "frmDiagnostics", "cmdIOMon");
    c.click("frmDigIOmonitor", "cmdStartDOTest");
    c.click("QMessageBox", "OK");
    c.ready("frmDigIOmonitor", "Option1DO1Set(1)");
}

// The basic configuration window.
void BasicConfiguration(RealDisplay& t) {
    auto& c = static_cast<CloseDuringWait&>(t);
    c.open("cmdConfiguration", "frmTrbdConf", "cmdProcessConf");
    c.ready("frmUniConfig", "cmdSend1");
    c.settle();
}

// A write sequence's wait: the close waits for the writes' end.
Wait Writes(Wait w, int writesAfter) {
    w.writesAfter = writesAfter;
    return w;
}

// The start window's Cancel: its status line says what it waits for.
Wait ByStartCancel(Wait w) {
    w.close = "cmdCancel";
    w.closeWindow = "frmAlku";
    w.wordWindow = "frmAlku";
    w.wordControl = "txtState";
    w.word = "Waiting for the writes into the transmitter to end...";
    return w;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Waits, CloseDuringWait,
    testing::Values(
        // The pause after each range value written: the upper range value, the offset and the
        // gain follow.
        Writes({"RecipeRangeWriteByFrame", Recipe(0), "frmUserfunc", "cmdWriteRange", "150", 1000, ""}, 3),
        Writes({"RecipeRangeWriteByItsClose", Recipe(0), "frmUserfunc", "cmdWriteRange", "150", 1000,
                "cmdClose"},
               3),
        // The two seconds after a download wrote the recipe's name: the offset, the gain, the
        // transfer function, the point count and the points follow.
        Writes({"RecipeDownloadByFrame", Recipe(2), "frmUserfunc", "cmdWriteTr", "150", 2000, ""}, 5),
        Writes({"RecipeDownloadByMenuExit", Recipe(2), "frmUserfunc", "cmdWriteTr", "150", 2000, "mnuExit"},
               5),
        Writes(ByStartCancel({"RecipeDownloadByStartCancel", Recipe(2), "frmUserfunc", "cmdWriteTr", "150",
                              2000}),
               5),
        // The second after the transmitter refused the damping of write-all: the damping
        // again, the tag and the message follow.
        Writes(ByStartCancel({.name = "BasicWriteAllByStartCancel",
                              .open = BasicConfiguration,
                              .window = "frmUniConfig",
                              .start = "cmdSend1",
                              .before = "34",
                              .wait = 1000,
                              .faults = "response-code 3 cmd=34 nth=1\n"}),
               3),
        // The second between a relay's new state and its re-read, a timer step.
        Wait{"RelayReReadByItsClose", RelayTest, "frmDigIOmonitor", "Option1DO1Set(1)", "150", 1000,
             "cmdClose", true},
        Wait{"RelayReReadByFrame", RelayTest, "frmDigIOmonitor", "Option1DO1Set(1)", "150", 1000, "", true}),
    [](const testing::TestParamInfo<Wait>& info) { return std::string(info.param.name); });

// The program's Exit during a download's pause ends the program at once, as at any wait, but
// first a box says what the download leaves unwritten; nothing more is sent after the click.
TEST_F(CloseDuringWait, ExitDuringADownloadSaysWhatItLeavesUnwrittenAndEnds) {
    startConnected();
    if (HasFatalFailure()) return;
    Recipe(2)(*this);
    if (HasFatalFailure()) return;
    const Ms started = click("frmUserfunc", "cmdWriteTr");
    ASSERT_TRUE(exchangesRun(started, 1, "150 3:944")) << "no name written\n" << story(started) << output();
    QThread::msleep(600);
    bringToFront("frmAlku");
    const Ms clicked = click("frmAlku", "cmbExit");
    std::optional<Event> box;
    ASSERT_TRUE(WaitFor([&] { return (box = event("show QMessageBox", clicked)).has_value(); }, 5000))
        << "no box\n"
        << story(started) << output();
    EXPECT_TRUE(box->text.contains("Not written: the rest of the recipe download"))
        << box->text.toStdString();
    click("QMessageBox", "OK");
    ASSERT_TRUE(program_.waitForFinished(20000)) << output();
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit) << output();
    EXPECT_EQ(program_.exitCode(), 0) << output();
    const std::vector<Request> after = requests(clicked);
    EXPECT_TRUE(after.empty()) << after.size()
                               << " requests after Exit, the first: " << after.front().what.toStdString();
}
