// A user of a connected transmitter: the start window's I/O monitor forces relay 3 and gives the
// relays back on closing; the remote display unit's terminal strip opens the output editor of pin
// 2.

#include <gtest/gtest.h>
#include <QPushButton>
#include <QRadioButton>

#include "e2e/StartedTransmitter.h"
#include "io/frmDigOutput.h"
#include "io/frmRemoteIO.h"
#include "link/HgsFormat.h"
#include "link/clsComm.h"
#include "monitor/frmDigIOmonitor.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"
#include "ui/UiClickLabel.h"

namespace {

// Works a window through its controls, then checks the effect in the transmitter's memory, with
// read(), or in the windows and the shared ctx state. Each test starts on its own port and goes on
// only if start() returned a window. The relay test also needs the clock advanced between choosing
// the relay states and checking them.
constexpr int kMonitorPort = 12;
constexpr int kRemotePort = 13;

using IOMonitorAndRemote = e2etest::StartedInProcess;

TEST_F(IOMonitorAndRemote, TheMonitorForcesRelayThreeAndGivesTheRelaysBackOnClose) {
    frmAlku* alku = start(kMonitorPort);
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->cmdIOMonitor);
    auto* monitor = ctx->windows().find<frmDigIOmonitor>();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(monitor->isVisible());

    // The answer has to be queued before the step that raises the message.
    dialogs->expectMessage("", platform::MsgResult::Ok);
    testkit::Press(monitor->cmdStartDOTest);
    // The first index is the relay counted from 0, and the second picks its state: 0 off, 1 on.
    testkit::Press(monitor->Option1DOSet[0][0]);
    testkit::Press(monitor->Option1DOSet[1][0]);
    testkit::Press(monitor->Option1DOSet[2][1]);
    clock->runTimersFor(1000);
    EXPECT_TRUE(monitor->Option1DO[2][1]->isChecked());
    // One bit per relay, lowest first: relays 1 and 2 off and relay 3 on give 1 << 2 = 4.
    EXPECT_EQ(read(181, HgsFormat::Byte, 12), "4");

    testkit::Press(monitor->cmdClose);
    EXPECT_FALSE(ctx->windows().isLoaded("frmDigIOmonitor"));
    EXPECT_EQ(read(75, HgsFormat::Byte, 13), "0");
}

TEST_F(IOMonitorAndRemote, TheRemoteDisplaysTerminalThirteenOpensPinTwosOutputEditor) {
    frmAlku* alku = start(kRemotePort);
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->Command3);
    auto* remote = ctx->windows().find<frmRemoteIO>();
    ASSERT_NE(remote, nullptr);
    ASSERT_TRUE(remote->isVisible());
    EXPECT_EQ(remote->LblNote->text(), "Select pin/function for configuration: click yellow label");
    // The labels count from 0, so Lbl1[12] is terminal 13. Its signal is emitted directly instead
    // of going through Press().
    emit remote->Lbl1[12]->clicked();
    EXPECT_EQ(ctx->state().SelectedPin, 2);
    auto* output = ctx->windows().find<frmDigOutput>();
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->isVisible());
    EXPECT_FALSE(output->LblNote->text().startsWith("Error")) << output->LblNote->text().toStdString();
}

}  // namespace
