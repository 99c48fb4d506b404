// A refused exchange belongs to the step that met it: a loop's step refused while another window's
// exchange holds the link (its read-error box open) knows it was refused, and the step whose
// exchange held the link does not take that refusal for its own.

#include <gtest/gtest.h>

#include "link/RefusedStep.h"
#include "link/SimLinkFixture.h"
#include "platform/UserAction.h"
#include "support/kalvento/HeldLink.h"

using namespace linktest;

namespace {

class RefusedStepTest : public SimLink {};

TEST_F(RefusedStepTest, ARefusalBelongsToTheStepThatMetIt) {
    QObject loop;
    bool loopRefused = false;
    HartResult loopResult = 0;
    // A loop's step falls due while the other exchange holds the link.
    clock->startTimer(100, &loop, [&] {
        const RefusedStep step(*ctx);
        loopResult = exchange(3);
        loopRefused = step.refused();
    });
    const int sent = int(sim.requests().size());
    const platform::NewAction holder;
    const RefusedStep holderStep(*ctx);
    sim.inject(sim::Fault::silent(), sim::Trigger::onCommand(3).firstOnes(3));
    // The holding exchange fails on its own: that failure is no refusal.
    EXPECT_EQ(testkit::ExchangeHoldingTheLink(*ctx, *clock, 500), hart::TOO_FEW_CHARS);
    EXPECT_FALSE(holderStep.refused());
    EXPECT_TRUE(loopRefused);
    EXPECT_EQ(loopResult, hart::NO_ANSWER);
    EXPECT_EQ(int(sim.requests().size()), sent + 3) << "the loop's step sent nothing";
}

// A step that retries waits for the link's release and runs from the event loop; a step of
// several exchanges waits before it begins.
TEST_F(RefusedStepTest, ARefusedStepAndAStepFindingTheLinkHeldRunOnceItIsFree) {
    QObject loop;
    int retried = 0, waited = 0;
    clock->startTimer(100, &loop, [&] {
        RefusedStep step(*ctx);
        exchange(3);
        EXPECT_TRUE(step.retry(&loop, [&] { ++retried; }));
        EXPECT_TRUE(WaitForLink(*ctx, &loop, [&] { ++waited; }));
    });
    EXPECT_EQ(testkit::ExchangeHoldingTheLink(*ctx, *clock, 500), hart::SUCCESS);
    EXPECT_EQ(retried + waited, 0);
    clock->runTimersFor(0);
    EXPECT_EQ(retried, 1);
    EXPECT_EQ(waited, 1);
    EXPECT_FALSE(WaitForLink(*ctx, &loop, [&] { ++waited; }));
}

}  // namespace
