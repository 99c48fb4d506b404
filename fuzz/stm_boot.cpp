// The STM32 boot loader's answers as the flash library reads them: any bytes as what the line
// brings back while the library connects, erases, reads and writes a block and disconnects.
// Refusals and wrong answers are fine; reading past an answer or a buffer is not.

#include <array>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "platform/Clock.h"
#include "qzflash/StmBootClient.h"

namespace {

constexpr int kPort = 7;
constexpr std::uint32_t kLength = 2 * qzflash::kBlock;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input input({data, size});
    platform::VirtualClock clock;
    platform::SerialPorts ports;
    ports.registerPort(kPort, [&] { return std::make_unique<fuzz::ScriptedPort>(input, clock); });
    qzflash::StmBootClient client(ports, clock);
    // The steps run as the update runs them, and each whatever the one before returned, so that
    // every answer the input holds is read by some step.
    client.Connect(kPort);
    client.Erase();
    std::array<std::uint8_t, kLength> block{};
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i);
    client.Write(qzflash::kFlashBase, kLength, block.data(), nullptr);
    std::array<std::uint8_t, kLength + 1> read{};
    read.back() = 0xA5;
    client.Read(qzflash::kFlashBase, kLength, read.data(), nullptr);
    if (read.back() != 0xA5) std::abort();  // written past the caller's buffer
    if (client.StmAnswerCode(0) != qzflash::kNoAnswer && client.Answer().empty()) std::abort();
    client.Disconnect();
    return 0;
}
