// A sequence run one exchange per step: a handed-over sequence runs its exchanges as steps of
// its own, an error reaches the caller, and a sequence dropped mid-way ends its locals there,
// also when it is dropped during one of its own steps.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "link/ExchangeSteps.h"

namespace {

using Log = std::vector<std::string>;

// Notes its end in the log, as a LinkSequence ends when its sequence does.
struct Scope {
    Log& log;
    ~Scope() { log.push_back("end"); }
};

ExchangeSteps Inner(Log& log) {
    log.push_back("inner 1");
    co_yield Exchanged{};
    log.push_back("inner 2");
    co_yield Exchanged{};
}

ExchangeSteps Outer(Log& log, bool fail) {
    const Scope scope{log};
    log.push_back("outer 1");
    co_yield Exchanged{};
    co_yield Inner(log);
    if (fail) throw std::runtime_error("read failed");
    log.push_back("outer 2");
    co_yield Exchanged{};
}

TEST(ExchangeSteps, EachStepRunsOneExchangeOfTheSequenceOrOfOneItHandedOver) {
    Log log;
    ExchangeSteps steps = Outer(log, false);
    EXPECT_TRUE(log.empty()) << "nothing before the first step";
    std::vector<Log> perStep;
    while (steps.next()) {
        perStep.push_back(log);
        log.clear();
    }
    EXPECT_THAT(perStep,
                testing::ElementsAre(Log{"outer 1"}, Log{"inner 1"}, Log{"inner 2"}, Log{"outer 2"}));
    EXPECT_THAT(log, testing::ElementsAre("end"));
    EXPECT_FALSE(steps.running());
    EXPECT_FALSE(steps.next());
}

TEST(ExchangeSteps, AnErrorReachesTheCallerAndADroppedSequenceEndsAtOnce) {
    Log log;
    ExchangeSteps failing = Outer(log, true);
    EXPECT_THROW(failing.runToEnd(), std::runtime_error);
    EXPECT_EQ(log.back(), "end");

    log.clear();
    ExchangeSteps dropped = Outer(log, false);
    dropped.next();
    dropped.next();
    EXPECT_THAT(log, testing::ElementsAre("outer 1", "inner 1"));
    dropped.reset();
    EXPECT_THAT(log, testing::ElementsAre("outer 1", "inner 1", "end"));
}

// A window's Stop or Close that comes during one of the sequence's own exchanges drops the
// sequence it is running: it ends once that step returns, and no further exchange runs.
ExchangeSteps DroppedFromWithin(Log& log, ExchangeSteps& owner) {
    const Scope scope{log};
    log.push_back("read 1");
    owner.reset();
    log.push_back("read 1 done");
    co_yield Exchanged{};
    log.push_back("read 2");
}

TEST(ExchangeSteps, ASequenceDroppedDuringItsOwnStepEndsWhenTheStepReturns) {
    Log log;
    ExchangeSteps steps;
    steps = DroppedFromWithin(log, steps);
    EXPECT_FALSE(steps.next());
    EXPECT_THAT(log, testing::ElementsAre("read 1", "read 1 done", "end"));
    EXPECT_FALSE(steps.running());
    EXPECT_FALSE(steps.next());

    // Dropped from inside a sequence it handed over, too.
    log.clear();
    steps = [](Log& log, ExchangeSteps& owner) -> ExchangeSteps {
        const Scope scope{log};
        co_yield DroppedFromWithin(log, owner);
        log.push_back("after");
    }(log, steps);
    EXPECT_FALSE(steps.next());
    EXPECT_THAT(log, testing::ElementsAre("read 1", "read 1 done", "end", "end"));
}

}  // namespace
