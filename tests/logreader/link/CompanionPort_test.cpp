// The companion's serial port: line settings, the read's polls and waits on the virtual clock,
// the drain before a write, the stream control and the byte trace DU.TXT.

#include <gmock/gmock.h>

#include <QFileInfo>

#include "logreader/link/CompanionLinkFixture.h"

using namespace companiontest;
using testing::ElementsAre;
using testing::StartsWith;

namespace {

class Port : public CompanionLink {
protected:
    // Command 0 needs no address, so these tests can ask for an answer without identifying the
    // transmitter first.
    Bytes poll() const { return hart.BuildRequest(0); }
    // Reads and tells how long the read took.
    std::int64_t timedRead(Bytes& got) {
        // The clock is virtual, so the difference is exactly what the read waited for. A read that
        // brings nothing still returns true with a count of 0; only a port that is not open makes
        // it fail.
        const std::int64_t start = clock.nowMs();
        Bytes buffer(255);
        std::size_t count = 0;
        EXPECT_TRUE(port.PortRead(buffer, count));
        buffer.resize(count);
        got = buffer;
        return clock.nowMs() - start;
    }
};

TEST_F(Port, OpensForTheModemOrTheUsbPortWithTheirLineSettings) {
    ASSERT_TRUE(port.OpenPort(false));
    port.ClosePort();
    ASSERT_TRUE(port.OpenPort(true));
    // The tap keeps the settings of each opening in order: first the modem's, then the USB port's.
    ASSERT_EQ(tap->configured.size(), 2u);
    const platform::SerialSettings& hartLine = tap->configured[0];
    EXPECT_EQ(hartLine.baud, 1200);
    EXPECT_EQ(hartLine.parity, 'O');
    EXPECT_EQ(hartLine.dataBits, 8);
    EXPECT_EQ(hartLine.stopBits10, 10);
    EXPECT_TRUE(hartLine.dtrOn);
    EXPECT_FALSE(hartLine.rtsOn);
    EXPECT_TRUE(hartLine.rtsToggle) << "RTS keyed only while sending";
    const platform::SerialSettings& usbLine = tap->configured[1];
    EXPECT_EQ(usbLine.baud, 115200);
    EXPECT_EQ(usbLine.parity, 'N');
    EXPECT_FALSE(usbLine.dtrOn);
    EXPECT_FALSE(usbLine.rtsOn);
    EXPECT_FALSE(usbLine.rtsToggle);
    EXPECT_TRUE(port.UseUsb);
}

TEST_F(Port, TracesOneExchangeAndTheOpenAndClose) {
    ASSERT_TRUE(port.OpenPort(false));
    port.PortWrite(poll());
    Bytes answer;
    timedRead(answer);
    port.ClosePort();
    Bytes buffer(255);
    // Starts at 1 so that the check below proves the failed read sets it to 0.
    std::size_t count = 1;
    EXPECT_FALSE(port.PortRead(buffer, count)) << "no port to read";
    EXPECT_EQ(count, 0u);
    port.ClosePort();  // not open: nothing to close, still traced

    const auto lines = traceLines();
    ASSERT_EQ(lines.size(), 6u);
    // The handle is written as eight hex digits; FFFFFFFF stands for no port.
    EXPECT_THAT(lines[0], testing::MatchesRegex("INIT: [0-9A-F]{8} "));
    EXPECT_NE(lines[0], "INIT: FFFFFFFF ");
    EXPECT_EQ(lines[1], "TX: FF FF FF FF FF 02 00 00 00 02 ");
    ASSERT_FALSE(answer.empty());
    std::string rx = "RX: ";
    for (std::uint8_t b : answer) rx += QString::asprintf("%02X ", b).toStdString();
    EXPECT_EQ(lines[2], rx);
    // Six characters are the length of "INIT: ", so what is left is the handle.
    EXPECT_EQ(lines[3], "RESTORE: " + lines[0].substr(6)) << "the handle INIT gave";
    EXPECT_EQ(lines[4], "RX: ") << "an empty read is traced too";
    EXPECT_EQ(lines[5], "RESTORE: FFFFFFFF ");
}

TEST_F(Port, AFailedOpenIsTracedWithTheInvalidHandle) {
    port.PortIndex = 199;  // COM200: no device
    EXPECT_FALSE(port.OpenPort(false));
    EXPECT_FALSE(port.isOpen());
    EXPECT_THAT(traceLines(), ElementsAre("INIT: FFFFFFFF "));
}

TEST_F(Port, WritesNoTraceWithDumpOff) {
    // The trace is replaced before the port opens, because opening already writes a line.
    port.setTrace(ByteTrace(folder.path(), false));
    ASSERT_TRUE(port.OpenPort(false));
    port.PortWrite(poll());
    Bytes answer;
    timedRead(answer);
    port.ClosePort();
    // Shows that the exchange itself took place, so the missing file is due to the switch.
    EXPECT_FALSE(answer.empty());
    EXPECT_FALSE(QFileInfo::exists(port.trace().path()));
}

// A byte takes 11 bits on the HART line: start, eight data, parity and stop. So 120 bytes need 120
// * 11 / 1200 s = 1100 ms, and 109 bytes 999 ms. Without the sleep, the polls of a long request
// would run out before the transmitter had even heard it all.
TEST_F(Port, ALongHartRequestSleepsItsWireTimeBeyondOneSecondFirst) {
    ASSERT_TRUE(port.OpenPort(false));
    // 120 bytes take 1100 ms at 1200 baud; the read's own empty polls cover 1000 of them.
    port.PortWrite(Bytes(120, 0x55));
    Bytes got;
    EXPECT_EQ(timedRead(got), 100 + 1000) << "100 ms asleep, then 100 empty polls";
    // The trace names the whole wire time, not the 100 ms slept.
    EXPECT_EQ(traceLines().at(2), "SLEEP: 1100");

    port.PortWrite(Bytes(109, 0x55));  // 999 ms on the wire: no sleep
    EXPECT_EQ(timedRead(got), 1000);
    port.ClosePort();
    ASSERT_TRUE(port.OpenPort(true));
    port.PortWrite(Bytes(120, 0x55));  // USB: no wait for the wire
    EXPECT_EQ(timedRead(got), 1000);
    const auto lines = traceLines();
    // Three requests were written, and only the first of them may leave a SLEEP line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("SLEEP"); }),
              1);
}

