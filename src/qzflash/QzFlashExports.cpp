// The six exported functions over one program-wide connection: the library's callers (Fervelo,
// or any program that loads it) have no handle to pass, so the connection lives here.

#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/serial/SerialDevice.h"
#include "qzflash/IntelHexImage.h"
#include "qzflash/QzFlash.h"
#include "qzflash/StmBootClient.h"

namespace {

struct SystemServices {
    platform::SerialPorts ports{platform::NkAppDataFolder().toStdString()};
    platform::SystemClock clock;
};

qzflash::StmBootClient& Client() {
    static SystemServices system;
    static qzflash::StmBootClient client(system.ports, system.clock);
    return client;
}

}  // namespace

void qzflash::UseServices(const platform::SerialPorts& ports, platform::Clock& clock) {
    Client().UseServices(ports, clock);
}

std::int32_t QzFlashDllConnect(std::int32_t port) {
    return Client().Connect(port);
}

std::int32_t QzFlashDllDisconnect(void) {
    return Client().Disconnect();
}

std::int32_t QzFlashDllErase(void) {
    return Client().Erase();
}

std::int32_t QzFlashDllRead(std::uint32_t start, std::uint32_t length, std::uint8_t* buffer,
                            FlashProgress progress) {
    return Client().Read(start, length, buffer, progress);
}

std::int32_t QzFlashDllWrite(std::uint32_t start, std::uint32_t length, const std::uint8_t* buffer,
                             FlashProgress progress) {
    return Client().Write(start, length, buffer, progress);
}

std::int32_t QzFlashDllFile2Mem(const char* path, std::uint8_t* image, std::uint32_t* size) {
    if (!path) return qzflash::kFileOpen;
    if (!image || !size) return qzflash::kOutsideWindow;
    std::ifstream in(path, std::ios::binary);
    if (!in) return qzflash::kFileOpen;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return qzflash::ReadIntelHex(text, std::span(image, qzflash::kImageSize), *size);
}
