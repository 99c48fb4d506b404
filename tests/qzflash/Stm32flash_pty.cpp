// The boot-loader client and stm32flash read each other's writes, both talking to nk-sim's boot
// loader on a pseudo-terminal (which has no parity: stm32flash runs 8N1 there, our client sets
// 8E1 and the pseudo-terminal drops the parity bit).

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "HexTools.h"
#include "TestPaths.h"
#include "platform/Clock.h"
#include "platform/serial/SerialDevice.h"
#include "qzflash/QzFlash.h"
#include "sim/NkSimProcess.h"

namespace {

constexpr int kPort = 11;
constexpr std::uint32_t kBase = 0x08000000;
constexpr std::uint32_t kLength = 0x1400;  // 5 KiB: over two of the boot loader's 2 KiB pages

class Stm32flashCrossCheck : public testing::Test {
protected:
    // A failed ASSERT returns from a void function, which a constructor does not allow; here a
    // simulator that does not start ends the test before a port is used.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(nkSim.start(
            {"--stm-boot", "--data-folder", dir.path().toStdString(), "--port", std::to_string(kPort)}))
            << nkSim.error();
        ports.setDataFolder(dir.path().toStdString());
        qzflash::UseServices(ports, clock);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList stm32flash(QStringList args) const {
        // The device path goes last, after the options of the call.
        return QStringList{"-b", "115200", "-m", "8n1"} << args << QString::fromStdString(nkSim.slavePath());
    }

    QTemporaryDir dir;
    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
    platform::SerialPorts ports;
    platform::SystemClock clock;
};

TEST_F(Stm32flashCrossCheck, OurClientReadsWhatStm32flashWrote) {
    const QString hex = path("fw.hex");
    ASSERT_TRUE(
        testkit::RunTool("srec_cat", {"-generate", "0x08000000", QString::number(kBase + kLength),
                                      "-repeat-string", "stm32flash wrote this ", "-o", hex, "-intel"}));
    QByteArray out;
    ASSERT_TRUE(testkit::RunTool("stm32flash", stm32flash({"-w", hex, "-v"}), &out)) << out.toStdString();

    ASSERT_EQ(QzFlashDllConnect(kPort), 0);
    std::vector<std::uint8_t> flash(kLength);
    EXPECT_EQ(QzFlashDllRead(kBase, kLength, flash.data(), nullptr), 0);
    EXPECT_EQ(QzFlashDllDisconnect(), 0);
    const std::vector<std::uint8_t> image = testkit::SrecImage(hex, path("srec.bin"));
    ASSERT_EQ(image.size(), 0x80000u);
    // The image is padded to 512 KiB with 0xFF, so only its first 5 KiB are compared with what was
    // read.
    EXPECT_TRUE(std::equal(flash.begin(), flash.end(), image.begin()));
}

TEST_F(Stm32flashCrossCheck, Stm32flashReadsWhatOurClientWrote) {
    std::vector<std::uint8_t> data(kLength);
    // The i / 256 term makes the 256-byte blocks differ: i * 7 alone repeats every 256 bytes,
    // while here byte 0 is 0, byte 256 is 1 and byte 512 is 2. A block written to the wrong place
    // therefore shows.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::uint8_t(i * 7 + i / 256);
    ASSERT_EQ(QzFlashDllConnect(kPort), 0);
    ASSERT_EQ(QzFlashDllErase(), 0);
    ASSERT_EQ(QzFlashDllWrite(kBase, kLength, data.data(), nullptr), 0);
    // Our client lets go of the port before stm32flash opens the same terminal.
    ASSERT_EQ(QzFlashDllDisconnect(), 0);

    QByteArray out;
    const QString bin = path("out.bin");
    // The length is 5120, so stm32flash reads just the written range and the vectors can be
    // compared whole, size included.
    ASSERT_TRUE(testkit::RunTool("stm32flash",
                                 stm32flash({"-r", bin, "-S", QString("0x08000000:%1").arg(kLength)}), &out))
        << out.toStdString();
    QFile f(bin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray back = f.readAll();
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), data);
}

}  // namespace
