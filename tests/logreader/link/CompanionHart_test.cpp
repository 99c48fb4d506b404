// The companion's HART master: the request frames, the search for the answer among what the
// line brings, the attempts and their time on the virtual clock, and the records the answers fill.

#include <gmock/gmock.h>

#include <functional>
#include <numeric>

#include "logreader/link/CompanionLinkFixture.h"
#include "sim/Commands.h"

using namespace companiontest;
using testing::ElementsAreArray;

namespace {

// Reads the byte dumps used as expected values. A token that is not a hex number becomes 0 without
// any error, because toUInt gets no flag to report through, so a slip in typing shows up as a
// wrong byte in the comparison.
Bytes hex(const char* text) {
    Bytes out;
    for (const QString& b : QString(text).split(' ', Qt::SkipEmptyParts))
        out.push_back(b.toUInt(nullptr, 16));
    return out;
}

// The first vector is taken by value, so the caller's frame stays as it was and can be used again.
Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The check byte that ends a frame is the XOR of the bytes from the start byte on, without the FF
// preambles. For command 3: 82^05^7E^12^34^56^03^00 = 8A. Command 0 goes out with a one-byte
// address, since its answer is what supplies the long one; the other rows carry five address
// bytes.
TEST(CompanionRequests, FramesAsTheyGoOut) {
    platform::SerialPorts ports;
    platform::VirtualClock clock;
    CompanionPort port(ports, clock);
    CompanionHart hart(port, clock);
    hart.ManufacturerId = 0xC5;  // master and burst bits are left off the address
    hart.DeviceType = 0x7E;
    hart.DeviceId = 0x123456;
    // The second field goes out low byte first: 868 is 0x364, so the frame for 151 carries 64 03.
    // The 45 is the 2D that ends its data.
    hart.MemoryRead.Access = {3, 868, 1, 45};
    hart.MemoryWrite.Access = {13, 84, 1, 1};
    hart.MemoryWrite.Payload[0] = 1;
    hart.MemoryWrite.Payload[1] = 0xEE;  // not covered: not sent
    hart.ChunkRequest.Sequence = 2;
    hart.Query.Request = 1;
    hart.Identification.TextLength = 7;
    std::copy_n("Fervelo", 7, hart.Identification.Text.begin());

    struct Row {
        int command;
        const char* bytes;
    };
    const Row rows[] = {
        {0, "FF FF FF FF FF 02 00 00 00 02"},
        {3, "FF FF FF FF FF 82 05 7E 12 34 56 03 00 8A"},
        {151, "FF FF FF FF FF 82 05 7E 12 34 56 97 08 03 00 64 03 00 00 01 2D 5E"},
        {150, "FF FF FF FF FF 82 05 7E 12 34 56 96 09 0D 00 54 00 00 00 01 01 01 4E"},
        {200, "FF FF FF FF FF 82 05 7E 12 34 56 C8 01 02 42"},
        {206, "FF FF FF FF FF 82 05 7E 12 34 56 CE 01 01 47"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(hart.BuildRequest(r.command), hex(r.bytes)) << "command " << r.command;

    // 199: class 3 Info, source 6, type 3 HART message, kind 2 text, length, 65 text bytes.
    const Bytes id = hart.BuildRequest(199);
    // The 71 data bytes are six of header and the whole text field of 65, although TextLength is
    // only 7.
    ASSERT_EQ(id.size(), 5u + 1 + 5 + 2 + 71 + 1);
    // Offset 11 skips five preambles, the start byte and five address bytes, so the slice begins
    // at the command, C7. The 47 after it is the count of 71, and 07 00 is the text length, low
    // byte first.
    EXPECT_EQ(Bytes(id.begin() + 11, id.begin() + 27),
              hex("C7 47 03 06 03 02 07 00 46 65 72 76 65 6C 6F 00"));
    EXPECT_EQ(id.back(), 0x4B);

    hart.MemoryWrite.Access = {3, 0, 1, 248};  // 8 + 248 data bytes cannot be counted in a byte
    EXPECT_TRUE(hart.BuildRequest(150).empty());
}

// The data of the simulator's answer to command 3, as the master should store it.
Bytes dynamicData(const sim::Simulator& s) {
    // The handler takes the state by non-const reference, so it gets a copy and the simulator
    // keeps its own. Calling the handler directly also goes round the request count and the
    // injected faults.
    sim::TransmitterState copy = s.state();
    return sim::CommandTable().at(3)(copy, sim::Request{}).data;
}

struct AnswerCase {
    const char* name;
    // Runs after the port is open and the master is addressed, so a case may build frames from the
    // master or from the transmitter's identity.
    std::function<void(sim::Simulator&, const CompanionHart&)> arrange;
    // How often command 3 must have gone out: 1 when the answer is found without asking again, 2
    // when the first attempt brings nothing usable.
    int requests;
};

class Answers : public CompanionLink, public testing::WithParamInterface<AnswerCase> {};

TEST_P(Answers, FindsTheAnswerAmongWhatTheLineBrings) {
    openHart();
    // Taken before the case is arranged, so the expected data comes from the untouched state.
    const Bytes want = dynamicData(sim);
    GetParam().arrange(sim, hart);
    EXPECT_EQ(hart.HartTransaction(3), 0);
    EXPECT_EQ(sim.requestsFor(3), GetParam().requests);
    EXPECT_THAT(hart.Dynamic.Bytes, ElementsAreArray(want));
}

const AnswerCase kAnswers[] = {
    {"noise_before_the_preambles",
     [](sim::Simulator& s, const CompanionHart&) {
         // The noise holds 86, the byte that starts a long answer, behind a single FF. The search
         // must not settle on it and lose the real frame that follows.
         s.inject(3, sim::Fault::garbage({0x12, 0xFF, 0x86, 0x00, 0xFF}));
     },
     1},
    {"bad_check_byte_then_the_answer_in_the_next_read",
     [](sim::Simulator& s, const CompanionHart&) {
         // Both frames carry the same data, and the first differs only in its check byte. XOR with
         // a nonzero value changes that byte whatever it was.
         const Bytes good = answerFrame(s.state().identity, 3, dynamicData(s));
         Bytes bad = good;
         if (!bad.empty()) bad.back() ^= 0x5A;  // the test keeps GCC 12 at -O3 from warning falsely
         s.inject(3, sim::Fault::raw(concat(bad, good)));
         // The pause falls exactly between the two frames. A HART read gives up after 200 ms
         // without a byte, so 300 ms puts the good frame into a second read, which must still
         // belong to the same attempt.
         s.inject(3, sim::Fault::gap(300, static_cast<int>(bad.size())));
     },
     1},
    {"busy_then_the_answer_without_a_new_request",
     [](sim::Simulator& s, const CompanionHart&) { s.inject(3, sim::Fault::busyFirst(300)); }, 1},
    {"answer_to_a_primary_master_skipped",
     [](sim::Simulator& s, const CompanionHart&) {
         // The top address bit marks a frame for the primary master. Only the first answer is
         // altered, so the repeated request gets a proper one.
         s.inject(sim::Fault::addressByte(0x80 | (s.state().identity.manufacturer & 0x3F)),
                  sim::Trigger::onCommand(3).nth(1));
     },
     2},
    {"burst_frame_before_the_answer",
     [](sim::Simulator& s, const CompanionHart&) {
         // A burst command has to be set for the transmitter to have a burst frame to send. The
         // real answer follows it, so one request is enough.
         s.state().burstCommand = 1;
         s.inject(3, sim::Fault::burstBefore());
     },
     1},
    {"burst_frame_alone_is_no_answer",
     [](sim::Simulator& s, const CompanionHart&) {
         s.state().burstCommand = 1;
         // The burst frame replaces the first answer only. The master must not take it for its
         // own, and sends the request a second time.
         s.inject(sim::Fault::raw(s.burstFrame()), sim::Trigger::onCommand(3).nth(1));
     },
     2},
    {"request_echo_before_the_answer",
     [](sim::Simulator& s, const CompanionHart& h) { s.inject(3, sim::Fault::garbage(h.BuildRequest(3))); },
     1},
    {"answer_to_another_command_skipped",
     [](sim::Simulator& s, const CompanionHart&) {
         s.inject(sim::Fault::otherCommand(1), sim::Trigger::onCommand(3).nth(1));
     },
     2},
};

// The case names become part of the test names, so they may hold only letters, digits and
// underscores and must differ from each other.
INSTANTIATE_TEST_SUITE_P(Companion, Answers, testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

class Transactions : public CompanionLink {};

TEST_F(Transactions, NoAnswerCostsFourRequestsAndAboutFourSeconds) {
    openHart();
    // A marker that shows whether a failed transaction touches the record.
    hart.Dynamic.Bytes.fill(0xAA);
    sim.inject(3, sim::Fault::silent());
    const std::int64_t start = clock.nowMs();
    EXPECT_EQ(hart.HartTransaction(3), 1);
    // 4 * 1050 = 4200 ms. The virtual clock moves only when the code under test waits, so the time
    // can be compared exactly.
    EXPECT_EQ(clock.nowMs() - start, 4 * (1000 + 50)) << "an empty read of 1 s and 50 ms each";
    EXPECT_EQ(sim.requestsFor(3), 4);
    EXPECT_THAT(hart.Dynamic.Bytes, testing::Each(0xAA)) << "the record keeps what it held";
}

TEST_F(Transactions, AChatteringLineEndsEachAttemptAfterTwoSeconds) {
    openHart();
    sim.inject(3, sim::Fault::chatter(5));
    const std::int64_t start = clock.nowMs();
    EXPECT_EQ(hart.HartTransaction(3), 1);
    const std::int64_t ms = clock.nowMs() - start;
    EXPECT_EQ(sim.requestsFor(3), 4);
    // The whole transaction must take between 8000 and 16000 ms. The limit is a range because the
    // 2 s are looked at only when a read ends, so an attempt overruns by part of its last read.
    EXPECT_GE(ms, 4 * 2000);
    EXPECT_LE(ms, 4 * 4000) << "an attempt ends with the first read that ends after 2 s";
}

TEST_F(Transactions, AMemoryReadShorterThanItsRangeIsNoAnswer) {
    openHart();
    hart.MemoryRead.Access = {3, 868, 1, 45};
    // A well-formed frame with response code 0, but three data bytes where 45 were asked for. Only
    // the length gives the master a reason to pass it by.
    const Bytes shortAnswer = answerFrame(sim.state().identity, 151, {1, 2, 3});
    sim.inject(sim::Fault::raw(shortAnswer), sim::Trigger::onCommand(151).nth(1));
    EXPECT_EQ(hart.HartTransaction(151), 0);
    EXPECT_EQ(sim.requestsFor(151), 2) << "the short answer was passed by and the request sent again";
    const Bytes memory = sim.state().memory.bytes(3, 868, 45);
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), hart.ReadResult.Data.begin()));
}

TEST_F(Transactions, ALogChunkTakesNoMoreThanItsFrameCarries) {
    openHart();
    const Bytes carried{10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // The bytes are captured by reference, so the transaction has to run while they are in scope.
    sim.setHandler(200, [&carried](sim::TransmitterState&, const sim::Request&) {
        return sim::AnswerData().byte(1).byte(200).bytes(carried).done();  // a count of 200
    });
    EXPECT_EQ(hart.HartTransaction(200), 0);
    EXPECT_EQ(hart.Chunk.Status, 1);
    // The count stored is that of the ten bytes present, not the 200 declared, so a reader of the
    // record never runs into bytes the frame did not bring.
    ASSERT_EQ(hart.Chunk.Count, carried.size());
    EXPECT_TRUE(std::equal(carried.begin(), carried.end(), hart.Chunk.Chunk.begin()));
}

// The transaction takes an answer with a code from 1 to 31 as the Part has it, but keeps the code:
// a write needs code 0. A code this master passes by is named when nothing better came.
TEST_F(Transactions, TheResponseCodeIsKeptAndNamed) {
    openHart();
    sim.state().setWriteProtected(true);
    hart.MemoryWrite.Access = {13, 84, 1, 1};
    hart.MemoryWrite.Payload[0] = 1;
    EXPECT_EQ(hart.HartTransaction(150), 0) << "response code 7 is an answer to this master";
    EXPECT_EQ(sim.requestsFor(150), 1);
    EXPECT_EQ(hart.ResponseCode, 7);
    // A return of 0 only says that an answer came. After a write the caller must ask Done() as
    // well, which is false here because the code is 7.
    EXPECT_FALSE(hart.Done());
    // The number is used for the text alone: it says COM5 while the fixture's port is 4.
    EXPECT_EQ(hart.FailureText(5), "the device (COM5) answered response code 7 (in write protect mode)");
    EXPECT_EQ(sim.state().memory.byte(13, 84), 0);

    sim.state().setWriteProtected(false);
    EXPECT_EQ(hart.HartTransaction(150), 0);
    EXPECT_TRUE(hart.Done());

    // 64 lies outside 1 to 31, so the transaction fails, yet the code is kept for the failure
    // text.
    sim.inject(3, sim::Fault::responseCode(64));
    EXPECT_EQ(hart.HartTransaction(3), 1);
    EXPECT_EQ(hart.ResponseCode, 64);
    EXPECT_EQ(hart.FailureText(74), "the device (COM74) answered response code 64 (command not implemented)");
    sim.clearFaults();
    // 0x88 is 136. Its top bit marks a communication error, so the text names that instead of a
    // command's response code.
    sim.inject(3, sim::Fault::responseCode(0x88));
    EXPECT_EQ(hart.HartTransaction(3), 1);
    EXPECT_EQ(hart.FailureText(1), "the device (COM1) answered response code 136 (communication error)");
    sim.clearFaults();
    sim.inject(3, sim::Fault::silent());
    EXPECT_EQ(hart.HartTransaction(3), 1);
    // The 136 of the transaction before must not linger: without an answer the code goes back to
    // -1, and that selects the other text.
    EXPECT_EQ(hart.ResponseCode, -1);
    EXPECT_EQ(hart.FailureText(5), "no answer from the device (COM5)");
}

TEST_F(Transactions, ARequestThatCannotBeBuiltIsNotSent) {
    openHart();
    // The last two fields multiply: 2 * 125 = 250 data bytes, and with the 8 of the access header
    // 258, more than a count byte can hold.
    hart.MemoryWrite.Access = {3, 0, 2, 125};
    EXPECT_EQ(hart.HartTransaction(150), 1);
    EXPECT_TRUE(sim.requests().empty());
}

class Records : public CompanionLink {
protected:
    // The arguments come back in the answers below: device type 127, hardware revision 24, the
    // date and the letter read from memory.
    Records() : CompanionLink(sim::Profile::logging(127, 24, 20120615, 'B')) {}
};

// The order matters. Command 0 runs first because its answer supplies the manufacturer and device
// id that the long address of the later commands needs; the port is opened directly so that
// nothing is set beforehand.
TEST_F(Records, EachAnswerFillsItsCommandsRecord) {
    ASSERT_TRUE(port.OpenPort(true));
    const sim::TransmitterState& s = sim.state();

    ASSERT_EQ(hart.HartTransaction(0), 0);
    EXPECT_EQ(hart.ManufacturerId, s.identity.manufacturer);
    EXPECT_EQ(hart.DeviceId, 0x0A1B2Cu);
    EXPECT_EQ(hart.Identity.Bytes[0], 0xFE);
    EXPECT_EQ(hart.Identity.Bytes[1], s.identity.manufacturer);
    EXPECT_EQ(hart.Identity.Bytes[2], 127);
    EXPECT_EQ(hart.Identity.Bytes[7] >> 3, 24) << "hardware revision in the upper five bits";
    // The transaction leaves the device type to its caller. Without this line the long frames that
    // follow would carry a wrong address.
    hart.DeviceType = hart.Identity.Bytes[2];

    ASSERT_EQ(hart.HartTransaction(3), 0);
    // Command 3 answers with the current as a four-byte float, then a unit byte and a four-byte
    // float for each variable: the units stand at 4 and 4 + 5 = 9.
    EXPECT_EQ(hart.Dynamic.Bytes[4], s.dynamic.pvUnit);
    EXPECT_EQ(hart.Dynamic.Bytes[9], s.dynamic.svUnit);

    hart.MemoryRead.Access = {12, 0, 1, 5};
    ASSERT_EQ(hart.HartTransaction(151), 0);
    // 20120615 is 0x01330427, hence 27 04 33 01, and 42 is the letter B. Word below is made from
    // the first two bytes, low byte first.
    EXPECT_THAT(Bytes(hart.ReadResult.Data.begin(), hart.ReadResult.Data.begin() + 5),
                ElementsAreArray(hex("27 04 33 01 42")))
        << "20120615 least significant byte first, then the letter B";
    EXPECT_EQ(hart.ReadResult.Word, 0x0427);

    hart.MemoryWrite.Access = {13, 84, 1, 1};
    hart.MemoryWrite.Payload[0] = 4;
    ASSERT_EQ(hart.HartTransaction(150), 0);
    EXPECT_EQ(s.memory.byte(13, 84), 4);
    EXPECT_EQ(hart.ReadResult.Word, 0x0427) << "a write stores nothing";

    hart.Identification.TextLength = 2;
    hart.Identification.Text[0] = 'H';
    hart.Identification.Text[1] = 'i';
    ASSERT_EQ(hart.HartTransaction(199), 0);
    ASSERT_EQ(s.logger.identifications.size(), 1u);
    EXPECT_EQ(Bytes(s.logger.identifications[0].begin(), s.logger.identifications[0].begin() + 8),
              hex("03 06 03 02 02 00 48 69"));

    hart.Query.Request = 1;
    ASSERT_EQ(hart.HartTransaction(206), 0);
    EXPECT_EQ(hart.Query.Answer[1], 1);
    EXPECT_EQ(hart.Query.Answer[2], 4);
}

TEST_F(Records, LogChunksComeInTurnAndARepeatedSequenceNumberGetsTheSameChunk) {
    openHart();
    // The values wrap after 255, so byte 256 of the queue is 0 again.
    for (int i = 0; i < 300; ++i) sim.state().logger.streamQueue.push_back(static_cast<std::uint8_t>(i));
    struct Step {
        std::uint8_t sequence;
        std::uint8_t status;
        std::size_t count;
        std::uint8_t first;
    };
    // A count byte ends at 255. Two status bytes, the chunk's status and its count leave 251 for
    // data, so 300 bytes come as 251 and 49. The repeated 2 must not take from the queue again,
    // and 4 finds it empty.
    const Step steps[] = {{2, 1, 251, 0}, {2, 1, 251, 0}, {3, 1, 49, 251}, {4, 0, 0, 0}};
    for (const Step& step : steps) {
        hart.ChunkRequest.Sequence = step.sequence;
        ASSERT_EQ(hart.HartTransaction(200), 0);
        EXPECT_EQ(hart.Chunk.Status, step.status);
        ASSERT_EQ(hart.Chunk.Count, step.count);
        Bytes want(step.count);
        // The element type is a byte, so the fill wraps like the queue does: the second chunk runs
        // from 251 to 255 and then from 0 to 43.
        std::iota(want.begin(), want.end(), step.first);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), hart.Chunk.Chunk.begin())) << int(step.sequence);
    }
}

}  // namespace
