#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <span>
#include <thread>
#include <vector>

#include "platform/serial/TermiosSerialDevice.h"
#include "support/PseudoTerminal.h"

using platform::ReadTimeouts;
using platform::SerialLine;
using platform::SerialSettings;
using platform::TermiosSerialDevice;
using testkit::PseudoTerminal;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first) {
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

class TermiosSerialPty : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.isOpen()) << "no pseudo-terminal: errno " << pty.error();
        ASSERT_EQ(port.open(), 0);
        SerialSettings modem;
        ASSERT_TRUE(platform::ParseCommSettings("baud=1200 parity=O data=8 stop=1", modem));
        // A pseudo-terminal drops the parity bit; the device must not call that a failure.
        ASSERT_EQ(port.configure(modem), 0);
    }

    PseudoTerminal pty;
    TermiosSerialDevice port{pty.slavePath()};
};

}  // namespace

TEST_F(TermiosSerialPty, SilentPeerEndsReadOnTotalTimeout) {
    EXPECT_TRUE(port.isPseudoTerminal());
    std::vector<std::uint8_t> buffer(255, 0xAA);
    std::size_t got = 99;
    const auto start = Clock::now();
    EXPECT_EQ(port.read(buffer, got, ReadTimeouts{300, 800}), 0);
    const auto elapsed = MsSince(start);
    EXPECT_EQ(got, 0u);
    EXPECT_GE(elapsed, 800);
    EXPECT_LT(elapsed, 1500);
}

TEST_F(TermiosSerialPty, GapAfterBytesEndsReadOnIntervalTimeout) {
    ASSERT_TRUE(pty.write(Bytes(10, 1)));
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        pty.write(Bytes(5, 11));
    });
    std::vector<std::uint8_t> buffer(255, 0);
    std::size_t got = 0;
    const auto start = Clock::now();
    const int result = port.read(buffer, got, ReadTimeouts{300, 800});
    const auto elapsed = MsSince(start);
    late.join();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(got, 10u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 10), Bytes(10, 1));
    EXPECT_GE(elapsed, 300);

    // The late bytes wait for the next read, which stops as soon as its buffer is full.
    std::vector<std::uint8_t> rest(5, 0);
    EXPECT_EQ(port.read(rest, got, ReadTimeouts{300, 800}), 0);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(rest, Bytes(5, 11));
}

// An answer at the modem's pace costs a few wake-ups, and the read still ends 300 ms after its
// last byte.
TEST_F(TermiosSerialPty, AnAnswerAtLinePaceIsReadInFewWakeUps) {
    const auto answer = Bytes(40, 1);
    Clock::time_point lastByte;
    std::thread far([&] {
        // Each byte at its time from the first (11 bits at 1200 baud), so that a busy machine
        // delays a byte without slowing the whole answer down.
        const auto first = Clock::now();
        for (std::size_t i = 0; i < answer.size(); ++i) {
            std::this_thread::sleep_until(first + i * std::chrono::microseconds(9167));
            pty.write(std::span(answer).subspan(i, 1));
            lastByte = Clock::now();
        }
    });
    std::vector<std::uint8_t> buffer(255, 0);
    std::size_t got = 0;
    const int result = port.read(buffer, got, ReadTimeouts{300, 800});
    const auto ended = Clock::now();
    far.join();
    EXPECT_EQ(result, 0);
    ASSERT_EQ(got, answer.size());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 40), answer);
    const auto afterLast = std::chrono::duration_cast<std::chrono::milliseconds>(ended - lastByte).count();
    EXPECT_GE(afterLast, 300);
    EXPECT_LT(afterLast, 400);
    EXPECT_LE(port.waitCounts().polls + port.waitCounts().reads, 24);  // one a byte: 81
    // The driver's read run is set again only when the one set no longer fits the time left: a
    // new run at every read costs two system calls each (4 changes here).
    EXPECT_LE(port.waitCounts().runChanges, 2);

    // A late answer is cut at the total limit all the same. A byte comes every 9 ms from the
    // read's start, the late ones at once, so that by the limit more than 80 have come.
    const auto start = Clock::now();
    std::thread slow([&] {
        for (int i = 0; i < 100; ++i) {
            std::this_thread::sleep_until(start + i * std::chrono::milliseconds(9));
            pty.write(Bytes(1, 7));
        }
    });
    EXPECT_EQ(port.read(buffer, got, ReadTimeouts{300, 800}), 0);
    const auto elapsed = MsSince(start);
    slow.join();
    EXPECT_GE(elapsed, 800);
    EXPECT_LT(elapsed, 900);
    EXPECT_GT(got, 80u);
}

// A modem pulled out mid-answer: the bytes that came are handed back, the hang-up follows.
TEST_F(TermiosSerialPty, AHangUpMidAnswerHandsBackTheBytesThenReportsIt) {
    ASSERT_TRUE(pty.write(Bytes(10, 1)));
    std::thread pull([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pty.hangUp();
    });
    std::vector<std::uint8_t> buffer(255, 0);
    std::size_t got = 0;
    EXPECT_EQ(port.read(buffer, got, ReadTimeouts{300, 800}), 0);
    pull.join();
    ASSERT_EQ(got, 10u);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 10), Bytes(10, 1));
    EXPECT_EQ(port.read(buffer, got, ReadTimeouts{300, 800}), EIO);
    EXPECT_EQ(got, 0u);
}

TEST_F(TermiosSerialPty, WrittenBytesArriveWhole) {
    const auto frame = Bytes(11, 0xF0);
    std::size_t written = 0;
    EXPECT_EQ(port.write(frame, written), 0);
    EXPECT_EQ(written, 11u);
    EXPECT_EQ(pty.read(11, 1000), frame);
    EXPECT_TRUE(pty.read(1, 50).empty());
}

