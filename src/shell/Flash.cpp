#include "shell/Flash.h"

#include <QFile>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/Ansi.h"
#include "platform/DynamicLibrary.h"
#include "platform/RegularFile.h"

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

// The longest record line: the colon, then count, address, type, 255 data bytes and the
// checksum as hex digits, and a carriage return.
constexpr qsizetype kLongestRecordLine = 1 + 2 * (5 + 255) + 1;

void IntelHexCheck::feed(const char* data, qsizetype size) {
    const char* const end = data + size;
    while (data < end && !failed_) {
        const auto* lineEnd = static_cast<const char*>(std::memchr(data, '\n', std::size_t(end - data)));
        const char* const stop = lineEnd ? lineEnd : end;
        takeLinePart(data, stop - data);
        data = stop;
        if (lineEnd) {
            endLine();
            ++data;
        }
    }
}

void IntelHexCheck::takeLinePart(const char* part, qsizetype size) {
    if (size == 0) return;
    for (qsizetype i = 0; i < size && blankLine_; ++i) {
        const char c = part[i];
        blankLine_ = c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    }
    // A blank line of any length is passed over; a record line is never longer than this.
    if (line_.size() + size <= kLongestRecordLine)
        line_.append(part, size);
    else if (!blankLine_)
        failed_ = true;
}

bool IntelHexCheck::finish() {
    endLine();
    return !failed_ && data_ && end_;
}

void IntelHexCheck::endLine() {
    const bool blank = std::exchange(blankLine_, true);
    if (failed_ || blank) {
        if (!line_.isEmpty()) line_.truncate(0);
        return;
    }
    QByteArray line = std::exchange(line_, {});
    if (line.endsWith('\r')) line.chop(1);
    failed_ = true;
    if (end_) return;  // a record behind the end record
    if (!line.startsWith(':')) return;
    const auto bytes = RecordBytes(line.mid(1));
    // Count, two address bytes, type and checksum at least.
    if (!bytes || bytes->size() < 5) return;
    const int length = std::uint8_t(bytes->at(0));
    const int type = std::uint8_t(bytes->at(3));
    if (bytes->size() != length + 5 || !RecordLengthFits(type, length)) return;
    std::uint8_t sum = 0;
    for (char b : *bytes) sum = std::uint8_t(sum + std::uint8_t(b));
    if (sum != 0) return;
    failed_ = false;
    data_ = data_ || (type == 0 && length > 0);
    end_ = type == 1;
}

bool IsWellFormedIntelHex(const QByteArray& content) {
    IntelHexCheck check;
    check.feed(content.constData(), content.size());
    return check.finish();
}

std::optional<QString> FirmwareFileRefusal(const QString& path) {
    const QString trimmed = path.trimmed();
    if (!trimmed.endsWith(QStringLiteral(".HEX"), Qt::CaseSensitive)) return QString();
    // The library takes at most 161 one-byte characters: a longer name or one whose bytes are
    // not the file system's would name another file, or none, after the flash was erased.
    if (trimmed.size() > kMaxTextChars) return QString();
    QString copy = trimmed;
    FlashFileName buffer{};
    FileNameBytes(copy, buffer);
    if (QFile::encodeName(trimmed) != QByteArray(reinterpret_cast<const char*>(buffer.data())))
        return QString();
    platform::FileFailure failure;
    const std::optional<QByteArray> content =
        platform::ReadFileOf(platform::FileKind::FirmwareHex, trimmed, &failure);
    if (!content) return platform::FileMessage(trimmed, failure);
    if (!IsWellFormedIntelHex(*content)) return QString();
    return std::nullopt;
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
