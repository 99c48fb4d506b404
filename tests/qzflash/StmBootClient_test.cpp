// The boot-loader client against the simulator's boot loader in process, on the virtual clock:
// the reset sequences, the results for each kind of wrong answer, the address window, and the
// bytes that reach the flash.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <numeric>
#include <vector>

#include "platform/Clock.h"
#include "platform/serial/SerialDevice.h"
#include "qzflash/QzFlash.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"

namespace {

using testing::ElementsAre;

constexpr int kPort = 5;
constexpr std::uint32_t kBase = 0x08000000;

// The calls of the progress callback: kind, amount left, total.
std::vector<std::array<int, 3>> progressCalls;
// The callback gets no context pointer, so the calls go into a file-level list that the fixture
// empties for each test.
int RecordProgress(int kind, int remaining, int total, int zero) {
    EXPECT_EQ(zero, 0);
    progressCalls.push_back({kind, remaining, total});
    return 1;
}

class BootClient : public testing::Test {
protected:
    BootClient() {
        sim.setStmBootMode(sim::StmBootMode::ResetLines);
        ports.registerPort(kPort, sim::InProcessSerial::factory(sim, clock));
        // The client is a set of free functions working through these services, so each test hands
        // over its own ports and clock before the first call.
        qzflash::UseServices(ports, clock);
        progressCalls.clear();
    }
    // Runs while ports, clock and sim still exist, since members are destroyed after this body.
    ~BootClient() override {
        QzFlashDllDisconnect();  // no port stays open for the next test
    }
    // Leaves out the configure entry and other events, so the order of the control-line steps can
    // be compared as a whole.
    std::vector<std::string> lineEvents() const {
        std::vector<std::string> lines;
        for (const std::string& e : sim.portLog().events)
            if (e.starts_with("dtr") || e.starts_with("rts") || e == "open" || e == "close")
                lines.push_back(e);
        return lines;
    }
    // Points into the simulator's flash itself: kBase is index 0, kBase + 0x400 is index 1024. The
    // address must lie within the flash.
    std::uint8_t* flash(std::uint32_t address) { return sim.stmBoot().flash().data() + (address - kBase); }

    sim::Simulator sim;
    platform::VirtualClock clock;
    platform::SerialPorts ports;
};

TEST_F(BootClient, ConnectResetsIntoTheBootLoaderAndDisconnectResetsOut) {
    ASSERT_EQ(QzFlashDllConnect(kPort), 0);
    EXPECT_TRUE(sim.inStmBoot());
    EXPECT_THAT(sim.stmBoot().log, ElementsAre("sync", "get", "version", "id"));
    EXPECT_THAT(sim.portLog().events, testing::Contains("configure baud=115200 parity=E data=8 stop=1"));
    EXPECT_GE(clock.nowMs(), 3000);
    const std::int64_t connected = clock.nowMs();
    ASSERT_EQ(QzFlashDllDisconnect(), 0);
    EXPECT_FALSE(sim.inStmBoot());
    EXPECT_GE(clock.nowMs() - connected, 3000);
    EXPECT_THAT(lineEvents(),
                ElementsAre("open", "dtr 1", "rts 1", "dtr 0", "dtr 1", "rts 0", "dtr 0", "close"));
    EXPECT_EQ(QzFlashDllDisconnect(), -1);  // none open
}

TEST_F(BootClient, NoSuchPortFailsAtOnce) {
    EXPECT_EQ(QzFlashDllConnect(250), -1);  // maps to no device
    // Not even the reset wait has run.
    EXPECT_EQ(clock.nowMs(), 0);
}

struct AnswerCase {
    const char* what;
    sim::StmBootFaults faults;
    std::int32_t result;
};

// Each case gets a fresh fixture, so a fault set in one cannot reach the next.
class ConnectAnswers : public BootClient, public testing::WithParamInterface<AnswerCase> {};

TEST_P(ConnectAnswers, WrongAnswersGiveTheirResultAndCloseThePort) {
    sim.stmBoot().faults = GetParam().faults;
    EXPECT_EQ(QzFlashDllConnect(kPort), GetParam().result) << GetParam().what;
    // The counts are equal only if the failed connect closed what it opened.
    EXPECT_EQ(sim.portLog().count("open"), sim.portLog().count("close"));
    // The port is free again: a retry with a boot loader that answers connects.
    sim.stmBoot().faults = {};
    EXPECT_EQ(QzFlashDllConnect(kPort), 0);
}

sim::StmBootFaults Sync(sim::StmBootFaults::Sync s) {
    sim::StmBootFaults f;
    f.sync = s;
    return f;
}
sim::StmBootFaults LoneAck() {
    sim::StmBootFaults f;
    f.loneAckToGetVersion = true;
    return f;
}

INSTANTIATE_TEST_SUITE_P(QzFlash, ConnectAnswers,
                         testing::Values(AnswerCase{"silence", Sync(sim::StmBootFaults::Sync::Silent), 254},
                                         AnswerCase{"NACK", Sync(sim::StmBootFaults::Sync::Nack), 246},
                                         AnswerCase{"two bytes", Sync(sim::StmBootFaults::Sync::TwoBytes),
                                                    251},
                                         AnswerCase{"lone ACK to Get Version", LoneAck(), 251}));

TEST_F(BootClient, SilenceWaitsAThousandPauses) {
    sim.stmBoot().faults.sync = sim::StmBootFaults::Sync::Silent;
    ASSERT_EQ(QzFlashDllConnect(kPort), 254);
    // The reset wait, the start-up drain and the sync's own wait, each of 1000 pauses of 1 ms.
    EXPECT_EQ(clock.nowMs(), 3000 + 1000 + 1000);
}

TEST_F(BootClient, ConnectWhileConnectedStartsAgain) {
    ASSERT_EQ(QzFlashDllConnect(kPort), 0);
    ASSERT_EQ(QzFlashDllConnect(kPort), 0);
    EXPECT_EQ(sim.portLog().count("open"), 2);
    // The one close is the first port, given up by the second connect; the second port stays open
    // until the fixture's destructor.
    EXPECT_EQ(sim.portLog().count("close"), 1);
}

TEST_F(BootClient, WriteThenReadCarriesEveryByteAndReportsProgress) {
    ASSERT_EQ(QzFlashDllConnect(kPort), 0);
    std::vector<std::uint8_t> data(1024);
    // The values wrap as bytes: data[248] is 255 and data[249] is 0.
    std::iota(data.begin(), data.end(), std::uint8_t(7));
    ASSERT_EQ(QzFlashDllWrite(kBase + 0x400, 1024, data.data(), RecordProgress), 0);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), flash(kBase + 0x400)));
    // The write covers offsets 0x400 to 0x7FF; the bytes on either side must still read as erased.
    EXPECT_EQ(*flash(kBase + 0x3FF), 0xFF);
    EXPECT_EQ(*flash(kBase + 0x800), 0xFF);

    std::vector<std::uint8_t> back(1024);
    ASSERT_EQ(QzFlashDllRead(kBase + 0x400, 1024, back.data(), RecordProgress), 0);
    EXPECT_EQ(back, data);
    using P = std::array<int, 3>;
    // 1024 bytes go in four blocks of 256. Each call comes before its block with the amount still
    // to do, so the last one says 256 and none says 0; kind 1 is a write, kind 2 a read.
    EXPECT_THAT(progressCalls,
                ElementsAre(P{1, 1024, 1024}, P{1, 768, 1024}, P{1, 512, 1024}, P{1, 256, 1024},
                            P{2, 1024, 1024}, P{2, 768, 1024}, P{2, 512, 1024}, P{2, 256, 1024}));
}

