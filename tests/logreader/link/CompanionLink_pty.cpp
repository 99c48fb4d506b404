// The companion's port and HART master over real termios, against the nk-sim program on its
// pseudo-terminal through a ports/COMn link, with real time.

#include <gmock/gmock.h>

#include <QFile>
#include <QTemporaryDir>

#include "TestPaths.h"
#include "logreader/link/CompanionHart.h"
#include "logreader/link/CompanionPort.h"
#include "sim/NkSimProcess.h"
#include "sim/TransmitterState.h"

namespace {

constexpr int kPortNumber = 43;

// The simulator runs as a process of its own, so unlike the fixture's tests this one can compare
// only with the profile and with the trace, not with the transmitter's live state.
TEST(CompanionOnPty, IdentifiesATransmitterAndReadsItsLoggingConfiguration) {
    QTemporaryDir dataFolder;
    QTemporaryDir workFolder;
    ASSERT_TRUE(dataFolder.isValid() && workFolder.isValid());
    sim::NkSimProcess nkSim(TEST_BINARY_DIR "/bin/nk-sim");
    // The program must be up before the port is opened, because the link that stands for COM43 is
    // looked up in the data folder both sides share.
    ASSERT_TRUE(nkSim.start({"--profile", "type126", "--data-folder", dataFolder.path().toStdString(),
                             "--port", std::to_string(kPortNumber)}))
        << nkSim.error();

    platform::SerialPorts ports(dataFolder.path().toStdString());
    platform::SystemClock clock;
    CompanionPort port(ports, clock, ByteTrace(workFolder.path(), true));
    CompanionHart hart(port, clock);
    // The index counts from 0, so 42 opens COM43.
    port.PortIndex = kPortNumber - 1;
    ASSERT_TRUE(port.OpenPort(false));

    const sim::TransmitterState want = sim::Profile::logging(126);
    ASSERT_EQ(hart.HartTransaction(0), 0);
    EXPECT_EQ(hart.ManufacturerId, want.identity.manufacturer);
    EXPECT_EQ(hart.Identity.Bytes[2], 126);
    EXPECT_EQ(hart.DeviceId, want.identity.deviceId);

    // Command 151 uses the long address, and the device type in it is not filled in by the
    // transaction.
    hart.DeviceType = hart.Identity.Bytes[2];
    hart.MemoryRead.Access = {3, 868, 1, 45};
    ASSERT_EQ(hart.HartTransaction(151), 0);
    const auto config = want.memory.bytes(3, 868, 45);
    EXPECT_TRUE(std::equal(config.begin(), config.end(), hart.ReadResult.Data.begin()));
    // Closing writes the RESTORE line, so it has to come before the trace is read.
    port.ClosePort();
    EXPECT_TRUE(nkSim.stop());

    QFile trace(port.trace().path());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = trace.readAll().split('\n');
    // Six lines end in a line feed, so the split gives a seventh, empty piece. The carriage
    // returns stay on the pieces.
    ASSERT_EQ(lines.size(), 7) << "INIT, two exchanges, RESTORE and the end of the last line";
    EXPECT_TRUE(lines[0].startsWith("INIT: "));
    EXPECT_EQ(lines[1], "TX: FF FF FF FF FF 02 00 00 00 02 \r");
    // 0E counts 14 bytes: two status bytes and twelve of identity, the first of them FE.
    EXPECT_TRUE(lines[2].startsWith("RX: FF FF FF FF FF 06 00 00 0E 00 00 FE "));
    EXPECT_TRUE(lines[3].startsWith("TX: FF FF FF FF FF 82 "));
    EXPECT_TRUE(lines[4].startsWith("RX: FF FF FF FF FF 86 "));
    EXPECT_TRUE(lines[5].startsWith("RESTORE: "));
}

}  // namespace
