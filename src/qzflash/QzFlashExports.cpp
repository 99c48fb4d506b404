// The six exported functions over one program-wide connection: the library's callers (Fervelo,
// or any program that loads it) have no handle to pass, so the connection lives here.

#include <optional>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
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

// The calls are C functions: no exception may leave them. Whatever a call throws (a failed
// allocation, a failing system call inside the platform layer) ends it with `failure`.
template <class Call>
std::int32_t Guarded(std::int32_t failure, Call call) noexcept {
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

}  // namespace

void qzflash::UseServices(const platform::SerialPorts& ports, platform::Clock& clock) {
    Client().UseServices(ports, clock);
}

std::int32_t QzFlashDllConnect(std::int32_t port) {
    return Guarded(qzflash::kNoPort, [&] { return Client().Connect(port); });
}

std::int32_t QzFlashDllDisconnect(void) {
    return Guarded(qzflash::kNoPort, [] { return Client().Disconnect(); });
}

std::int32_t QzFlashDllErase(void) {
    return Guarded(qzflash::kBadAnswer, [] { return Client().Erase(); });
}

std::int32_t QzFlashDllRead(std::uint32_t start, std::uint32_t length, std::uint8_t* buffer,
                            FlashProgress progress) {
    return Guarded(qzflash::kBadAnswer, [&] { return Client().Read(start, length, buffer, progress); });
}

std::int32_t QzFlashDllWrite(std::uint32_t start, std::uint32_t length, const std::uint8_t* buffer,
                             FlashProgress progress) {
    return Guarded(qzflash::kBadAnswer, [&] { return Client().Write(start, length, buffer, progress); });
}

std::int32_t QzFlashDllFile2Mem(const char* path, std::uint8_t* image, std::uint32_t* size) {
    return Guarded(qzflash::kFileOpen, [&] {
        if (!path) return qzflash::kFileOpen;
        if (!image || !size) return qzflash::kOutsideWindow;
        // Through the one door of files: a FIFO would block the update, a device never end, and
        // no firmware file comes near the cap.
        const std::optional<QByteArray> text =
            platform::ReadRegularFile(path, platform::InfoOf(platform::FileKind::FerveloFirmware).cap);
        if (!text) return qzflash::kFileOpen;
        return qzflash::ReadIntelHex(std::string_view(text->constData(), std::size_t(text->size())),
                                     std::span(image, qzflash::kImageSize), *size);
    });
}