// The answer pauses for gapMs after its first part. The field whole tells whether the read must
// still get the rest, and readMs how long it must take.
struct GapCase {
    bool usb;
    int gapMs;
    bool whole;
    std::int64_t readMs;
};

class ReadEnd : public Port, public testing::WithParamInterface<GapCase> {};

// Empty polls last 10 ms, and the link sets how many in a row end a read once data has come: 3 on
// USB, 20 on HART. A 20 ms pause on USB is bridged, and the read ends 30 ms after the rest, at 50
// ms. A pause of 40 ms ends it at 30 ms with ten bytes.
TEST_P(ReadEnd, APauseInTheAnswerEndsTheReadOnlyWhenLongerThanTheLinkAllows) {
    const GapCase& c = GetParam();
    ASSERT_TRUE(port.OpenPort(c.usb));
    constexpr int kFirstPart = 10;
    sim.inject(sim::Fault::gap(c.gapMs, kFirstPart));
    port.PortWrite(poll());
    Bytes got;
    const std::int64_t ms = timedRead(got);
    // In order: preambles, start and address, command and count, two status bytes, the data and
    // the check byte, 24 in all.
    const std::size_t whole = 5 + 2 + 2 + 2 + 12 + 1;  // preambles to check byte of the identity
    EXPECT_EQ(got.size(), c.whole ? whole : std::size_t{kFirstPart});
    EXPECT_EQ(ms, c.readMs);
}

INSTANTIATE_TEST_SUITE_P(Companion, ReadEnd,
                         testing::Values(GapCase{true, 20, true, 20 + 30},      // 3 empty polls after data
                                         GapCase{true, 40, false, 30},          // the gap outlasts them
                                         GapCase{false, 190, true, 190 + 200},  // 20 after data on HART
                                         GapCase{false, 210, false, 200}));

TEST_F(Port, StrayBytesAreDrainedAndTracedBeforeTheNextRequest) {
    ASSERT_TRUE(port.OpenPort(false));
    // An empty read gives up after 1000 ms, so an answer that starts after 1500 ms misses it.
    sim.inject(0, sim::Fault::lateStart(1500));
    port.PortWrite(poll());
    Bytes got;
    timedRead(got);
    EXPECT_TRUE(got.empty()) << "the answer comes after the read gave up";
    // Brings the clock to 2000 ms, past the late start, so the old answer is waiting when the next
    // request is written.
    clock.advance(1000);
    sim.clearFaults();
    port.PortWrite(poll());
    timedRead(got);
    EXPECT_FALSE(got.empty()) << "the late answer no longer stands in the way";

    const auto lines = traceLines();
    ASSERT_EQ(lines.size(), 6u);
    // The drained bytes get a line of their own, ahead of the TX line: INIT, TX, an empty RX, DX,
    // TX, RX.
    EXPECT_THAT(lines[3], StartsWith("DX: FF FF FF FF FF 06 00 00 0E 00 00 FE "));
    EXPECT_THAT(lines[4], StartsWith("TX: "));
}

TEST_F(Port, StreamControlKeepsOrStopsTheUsbStreamUntraced) {
    ASSERT_TRUE(port.OpenPort(true));
    const std::int64_t start = clock.nowMs();
    port.SendKeepAlive(true);
    EXPECT_EQ(clock.nowMs() - start, 100) << "50 ms before and after";
    port.SendKeepAlive(false);
    // The two commands differ in their second byte only: D3 keeps the stream running, D4 stops it.
    EXPECT_THAT(tap->writes, ElementsAre(Bytes{0xD2, 0xD3}, Bytes{0xD2, 0xD4}));
    EXPECT_EQ(traceLines().size(), 1u) << "INIT alone";
}

}  // namespace
