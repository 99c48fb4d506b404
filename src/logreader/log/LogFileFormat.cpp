/*
 * Converts a log file's identity to and from its 64-byte header. Encoding fills fixed offsets in a
 * zeroed array. Decoding copies the input into an array of the same size, tests the magic, type
 * and version in that order, and then returns either the identity or the text of a refusal.
 */
#include "logreader/log/LogFileFormat.h"

#include <algorithm>

#include "common/ByteOrder.h"

namespace {

constexpr std::array<std::uint8_t, 8> kMagic = {'Q', 'Z', 'F', 0, 0x20, 0x11, 0x04, 0x25};

}  // namespace

LogFileHeaderBytes EncodeLogFileHeader(const LogFileIdentity& identity) {
    LogFileHeaderBytes h{};
    std::copy(kMagic.begin(), kMagic.end(), h.begin());
    h[8] = kLogFileTypeLog;
    h[9] = kLogFileVersion;
    bytes::PutLE(std::span(h).subspan(10), 4, kLogFileReaderVersion);
    h[16] = identity.DeviceType;
    h[17] = identity.HardwareRevision;
    bytes::PutLE(std::span(h).subspan(18), 4, identity.FirmwareDate);
    bytes::PutLE(std::span(h).subspan(22), 4, identity.TimeOffset);
    // The four-byte write also fills byte 29, so the marker has to be set after it. An offset of
    // -3600 is stored as F0 F1 FF, then 22.
    bytes::PutLE(std::span(h).subspan(26), 4, static_cast<std::uint32_t>(identity.LogZoneOffset));
    h[29] = kZoneOffsetValid;
    return h;
}

std::variant<LogFileIdentity, QString> DecodeLogFileHeader(std::span<const std::uint8_t> header) {
    LogFileHeaderBytes h{};
    std::copy_n(header.begin(), std::min(header.size(), h.size()), h.begin());

    if (!std::equal(kMagic.begin(), kMagic.end(), h.begin()))
        return QStringLiteral("File is not Qz Log file");
    if (h[8] == kLogFileTypeRendax) return QStringLiteral("File is Rendax configuration file");
    if (h[8] != kLogFileTypeLog) return QStringLiteral("Unknown Qz file type: '%1'").arg(h[8]);
    // Lower versions are accepted. The version named in the refusal is the file's own field in
    // hex, so 0x20111213 shows as 20111213.
    if (h[9] > kLogFileVersion) {
        const QString needed =
            QStringLiteral("%1").arg(bytes::GetU32LE(std::span(h).subspan(10)), 8, 16, QChar('0'));
        return QStringLiteral("Fervelo version '%1' or later required").arg(needed.toUpper());
    }

    LogFileIdentity id;
    id.DeviceType = h[16];
    id.HardwareRevision = h[17];
    id.FirmwareDate = bytes::GetU32LE(std::span(h).subspan(18));
    id.TimeOffset = bytes::GetU32LE(std::span(h).subspan(22));
    // Without the marker the offset keeps its default of -1. With it, F0 F1 FF is extended by FF
    // to -3600, and 20 1C 00 by 0 to 7200.
    if (h[29] == kZoneOffsetValid) {
        // Byte 29 stands in for the top byte: negative exactly when byte 28 is 0xFF.
        std::array<std::uint8_t, 4> zone = {h[26], h[27], h[28],
                                            static_cast<std::uint8_t>(h[28] == 0xFF ? 0xFF : 0)};
        id.LogZoneOffset = static_cast<std::int32_t>(bytes::GetU32LE(zone));
    }
    return id;
}

QString WithDefaultExtension(const QString& name, const QString& extension) {
    return name.contains('.') ? name : name + '.' + extension;
}
