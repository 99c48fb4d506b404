// Exit while the start polls a port where nothing answers, clicked on a real display: the input
// has to get its turn between two polls, which the offscreen platform cannot show.

#include "display/RealDisplayFixture.h"

using namespace realdisplay;

// Exit acts within about two seconds of the click, the program ends, and at most the poll that
// was in flight reaches the transmitter after the click.
TEST_F(RealDisplay, ExitDuringAStartAgainstASilentPortActsAfterThePollInFlight) {
    const QString faults = folder_.path() + "/silent.txt";
    QFile script(faults);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly) && script.write("silent\n") > 0);
    script.close();
    launch({"--faults", faults.toStdString()});
    if (HasFatalFailure()) return;
    const Ms started = click("frmAlku", "cmdLe_Smart");
    ASSERT_TRUE(exchangesRun(started, 1, "0")) << "no poll went out\n" << output();
    const Ms clicked = click("frmAlku", "cmbExit");
    ASSERT_TRUE(program_.waitForFinished(20000)) << output();
    // The windows go when Exit acts; the sanitizers' own work at the end comes after.
    const std::optional<Event> gone = event("hide frmAlku", clicked);
    ASSERT_TRUE(gone.has_value());
    EXPECT_LE(gone->at - clicked, 2000);
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);
    const std::vector<Request> after = requests(clicked);
    EXPECT_LE(after.size(), 1u) << after.size() << " polls after the click";
}
