/*
 * Feeds TryWrite a scripted list of results and checks how often it sends, what it tells the user,
 * how long it pauses and what ends the tries. The test clock measures the pauses, and the
 * fixture's dialogs take the place of the note box.
 */
#include <gtest/gtest.h>
#include <QStringList>
#include <vector>

#include "configwin/WriteTries.h"
#include "image/QStringPrinter.h"
#include "support/kalvento/KalventoTest.h"

namespace {

class WriteTriesTest : public testkit::KalventoTest {
protected:
    // Sends answer with `results` in turn; returns the last result.
    HartResult run(const WriteTries& how, std::vector<HartResult> results) {
        const std::int64_t start = clock->nowMs();
        // at() throws when TryWrite sends more often than there are results, so a surplus try
        // fails the test.
        const HartResult r = TryWrite(
            *ctx, how, [&] { return results.at(std::size_t(sends++)); },
            [&](const QString& text) { told << text; });
        waitedMs = clock->nowMs() - start;
        return r;
    }
    // `sends` and `told` are not reset by run(), so a test calls it once.
    int sends = 0;
    QStringList told;
    std::int64_t waitedMs = 0;
};

// Two failures cause two pauses of 1000 ms each, 2000 in all; the success adds none.
TEST_F(WriteTriesTest, FailedTriesAreToldAndPausedUntilOneSucceeds) {
    EXPECT_EQ(run({.failureText = "???: "}, {1002, 16, 0}), 0);
    EXPECT_EQ(sends, 3);
    EXPECT_EQ(told, (QStringList{"???: 1002", "???: 16"}));
    EXPECT_EQ(waitedMs, 2000);
}

// Result 72 stands for write protection. It ends the tries at the second send and shows the note
// instead of adding a line to `told`.
TEST_F(WriteTriesTest, WriteProtectionEndsTheTriesWithTheNoteBox) {
    dialogs->expectMessage("Write protect is set");
    EXPECT_EQ(
        run({.protectNote = "Write protect is set", .failureText = "?", .failureCode = false}, {1002, 72}),
        72);
    EXPECT_EQ(sends, 2);
    EXPECT_EQ(told, (QStringList{"?"}));
    EXPECT_EQ(dialogs->messages().at(0).title, "Note");
    EXPECT_EQ(ctx->state().MsgAnswer.trimmed(), "1");
}

// The default limit is three sends. With no failure text nothing is told.
TEST_F(WriteTriesTest, WithoutANoteWriteProtectionIsTriedAgainLikeAnyFailure) {
    EXPECT_EQ(run({.pauseAfterFailure = false}, {72, 72, 72}), 72);
    EXPECT_EQ(sends, 3);
    EXPECT_TRUE(told.isEmpty());
    EXPECT_EQ(waitedMs, 0);
}

TEST_F(WriteTriesTest, NothingMoreIsSentOnceTheProgramEnds) {
    // The flag is set before the first try, yet that try still goes out and its result is
    // returned.
    ctx->setEnding();
    EXPECT_EQ(run({}, {1002, 1002, 1002}), 1002);
    EXPECT_EQ(sends, 1);
}

}  // namespace
