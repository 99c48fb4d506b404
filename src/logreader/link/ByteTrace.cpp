#include "logreader/link/ByteTrace.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/RegularFile.h"

QString ByteTrace::path() const {
    return QDir(folder_).filePath(QStringLiteral("DU.TXT"));
}

void ByteTrace::handle(std::string_view tag, std::uint32_t handle) const {
    if (!dump_) return;
    char hex[12];
    std::snprintf(hex, sizeof hex, "%08X ", handle);
    append(std::string(tag) + hex);
}

void ByteTrace::bytes(std::string_view tag, std::span<const std::uint8_t> bytes) const {
    if (!dump_) return;
    std::string record(tag);
    char hex[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(hex, sizeof hex, "%02X ", b);
        record += hex;
    }
    append(record);
}

void ByteTrace::sleep(int ms) const {
    if (!dump_) return;
    append("SLEEP: " + std::to_string(ms));
}

void ByteTrace::append(const std::string& record) const {
    // A trace that cannot be written is lost: it is a service aid, never worth stopping the link.
    // Only a regular file takes it: a FIFO under the name would hold the link thread for ever.
    const int fd =
        platform::OpenRegularFile(QFile::encodeName(path()).constData(), O_WRONLY | O_CREAT | O_APPEND).fd;
    if (fd < 0) return;
    const std::string line = record + "\r\n";
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
}
