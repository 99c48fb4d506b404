// The reads a polling window makes once before its first round are steps of that round: a Stop
// clicked while they run acts between two of them and the round never starts; and the digital
// I/O monitor on a transmitter that stopped answering closes at once.

#include "display/RealDisplay.h"

using namespace display;

namespace {

struct Start {
    const char* name;
    const char* menuEntry;  // of the diagnostics window
    const char* window;
    const char* start;
    const char* stop;
    // A request of the first round, which a Stop during the opening reads keeps from going out.
    const char* roundRequest;
};

void PrintTo(const Start& s, std::ostream* os) {
    *os << s.name;
}

class StopDuringOpeningReads : public RealDisplay, public testing::WithParamInterface<Start> {};

TEST_P(StopDuringOpeningReads, ActsWithinTwoSecondsAndNoRoundFollows) {
    const Start& s = GetParam();
    startConnected();
    if (HasFatalFailure()) return;
    click("frmAlku", "cmdDiagnostic");
    click("frmDiagnostics", s.menuEntry);
    const Ms started = click(s.window, s.start);
    ASSERT_TRUE(exchangesRun(started, 1)) << output();
    QThread::msleep(std::max<Ms>(0, started + 300 - Now()));
    const Ms clicked = click(s.window, s.stop);
    const QString acted = QString("enabled %1/%2").arg(s.window, s.start);
    std::optional<Event> e;
    ASSERT_TRUE(WaitFor([&] { return (e = event(acted, clicked)).has_value(); }, 20000)) << output();
    EXPECT_LE(e->at - clicked, 2000);
    QThread::msleep(1500);
    const std::vector<Request> sent = requests(started);
    EXPECT_GE(sent.size(), 1u);
    for (const Request& r : sent) EXPECT_NE(r.what, s.roundRequest) << "the first round ran";
    for (const Request& r : requests(e->at + 1))
        ADD_FAILURE() << "sent after the stop: " << r.what.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    OpeningReads, StopDuringOpeningReads,
    testing::Values(
        Start{"DeviceMonitor", "cmdMeasMonitor", "frmDevMonitor", "cmdStart", "cmdStop", "194"},
        Start{"TemperatureTrimMonitor", "cmdTempTrim", "frmTempSensorTrim", "cmdMittaa1", "cmdStop", "194"},
        Start{"DigitalInputMonitor", "cmdIOMon", "frmDigIOmonitor", "cmdReadIState", "cmdStop", "151 12:180"},
        Start{"RelayMonitor", "cmdIOMon", "frmDigIOmonitor", "cmdReadDO", "cmdStopDoRead", "151 12:181"}),
    [](const testing::TestParamInfo<Start>& info) { return std::string(info.param.name); });

// The transmitter stops answering under a running input monitor: once its link is lost, Stop
// and then Close act at once, and no box says relays may be forced that the window never forced.
TEST_F(RealDisplay, TheDigitalIOMonitorClosesAtOnceOnALostLink) {
    startConnected();
    if (HasFatalFailure()) return;
    click("frmAlku", "cmdDiagnostic");
    click("frmDiagnostics", "cmdIOMon");
    ASSERT_TRUE(WaitFor([&] { return find("frmDigIOmonitor", "cmdReadIState", true).has_value(); }, 20000))
        << output();
    const Ms frozen = Now();
    freezeTransmitter();
    click("frmDigIOmonitor", "cmdReadIState");
    // Three unanswered exchanges of three attempts each lose the link.
    QThread::msleep(12000);
    const Ms stopped = click("frmDigIOmonitor", "cmdStop");
    std::optional<Event> e;
    ASSERT_TRUE(WaitFor(
        [&] { return (e = event("enabled frmDigIOmonitor/cmdReadIState", stopped)).has_value(); }, 10000))
        << output();
    // Stop waits at most for the one exchange under way.
    EXPECT_LE(e->at - stopped, 4000);
    const Ms closed = click("frmDigIOmonitor", "cmdClose");
    ASSERT_TRUE(WaitFor([&] { return (e = event("hide frmDigIOmonitor", closed)).has_value(); }, 30000))
        << output();
    EXPECT_LE(e->at - closed, 2000);
    for (const Event& shown : events(frozen))
        EXPECT_FALSE(shown.text.startsWith("show QMessageBox")) << shown.text.toStdString();
}

}  // namespace
