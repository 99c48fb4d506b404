// The serial port layer and the HART master over real termios, against the nk-sim program on
// its pseudo-terminal.

#include <gmock/gmock.h>

#include "TestPaths.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "sim/NkSimProcess.h"
#include "sim/TransmitterState.h"
#include "support/kalvento/KalventoTest.h"

namespace {

constexpr std::int16_t kPort = 42;

class NkSimOnPty : public testkit::KalventoTest {
protected:
    void SetUp() override {
        // nk-sim links <data folder>/ports/COM42 to its pseudo-terminal; the port layer follows it.
        ASSERT_TRUE(
            nkSim.start({"--data-folder", dataFolder().toStdString(), "--port", std::to_string(kPort)}))
            << nkSim.error();
        ASSERT_TRUE(nkSim.slavePath().starts_with("/dev/")) << "its first line is the pseudo-terminal's path";
        // The port's read time-outs are real; the link's fixed pauses after each answer stay on
        // the virtual clock, since they are not what is tested here.
    }
    void TearDown() override {
        ctx->serial().CommClose(kPort);
        EXPECT_TRUE(nkSim.stop());
    }

    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
};

TEST_F(NkSimOnPty, PollInAShortFrameThenCommand15InALongFrame) {
    QString portText = "COM42";
    ASSERT_EQ(ctx->serial().CommOpen(kPort, portText, "baud=1200 parity=O data=8 stop=1"), 0)
        << ctx->serial().CommErrSource.toStdString() << " " << ctx->serial().CommErrDescription.toStdString();
    ctx->ComPort = kPort;
    clsComm& comm = ctx->comm();
    comm.haInitCommunication(kPort);

    const sim::TransmitterState nk = sim::Profile::nk();
    ctx->linkState().AddrMode = 1;
    ASSERT_EQ(comm.haCommand(0), 0);
    const HartIdentity& id = ctx->live().HartIdentity;
    EXPECT_EQ(id.DeviceID, static_cast<std::int32_t>(nk.identity.deviceId));
    EXPECT_EQ(id.UniqueAddress[1], nk.identity.manufacturer);
    EXPECT_EQ(id.UniqueAddress[2], nk.identity.deviceType);

    ctx->linkState().AddrMode = 2;
    ASSERT_EQ(comm.haCommand(15), 0);
    EXPECT_EQ(ctx->live().PrimaryOutputInfo.UpperRangeValue, nk.output.upperRange);
    EXPECT_EQ(ctx->live().PrimaryOutputInfo.RangeUnitsCode, nk.output.rangeUnit);

    EXPECT_EQ(ctx->counters().value(HartCounter::Total), 4) << "both answered at the first attempt";
    EXPECT_EQ(ctx->counters().value(HartCounter::Re), 0);
}

}  // namespace
