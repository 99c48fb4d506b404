// One HART exchange against the simulated transmitter: how each answer maps to a result, how
// often the request goes out, and what the statistics count.

#include <gmock/gmock.h>

#include <QPushButton>

#include "link/SimLinkFixture.h"
#include "program/DefaultLinkEvents.h"
#include "support/UserInput.h"

using namespace linktest;
using C = HartCounter;
using sim::Fault;

namespace {

// The code must stay below 128, because a set top bit in the first status byte marks a
// communication error instead.
Fault Rc(int s) {
    return Fault::responseCode(static_cast<std::uint8_t>(s));
}

// A burst frame of command 3 and nothing else.
Bytes BurstOnly() {
    // The 24 data bytes are the size of a full command 3 answer: 4 for the loop current and 4
    // times 5 for a unit and a value. The frame is well formed, so it can be turned down only for
    // being a burst frame.
    sim::AnswerFrame f;
    f.longFrame = true;
    f.burst = true;
    f.command = 3;
    f.data.assign(24, 0);
    return f.encode(5);
}

// One fault and the outcome expected of it. Counters that a row does not name must stay at zero,
// and an empty fault leaves the transmitter answering normally.
struct Case {
    const char* name;
    int command;
    std::optional<Fault> fault;
    HartResult result;
    int attempts;                           // requests the transmitter received
    std::vector<std::pair<C, int>> counts;  // besides Total (2 per attempt) and Re
    bool firstOnly = false;                 // the fault hits the first request only
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// A result is either final after one request or repeated up to three requests, and its counter
// goes up once per failed attempt. For rc8_129 that gives result 81, EEPROM_BUSY 3, Total 6 and Re
// 2, while the same code on command 136 stops after one request. The results of comm_0x88 and
// comm_0x90 are the status bytes in decimal, 136 and 144. In checksum_then_answer the second
// attempt succeeds, so the result is 0 although CSUM_ERROR stands at 1.
const Case kCases[] = {
    // Response codes, mapped by the answer's command.
    {"rc1_136", 136, Rc(1), 11, 1, {{C::EE_BUSY, 1}}},
    {"rc1_137", 137, Rc(1), 11, 1, {{C::EE_BUSY, 1}}},
    {"rc1_141", 141, Rc(1), 12, 1, {{C::CORR_TOO_BIG, 1}}},
    {"rc1_other", 3, Rc(1), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc2", 3, Rc(2), 2, 1, {{C::INVALID_SELECTION, 1}}},
    {"rc3", 3, Rc(3), 3, 1, {{C::PASSED_PARAMETER_TOO_LARGE, 1}}},
    {"rc4", 3, Rc(4), 4, 1, {{C::PASSED_PARAMETER_TOO_SMALL, 1}}},
    {"rc5_140", 140, Rc(5), 5, 1, {{C::SAMPLE_NOT_TAKEN, 1}}},
    {"rc5_other", 3, Rc(5), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc6_140", 140, Rc(6), 61, 1, {{C::CALIB_OUT, 1}}},
    {"rc6_other", 3, Rc(6), 62, 1, {{C::TRANSMITTER_SPECIFIC_COMMAND_ERROR, 1}}},
    {"rc7_140", 140, Rc(7), 71, 1, {{C::REPEAT_CAL, 1}}},
    {"rc7_34", 34, Rc(7), 72, 1, {{C::IN_WRITE_PROTECT_MODE, 1}}},
    {"rc8_129", 129, Rc(8), 81, 3, {{C::EEPROM_BUSY, 3}}},
    {"rc8_130", 130, Rc(8), 81, 3, {{C::EEPROM_BUSY, 3}}},
    {"rc8_136_never_repeated", 136, Rc(8), 81, 1, {{C::EEPROM_BUSY, 1}}},
    {"rc8_134", 134, Rc(8), 82, 1, {{C::PULP_NOT_ALLOWED, 1}}},
    {"rc8_135", 135, Rc(8), 82, 1, {{C::PULP_NOT_ALLOWED, 1}}},
    {"rc8_137", 137, Rc(8), 83, 1, {{C::RECIPE_NOT_CALIBRATED, 1}}},
    {"rc8_other", 3, Rc(8), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc9_35", 35, Rc(9), 92, 1, {{C::LOWER_RANGE_VALUE_TOO_HIGH, 1}}},
    {"rc9_36", 36, Rc(9), 91, 1, {{C::APPLIED_PROCESS_TOO_HIGH, 1}}},
    {"rc9_37", 37, Rc(9), 91, 1, {{C::APPLIED_PROCESS_TOO_HIGH, 1}}},
    {"rc9_other", 3, Rc(9), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc10_35", 35, Rc(10), 102, 1, {{C::LOWER_RANGE_VALUE_TOO_LOW, 1}}},
    {"rc10_36", 36, Rc(10), 101, 1, {{C::APPLIED_PROCESS_TOO_LOW, 1}}},
    {"rc10_37", 37, Rc(10), 101, 1, {{C::APPLIED_PROCESS_TOO_LOW, 1}}},
    {"rc10_137_counts_nowhere", 137, Rc(10), 10, 1, {}},
    {"rc10_other", 3, Rc(10), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc11_40", 40, Rc(11), 111, 1, {{C::IN_MULTIDROP_MODE, 1}}},
    {"rc11_35", 35, Rc(11), 112, 1, {{C::UPPER_RANGE_VALUE_TOO_HIGH, 1}}},
    {"rc11_other", 3, Rc(11), 11, 1, {{C::EE_BUSY, 1}}},
    {"rc12", 15, Rc(12), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc13", 35, Rc(13), 13, 1, {{C::BOTH_RANGE_VALUES_OUT_OF_LIMITS, 1}}},
    {"rc14_35", 35, Rc(14), 141, 1, {{C::SPAN_TOO_SMALL, 1}}},
    {"rc14_136", 136, Rc(14), 142, 1, {{C::INVALID_TRANFER_FUNCTION, 1}}},
    {"rc14_137", 137, Rc(14), 142, 1, {{C::INVALID_TRANFER_FUNCTION, 1}}},
    {"rc14_other", 3, Rc(14), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc16_no_counter", 3, Rc(16), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc64", 3, Rc(64), 64, 1, {{C::COMMAND_NOT_IMPLEMENTED, 1}}},
    // Communication-error summaries in the first status byte.
    {"comm_0x82", 3, Fault::commError(0x82), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"comm_0x88", 3, Fault::commError(0x88), 136, 3, {{C::CHECKSUM_ERROR, 3}}},
    {"comm_0x90", 3, Fault::commError(0x90), 144, 3, {{C::FRAMING_ERROR, 3}}},
    // Device status without a response code: each bit counted, the exchange succeeds.
    {"status_0x0C",
     3,
     Fault::deviceStatus(0x0C),
     0,
     1,
     {{C::OUTPUT_CURRENT_FIXED, 1}, {C::ANALOG_OUTPUT_SATURATED, 1}}},
    {"status_0x41",
     3,
     Fault::deviceStatus(0x41),
     0,
     1,
     {{C::CONFIGURATION_CHANGED, 1}, {C::PRIMARY_VAR_OUT_OF_LIMITS, 1}}},
    {"answered", 15, std::nullopt, 0, 1, {}},
    // Link faults.
    {"no_answer", 0, Fault::silent(), 1002, 3, {{C::TOO_FEW_CHARS, 3}}},
    {"no_answer_trim_once", 45, Fault::silent(), 1002, 1, {{C::TOO_FEW_CHARS, 1}}},
    {"no_answer_loop2_trim_once", 172, Fault::silent(), 1002, 1, {{C::TOO_FEW_CHARS, 1}}},
    {"four_bytes", 3, Fault::tooShort(4), 1002, 3, {{C::TOO_FEW_CHARS, 3}}},
    {"checksum_then_answer", 15, Fault::badChecksum(), 0, 2, {{C::CSUM_ERROR, 1}}, true},
    {"count_runs_past_the_bytes", 15, Fault::truncated(2), 1005, 3, {{C::CSUM_ERROR, 3}}},
    {"echo_without_delimiter",
     3,
     Fault::raw({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x02}),
     1001,
     3,
     {{C::TOO_MANY_CHARS, 3}}},
    {"burst_frame_is_not_the_answer", 15, Fault::raw(BurstOnly()), 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"answer_to_another_command", 15, Fault::otherCommand(3), 1000, 3, {{C::UNKNOWNERROR, 3}}},
};

class ExchangeResults : public SimLink, public testing::WithParamInterface<Case> {};

TEST_P(ExchangeResults, MapsTheAnswerCountsAndRepeats) {
    const Case& c = GetParam();
    if (c.fault) {
        // Without nth(1) the trigger matches each repeat as well, so the fault lasts through all
        // three attempts.
        const auto on = sim::Trigger::onCommand(c.command);
        sim.inject(*c.fault, c.firstOnly ? on.nth(1) : on);
    }

    EXPECT_EQ(exchange(static_cast<std::int16_t>(c.command)), c.result);
    EXPECT_EQ(sim.requestsFor(c.command), c.attempts);
    // The count per command cannot show a stray request of another command; the total can.
    EXPECT_EQ(sim.requests().size(), static_cast<std::size_t>(c.attempts)) << "no other request went out";

    std::array<std::int32_t, kHartCounterCount> want{};
    // Total rises by two per attempt even when nothing comes back: three unanswered requests still
    // give 6.
    want[static_cast<std::size_t>(C::Total)] = 2 * c.attempts;
    // The first attempt is not a repeat, so three attempts give 2.
    want[static_cast<std::size_t>(C::Re)] = c.attempts - 1;
    for (auto [counter, n] : c.counts) want[static_cast<std::size_t>(counter)] = n;
    // All counters are compared, not just the row's own, so an error counted in the wrong place
    // fails too. The cast relies on the counters being numbered from zero without gaps.
    for (std::size_t i = 0; i < kHartCounterCount; ++i)
        EXPECT_EQ(counter(static_cast<C>(i)), want[i]) << HartMonitorCounters::Name(static_cast<C>(i));
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Link, ExchangeResults, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Exchange : public SimLink {};

TEST_F(Exchange, StoresTheAnswerOnlyWithoutResponseCode) {
    sim.state().output = {0, 0, 57, 100.0f, 0.0f, 2.0f, 0};
    ASSERT_EQ(exchange(15), 0);
    // This refers to the live data itself, so the last check sees whatever the second exchange
    // left there.
    const PrimaryOutputInfo& p = ctx->live().PrimaryOutputInfo;
    EXPECT_EQ(p.RangeUnitsCode, 57);
    EXPECT_EQ(p.UpperRangeValue, 100.0f);
    EXPECT_EQ(p.DampingValue, 2.0f);

    // The simulator now differs from what is stored; if the refused answer were decoded, 250 would
    // replace 100.
    sim.state().output.upperRange = 250.0f;
    sim.inject(15, Rc(7));
    EXPECT_EQ(exchange(15), 72);
    EXPECT_EQ(p.UpperRangeValue, 100.0f) << "an answer with a response code stores nothing";
}

TEST_F(Exchange, DeviceStatusBitsStillStoreTheAnswer) {
    sim.state().dynamic.loopCurrent = 12.5f;
    sim.state().dynamic.pvUnit = 39;
    sim.state().dynamic.pv = 3.25f;
    // 0x0C sets two device status bits. They are counted, but they are not a response code, so the
    // result stays 0 and the data is taken.
    sim.inject(3, Fault::deviceStatus(0x0C));
    EXPECT_EQ(exchange(3), 0);
    const DynamicVariables& v = ctx->live().DynamicVariables;
    EXPECT_EQ(v.LoopCurrent, 12.5f);
    EXPECT_EQ(v.PVUnitsCode, 39);
    EXPECT_EQ(v.PVValue, 3.25f);
}

// A short answer's delimiter byte ahead of the preambles must not be taken for the frame.
TEST_F(Exchange, DecodesTheCheckedFrameBehindAStrayDelimiter) {
    sim.state().dynamic.loopCurrent = 7.0f;
    sim.state().dynamic.pv = 3.25f;
    sim.inject(3, Fault::garbage({0x06}));
    EXPECT_EQ(exchange(3), 0);
    // One request proves that the frame was found in the first answer and not by way of a repeat.
    EXPECT_EQ(sim.requestsFor(3), 1);
    EXPECT_EQ(ctx->live().DynamicVariables.LoopCurrent, 7.0f);
    EXPECT_EQ(ctx->live().DynamicVariables.PVValue, 3.25f);
}

TEST_F(Exchange, StoresABurstFrameAndFindsTheAnswerBehindIt) {
    // The burst frame carries command 1 and the request is command 15, so each fills a different
    // part of the live data and both can be checked after one exchange.
    sim.state().burstCommand = 1;
    sim.state().dynamic.pvUnit = 39;
    sim.state().dynamic.pv = 7.5f;
    sim.state().output.upperRange = 100.0f;
    sim.inject(15, Fault::burstBefore());
    EXPECT_EQ(exchange(15), 0);
    EXPECT_EQ(sim.requestsFor(15), 1);
    EXPECT_EQ(ctx->live().DynamicVariables.PVValue, 7.5f) << "the burst frame is stored";
    EXPECT_EQ(ctx->live().PrimaryOutputInfo.UpperRangeValue, 100.0f) << "the answer is decoded";
}

TEST_F(Exchange, ShortAnswerAddressByteSetsPollingAddressOrBurstMode) {
    struct Row {
        std::uint8_t address;
        int pollingAdd;
        int burstModeOn;
    };
    // The single address byte set below exists only in short frames, hence mode 1.
    ctx->linkState().AddrMode = 1;
    HartIdentity& id = ctx->live().HartIdentity;
    for (const Row& r :
         {Row{0x03, 3, 7}, Row{0x40, 9, 1}, Row{0x00, 9, 0}, Row{0x0F, 9, 7}, Row{0x43, 9, 7}}) {
        // 9 and 7 mark fields that were left alone. Address 0x03 sets the polling address to 3 and
        // keeps 7; 0x40 and 0x00 set burst mode to 1 and 0 and keep 9; 0x0F and 0x43 change
        // neither.
        id.Polling_Add = 9;
        id.BurstModeOn = 7;
        const int fault = sim.inject(0, Fault::addressByte(r.address));
        EXPECT_EQ(exchange(0), 0);
        EXPECT_EQ(id.Polling_Add, r.pollingAdd) << int(r.address);
        EXPECT_EQ(id.BurstModeOn, r.burstModeOn) << int(r.address);
        // The fault would otherwise stay active into the next row and compete with that row's
        // address byte.
        sim.removeFault(fault);
    }
}

TEST_F(Exchange, ThePollStoresTheIdentity) {
    ctx->linkState().AddrMode = 1;
    // Cleared so that the address compared below can only have come from the poll's answer.
    ctx->live().HartIdentity.UniqueAddress.fill(0);
    ASSERT_EQ(exchange(0), 0);
    const HartIdentity& id = ctx->live().HartIdentity;
    EXPECT_EQ(id.DeviceID, static_cast<std::int32_t>(sim.state().identity.deviceId));
    const Bytes a = address();
    // The five address bytes sit at indexes 1 to 5; index 0 is not part of the comparison.
    EXPECT_THAT(std::vector<int>(id.UniqueAddress.begin() + 1, id.UniqueAddress.begin() + 6),
                testing::ElementsAreArray(a.begin(), a.end()));
}

TEST_F(Exchange, ARequestThatCannotBeBuiltIsNotSent) {
    // Mode 0 is neither short (1) nor long (2), so no frame can be made. The exchange ends before
    // anything is sent or counted.
    ctx->linkState().AddrMode = 0;
    EXPECT_EQ(exchange(3), hart::FRAME_ERROR);
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(counter(C::Total), 0);
}

TEST_F(Exchange, EveryAttemptHidesTheSendArrowAndTheStatisticsRepaintOnce) {
    struct Recorder : DefaultLinkEvents {
        using DefaultLinkEvents::DefaultLinkEvents;
        void hideSendArrow() override { ++arrows; }
        void repaintStatistics() override { ++repaints; }
        int arrows = 0, repaints = 0;
    };
    auto owner = std::make_unique<Recorder>(*ctx);
    // Taken before the move: the context then owns the recorder, and this reference stays valid
    // for reading its counts.
    Recorder& events = *owner;
    ctx->setLinkEvents(std::move(owner));
    // A silent transmitter forces three attempts, which separates what happens per attempt (3
    // arrows) from what happens per exchange (1 repaint).
    sim.inject(0, Fault::silent());
    EXPECT_EQ(exchange(0), 1002);
    EXPECT_EQ(events.arrows, 3);
    EXPECT_EQ(events.repaints, 1);
}

// A button clicked while the link lets events run must not start a second exchange.
TEST_F(Exchange, ANestedExchangeFromAButtonClickIsRefused) {
    QPushButton button;
    // Starts at a value that no exchange here returns, so a click that never came would fail the
    // check below.
    HartResult nested = -1;
    QObject::connect(&button, &QPushButton::clicked, [&] { nested = exchange(3); });
    struct ClickDuringEvents : DefaultLinkEvents {
        ClickDuringEvents(ProgramContext& c, QPushButton& b) : DefaultLinkEvents(c), button(b) {}
        // The click arrives while the outer exchange is still under way, just as a user's click
        // would when the link lets events run.
        void runPendingEvents() override { testkit::Press(button); }
        QPushButton& button;
    };
    ctx->setLinkEvents(std::make_unique<ClickDuringEvents>(*ctx, button));

    EXPECT_EQ(exchange(15), 0);
    // The refused call returns NO_ANSWER, but the counter of that name stays at 0 and Total holds
    // only the outer exchange's 2, so a refusal leaves no trace in the statistics.
    EXPECT_EQ(nested, hart::NO_ANSWER);
    EXPECT_EQ(sim.commands(), std::vector<int>{15}) << "the nested call sent nothing";
    EXPECT_EQ(counter(C::Total), 2);
    EXPECT_EQ(counter(C::NO_ANSWER), 0);
    // The link must be free again once the outer exchange is over, or later exchanges would be
    // refused as well.
    EXPECT_FALSE(ctx->comm().busy());
}

}  // namespace
