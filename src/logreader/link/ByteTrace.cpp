#include "logreader/link/ByteTrace.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <string>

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
    QFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(record.data(), static_cast<qint64>(record.size()));
    file.write("\r\n", 2);
}
