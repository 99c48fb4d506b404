#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/Clock.h"
#include "support/ScriptedDialogs.h"

namespace {

using platform::MsgButtons;
using platform::MsgResult;

// 800 ms slept and 200 ms advanced make one second, which carries 23:59:59 on 1 March over
// midnight to 2 March.
TEST(VirtualClock, MovesOnlyWhenToldAndKeepsTheDateInStep) {
    platform::VirtualClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
    EXPECT_EQ(clock.nowMs(), 0);
    clock.sleepMs(800);
    clock.sleepMs(-5);  // a negative wait is no wait
    EXPECT_EQ(clock.nowMs(), 800);
    clock.advance(200);
    EXPECT_EQ(clock.wallClock(), QDateTime(QDate(2026, 3, 2), QTime(0, 0, 0)));
    clock.runPendingEvents();
    EXPECT_EQ(clock.eventRuns(), 1);
}

// A step that falls due while an exchange lets events run (without input) would start an
// exchange inside the other one: it waits until that exchange has ended.
TEST(SystemClock, AStepDueInsideAnExchangesPassOfEventsWaitsForItsEnd) {
    platform::SystemClock clock;
    QObject owner;
    int steps = 0;
    clock.startTimer(0, &owner, [&] { ++steps; });
    clock.runPendingEvents();
    clock.runPendingEvents();
    EXPECT_EQ(steps, 0);
    // The step comes with an ordinary pass of events, but not necessarily the first, so the loop
    // allows up to 20 and stops once it has run.
    for (int i = 0; i < 20 && steps == 0; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(steps, 1);
    // Nothing runs once its owner is gone.
    auto* gone = new QObject;
    clock.startTimer(0, gone, [&] { ++steps; });
    // The owner dies before the timer is served. The count staying at 1 also shows that the first
    // timer, whose owner still lives, fired just once.
    delete gone;
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(steps, 1);
}

TEST(ScriptedDialogs, AnswersTheExpectedBoxesInOrder) {
    testkit::ScriptedDialogs dialogs;
    // A message is matched by a part of its text. The three kinds of box share one script, and
    // done() is true once all of it is used up.
    dialogs.expectMessage("Stop HART", MsgResult::No).expectInput("Port", QString("5")).expectOpenFile(std::nullopt);

    EXPECT_EQ(dialogs.message({"Kalvento", "Stop HART communication?", MsgButtons::YesNo}), MsgResult::No);
    EXPECT_EQ(dialogs.input("Kalvento", "Port number", "1"), QString("5"));
    EXPECT_EQ(dialogs.openFile({"Open", "/tmp", {}, "*.cfg"}), std::nullopt);
    EXPECT_TRUE(dialogs.done());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].title, "Kalvento");
}

TEST(ScriptedDialogs, AnUnexpectedBoxFailsTheTestWithItsText) {
    // The macro wants exactly one failure holding the given text. The inner comparison must
    // therefore succeed: an unexpected box still answers Cancel.
    EXPECT_NONFATAL_FAILURE(
        {
            testkit::ScriptedDialogs dialogs;
            EXPECT_EQ(dialogs.message({"Kalvento", "Error reading from com-port"}), MsgResult::Cancel);
        },
        "Error reading from com-port");
}

TEST(ScriptedDialogs, ABoxThatWasExpectedButNotShownFailsTheTest) {
    // The failure is raised when the dialogs object is destroyed, so it has to live inside the
    // block.
    EXPECT_NONFATAL_FAILURE(
        {
            testkit::ScriptedDialogs dialogs;
            dialogs.expectMessage("saved");
        },
        "not shown: \"saved\"");
}

}  // namespace