TEST_F(TermiosSerialPty, RtsDroppedOnOpenAndToggledAroundWrites) {
    // Linux raises RTS on open; the device takes it down again.
    EXPECT_EQ(port.lineCounts().rtsDropped, 1);
    EXPECT_EQ(port.lineCounts().rtsRaised, 0);

    std::size_t written = 0;
    ASSERT_EQ(port.write(Bytes(3, 0), written), 0);
    EXPECT_EQ(port.lineCounts().rtsRaised, 0) << "RTS moved although toggling is off";

    SerialSettings toggle;
    ASSERT_TRUE(platform::ParseCommSettings("baud=1200 parity=O data=8 stop=1 rts=tg", toggle));
    ASSERT_EQ(port.configure(toggle), 0);
    const auto before = port.lineCounts();
    ASSERT_EQ(port.write(Bytes(11, 0), written), 0);
    EXPECT_EQ(port.lineCounts().rtsRaised, before.rtsRaised + 1);
    EXPECT_EQ(port.lineCounts().rtsDropped, before.rtsDropped + 1);
    EXPECT_EQ(pty.read(14, 1000).size(), 14u);

    // Lines switched by hand are counted too, on a terminal that has none.
    EXPECT_EQ(port.setLine(SerialLine::Dtr, false), 0);
    EXPECT_EQ(port.setLine(SerialLine::Break, true), 0);
    EXPECT_EQ(port.setLine(SerialLine::Break, false), 0);
    EXPECT_EQ(port.lineCounts().dtrDropped, before.dtrDropped + 1);
}

TEST_F(TermiosSerialPty, HeldPortRefusesSecondOpenUntilClosed) {
    TermiosSerialDevice second(pty.slavePath());
    EXPECT_NE(second.open(), 0);
    EXPECT_FALSE(second.isOpen());

    EXPECT_EQ(port.close(), 0);
    EXPECT_FALSE(port.isOpen());
    ASSERT_EQ(second.open(), 0);
    std::size_t written = 0;
    EXPECT_EQ(second.write(Bytes(2, 7), written), 0);
    EXPECT_EQ(pty.read(2, 500), Bytes(2, 7));
    EXPECT_EQ(second.close(), 0);

    // Reopened, the port works as before.
    ASSERT_EQ(port.open(), 0);
    ASSERT_TRUE(pty.write(Bytes(4, 40)));
    std::vector<std::uint8_t> buffer(4, 0);
    std::size_t got = 0;
    EXPECT_EQ(port.read(buffer, got, ReadTimeouts{300, 800}), 0);
    EXPECT_EQ(buffer, Bytes(4, 40));
}

TEST_F(TermiosSerialPty, EveryCallAfterCloseFailsWithEbadf) {
    ASSERT_EQ(port.close(), 0);
    std::vector<std::uint8_t> buffer(8, 0);
    std::size_t count = 5;
    std::uint32_t flags = 1;
    EXPECT_EQ(port.read(buffer, count, ReadTimeouts{300, 800}), EBADF);
    EXPECT_EQ(count, 0u);
    count = 5;
    EXPECT_EQ(port.write(buffer, count), EBADF);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(port.purge(), EBADF);
    EXPECT_EQ(port.setLine(SerialLine::Rts, true), EBADF);
    EXPECT_EQ(port.configure(SerialSettings{}), EBADF);
    EXPECT_EQ(port.clearErrors(flags), EBADF);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(port.close(), EBADF);
}

TEST_F(TermiosSerialPty, PurgeDropsWaitingInputAndErrorsAreEmpty) {
    ASSERT_TRUE(pty.write(Bytes(6, 1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(port.purge(), 0);
    std::vector<std::uint8_t> buffer(6, 0);
    std::size_t got = 9;
    EXPECT_EQ(port.read(buffer, got, ReadTimeouts{100, 200}), 0);
    EXPECT_EQ(got, 0u);
    std::uint32_t flags = 1;
    EXPECT_EQ(port.clearErrors(flags), 0);
    EXPECT_EQ(flags, 0u);
}

TEST_F(TermiosSerialPty, FormatsNoUartRunsAreRefused) {
    SerialSettings bad;
    ASSERT_TRUE(platform::ParseCommSettings("baud=14400", bad));
    EXPECT_EQ(port.configure(bad), EINVAL);
    ASSERT_TRUE(platform::ParseCommSettings("baud=1200 data=8 stop=1.5", bad));
    EXPECT_EQ(port.configure(bad), EINVAL);
    // The port still works with its earlier settings.
    std::size_t written = 0;
    EXPECT_EQ(port.write(Bytes(1, 9), written), 0);
    EXPECT_EQ(pty.read(1, 500), Bytes(1, 9));
}

TEST_F(TermiosSerialPty, AReadAtOnceTakesWhatWaitsAndNeverWaitsForMore) {
    std::vector<std::uint8_t> buffer(4, 0);
    std::size_t got = 9;
    auto start = Clock::now();
    EXPECT_EQ(port.read(buffer, got, ReadTimeouts::atOnce()), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_LT(MsSince(start), 50) << "nothing waits: back at once";

    ASSERT_TRUE(pty.write(Bytes(6, 1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    start = Clock::now();
    EXPECT_EQ(port.read(buffer, got, ReadTimeouts::atOnce()), 0);
    EXPECT_EQ(got, 4u) << "no more than the buffer";
    EXPECT_EQ(buffer, Bytes(4, 1));
    EXPECT_EQ(port.read(buffer, got, ReadTimeouts::atOnce()), 0);
    EXPECT_EQ(got, 2u);
    EXPECT_LT(MsSince(start), 50);
}
