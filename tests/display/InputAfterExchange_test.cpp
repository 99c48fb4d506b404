// Input made while an exchange runs waits for the exchange, and then acts at once: after the last
// exchange of a step, with nothing more coming from the display (no mouse move, no repaint), and
// ahead of a box that the step opens next. The transmitter holds the exchange: silent through
// its three attempts, or answering late.

#include "RealDisplay.h"

using namespace display;

namespace {

class InputAfterExchange;

struct Held {
    const char* name;
    // nk-sim's profile and fault script: which requests go unanswered or are answered late.
    const char* profile;
    const char* faults;
    // Opens the window and clicks what leads to the exchange; the time of that click.
    std::function<Ms(InputAfterExchange&)> start;
    // The held exchange: its requests (the n-th such request after the start is its first), how
    // many (one an attempt), and when it ends after the last: the time that the read waits (its
    // total limit, or the late answer with the read's tail after it) and the pause after it.
    const char* exchange;
    int nth;
    int attempts;
    Ms waits;
    Ms endsAfter;
    // The input made while it runs, a quarter of a second into it.
    std::function<void(InputAfterExchange&)> input;
    // What shows that the input acted: a window event, or "request WHAT" for the first request
    // that starts with WHAT.
    const char* acted;
};

void PrintTo(const Held& h, std::ostream* os) {
    *os << h.name;
}

class InputAfterExchange : public RealDisplay, public testing::WithParamInterface<Held> {
public:
    using RealDisplay::click;
    using RealDisplay::event;
    using RealDisplay::find;
    using RealDisplay::frameClose;
    using RealDisplay::key;
    using RealDisplay::open;
    using RealDisplay::ready;
    using RealDisplay::settle;

