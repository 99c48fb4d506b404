// Windows closed while their own code waits, on a real display under the sanitizers: by the
// window frame (WM_DELETE_WINDOW) or their own Close, in a pause of a handler or in the second
// before a timer step. The program lives on, sends nothing more for the closed window than
// its closing itself sends, and ends with 0 through Exit.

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
    // Empty: the frame's close; otherwise the window's control that closes it.
    const char* close;
    // Closing sends the request that came before the wait again (the relays' return to normal).
    bool closeSendsBefore = false;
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
};

TEST_P(CloseDuringWait, TheProgramLivesSendsNothingMoreAndEndsWithZero) {
    const Wait& w = GetParam();
    startConnected();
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
    const Ms closed = *w.close ? click(w.window, w.close) : frameClose(w.window);
    std::optional<Event> hidden;
    ASSERT_TRUE(
        WaitFor([&] { return (hidden = event(QString("hide ") + w.window, closed)).has_value(); }, 10000))
        << "not closed\n"
        << story(started) << output();
    // Past the wait's end, and a second more.
    QThread::msleep(std::uint64_t(w.wait + 1000));
    ASSERT_EQ(program_.state(), QProcess::Running) << output();
    std::vector<Request> after = requests(closed);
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

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Waits, CloseDuringWait,
    testing::Values(
        // The pause after each range value written.
        Wait{"RecipeRangeWriteByFrame", Recipe(0), "frmUserfunc", "cmdWriteRange", "150", 1000, ""},
        Wait{"RecipeRangeWriteByItsClose", Recipe(0), "frmUserfunc", "cmdWriteRange", "150", 1000,
             "cmdClose"},
        // The two seconds after a download wrote the recipe's name.
        Wait{"RecipeDownloadByFrame", Recipe(2), "frmUserfunc", "cmdWriteTr", "150", 2000, ""},
        // The second between a relay's new state and its re-read, a timer step.
        Wait{"RelayReReadByItsClose", RelayTest, "frmDigIOmonitor", "Option1DO1Set(1)", "150", 1000,
             "cmdClose", true},
        Wait{"RelayReReadByFrame", RelayTest, "frmDigIOmonitor", "Option1DO1Set(1)", "150", 1000, "", true}),
    [](const testing::TestParamInfo<Wait>& info) { return std::string(info.param.name); });
