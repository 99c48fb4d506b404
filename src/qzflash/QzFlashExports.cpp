// The six exported functions over one program-wide connection: the library's callers (Fervelo,
// or any program that loads it) have no handle to pass, so the connection lives here.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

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

// The whole file as text; nothing when it cannot be opened or read through (a folder, a device,
// a read error). Only regular files are read: a FIFO or a device would block the update or never
// end.
std::optional<std::string> ReadWholeFile(const char* path) {
    const int fd = platform::OpenRegularFile(path, O_RDONLY).fd;
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text(std::in_place);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text->append(buffer, std::size_t(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            text.reset();
            break;
        }
    }
    ::close(fd);
    return text;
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
        const std::optional<std::string> text = ReadWholeFile(path);
        if (!text) return qzflash::kFileOpen;
        return qzflash::ReadIntelHex(*text, std::span(image, qzflash::kImageSize), *size);
    });
}
