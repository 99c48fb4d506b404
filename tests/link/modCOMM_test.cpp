// The serial port layer on the simulated transmitter's port: ports by number, the error record,
// reads and writes of the link's frames.

#include <gmock/gmock.h>

#include "link/SimLinkFixture.h"

using namespace linktest;

namespace {

// The fixture has already opened port 5 when a test body starts, so the tests begin with one open,
// purge and configure in the port's log. Calls go through the real layer; the tap underneath
// records settings and writes and can be told to fail.
class SerialPortLayer : public SimLink {
protected:
    modCOMM& com() { return ctx->serial(); }
    QString errorText() {
        QString text;
        com().CommErrorText(text);
        return text;
    }
    const std::vector<std::string>& portEvents() { return sim.portLog().events; }
};

TEST_F(SerialPortLayer, ErrorTextBeforeAnyError) {
    // The fixture's successful open leaves the error record blank: number 0, no source, no
    // description.
    EXPECT_EQ(errorText(), "Error (0):  - ");
}

TEST_F(SerialPortLayer, AnOpenPortIsInUseUntilClosed) {
    QString text = "COM5";
    // The second open fails with the layer's own -1, not a system error number, and the close that
    // follows still finds the first open intact.
    EXPECT_EQ(com().CommOpen(kPort, text, kSettings), -1);
    EXPECT_EQ(errorText(), "Error (-1): CommOpen - Port in use.");
    EXPECT_EQ(com().CommClose(kPort), 0);
    EXPECT_EQ(com().CommOpen(kPort, text, kSettings), 0);
}

TEST_F(SerialPortLayer, OpenAppliesTheSettingsWithRtsByHandAndReapplyTogglesIt) {
    EXPECT_THAT(portEvents(),
                testing::ElementsAre("open", "purge", "configure baud=1200 parity=O data=8 stop=1"));
    ASSERT_EQ(tap->configured.size(), 1u);
    EXPECT_FALSE(tap->configured[0].rtsToggle);
    EXPECT_TRUE(tap->configured[0].dtrOn);
    // Applying settings to the open port uses the same text as the open, yet turns RTS toggling
    // on, where the open left it off.
    EXPECT_EQ(com().CommApplySettings(kPort, "COM5", kSettings), 0);
    EXPECT_TRUE(tap->configured.back().rtsToggle);
}

// Opening replaces the line flags as a whole: an RTS left raised by an earlier settings text
// must not survive a close and a new open, or the modem's carrier would drown the answers.
TEST_F(SerialPortLayer, OpenStartsFromRtsByHandWhateverAnEarlierOpenSet) {
    QString text = "COM5";
    ASSERT_EQ(com().CommClose(kPort), 0);
    ASSERT_EQ(com().CommOpen(kPort, text, QString(kSettings) + " rts=on"), 0);
    // Proves that the extra item really raised RTS; without this the check after the next open
    // could pass for nothing.
    EXPECT_TRUE(tap->configured.back().rtsOn);
    ASSERT_EQ(com().CommClose(kPort), 0);
    ASSERT_EQ(com().CommOpen(kPort, text, kSettings), 0);
    EXPECT_FALSE(tap->configured.back().rtsOn);
    EXPECT_FALSE(tap->configured.back().rtsToggle);
    EXPECT_TRUE(tap->configured.back().dtrOn);
}

// The transmitter's port is held exclusively: a second port number on it cannot open.
TEST_F(SerialPortLayer, AFailedOpenKeepsItsOwnErrorUnderTheSetupSourceAndStaysMarkedUntilClosed) {
    constexpr std::int16_t kOther = 6;
    registerSimPort(kOther);
    QString text = "COM6";
    // Port 6 leads to the same simulator that port 5 holds, hence EBUSY. The entry is marked open
    // all the same, and only CommClose clears the mark.
    EXPECT_EQ(com().CommOpen(kOther, text, kSettings), EBUSY);
    EXPECT_EQ(errorText(), QString("Error (%1): CommOpen (SetupComm) - %2").arg(EBUSY).arg(strerror(EBUSY)));
    EXPECT_TRUE(com().IsMarkedOpen(kOther));
    EXPECT_EQ(com().CommFlush(kOther), EBADF) << "calls on a port that did not open fail as on descriptor -1";
    EXPECT_EQ(com().CommClose(kOther), 0);
    EXPECT_FALSE(com().IsMarkedOpen(kOther));
    // Releasing port 5 frees the simulator, so the same open of port 6 now succeeds.
    com().CommClose(kPort);
    EXPECT_EQ(com().CommOpen(kOther, text, kSettings), 0);
    // The fixture's destructor closes port 5 only. Port 6 refers to the simulator too, so it is
    // closed here, before the simulator is destroyed.
    com().CommClose(kOther);
}

TEST_F(SerialPortLayer, PortNumbersOutsideTheTableFailWithoutTouchingAnEntry) {
    QString text;
    for (std::int16_t port : {std::int16_t(0), std::int16_t(257)}) {
        EXPECT_EQ(com().CommOpen(port, text, kSettings), 9);
        EXPECT_EQ(errorText(), "Error (9): CommOpen - Subscript out of range");
    }
    // For a bad port number CommRead returns -1 where CommOpen returns 9, but it still records
    // itself as the error source.
    EXPECT_EQ(com().CommRead(0, 0, 255), -1);
    EXPECT_EQ(com().CommErrSource, "CommRead");
    EXPECT_TRUE(com().IsMarkedOpen(kPort));
}

TEST_F(SerialPortLayer, CloseOfAPortNeverOpenedCallsNothing) {
    // This has to be a copy: auto drops the reference that portEvents returns. Bound by reference,
    // the log would be compared with itself and the test could not fail.
    const auto before = portEvents();
    EXPECT_EQ(com().CommClose(7), 0);
    EXPECT_EQ(portEvents(), before);
}

// The simulated port takes any settings: its refusal comes from the tap.
TEST_F(SerialPortLayer, SettingsTheSystemRefusesFailUnderTheOpenSources) {
    // The source names the stage that failed. This text is refused while it is being parsed; the
    // good text further down gets as far as the device, whose configure call then fails with the
    // same EINVAL.
    EXPECT_EQ(com().CommApplySettings(kPort, "COM5", "speed=fast"), EINVAL);
    EXPECT_EQ(com().CommErrSource, "CommOpen (BuildCommDCB)");
    tap->configureError = EINVAL;
    EXPECT_EQ(com().CommApplySettings(kPort, "COM5", kSettings), EINVAL);
    EXPECT_EQ(com().CommErrSource, "CommOpen (SetCommState)");
}

TEST_F(SerialPortLayer, ReadWithNobodyAnsweringReturnsNothingAfterTheTotalTimeout) {
    // The 0x55 filling proves that a read without an answer clears the frame: all 256 bytes must
    // be 0 afterwards, so no old answer can be taken for a new one. The 800 ms pass on the virtual
    // clock.
    ctx->linkState().RxFrame.fill(0x55);
    const auto start = clock->nowMs();
    EXPECT_EQ(com().CommRead(kPort, 0, 255), 0);
    EXPECT_EQ(clock->nowMs() - start, 800);
    EXPECT_EQ(std::count(ctx->linkState().RxFrame.begin(), ctx->linkState().RxFrame.end(), 0), 256);
}

TEST_F(SerialPortLayer, ReadOfNoBytesStillWaitsForCommand204) {
    // The wait depends on the command text: with 204 set, a read that asks for no bytes still
    // spends 500 ms.
    ctx->linkState().CmdText = "204";
    const auto start = clock->nowMs();
    EXPECT_EQ(com().CommRead(kPort, 0, 0), 0);
    EXPECT_EQ(clock->nowMs() - start, 500);
}

// The simulated port never fails a read: the failure comes from the tap.
TEST_F(SerialPortLayer, AFailedReadShowsTheBoxAndLeavesTheFrame) {
    tap->readError = EIO;
    ctx->linkState().RxFrame.fill(0x55);
    // The box has to be expected before the read, which shows it during the call. Unlike a silent
    // read, a failed one keeps the old frame bytes, so 0x55 is still there.
    dialogs->expectMessage("Error reading from com-port");
    EXPECT_EQ(com().CommRead(kPort, 0, 255), -1);
    EXPECT_EQ(
        errorText(),
        QString("Error (%1): CommRead (ReadFile) - %2  COMM Error Flags = 0").arg(EIO).arg(strerror(EIO)));
    EXPECT_EQ(ctx->linkState().RxFrame[0], 0x55);
    EXPECT_EQ(dialogs->messages().back().title, "Kalvento");
}

TEST_F(SerialPortLayer, WriteSendsBytesZeroToTheLastIndex) {
    for (int i = 0; i < 256; ++i) ctx->linkState().TxFrame[i] = static_cast<std::uint8_t>(i);
    // The last argument is an index, not a count: 10 sends bytes 0 to 10, and the result is the 11
    // bytes written.
    EXPECT_EQ(com().CommWrite(kPort, 0, 10), 11);
    EXPECT_EQ(tap->writes.back(), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SerialPortLayer, SetLineMapsTheLinesAndRefusesOthers) {
    // Drops the events of the fixture's open, since ElementsAre compares the whole log.
    sim.portLog().events.clear();
    EXPECT_EQ(com().CommSetLine(kPort, 1, 1), 0);
    EXPECT_EQ(com().CommSetLine(kPort, 2, 0), 0);
    EXPECT_EQ(com().CommSetLine(kPort, 3, -1), 0);
    EXPECT_THAT(portEvents(), testing::ElementsAre("break 1", "dtr 0", "rts 1"));
    EXPECT_NE(com().CommSetLine(kPort, 4, 1), 0);
    EXPECT_EQ(com().CommErrSource, "CommSetLine (EscapeCommFunction)");
}

}  // namespace
