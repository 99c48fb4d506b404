#include "shell/Flash.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/Ansi.h"
#include "platform/DynamicLibrary.h"

namespace Flash {

QString ResultText(std::span<const std::uint8_t> bytes) {
    QString text;
    const std::size_t n = std::min<std::size_t>(bytes.size(), kMaxTextChars);
    for (std::size_t i = 0; i < n && bytes[i] != 0; ++i) text += QChar(platform::AnsiCharToUnicode(bytes[i]));
    return text;
}

void FileNameBytes(QString& text, FlashFileName& buffer) {
    text = text.trimmed();
    const qsizetype n = std::min<qsizetype>(text.size(), kMaxTextChars);
    for (qsizetype i = 0; i < n; ++i) buffer[std::size_t(i)] = std::uint8_t(text[i].unicode() & 0xFF);
    buffer[std::size_t(n)] = 0;
}

namespace {

std::optional<int> HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return std::nullopt;
}

// The bytes of one record line (without its colon), or nothing when a character is no hex digit
// or the count is odd.
std::optional<QByteArray> RecordBytes(const QByteArray& hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    QByteArray bytes;
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const auto high = HexDigit(hex[i]);
        const auto low = HexDigit(hex[i + 1]);
        if (!high || !low) return std::nullopt;
        bytes += char(*high * 16 + *low);
    }
    return bytes;
}

// Record types: data, end of file, extended segment address, start segment address, extended
// linear address, start linear address; with the data length each must have.
bool RecordLengthFits(int type, int length) {
    switch (type) {
        case 0:
            return true;
        case 1:
            return length == 0;
        case 2:
        case 4:
            return length == 2;
        case 3:
        case 5:
            return length == 4;
        default:
            return false;
    }
}

}  // namespace

bool IsWellFormedIntelHex(const QByteArray& content) {
    bool data = false;
    bool end = false;
    for (QByteArray line : content.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        if (end) return false;  // a record behind the end record
        if (!line.startsWith(':')) return false;
        const auto bytes = RecordBytes(line.mid(1));
        // Count, two address bytes, type and checksum at least.
        if (!bytes || bytes->size() < 5) return false;
        const int length = std::uint8_t(bytes->at(0));
        const int type = std::uint8_t(bytes->at(3));
        if (bytes->size() != length + 5 || !RecordLengthFits(type, length)) return false;
        std::uint8_t sum = 0;
        for (char b : *bytes) sum = std::uint8_t(sum + std::uint8_t(b));
        if (sum != 0) return false;
        data = data || (type == 0 && length > 0);
        end = type == 1;
    }
    return data && end;
}

bool FirmwareFileAccepted(const QString& path) {
    const QString trimmed = path.trimmed();
    if (!trimmed.endsWith(QStringLiteral(".HEX"), Qt::CaseSensitive)) return false;
    // The library takes at most 161 one-byte characters: a longer name or one whose bytes are
    // not the file system's would name another file, or none, after the flash was erased.
    if (trimmed.size() > kMaxTextChars) return false;
    QString copy = trimmed;
    FlashFileName buffer{};
    FileNameBytes(copy, buffer);
    if (QFile::encodeName(trimmed) != QByteArray(reinterpret_cast<const char*>(buffer.data()))) return false;
    QFile file(trimmed);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return IsWellFormedIntelHex(file.readAll());
}

}  // namespace Flash

namespace {

// The library's functions as it exports them (C linkage); each returns its result record.
using VersionFn = const void* (*)();
using ConnectFn = const void* (*)(double, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::uint8_t, std::int32_t, FlashConnection*);
using DisconnectFn = const void* (*)();
using BlankCheckFn = const void* (*)(std::int32_t, std::int32_t);
using EraseFn = const void* (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                std::uint8_t*);
using ProgramFn = const void* (*)(std::uint8_t*, std::int32_t, std::int32_t, std::uint8_t, std::int32_t,
                                  std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                  std::int32_t, std::int32_t);

FlashResult Failure(const QString& text) {
    FlashResult r;
    const std::string bytes = platform::UnicodeToAnsi(text);
    std::memcpy(r.Text.data(), bytes.data(), std::min(bytes.size(), r.Text.size() - 1));
    return r;
}

// The library's record is copied at once: its next call may overwrite it.
FlashResult Copy(const void* record) {
    if (!record) return Failure(QStringLiteral("%1 returned no result").arg(FlashLibrary::kFileName));
    FlashResult r;
    std::memcpy(&r, record, sizeof r);
    return r;
}

}  // namespace

FlashLibrary::FlashLibrary(platform::LibraryLoader& loader, QStringList folders)
    : loader_(loader), folders_(std::move(folders)) {}

FlashLibrary::~FlashLibrary() = default;

// Where the library was looked for, or why the one found did not load.
QString FlashLibrary::LoadErrorText(const QString& loaderError) const {
    return platform::LibraryLoadErrorText(kFileName, folders_, loaderError);
}

void* FlashLibrary::function(const char* name, FlashResult& failure) {
    if (!library_) {
        QString error;
        library_ = loader_.load(kFileName, folders_, error);
        if (!library_) {
            loadError_ = LoadErrorText(error);
            failure = Failure(loadError_);
            return nullptr;
        }
        loadError_.clear();
    }
    void* address = library_->resolve(name);
    if (!address) failure = Failure(QStringLiteral("%1 has no function %2").arg(kFileName, name));
    return address;
}

FlashResult FlashLibrary::TervikFMAVersion() {
    FlashResult failure;
    auto* fn = reinterpret_cast<VersionFn>(function("TervikFMAVersion", failure));
    return fn ? Copy(fn()) : failure;
}

FlashResult FlashLibrary::TervikFMAConnect(std::int32_t port, FlashConnection& connection) {
    FlashResult failure;
    auto* fn = reinterpret_cast<ConnectFn>(function("TervikFMAConnect", failure));
    // Crystal 3.6864 MHz; the other values are the boot loader's fixed link settings.
    return fn ? Copy(fn(3.6864, port, 57600, 1024, 0, 0, 0, 1, 200, 200, 0, 115200, &connection)) : failure;
}

FlashResult FlashLibrary::TervikFMADisconnect() {
    FlashResult failure;
    auto* fn = reinterpret_cast<DisconnectFn>(function("TervikFMADisconnect", failure));
    return fn ? Copy(fn()) : failure;
}

FlashResult FlashLibrary::TervikFMABlankCheck(std::int32_t first, std::int32_t last) {
    FlashResult failure;
    auto* fn = reinterpret_cast<BlankCheckFn>(function("TervikFMABlankCheck", failure));
    return fn ? Copy(fn(first, last)) : failure;
}

FlashResult FlashLibrary::TervikFMAErase(FlashFileName& fileName) {
    FlashResult failure;
    auto* fn = reinterpret_cast<EraseFn>(function("TervikFMAErase", failure));
    return fn ? Copy(fn(-3, 0, 0, 0, 0, fileName.data())) : failure;
}

FlashResult FlashLibrary::TervikFMAProgram(FlashFileName& fileName) {
    FlashResult failure;
    auto* fn = reinterpret_cast<ProgramFn>(function("TervikFMAProgram", failure));
    // No progress callback (the eleventh argument).
    return fn ? Copy(fn(fileName.data(), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)) : failure;
}