    // An entry of the window's menu bar, which stays outside the window's scroll area.
    void clickMenuBar(const char* window, const char* entry) {
        ready(window, entry);
        if (const std::optional<Control> c = find(window, entry, true)) clickAt(c->rect.center());
    }
    // A check box without a caption, which takes clicks on its box only.
    void tick(const char* window, const char* box) {
        ready(window, box);
        if (const std::optional<Control> c = find(window, box, true)) {
            const QRect r = scrolledIntoSight(window, box, *c).rect;
            clickAt(QPoint(r.x() + 7, r.center().y()));
        }
    }
    void clickAt(QPoint at) {
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    std::optional<Ms> actedAt(const QString& acted, Ms since) const {
        if (acted.startsWith("request ")) {
            for (const Request& r : requests(since))
                if (r.what.startsWith(acted.mid(8))) return r.at;
            return std::nullopt;
        }
        const std::optional<Event> e = event(acted, since);
        return e ? std::optional(e->at) : std::nullopt;
    }
};

}  // namespace

TEST_P(InputAfterExchange, ActsWithinHalfASecondOfTheExchangesEnd) {
    const Held& h = GetParam();
    const QString faults = folder_.path() + "/faults.txt";
    {
        QFile f(faults);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(h.faults);
    }
    startConnected({"--profile", h.profile, "--faults", faults.toStdString()});
    if (HasFatalFailure()) return;
    const Ms started = h.start(*this);
    if (HasFatalFailure()) return;
    // The held exchange's attempts.
    std::vector<Request> held;
    const auto attempts = [&] {
        held.clear();
        int n = 0;
        for (const Request& r : requests(started))
            if (r.what == h.exchange && ++n >= h.nth) held.push_back(r);
        return int(held.size());
    };
    ASSERT_TRUE(WaitFor([&] { return attempts() >= 1; }, 30000)) << h.exchange << " never sent\n"
                                                                 << story(started) << output();
    QThread::msleep(std::uint64_t(std::max<Ms>(0, held.front().at + 250 - Now())));
    const Ms input = Now();
    h.input(*this);
    ASSERT_LT(Now(), held.front().at + h.waits) << "the input came after the first attempt";
    std::optional<Ms> acted;
    ASSERT_TRUE(WaitFor([&] { return (acted = actedAt(h.acted, held.front().at + 1)).has_value(); }, 15000))
        << h.acted << " never came\n"
        << story(started) << output();
    ASSERT_GE(attempts(), h.attempts) << story(started);
    // It waited for the exchange, and acted within half a second of its end.
    const Ms last = held[std::size_t(h.attempts - 1)].at;
    EXPECT_GE(*acted - last, h.waits) << story(started);
    EXPECT_LE(*acted - (last + h.endsAfter), 500) << story(started);
    // No box took the input's place.
    QThread::msleep(1000);
    for (const Event& e : events(input))
        EXPECT_FALSE(e.text.startsWith("show QMessageBox")) << e.text.toStdString() << "\n" << story(started);
    ASSERT_EQ(program_.state(), QProcess::Running) << output();
}

namespace {

// The digital I/O monitor in its relay test mode, the first relay set on: the window re-reads
// the relays a second later, the exchange that the input meets.
Ms RelaySet(InputAfterExchange& t) {
    t.open("cmdDiagnostic", "frmDiagnostics", "cmdIOMon");
    t.click("frmDigIOmonitor", "cmdStartDOTest");
    t.click("QMessageBox", "OK");
    t.ready("frmDigIOmonitor", "Option1DO1Set(1)");
    t.settle();
    return t.click("frmDigIOmonitor", "Option1DO1Set(1)");
}

// The arrow key that moves from the relay's "on" choice, which has the focus, to its "off" choice:
// a key the window takes, as it sets the relay again.
void ArrowToOff(InputAfterExchange& t) {
    const std::optional<Control> on = t.find("frmDigIOmonitor", "Option1DO1Set(1)");
    const std::optional<Control> off = t.find("frmDigIOmonitor", "Option1DO1Set(0)");
    ASSERT_TRUE(on && off);
    t.key(off->rect.x() < on->rect.x() ? "Left" : "Up");
}

// The recipe window's calibration with the transmitter's one stored lab sample: the start, then
// two seconds later the fetch of the result, the exchange that the input meets. The result box
// would follow it. The sample view needs a recipe with a point table, downloaded first: the
// window offers the view as it opens.
Ms SampleCalibration(InputAfterExchange& t) {
    t.open("cmdConfiguration", "frmTrbdConf", "cmdRange1Loop");
    t.ready("frmUserfunc", "cmdRead");
    t.settle();
    t.click("frmUserfunc", "cmbCalMode");
    t.key("Home");
    t.key("Down");
    t.key("Down");
    t.key("Return");
    t.settle();
    const Ms download = t.click("frmUserfunc", "cmdWriteTr");
    EXPECT_TRUE(WaitFor([&] { return t.event("hide frmWait", download).has_value(); }, 60000));
    t.settle();
    t.click("frmUserfunc", "cmdClose");
    t.open("cmdConfiguration", "frmTrbdConf", "cmdRange1Loop");
    t.ready("frmUserfunc", "cmdRead");
    t.settle();
    t.clickMenuBar("frmUserfunc", "mnuViewAndEditSamples");
    t.ready("frmUserfunc", "chkRecipeCalSample(0)");
    t.settle();
    t.tick("frmUserfunc", "chkRecipeCalSample(0)");
    // The list is editable: the arrow key takes its first entry, the stored sample.
    t.click("frmUserfunc", "cmbRecipeCalSample(0)");
    t.key("Down");
    t.click("frmUserfunc", "cmdCalibrateRecipeWithSamples");
    return t.click("QMessageBox", "Yes");
}

}  // namespace

// The relays' re-read meets a silent transmitter: the relays shown stay as they were, so nothing
// is repainted after the exchange either.
constexpr const char* kSilentReRead = "silent cmd=151 mem=12:181 from=3\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, InputAfterExchange,
    testing::Values(Held{"ItsCloseDuringTheRelaysReRead", "nk", kSilentReRead, RelaySet, "151 12:181", 1, 3,
                         800, 1100, [](InputAfterExchange& t) { t.click("frmDigIOmonitor", "cmdClose"); },
                         "request 150"},
                    Held{"FrameCloseDuringTheRelaysReRead", "nk", kSilentReRead, RelaySet, "151 12:181", 1, 3,
                         800, 1100, [](InputAfterExchange& t) { t.frameClose("frmDigIOmonitor"); },
                         "request 150"},
                    Held{"KeyDuringTheRelaysReRead", "nk", kSilentReRead, RelaySet, "151 12:181", 1, 3, 800,
                         1100, ArrowToOff, "request 150"},
                    // The window's Close is off while the sample view shows: the frame closes it. The sample
                    // view belongs to a consistency transmitter.
                    Held{"FrameCloseDuringTheCalibrationFetch", "nq", "late-start 700 cmd=207 nth=2\n",
                         SampleCalibration, "207", 2, 1, 700, 1300,
                         [](InputAfterExchange& t) { t.frameClose("frmUserfunc"); }, "hide frmUserfunc"}),
    [](const testing::TestParamInfo<Held>& info) { return std::string(info.param.name); });
