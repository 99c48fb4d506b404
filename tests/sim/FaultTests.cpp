// Faults on demand, the triggers that choose the requests they hit, the read time-outs on the
// virtual clock, burst mode and the request log.

#include <gmock/gmock.h>

#include <functional>

#include "SimFixture.h"

using namespace simtest;
using testing::ElementsAre;

namespace {

// Each row pairs a fault with the check of what it does to the answer to command 15. The
// parameterised test injects the fault, sends the request, reads on the virtual clock and hands
// the bytes and the duration of the read to the check. The trigger tests then vary which requests
// are hit, and the later ones use the same clock for time-outs, pacing, purges, burst frames and
// the log. No real time has to pass, so durations are compared exactly.
struct FaultCase {
    const char* name;
    sim::Fault fault;
    std::function<void(const Bytes& got, std::int64_t readMs)> check;
};

// 0x86 and 0x06 are also the delimiters of long and short answers, so decode must not take these
// bytes for the start of a frame.
const Bytes kGarbage{0x00, 0x86, 0x13, 0x06};

// An untouched answer to command 15 has 33 bytes: 5 preambles, 8 of header (delimiter, 5 address
// bytes, command, byte count), 2 status bytes, 17 of data and the check byte.
const FaultCase kFaults[] = {
    {"silent", sim::Fault::silent(),
     [](const Bytes& got, std::int64_t ms) {
         EXPECT_TRUE(got.empty());
         EXPECT_EQ(ms, 800) << "the whole total time-out";
     }},
    {"too_short", sim::Fault::tooShort(4), [](const Bytes& got, std::int64_t) { EXPECT_EQ(got.size(), 4u); }},
    {"truncated", sim::Fault::truncated(3),
     [](const Bytes& got, std::int64_t) {
         // 33 - 3 = 30 bytes: the frame loses its end, check byte included, while its byte count
         // still promises the full data.
         EXPECT_EQ(got.size(), 5u + 8 + 2 + 17 + 1 - 3);
         EXPECT_FALSE(decode(got).checksumOk);
     }},
    {"bad_checksum", sim::Fault::badChecksum(),
     [](const Bytes& got, std::int64_t) {
         const Answer a = decode(got);
         EXPECT_TRUE(a.found);
         EXPECT_FALSE(a.checksumOk);
     }},
    {"garbage", sim::Fault::garbage(kGarbage),
     [](const Bytes& got, std::int64_t) {
         EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), kGarbage);
         EXPECT_TRUE(decode(got).checksumOk);
     }},
    {"late_start", sim::Fault::lateStart(900),
     [](const Bytes& got, std::int64_t ms) {
         EXPECT_TRUE(got.empty());
         // The answer would start at 900 ms, after the total time-out of 800 ms has ended the
         // read.
         EXPECT_EQ(ms, 800);
     }},
    {"gap", sim::Fault::gap(400, 10),
     [](const Bytes& got, std::int64_t ms) {
         EXPECT_EQ(got.size(), 10u) << "the read ends in the gap";
         // The 10 bytes arrive at once, and the 400 ms pause is longer than the interval time-out,
         // so the read ends after 300 ms.
         EXPECT_EQ(ms, 300);
     }},
    {"response_code", sim::Fault::responseCode(7),
     [](const Bytes& got, std::int64_t) {
         const Answer a = decode(got);
         EXPECT_EQ(a.responseCode, 7);
         EXPECT_TRUE(a.data.empty());
         EXPECT_TRUE(a.checksumOk);
     }},
    {"comm_error", sim::Fault::commError(0x90),
     [](const Bytes& got, std::int64_t) {
         const Answer a = decode(got);
         EXPECT_EQ(a.responseCode, 0x90);
         EXPECT_EQ(a.deviceStatus, 0);
         EXPECT_TRUE(a.data.empty());
     }},
    {"device_status", sim::Fault::deviceStatus(0x0C),
     [](const Bytes& got, std::int64_t) {
         const Answer a = decode(got);
         EXPECT_EQ(a.deviceStatus, 0x0C);
         EXPECT_EQ(a.data.size(), 17u) << "status bits come with the data";
     }},
    {"other_command", sim::Fault::otherCommand(3),
     [](const Bytes& got, std::int64_t) {
         EXPECT_EQ(decode(got).command, 3);
         // The check byte matches the changed command, so only the command number gives the answer
         // away.
         EXPECT_TRUE(decode(got).checksumOk);
     }},
    {"address_byte", sim::Fault::addressByte(0x43),
     [](const Bytes& got, std::int64_t) { EXPECT_EQ(decode(got).address0, 0x43); }},
    {"burst_before", sim::Fault::burstBefore(),
     [](const Bytes& got, std::int64_t) {
         const Answer burst = decode(got);
         EXPECT_EQ(burst.delimiter, 0x81);
         EXPECT_EQ(burst.command, 3);
         // The burst frame carries 24 data bytes, which makes it 40 bytes long. The real answer
         // therefore starts at offset 40, and decoding from there finds command 15.
         const std::size_t second = 5 + 8 + 2 + 24 + 1;
         EXPECT_EQ(decode(got, second).command, 15);
         EXPECT_EQ(decode(got, second).delimiter, 0x86);
     }},
    {"raw", sim::Fault::raw({1, 2, 3, 4, 5, 6}),
     [](const Bytes& got, std::int64_t) { EXPECT_THAT(got, ElementsAre(1, 2, 3, 4, 5, 6)); }},
};

