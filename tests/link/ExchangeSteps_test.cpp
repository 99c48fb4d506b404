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

// Notes its end in the log, as a sequence's locals end when it does.
struct Scope {
    Log& log;
    const char* name = "end";
    ~Scope() { log.push_back(name); }
};

ExchangeSteps Inner(Log& log) {
    const Scope scope{log, "inner end"};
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
    EXPECT_THAT(perStep, testing::ElementsAre(Log{"outer 1"}, Log{"inner 1"}, Log{"inner 2"},
                                              Log{"inner end", "outer 2"}));
    EXPECT_THAT(log, testing::ElementsAre("end"));
    EXPECT_FALSE(steps.running());
    EXPECT_FALSE(steps.next());
}

// An error ends the whole sequence: it reaches the caller once, every frame has ended (the one
// handed over first), and stepping again runs nothing; a sequence dropped mid-way ends there the
// same way.
TEST(ExchangeSteps, AnErrorOrADropEndsEveryFrameTheHandedOverOneFirst) {
    Log log;
    ExchangeSteps failing = [](Log& log) -> ExchangeSteps {
        const Scope scope{log};
        co_yield Exchanged{};
        co_yield [](Log& log) -> ExchangeSteps {
            const Scope scope{log, "inner end"};
            co_yield Exchanged{};
            throw std::runtime_error("read failed");
        }(log);
        log.push_back("went on after the error");
        co_yield Exchanged{};
    }(log);
    EXPECT_TRUE(failing.next());
    EXPECT_TRUE(failing.next());
    EXPECT_THROW(failing.next(), std::runtime_error);
    EXPECT_THAT(log, testing::ElementsAre("inner end", "end"));
    EXPECT_FALSE(failing.running());
    EXPECT_FALSE(failing.next());
    EXPECT_THAT(log, testing::ElementsAre("inner end", "end"));

    log.clear();
    ExchangeSteps failingOuter = Outer(log, true);
    EXPECT_THROW(failingOuter.runToEnd(), std::runtime_error);
    EXPECT_EQ(log.back(), "end");

    log.clear();
    ExchangeSteps dropped = Outer(log, false);
    dropped.next();
    dropped.next();
    EXPECT_THAT(log, testing::ElementsAre("outer 1", "inner 1"));
    dropped.reset();
    EXPECT_THAT(log, testing::ElementsAre("outer 1", "inner 1", "inner end", "end"));
}

// A handed-over frame may use the locals of the frame that handed it over, up to its own end.
TEST(ExchangeSteps, AHandedOverFrameEndsBeforeTheLocalsItUses) {
    struct Busy {
        bool shown = true;
        ~Busy() { shown = false; }
    };
    struct UsesBusy {
        Busy& busy;
        bool& sawItShown;
        ~UsesBusy() { sawItShown = busy.shown; }
    };
    bool sawItShown = false;
    ExchangeSteps steps = [](bool& saw) -> ExchangeSteps {
        Busy busy;
        co_yield [](Busy& busy, bool& saw) -> ExchangeSteps {
            const UsesBusy user{busy, saw};
            co_yield Exchanged{};
            co_yield Exchanged{};
        }(busy, saw);
    }(sawItShown);
    EXPECT_TRUE(steps.next());
    steps.reset();
    EXPECT_TRUE(sawItShown);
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

    // Dropped in the last step of the sequence it handed over: the dropped one does not go on.
    log.clear();
    steps = [](Log& log, ExchangeSteps& owner) -> ExchangeSteps {
        const Scope scope{log};
        co_yield [](Log& log, ExchangeSteps& owner) -> ExchangeSteps {
            log.push_back("last read");
            owner.reset();
            co_return;
        }(log, owner);
        log.push_back("one more exchange");
        co_yield Exchanged{};
    }(log, steps);
    EXPECT_FALSE(steps.next());
    EXPECT_THAT(log, testing::ElementsAre("last read", "end"));
}

}  // namespace
