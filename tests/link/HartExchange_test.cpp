// One HART exchange against a scripted modem: how each answer maps to a result, how often the
// request goes out, and what the statistics count.

#include <gmock/gmock.h>
#include <QPushButton>

#include "common/ByteOrder.h"
#include "link/LinkEvents.h"
#include "link/LinkFixture.h"

using namespace linktest;
using C = HartCounter;

namespace {

enum class Fault {
    None,          // every attempt gets the answer
    Silent,        // nobody answers
    ChecksumOnce,  // the first answer's check byte is wrong, the second is good
    EchoOnly,      // only the modem's echo of a short request comes back: no answer delimiter
    BurstOnly,     // only a burst frame comes back
};

struct Case {
    const char* name;
    int command;
    int status;
    int deviceStatus;
    Fault fault;
    HartResult result;
    int attempts;
    std::vector<std::pair<C, int>> counts;  // besides Total (2 per attempt) and Re
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

const Case kCases[] = {
    // Response codes mapped by the answer's command.
    {"rc1_136", 136, 1, 0, Fault::None, 11, 1, {{C::EE_BUSY, 1}}},
    {"rc1_137", 137, 1, 0, Fault::None, 11, 1, {{C::EE_BUSY, 1}}},
    {"rc1_141", 141, 1, 0, Fault::None, 12, 1, {{C::CORR_TOO_BIG, 1}}},
    {"rc1_other", 3, 1, 0, Fault::None, 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc2", 3, 2, 0, Fault::None, 2, 1, {{C::INVALID_SELECTION, 1}}},
    {"rc3", 3, 3, 0, Fault::None, 3, 1, {{C::PASSED_PARAMETER_TOO_LARGE, 1}}},
    {"rc4", 3, 4, 0, Fault::None, 4, 1, {{C::PASSED_PARAMETER_TOO_SMALL, 1}}},
    {"rc5_140", 140, 5, 0, Fault::None, 5, 1, {{C::SAMPLE_NOT_TAKEN, 1}}},
    {"rc5_other", 3, 5, 0, Fault::None, 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc6_140", 140, 6, 0, Fault::None, 61, 1, {{C::CALIB_OUT, 1}}},
    {"rc6_other", 3, 6, 0, Fault::None, 62, 1, {{C::TRANSMITTER_SPECIFIC_COMMAND_ERROR, 1}}},
    {"rc7_140", 140, 7, 0, Fault::None, 71, 1, {{C::REPEAT_CAL, 1}}},
    {"rc7_34", 34, 7, 0, Fault::None, 72, 1, {{C::IN_WRITE_PROTECT_MODE, 1}}},
    {"rc8_129", 129, 8, 0, Fault::None, 81, 3, {{C::EEPROM_BUSY, 3}}},
    {"rc8_130", 130, 8, 0, Fault::None, 81, 3, {{C::EEPROM_BUSY, 3}}},
    {"rc8_136_never_repeated", 136, 8, 0, Fault::None, 81, 1, {{C::EEPROM_BUSY, 1}}},
    {"rc8_134", 134, 8, 0, Fault::None, 82, 1, {{C::PULP_NOT_ALLOWED, 1}}},
    {"rc8_135", 135, 8, 0, Fault::None, 82, 1, {{C::PULP_NOT_ALLOWED, 1}}},
    {"rc8_137", 137, 8, 0, Fault::None, 83, 1, {{C::RECIPE_NOT_CALIBRATED, 1}}},
    {"rc8_other", 3, 8, 0, Fault::None, 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc9_35", 35, 9, 0, Fault::None, 92, 1, {{C::LOWER_RANGE_VALUE_TOO_HIGH, 1}}},
    {"rc9_36", 36, 9, 0, Fault::None, 91, 1, {{C::APPLIED_PROCESS_TOO_HIGH, 1}}},
    {"rc9_37", 37, 9, 0, Fault::None, 91, 1, {{C::APPLIED_PROCESS_TOO_HIGH, 1}}},
    {"rc9_other", 3, 9, 0, Fault::None, 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc10_35", 35, 10, 0, Fault::None, 102, 1, {{C::LOWER_RANGE_VALUE_TOO_LOW, 1}}},
    {"rc10_36", 36, 10, 0, Fault::None, 101, 1, {{C::APPLIED_PROCESS_TOO_LOW, 1}}},
    {"rc10_137_counts_nowhere", 137, 10, 0, Fault::None, 10, 1, {}},
    {"rc10_other", 3, 10, 0, Fault::None, 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc11_40", 40, 11, 0, Fault::None, 111, 1, {{C::IN_MULTIDROP_MODE, 1}}},
    {"rc11_35", 35, 11, 0, Fault::None, 112, 1, {{C::UPPER_RANGE_VALUE_TOO_HIGH, 1}}},
    {"rc11_other", 3, 11, 0, Fault::None, 11, 1, {{C::EE_BUSY, 1}}},
    {"rc12", 15, 12, 0, Fault::None, 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc13", 35, 13, 0, Fault::None, 13, 1, {{C::BOTH_RANGE_VALUES_OUT_OF_LIMITS, 1}}},
    {"rc14_35", 35, 14, 0, Fault::None, 141, 1, {{C::SPAN_TOO_SMALL, 1}}},
    {"rc14_136", 136, 14, 0, Fault::None, 142, 1, {{C::INVALID_TRANFER_FUNCTION, 1}}},
    {"rc14_137", 137, 14, 0, Fault::None, 142, 1, {{C::INVALID_TRANFER_FUNCTION, 1}}},
    {"rc14_other", 3, 14, 0, Fault::None, 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc16_no_counter", 3, 16, 0, Fault::None, 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"rc64", 3, 64, 0, Fault::None, 64, 1, {{C::COMMAND_NOT_IMPLEMENTED, 1}}},
    // Communication-error summaries in the first status byte.
    {"comm_0x82", 3, 0x82, 0, Fault::None, 1000, 3, {{C::UNKNOWNERROR, 3}}},
    {"comm_0x88", 3, 0x88, 0, Fault::None, 136, 3, {{C::CHECKSUM_ERROR, 3}}},
    {"comm_0x90", 3, 0x90, 0, Fault::None, 144, 3, {{C::FRAMING_ERROR, 3}}},
    // Device status without a response code: each bit counted, the exchange succeeds.
    {"status_0x0C",
     3,
     0,
     0x0C,
     Fault::None,
     0,
     1,
     {{C::OUTPUT_CURRENT_FIXED, 1}, {C::ANALOG_OUTPUT_SATURATED, 1}}},
    {"status_0x41",
     3,
     0,
     0x41,
     Fault::None,
     0,
     1,
     {{C::CONFIGURATION_CHANGED, 1}, {C::PRIMARY_VAR_OUT_OF_LIMITS, 1}}},
    {"answered", 15, 0, 0, Fault::None, 0, 1, {}},
    // Link faults.
    {"no_answer", 0, 0, 0, Fault::Silent, 1002, 3, {{C::TOO_FEW_CHARS, 3}}},
    {"no_answer_trim_once", 45, 0, 0, Fault::Silent, 1002, 1, {{C::TOO_FEW_CHARS, 1}}},
    {"no_answer_loop2_trim_once", 172, 0, 0, Fault::Silent, 1002, 1, {{C::TOO_FEW_CHARS, 1}}},
    {"checksum_then_answer", 15, 0, 0, Fault::ChecksumOnce, 0, 2, {{C::CSUM_ERROR, 1}}},
    {"echo_without_delimiter", 3, 0, 0, Fault::EchoOnly, 1001, 3, {{C::TOO_MANY_CHARS, 3}}},
    {"burst_frame_is_not_the_answer", 15, 0, 0, Fault::BurstOnly, 1000, 3, {{C::UNKNOWNERROR, 3}}},
};

class ExchangeResults : public LinkFixture, public testing::WithParamInterface<Case> {};

TEST_P(ExchangeResults, MapsTheAnswerCountsAndRepeats) {
    const Case& c = GetParam();
    const Bytes answer = LongAnswer(c.command, c.status, c.deviceStatus, Bytes(24, 0));
    switch (c.fault) {
        case Fault::None:
            script->always = Reply{answer};
            break;
        case Fault::Silent:
            break;
        case Fault::ChecksumOnce: {
            Bytes bad = answer;
            bad.back() ^= 0x01;
            script->queue(bad);
            script->always = Reply{answer};
            break;
        }
        case Fault::EchoOnly:
            script->always = Reply{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00, 0x02}};
            break;
        case Fault::BurstOnly:
            script->always = Reply{BurstFrame(3, Bytes(24, 0))};
            break;
    }

    EXPECT_EQ(exchange(static_cast<std::int16_t>(c.command)), c.result);
    EXPECT_EQ(attempts(), c.attempts);

    std::array<std::int32_t, kHartCounterCount> want{};
    want[static_cast<std::size_t>(C::Total)] = 2 * c.attempts;
    want[static_cast<std::size_t>(C::Re)] = c.attempts - 1;
    for (auto [counter, n] : c.counts) want[static_cast<std::size_t>(counter)] = n;
    for (std::size_t i = 0; i < kHartCounterCount; ++i)
        EXPECT_EQ(counter(static_cast<C>(i)), want[i]) << HartMonitorCounters::Name(static_cast<C>(i));
}

INSTANTIATE_TEST_SUITE_P(Link, ExchangeResults, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class Exchange : public LinkFixture {};

Bytes Float(float v) {
    Bytes b(4);
    bytes::PutFloatBE(b, v);
    return b;
}

TEST_F(Exchange, StoresTheAnswerOnlyWithoutResponseCode) {
    Bytes data{0, 0, 57};
    for (float v : {100.0f, 0.0f, 2.0f}) {
        const Bytes f = Float(v);
        data.insert(data.end(), f.begin(), f.end());
    }
    data.insert(data.end(), {1, 0});
    script->queue(LongAnswer(15, 0, 0, data));
    ASSERT_EQ(exchange(15), 0);
    const PrimaryOutputInfo& p = ctx->live().PrimaryOutputInfo;
    EXPECT_EQ(p.RangeUnitsCode, 57);
    EXPECT_EQ(p.UpperRangeValue, 100.0f);
    EXPECT_EQ(p.DampingValue, 2.0f);
    EXPECT_EQ(p.WriteProtectCode, 1);

    script->queue(LongAnswer(15, 7, 0, Bytes(17, 0x11)));
    EXPECT_EQ(exchange(15), 72);
    EXPECT_EQ(p.UpperRangeValue, 100.0f) << "an answer with a response code stores nothing";
}

TEST_F(Exchange, DecodesTheCheckedFrameBehindAStrayDelimiter) {
    Bytes answer = LongAnswer(3, 0, 0, [] {
        Bytes d = Float(12.5f);
        d.push_back(39);
        const Bytes pv = Float(3.25f);
        d.insert(d.end(), pv.begin(), pv.end());
        d.resize(24, 0);
        return d;
    }());
    answer.insert(answer.begin(), 0x06);
    script->queue(answer);
    EXPECT_EQ(exchange(3), 0);
    EXPECT_EQ(ctx->live().DynamicVariables.LoopCurrent, 12.5f);
    EXPECT_EQ(ctx->live().DynamicVariables.PVUnitsCode, 39);
    EXPECT_EQ(ctx->live().DynamicVariables.PVValue, 3.25f);
}

TEST_F(Exchange, StoresABurstFrameAndFindsTheAnswerBehindIt) {
    Bytes burst = BurstFrame(1, [] {
        Bytes d{39};
        const Bytes pv = Float(7.5f);
        d.insert(d.end(), pv.begin(), pv.end());
        return d;
    }());
    const Bytes answer = LongAnswer(15, 0, 0, Bytes{0, 0, 57, 0x42, 0xC8, 0, 0});
    burst.insert(burst.end(), answer.begin(), answer.end());
    script->queue(burst);
    EXPECT_EQ(exchange(15), 0);
    EXPECT_EQ(attempts(), 1);
    EXPECT_EQ(ctx->live().DynamicVariables.PVValue, 7.5f) << "the burst frame is stored";
    EXPECT_EQ(ctx->live().PrimaryOutputInfo.UpperRangeValue, 100.0f) << "the answer is decoded";
}

TEST_F(Exchange, AnAnswerToAnotherCommandIsNotTheAnswer) {
    script->queue(LongAnswer(3, 0, 0, Bytes(24, 0x40)));
    script->always = Reply{LongAnswer(15, 0, 0, Bytes(17, 0))};
    EXPECT_EQ(exchange(15), 0);
    EXPECT_EQ(attempts(), 2);
    EXPECT_EQ(ctx->live().DynamicVariables.LoopCurrent, 0.0f);
    EXPECT_EQ(counter(C::UNKNOWNERROR), 1);
}

TEST_F(Exchange, ShortAnswerAddressByteSetsPollingAddressOrBurstMode) {
    struct Row {
        std::uint8_t address;
        int pollingAdd;
        int burstModeOn;
    };
    ctx->linkState().AddrMode = 1;
    HartIdentity& id = ctx->live().HartIdentity;
    for (const Row& r :
         {Row{0x03, 3, 7}, Row{0x40, 9, 1}, Row{0x00, 9, 0}, Row{0x0F, 9, 7}, Row{0x43, 9, 7}}) {
        id.Polling_Add = 9;
        id.BurstModeOn = 7;
        script->queue(ShortAnswer(r.address, 0, 0, Bytes(12, 0)));
        EXPECT_EQ(exchange(0), 0);
        EXPECT_EQ(id.Polling_Add, r.pollingAdd) << int(r.address);
        EXPECT_EQ(id.BurstModeOn, r.burstModeOn) << int(r.address);
    }
}

TEST_F(Exchange, CommandZeroStoresTheIdentity) {
    ctx->linkState().AddrMode = 1;
    script->queue(ShortAnswer(0, 0, 0, {0xFE, 0xB1, 5, 5, 5, 1, 2, 3, 0, 0x12, 0x34, 0x56}));
    ASSERT_EQ(exchange(0), 0);
    const HartIdentity& id = ctx->live().HartIdentity;
    EXPECT_EQ(id.DeviceID, 1193046);
    EXPECT_THAT(std::vector<int>(id.UniqueAddress.begin() + 1, id.UniqueAddress.begin() + 6),
                testing::ElementsAre(0xB1, 5, 0x12, 0x34, 0x56));
}

TEST_F(Exchange, ARequestThatCannotBeBuiltIsNotSent) {
    ctx->linkState().AddrMode = 0;
    EXPECT_EQ(exchange(3), hart::FRAME_ERROR);
    EXPECT_EQ(attempts(), 0);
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
    Recorder& events = *owner;
    ctx->setLinkEvents(std::move(owner));
    EXPECT_EQ(exchange(0), 1002);
    EXPECT_EQ(events.arrows, 3);
    EXPECT_EQ(events.repaints, 1);
}

// A button clicked while the link lets events run must not start a second exchange.
TEST_F(Exchange, ANestedExchangeFromAButtonClickIsRefused) {
    QPushButton button;
    HartResult nested = -1;
    QObject::connect(&button, &QPushButton::clicked, [&] { nested = exchange(3); });
    struct ClickDuringEvents : DefaultLinkEvents {
        ClickDuringEvents(ProgramContext& c, QPushButton& b) : DefaultLinkEvents(c), button(b) {}
        void runPendingEvents() override { button.click(); }
        QPushButton& button;
    };
    ctx->setLinkEvents(std::make_unique<ClickDuringEvents>(*ctx, button));
    script->queue(LongAnswer(15, 0, 0, Bytes(17, 0)));

    EXPECT_EQ(exchange(15), 0);
    EXPECT_EQ(nested, hart::NO_ANSWER);
    EXPECT_EQ(attempts(), 1) << "the nested call sent nothing";
    EXPECT_EQ(counter(C::Total), 2);
    EXPECT_EQ(counter(C::NO_ANSWER), 0);
    EXPECT_FALSE(ctx->comm().busy());
}

}  // namespace