class Faults : public SimFixture, public testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, ChangeTheAnswerToCommand15) {
    sim.inject(15, GetParam().fault);
    std::size_t n = 0;
    port.write(longRequest(sim.state().identity, 15), n);
    // Taken after the write, so the measured time is that of the read alone.
    const std::int64_t before = clock.nowMs();
    const Bytes got = readAnswer();
    GetParam().check(got, clock.nowMs() - before);
    // Other commands are not touched.
    EXPECT_TRUE(decode(ask(13)).checksumOk);
}

// The names become part of the test names, where GoogleTest takes only letters, digits and
// underscores, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Sim, Faults, testing::ValuesIn(kFaults), [](const auto& i) { return i.param.name; });

class Triggers : public SimFixture {
protected:
    // Sends the same request several times and returns, in order, whether each got any bytes back.
    // Each call advances the trigger's count, so a later call on the same fault carries on from
    // there.
    std::vector<bool> answered(int command, int times, const Bytes& data = {}) {
        std::vector<bool> a;
        for (int i = 0; i < times; ++i) a.push_back(!ask(static_cast<std::uint8_t>(command), data).empty());
        return a;
    }
};

TEST_F(Triggers, HitTheNthOrTheFirstRequests) {
    sim.inject(sim::Fault::silent(), sim::Trigger::onCommand(0).nth(2));
    EXPECT_THAT(answered(0, 3), ElementsAre(true, false, true));
    sim.clearFaults();
    // Counting starts when the fault is injected: three requests for command 0 have already gone
    // by, yet the next two are the ones hit.
    sim.inject(sim::Fault::silent(), sim::Trigger::onCommand(0).firstOnes(2));
    EXPECT_THAT(answered(0, 3), ElementsAre(false, false, true));
    sim.clearFaults();
    // always() matches whatever the command, and from(2) has no end; only removing the fault by
    // its id brings the answers back.
    const int id = sim.inject(sim::Fault::silent(), sim::Trigger::always().from(2));
    EXPECT_THAT(answered(12, 3), ElementsAre(true, false, false));
    sim.removeFault(id);
    EXPECT_THAT(answered(12, 1), ElementsAre(true));
}

TEST_F(Triggers, HitMemoryRequestsThatCoverTheAddress) {
    sim.inject(sim::Fault::responseCode(2), sim::Trigger::onMemory(3, 241));
    EXPECT_EQ(decode(ask(151, memoryHeader(3, 241, 1, 1))).responseCode, 2);
    // Four bytes from 238 cover 238 to 241, so the last one touches the address. The next two
    // requests miss it, one by starting at 242 and one by naming another area.
    EXPECT_EQ(decode(ask(151, memoryHeader(3, 238, 4, 1))).responseCode, 2);
    EXPECT_EQ(decode(ask(151, memoryHeader(3, 242, 1, 1))).responseCode, 0);
    EXPECT_EQ(decode(ask(151, memoryHeader(1, 241, 1, 1))).responseCode, 0);
}

TEST_F(Triggers, SilenceLosesTheRequest) {
    sim.inject(150, sim::Fault::silent());
    const std::uint8_t before = sim.state().memory.byte(3, 525);
    EXPECT_TRUE(ask(150, memoryHeader(3, 525, 1, 1, {50})).empty());
    // The request is dropped before it is carried out, so the write of 50 never reaches the
    // memory.
    EXPECT_EQ(sim.state().memory.byte(3, 525), before);
    EXPECT_EQ(sim.requestsFor(150), 1) << "still logged as received";
}

class Timing : public SimFixture {};

TEST_F(Timing, AnAnswerEndsTheReadAfterTheIntervalTimeOut) {
    const std::int64_t t0 = clock.nowMs();
    EXPECT_FALSE(ask(0).empty());
    // Without pacing the answer takes no virtual time, and what remains is the 300 ms of quiet
    // that ends the read.
    EXPECT_EQ(clock.nowMs() - t0, 300);
}

TEST_F(Timing, PacingTakesTheLineTimeOfEveryCharacter) {
    sim.setPacing(sim::Pacing::modem(20));
    const Bytes request = longRequest(sim.state().identity, 0);
    std::size_t n = 0;
    const std::int64_t t0 = clock.nowMs();
    port.write(request, n);
    const std::int64_t sent = clock.nowMs() - t0;
    // A character is 11 bits at 1200 bit/s. Multiplying before dividing keeps the fraction: 28
    // characters give 256 ms, where 28 times a rounded 9 ms would give 252.
    EXPECT_EQ(sent, static_cast<std::int64_t>(request.size()) * 11000 / 1200);
    const Bytes got = readAnswer();
    // 28 characters; the timing below depends on this number. It comes to 20 + 247 + 300 = 567 ms.
    ASSERT_EQ(got.size(), 5u + 8 + 2 + 12 + 1);
    // Turnaround, then 27 more characters after the first, then the interval time-out.
    EXPECT_EQ(clock.nowMs() - t0 - sent, 20 + 27 * 11000 / 1200 + 300);
}

