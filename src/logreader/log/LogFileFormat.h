#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <variant>

// The log file (*.qzf), as the Windows program writes and reads it: a 64-byte header, then the
// frames back to back, each as long as its length byte says. Numbers are little-endian.
//   0 "QZF" and a zero byte; 4 the bytes 20 11 04 25; 8 file type (2 log file, 1 a Rendax
//   configuration file); 9 format version (1); 10 u32 the reader version needed, 0x20111213;
//   16 device type; 17 hardware revision; 18 u32 firmware date (yyyymmdd); 22 u32 time offset
//   (PC time minus runtime); 26 the zone offset as a signed 24-bit number; 29 22 when bytes
//   26..28 hold the zone offset; the rest zero.

inline constexpr std::size_t kLogFileHeaderSize = 64;
using LogFileHeaderBytes = std::array<std::uint8_t, kLogFileHeaderSize>;

inline constexpr std::uint8_t kLogFileTypeLog = 2;
inline constexpr std::uint8_t kLogFileTypeRendax = 1;
inline constexpr std::uint8_t kLogFileVersion = 1;
inline constexpr std::uint32_t kLogFileReaderVersion = 0x20111213;
inline constexpr std::uint8_t kZoneOffsetValid = 22;

// What a log file keeps of the transmitter and of the computer that read the log.
struct LogFileIdentity {
    std::uint8_t DeviceType = 0;
    std::uint8_t HardwareRevision = 0;
    std::uint32_t FirmwareDate = 0;
    std::uint32_t TimeOffset = 0;
    std::int32_t LogZoneOffset = -1;  // -1 unknown
};

LogFileHeaderBytes EncodeLogFileHeader(const LogFileIdentity& identity);

// The header's identity, or the reason the file is refused: the text after
// "Cannot open file '<name>'\n". A header shorter than 64 bytes reads as if zero-filled.
std::variant<LogFileIdentity, QString> DecodeLogFileHeader(std::span<const std::uint8_t> header);

// The file dialogs' filters, in both letter cases (file names on Linux are case-sensitive).
inline const QString kLogFileFilter = QStringLiteral("Qz format (*.qzf *.QZF)");
inline const QString kTextFileFilter = QStringLiteral("TXT format (*.txt *.TXT)");

// The chosen name, with "." and `extension` added when it holds no dot anywhere (a dot in a
// folder name counts, as it always has).
QString WithDefaultExtension(const QString& name, const QString& extension);
