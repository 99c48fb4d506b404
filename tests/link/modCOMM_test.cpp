// The serial port layer on a scripted device: ports by number, the error record, reads and
// writes of the link's frames.

#include <gmock/gmock.h>

#include "link/LinkFixture.h"

using namespace linktest;

namespace {

const QString kSettings = "baud=1200 parity=O data=8 stop=1";

class SerialPortLayer : public LinkFixture {
  protected:
    modCOMM& com() { return ctx->serial(); }
    QString errorText() {
        QString text;
        com().CommErrorText(text);
        return text;
    }
};

TEST_F(SerialPortLayer, ErrorTextBeforeAnyError) {
    EXPECT_EQ(errorText(), "Error (0):  - ");
}

TEST_F(SerialPortLayer, AnOpenPortIsInUseUntilClosed) {
    QString text = "COM5";
    EXPECT_EQ(com().CommOpen(kPort, text, kSettings), -1);
    EXPECT_EQ(errorText(), "Error (-1): CommOpen - Port in use.");
    EXPECT_EQ(com().CommClose(kPort), 0);
    EXPECT_EQ(com().CommOpen(kPort, text, kSettings), 0);
}

TEST_F(SerialPortLayer, OpenAppliesTheSettingsWithRtsByHandAndReapplyTogglesIt) {
    ASSERT_EQ(script->configured.size(), 1u);
    EXPECT_EQ(script->configured[0].baud, 1200);
    EXPECT_EQ(script->configured[0].parity, 'O');
    EXPECT_FALSE(script->configured[0].rtsToggle);
    EXPECT_TRUE(script->configured[0].dtrOn);
    EXPECT_EQ(com().CommApplySettings(kPort, "COM5", kSettings), 0);
    EXPECT_TRUE(script->configured.back().rtsToggle);
}

TEST_F(SerialPortLayer, AFailedOpenKeepsItsOwnErrorUnderTheSetupSourceAndStaysMarkedUntilClosed) {
    com().CommClose(kPort);
    script->openError = EBUSY;
    QString text = "COM5";
    EXPECT_EQ(com().CommOpen(kPort, text, kSettings), EBUSY);
    EXPECT_EQ(errorText(), QString("Error (%1): CommOpen (SetupComm) - %2").arg(EBUSY).arg(strerror(EBUSY)));
    EXPECT_TRUE(com().IsMarkedOpen(kPort));
    EXPECT_EQ(com().CommFlush(kPort), EBADF) << "calls on a port that did not open fail as on descriptor -1";
    EXPECT_EQ(com().CommClose(kPort), 0);
    script->openError = 0;
    EXPECT_EQ(com().CommOpen(kPort, text, kSettings), 0);
}

TEST_F(SerialPortLayer, PortNumbersOutsideTheTableFailWithoutTouchingAnEntry) {
    QString text;
    for (std::int16_t port : {std::int16_t(0), std::int16_t(257)}) {
        EXPECT_EQ(com().CommOpen(port, text, kSettings), 9);
        EXPECT_EQ(errorText(), "Error (9): CommOpen - Subscript out of range");
    }
    EXPECT_EQ(com().CommRead(0, 0, 255), -1);
    EXPECT_EQ(com().CommErrSource, "CommRead");
    EXPECT_TRUE(com().IsMarkedOpen(kPort));
}

TEST_F(SerialPortLayer, CloseOfAPortNeverOpenedCallsNothing) {
    script->calls.clear();
    EXPECT_EQ(com().CommClose(7), 0);
    EXPECT_TRUE(script->calls.empty());
}

TEST_F(SerialPortLayer, SettingsTheSystemRefusesFailUnderTheOpenSources) {
    EXPECT_EQ(com().CommApplySettings(kPort, "COM5", "speed=fast"), EINVAL);
    EXPECT_EQ(com().CommErrSource, "CommOpen (BuildCommDCB)");
    script->configureError = EINVAL;
    EXPECT_EQ(com().CommApplySettings(kPort, "COM5", kSettings), EINVAL);
    EXPECT_EQ(com().CommErrSource, "CommOpen (SetCommState)");
}

TEST_F(SerialPortLayer, ReadWithNobodyAnsweringReturnsNothingAfterTheTotalTimeout) {
    ctx->linkState().RxFrame.fill(0x55);
    const auto start = clock->nowMs();
    EXPECT_EQ(com().CommRead(kPort, 0, 255), 0);
    EXPECT_EQ(clock->nowMs() - start, 800);
    EXPECT_EQ(std::count(ctx->linkState().RxFrame.begin(), ctx->linkState().RxFrame.end(), 0), 256);
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(SerialPortLayer, ReadOfNoBytesStillWaitsForCommand204) {
    ctx->linkState().CmdText = "204";
    const auto start = clock->nowMs();
    EXPECT_EQ(com().CommRead(kPort, 0, 0), 0);
    EXPECT_EQ(clock->nowMs() - start, 500);
}

TEST_F(SerialPortLayer, AFailedReadShowsTheBoxAndLeavesTheFrame) {
    script->pending = Reply{{}, EIO};
    ctx->linkState().RxFrame.fill(0x55);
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
    EXPECT_EQ(com().CommWrite(kPort, 0, 10), 11);
    EXPECT_EQ(script->writes.back(), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SerialPortLayer, SetLineMapsTheLinesAndRefusesOthers) {
    script->calls.clear();
    EXPECT_EQ(com().CommSetLine(kPort, 1, 1), 0);
    EXPECT_EQ(com().CommSetLine(kPort, 2, 0), 0);
    EXPECT_EQ(com().CommSetLine(kPort, 3, -1), 0);
    EXPECT_THAT(script->calls, testing::ElementsAre("brk1", "dtr0", "rts1"));
    EXPECT_NE(com().CommSetLine(kPort, 4, 1), 0);
    EXPECT_EQ(com().CommErrSource, "CommSetLine (EscapeCommFunction)");
}

}  // namespace
