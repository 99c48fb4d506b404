#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace platform {
class DynamicLibrary;
class LibraryLoader;
}  // namespace platform

// The record every call of the flash-programming library returns.
struct FlashResult {
    std::int32_t Code = 0;  // 1 done; the blank check gives 2 for blank; anything else failed
    std::array<std::uint8_t, 60> Reserved{};
    std::array<std::uint8_t, 400> Text{};  // ANSI, zero-terminated
};
static_assert(sizeof(FlashResult) == 464);

// The record the connect call is given by address; cleared before each connect.
struct FlashConnection {
    std::int16_t Item[2] = {0, 0};
};

// The name of the HEX file as the library takes it.
using FlashFileName = std::array<std::uint8_t, 256>;

namespace Flash {

// The most characters of a name or a result text the program passes on or shows.
constexpr int kMaxTextChars = 161;

// The result's text: the bytes up to the first zero, at most 161, each one ANSI character.
QString ResultText(std::span<const std::uint8_t> bytes);

// Trims `text` (the caller's own too) and writes the low 8 bits of each character from index
// 0, at most 161 of them, with a zero byte behind the last.
void FileNameBytes(QString& text, FlashFileName& buffer);

// Whether a chosen firmware file may be programmed: its path ends in ".HEX" exactly, reaches the
// library whole (no longer than the name buffer takes, each character one byte of the file
// system's name) and the file is well-formed Intel HEX. Nothing when it may; otherwise why not:
// the file's name and the reason when the file itself could not be read, else empty.
std::optional<QString> FirmwareFileRefusal(const QString& path);
inline bool FirmwareFileAccepted(const QString& path) {
    return !FirmwareFileRefusal(path);
}

// Well-formed Intel HEX: every record's form and checksum, at least one data record, an end
// record, and nothing but blank lines after it. The check takes the text in chunks and keeps no
// more than one record line.
class IntelHexCheck {
public:
    void feed(const char* data, qsizetype size);
    // The result, once the last chunk was fed.
    bool finish();
    // The file is already known not to be well-formed.
    bool failed() const { return failed_; }

private:
    void takeLinePart(const char* part, qsizetype size);
    void endLine();

    QByteArray line_;  // the current line, up to the longest record line
    bool blankLine_ = true;
    bool failed_ = false;
    bool data_ = false;
    bool end_ = false;
};

bool IsWellFormedIntelHex(const QByteArray& content);

}  // namespace Flash

// The maker's flash-programming library, loaded by name at the first call (program folder
// first, then the system's library path). A library or function that cannot be found gives a
// failed result whose text says so, as a failed step of the library would.
class FlashLibrary {
public:
    static constexpr const char* kFileName = "libTervikFMA.so";

    FlashLibrary(platform::LibraryLoader& loader, QStringList folders);
    ~FlashLibrary();
    FlashLibrary(const FlashLibrary&) = delete;
    FlashLibrary& operator=(const FlashLibrary&) = delete;

    FlashResult TervikFMAVersion();
    FlashResult TervikFMAConnect(std::int32_t port, FlashConnection& connection);
    FlashResult TervikFMADisconnect();
    FlashResult TervikFMABlankCheck(std::int32_t first, std::int32_t last);
    FlashResult TervikFMAErase(FlashFileName& fileName);
    FlashResult TervikFMAProgram(FlashFileName& fileName);

    // Empty, or why the library could not be loaded at the last attempt: the library and where
    // it was looked for, whole (a result's text holds only a part of it).
    const QString& loadError() const { return loadError_; }

private:
    QString LoadErrorText(const QString& loaderError) const;
    // The function's address, or null with `failure` telling why.
    void* function(const char* name, FlashResult& failure);

    platform::LibraryLoader& loader_;
    QStringList folders_;
    std::unique_ptr<platform::DynamicLibrary> library_;
    QString loadError_;
};
