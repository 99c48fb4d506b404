// A lost link: the port gone or three exchanges in a row without an answer. The read-error box
// comes once per lost link, and an action that met the silence stops there without sending
// anything more, while each other action still tries its first exchange.

#include <gmock/gmock.h>

#include "link/ExchangeSteps.h"
#include "link/LostLink.h"
#include "link/SimLinkFixture.h"
#include "platform/UserAction.h"

using namespace linktest;

namespace {

class LostLinkTest : public SimLink {
protected:
    bool lost() { return ctx->lostLink().lost(); }
    int requests() const { return int(sim.requests().size()); }
};

TEST_F(LostLinkTest, AVanishedPortShowsOneBoxUntilTheTransmitterAnswersAgain) {
    tap->readError = EIO;
    tap->readErrorStays = true;
    dialogs->expectMessage("Error reading from com-port");
    EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
    EXPECT_TRUE(lost());
    // Further exchanges on the lost link stay silent: an unexpected box would fail the test.
    EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
    EXPECT_EQ(exchange(15), hart::TOO_FEW_CHARS);
    dialogs->verifyDone();

    tap->readErrorStays = false;
    tap->readError = 0;
    EXPECT_EQ(exchange(3), hart::SUCCESS);
    EXPECT_FALSE(lost());
    // A new loss is a new lost link with its own box.
    tap->readError = ENXIO;
    tap->readErrorStays = true;
    dialogs->expectMessage("Error reading from com-port");
    EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
    EXPECT_TRUE(lost());
}

TEST_F(LostLinkTest, ThreeSilentExchangesInARowLoseTheLinkAndAnAnswerResetsTheCount) {
    sim.inject(sim::Fault::silent(), sim::Trigger::always().firstOnes(6));
    EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
    EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
    EXPECT_FALSE(lost());
    // An answer with a response code is an answer.
    sim.clearFaults();
    sim.inject(sim::Fault::responseCode(7), sim::Trigger::always().nth(1));
    EXPECT_EQ(exchange(34), hart::IN_WRITE_PROTECT_MODE);
    EXPECT_EQ(ctx->lostLink().unanswered(), 0);
    sim.clearFaults();
    sim.inject(sim::Fault::silent());
    for (int i = 0; i < 2; ++i) EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
    EXPECT_FALSE(lost());
    EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
    EXPECT_TRUE(lost());
    // No read failed: no box (the script would fail on one).
}

// Once the link is lost, an action (here a click, as the program runs it) that met silence sends
// nothing more: its further exchanges are refused at once, while the next action tries its
// first exchange and one that finds the transmitter answering goes on.
TEST_F(LostLinkTest, AnActionStopsAtTheLostLinkAndTheNextTriesItsFirstExchange) {
    sim.inject(sim::Fault::silent());
    {
        const platform::NewAction click;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(exchange(15), hart::TOO_FEW_CHARS);
        EXPECT_TRUE(ctx->lostLink().actionLostIt());
        const int sent = requests();
        const std::int32_t total = counter(HartCounter::Total);
        // Refused at once: nothing sent, no counter moved.
        EXPECT_EQ(exchange(15), hart::TOO_FEW_CHARS);
        EXPECT_EQ(requests(), sent);
        EXPECT_EQ(counter(HartCounter::Total), total);
    }
    const int sent = requests();
    {
        const platform::NewAction click;
        EXPECT_FALSE(ctx->lostLink().actionLostIt());
        EXPECT_EQ(exchange(15), hart::TOO_FEW_CHARS);
        EXPECT_TRUE(ctx->lostLink().actionLostIt());
        EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
        EXPECT_EQ(requests(), sent + 3) << "one exchange of three attempts";
    }
    sim.clearFaults();
    const platform::NewAction click;
    EXPECT_EQ(exchange(15), hart::SUCCESS);
    EXPECT_EQ(exchange(3), hart::SUCCESS);
    EXPECT_FALSE(lost());
}

// Silence is counted from the last answer, whatever came before the action: after N silent
// polls, an action whose first exchange finds the link again stops after three silent
// exchanges; one that meets only silence stops once the count reaches three, trying at least its
// first exchange.
TEST_F(LostLinkTest, AnActionCountsSilenceFromTheLastAnswer) {
    struct Case {
        int silentPolls;
        bool firstAnswered;
        int silentExchanges;  // the action's own, until it stops
    };
    const Case cases[] = {{0, false, 3}, {1, false, 2}, {2, false, 1}, {3, false, 1}, {45, false, 1},
                          {0, true, 3},  {2, true, 3},  {3, true, 3},  {15, true, 3}, {45, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.silentPolls << " silent polls, first answered " << c.firstAnswered);
        ctx->newComm();
        addressTheTransmitter();
        sim.clearFaults();
        sim.inject(sim::Fault::silent());
        for (int i = 0; i < c.silentPolls; ++i) {
            const platform::NewAction poll;
            EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
        }
        const platform::NewAction action;
        if (c.firstAnswered) {
            sim.clearFaults();
            EXPECT_EQ(exchange(15), hart::SUCCESS);
            sim.inject(sim::Fault::silent());
        }
        int silent = 0;
        while (!ctx->lostLink().actionLostIt() && silent < 50) {
            const int sent = requests();
            EXPECT_EQ(exchange(15), hart::TOO_FEW_CHARS);
            ASSERT_GT(requests(), sent) << "an exchange before the stop is tried";
            ++silent;
        }
        EXPECT_EQ(silent, c.silentExchanges);
        const int sent = requests();
        EXPECT_EQ(exchange(15), hart::TOO_FEW_CHARS);
        EXPECT_EQ(requests(), sent) << "refused once stopped";
    }
}

// A step sequence is one action across its steps, and a part of the action that steps it; the
// exchanges of other actions between two of its steps are not its own.
ExchangeSteps TwoReads(clsComm& comm, std::vector<HartResult>& results) {
    results.push_back(comm.haCommand(15));
    co_yield Exchanged{};
    results.push_back(comm.haCommand(13));
    co_yield Exchanged{};
}

TEST_F(LostLinkTest, AStepSequenceIsOneActionAcrossItsStepsAndOthersKeepTheirFirstTry) {
    sim.inject(sim::Fault::silent());
    for (int i = 0; i < 3; ++i) exchange(3);
    ASSERT_TRUE(lost());
    std::vector<HartResult> results;
    ExchangeSteps steps = TwoReads(ctx->comm(), results);
    const auto step = [&] {
        const platform::NewAction timerStep;
        steps.next();
        const int sent = requests();
        // The step's own code after the sequence's step belongs to the same action.
        EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
        EXPECT_EQ(requests(), sent);
    };
    int sent = requests();
    step();
    EXPECT_EQ(requests(), sent + 3);
    // Another window's click between two steps of the sequence tries its first exchange.
    sent = requests();
    {
        const platform::NewAction click;
        EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
    }
    EXPECT_EQ(requests(), sent + 3);
    sent = requests();
    step();
    EXPECT_EQ(requests(), sent) << "the sequence's second exchange is refused";
    EXPECT_THAT(results, testing::ElementsAre(hart::TOO_FEW_CHARS, hart::TOO_FEW_CHARS));

    // A sequence begun by an action that already lost the link sends nothing in its later steps.
    results.clear();
    sent = requests();
    {
        const platform::NewAction click;
        EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
        steps = TwoReads(ctx->comm(), results);
        steps.next();
    }
    steps.next();
    EXPECT_EQ(requests(), sent + 3);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(LostLinkTest, ANewStartOfCommunicationFindsTheLinkAgain) {
    sim.inject(sim::Fault::silent());
    for (int i = 0; i < 3; ++i) exchange(3);
    ASSERT_TRUE(lost());
    ctx->newComm();
    EXPECT_FALSE(lost());
}

}  // namespace
