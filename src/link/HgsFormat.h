#pragma once

#include <QChar>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Transmitter memory access without the exchange: the formats of haHGSData, the request of
// commands 150 (write) and 151 (read), and the conversion of value texts to the transmitter's
// little-endian bytes and back.

// The formats of a memory value.
namespace HgsFormat {
constexpr std::int16_t Block = -1;  // HgsElemSize x HgsElemCount raw bytes through HgsBuffer
constexpr std::int16_t Byte = 1;    // unsigned 8-bit
constexpr std::int16_t Int16 = 2;   // signed 16-bit
constexpr std::int16_t Int32 = 3;   // signed 32-bit
constexpr std::int16_t Float = 4;   // IEEE single
constexpr std::int16_t Text = 5;    // 5 characters written, 16 read
}  // namespace HgsFormat

constexpr int kHgsCommandWrite = 150;
constexpr int kHgsCommandRead = 151;
constexpr std::size_t kHgsHeaderSize = 8;
constexpr std::size_t kHgsFrameDataSize = 65;  // also the most a read can return
constexpr std::size_t kHgsMaxWriteData = 25;   // 33 request bytes less the header

// The memory transfer record that haHGSData shares with its callers.
struct HgsTransfer {
    // The request data of 150/151; after a successful read the bytes read, from element 0.
    std::array<std::uint8_t, kHgsFrameDataSize> HgsFrameData{};
    std::int16_t HgsFrameLength = 0;
    // Raw-block data: the caller's bytes for a format -1 write, the bytes of a format -1 read.
    std::array<std::uint8_t, kHgsFrameDataSize> HgsBuffer{};
    std::int16_t HgsElemSize = 0;   // set by every format -1 caller first
    std::int16_t HgsElemCount = 0;  // set by every format -1 caller first
    bool operator==(const HgsTransfer&) const = default;
};

// Element size and count as they go into the request.
struct HgsShape {
    std::uint8_t size = 0;
    std::uint8_t count = 0;
    std::size_t bytes() const { return std::size_t{size} * count; }
};

// The system's 8-bit code page, both ways; memory texts are kept one byte per character.
struct TextCodePage {
    std::string (*toBytes)(QStringView text);
    QString (*fromBytes)(std::string_view bytes);
};

// Shape of a format for a write or a read; format -1 takes HgsElemSize and HgsElemCount.
// None for an unknown format or a block size or count that does not fit its request byte.
std::optional<HgsShape> HgsShapeOf(std::int16_t format, bool write, std::int16_t elemSize,
                                   std::int16_t elemCount);

// The 8 header bytes: area, 0, address low, address high, 0, 0, element size, element count.
// The area must fit a byte; only the low 16 bits of the address are sent.
std::array<std::uint8_t, kHgsHeaderSize> HgsHeader(std::uint8_t area, std::int32_t address, HgsShape shape);

// The little-endian bytes of a value text for formats 1 to 5 (the data bytes of a write).
// Formats 1 to 3 take the leading number of the text (point as separator, 0 when there is
// none), rounded halves to even; format 4 the whole text as a number with `decimalSeparator`;
// format 5 the first five characters, blanks filling a shorter text. None when the value does
// not fit the format (outside its range, or not a number for format 4).
std::optional<std::vector<std::uint8_t>> HgsEncodeValue(std::int16_t format, QStringView value,
                                                        QChar decimalSeparator, const TextCodePage& codePage);

// The value text of the bytes read (formats 1 to 5): byte unsigned, 16 and 32 bits signed,
// float in the single text form with `decimalSeparator`, text as the 16 characters read.
// `data` holds at least the format's size times count bytes.
QString HgsDecodeValue(std::int16_t format, std::span<const std::uint8_t> data, QChar decimalSeparator,
                       const TextCodePage& codePage);

// First steps of haHGSData: fills HgsFrameData with the header and, for a write (`write` 1),
// the value's bytes (format -1: from HgsBuffer), and sets HgsFrameLength. Returns the command to
// send (150 or 151), or none when the request is refused: an area outside 0 to 255, an unknown
// format, a write of more than 25 data bytes, a read of more than 65, or a value that does not
// fit its format. A refused request leaves `transfer` as it was and nothing is to be sent.
std::optional<int> PrepareHgsRequest(HgsTransfer& transfer, std::int16_t write, std::int16_t area,
                                     std::int32_t address, const QString& value, std::int16_t format,
                                     QChar decimalSeparator, const TextCodePage& codePage);

// Stores the data bytes of a command-151 answer in HgsFrameData from element 0: as many as
// the request asked for (size x count of its header), never more than the frame holds; what
// the answer lacks is zero.
void StoreHgsReadAnswer(HgsTransfer& transfer, std::span<const std::uint8_t> answerData);

// Last step of a read that succeeded: the value text from HgsFrameData by the format, or for
// format -1 the block's bytes into HgsBuffer (the value text is left). After a failed read
// nothing is decoded, so the caller's value and HgsBuffer keep what they held.
void FinishHgsRead(HgsTransfer& transfer, std::int16_t format, QString& value, QChar decimalSeparator,
                   const TextCodePage& codePage);
