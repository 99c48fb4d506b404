// A lost link: the port gone or three exchanges in a row without an answer. The read-error box
// comes once per lost link, loops go on trying, and a sequence that ends by itself stops there
// without sending anything more.

#include <gmock/gmock.h>

#include "link/LostLink.h"
#include "link/SimLinkFixture.h"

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

TEST_F(LostLinkTest, ASequenceStopsAtTheLostLinkWhileALoopGoesOnTrying) {
    sim.inject(sim::Fault::silent());
    {
        const LinkSequence sequence(*ctx);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(exchange(15), hart::TOO_FEW_CHARS);
        EXPECT_TRUE(sequence.stopped());
        const int sent = requests();
        const std::int32_t total = counter(HartCounter::Total);
        // Refused at once: nothing sent, no counter moved.
        EXPECT_EQ(exchange(15), hart::TOO_FEW_CHARS);
        EXPECT_EQ(requests(), sent);
        EXPECT_EQ(counter(HartCounter::Total), total);
    }
    // Outside a sequence (a loop the user ends) every exchange is still tried.
    const int sent = requests();
    EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
    EXPECT_EQ(requests(), sent + 3);

    // A sequence that begins on the lost link tries its first exchange, and stops after it
    // when the transmitter is still silent ...
    {
        const LinkSequence sequence(*ctx);
        EXPECT_FALSE(sequence.stopped());
        EXPECT_EQ(exchange(15), hart::TOO_FEW_CHARS);
        EXPECT_TRUE(sequence.stopped());
        EXPECT_EQ(requests(), sent + 6);
    }
    // ... and goes on when it answers again.
    sim.clearFaults();
    const LinkSequence sequence(*ctx);
    EXPECT_EQ(exchange(15), hart::SUCCESS);
    EXPECT_FALSE(sequence.stopped());
    EXPECT_FALSE(lost());
}

// Silence is counted from the last answer, whatever came before the sequence: after N silent
// polls of a loop, a sequence whose first exchange finds the link again stops after three silent
// exchanges; one that meets only silence stops once the count reaches three, trying at least its
// first exchange.
TEST_F(LostLinkTest, ASequenceCountsSilenceFromTheLastAnswer) {
    struct Case {
        int silentPolls;
        bool firstAnswered;
        int silentExchanges;  // the sequence's own, until it stops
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
        for (int i = 0; i < c.silentPolls; ++i) EXPECT_EQ(exchange(3), hart::TOO_FEW_CHARS);
        const LinkSequence sequence(*ctx);
        if (c.firstAnswered) {
            sim.clearFaults();
            EXPECT_EQ(exchange(15), hart::SUCCESS);
            sim.inject(sim::Fault::silent());
        }
        int silent = 0;
        while (!sequence.stopped() && silent < 50) {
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

TEST_F(LostLinkTest, ANewStartOfCommunicationFindsTheLinkAgain) {
    sim.inject(sim::Fault::silent());
    for (int i = 0; i < 3; ++i) exchange(3);
    ASSERT_TRUE(lost());
    ctx->newComm();
    EXPECT_FALSE(lost());
}

}  // namespace