TEST_F(Timing, ALateAnswerWaitsForTheNextRead) {
    sim.inject(0, sim::Fault::lateStart(900));
    EXPECT_TRUE(ask(0).empty());
    EXPECT_TRUE(decode(readAnswer()).checksumOk) << "it arrives 100 ms into the next read";
}

TEST_F(Timing, APurgeDropsWhatHasArrivedOnly) {
    sim.inject(0, sim::Fault::lateStart(900));
    std::size_t n = 0;
    port.write(longRequest(sim.state().identity, 0), n);
    port.purge();
    // Brings the answer to 700 ms from the start of the read. Without this step it would be 900 ms
    // away and the 800 ms read would end empty.
    clock.advance(200);
    EXPECT_FALSE(readAnswer().empty()) << "not there yet when purged";
    port.write(longRequest(sim.state().identity, 13), n);
    // The fault is for command 0 only, so the answer to command 13 has arrived by now and the
    // purge takes it.
    clock.advance(10);
    port.purge();
    EXPECT_TRUE(readAnswer().empty());
}

class Burst : public SimFixture {};

TEST_F(Burst, AnswersCarryTheBurstBitAndFramesComeByThemselves) {
    sim.state().setBurstMode(true);
    sim.state().burstCommand = 1;
    // Shorter than the 800 ms total time-out, so a read without a request meets a frame, and
    // longer than the 300 ms interval time-out, so the read ends before the next one.
    sim.state().burstPeriodMs = 500;
    EXPECT_EQ(decode(exchange(shortPoll())).address0, 0x40);
    // The burst bit is set on top of the maker's code: 0xB1 would become 0xF1.
    EXPECT_EQ(decode(ask(0)).address0, KALVENTO_MAKER_CODE | 0x40);
    EXPECT_EQ(sim.state().memory.byte(3, 369), 1) << "burst state in memory";

    const Bytes idle = readAnswer();
    const Answer a = decode(idle);
    EXPECT_EQ(a.delimiter, 0x81);
    EXPECT_EQ(a.command, 1);
    EXPECT_EQ(a.data.size(), 5u);
    EXPECT_TRUE(a.checksumOk);

    sim.state().setBurstMode(false);
    EXPECT_TRUE(readAnswer().empty());
    EXPECT_EQ(decode(exchange(shortPoll())).address0, 0x00);
}

TEST(RequestLog, KeepsEveryRequestInOrderWithItsTimeAndThePortCalls) {
    platform::VirtualClock clock;
    sim::Simulator sim;
    const auto factory = sim::InProcessSerial::factory(sim, clock);
    // The factory gives independent devices on one simulator; the port is exclusive.
    auto port = factory();
    auto second = factory();
    ASSERT_EQ(port->open(), 0);
    EXPECT_NE(second->open(), 0);

    std::size_t n = 0;
    // One round as a half-duplex master does it: clear old input, raise RTS, write, drop RTS to
    // listen, read, then rest 500 ms.
    const auto send = [&](const Bytes& b) {
        port->purge();
        port->setLine(platform::SerialLine::Rts, true);
        port->write(b, n);
        port->setLine(platform::SerialLine::Rts, false);
        Bytes buf(255);
        port->read(buf, n, {});
        clock.advance(500);
    };
    const sim::Identity id = sim.state().identity;
    send(shortPoll());
    send(longRequest(id, 151, memoryHeader(12, 0, 4, 1)));
    Bytes bad = longRequest(id, 15);
    // The check byte is the last but one, ahead of a trailing byte. An XOR with a non-zero value
    // is certain to change it.
    bad[bad.size() - 2] ^= 0x55;
    send(bad);
    send(longRequest(id, 15));

    // commands() leaves out the refused request, while requests() keeps all four, with the bad one
    // at index 2.
    EXPECT_THAT(sim.commands(), ElementsAre(0, 151, 15));
    ASSERT_EQ(sim.requests().size(), 4u);
    EXPECT_FALSE(sim.requests()[2].accepted());
    EXPECT_EQ(sim.requests()[1].area(), 12);
    EXPECT_EQ(sim.requests()[1].length(), 4);
    std::vector<std::int64_t> times;
    for (const auto& r : sim.requests()) times.push_back(r.timeMs);
    // An answered round takes 300 + 500 = 800 ms and the silent one 800 + 500 = 1300 ms, hence the
    // step from 1600 to 2900.
    EXPECT_THAT(times, ElementsAre(0, 800, 1600, 2900)) << "answered reads last 300 ms, silent ones 800 ms";
    EXPECT_EQ(sim.portLog().count("rts 1"), 4);
    EXPECT_EQ(sim.portLog().count("rts 0"), 4);
    EXPECT_EQ(sim.portLog().count("purge"), 4);
}

}  // namespace