TEST_F(BootClient, EraseClearsBankOne) {
    ASSERT_EQ(QzFlashDllConnect(kPort), 0);
    // All 512 KiB start as zeros, so a 0xFF afterwards comes from the erase; the two bytes checked
    // are the first and the last of the first 256 KiB.
    std::fill_n(flash(kBase), 0x80000, 0x00);
    ASSERT_EQ(QzFlashDllErase(), 0);
    EXPECT_EQ(sim.stmBoot().log.back(), "erase bank1");
    EXPECT_EQ(*flash(kBase), 0xFF);
    EXPECT_EQ(*flash(kBase + 0x3FFFF), 0xFF);
    sim.stmBoot().faults.nackErase = true;
    EXPECT_EQ(QzFlashDllErase(), -10);
}

TEST_F(BootClient, AccessesOutsideTheWindowAreRefusedBeforeAnythingIsSent) {
    ASSERT_EQ(QzFlashDllConnect(kPort), 0);
    std::vector<std::uint8_t> buffer(0x40000);
    struct Case {
        std::uint32_t start, length;
        std::int32_t result;
    };
    // The range must end by 0x08040000: 0x0803FF00 + 256 ends right there and passes, + 512 goes
    // past it. A start at 0x80 or a length of 100 does not fit the 256-byte blocks. 0x08000100 +
    // 0xFFFFFF00 wraps to 0x08000000 in 32 bits, which a plain check of the end would accept. A
    // length of 0 does not excuse a start outside the window.
    const Case cases[] = {
        {0x08000100, 256, 0},  {0x0803FF00, 256, 0},  {0x08000080, 256, -9},        {0x08000000, 100, -9},
        {0x0803FF00, 512, -9}, {0x07FFFF00, 256, -9}, {0x08000100, 0xFFFFFF00, -9},  // the sum wraps
        {0x09000000, 0, -9},
    };
    for (const Case& c : cases) {
        // A refused call must leave the boot loader's command log as it was, for the read and the
        // write alike.
        const std::size_t before = sim.stmBoot().log.size();
        EXPECT_EQ(QzFlashDllRead(c.start, c.length, buffer.data(), nullptr), c.result) << std::hex << c.start;
        EXPECT_EQ(QzFlashDllWrite(c.start, c.length, buffer.data(), nullptr), c.result)
            << std::hex << c.start;
        if (c.result != 0) {
            EXPECT_EQ(sim.stmBoot().log.size(), before);
        }
    }
    EXPECT_EQ(QzFlashDllRead(kBase, 256, nullptr, nullptr), -9);
    EXPECT_EQ(QzFlashDllWrite(kBase, 256, nullptr, nullptr), -9);
}

TEST_F(BootClient, SilenceInTheMiddleOfAReadEndsIt) {
    ASSERT_EQ(QzFlashDllConnect(kPort), 0);
    sim.stmBoot().faults.silentRead = 1;
    std::vector<std::uint8_t> buffer(1024);
    progressCalls.clear();
    EXPECT_EQ(QzFlashDllRead(kBase, 1024, buffer.data(), RecordProgress), -10);
    // The first block arrived and the second was announced before the silence; the last two are
    // not tried.
    EXPECT_EQ(progressCalls.size(), 2u);
}

TEST_F(BootClient, WithoutAPortEveryAnswerIsMissing) {
    std::vector<std::uint8_t> buffer(256);
    EXPECT_EQ(QzFlashDllErase(), -10);
    // The arguments are valid here, so -10 comes from the missing port and not from the window
    // check, which gives -9.
    EXPECT_EQ(QzFlashDllRead(kBase, 256, buffer.data(), nullptr), -10);
    EXPECT_EQ(QzFlashDllWrite(kBase, 256, buffer.data(), nullptr), -10);
    EXPECT_EQ(clock.nowMs(), 0);
}

}  // namespace
