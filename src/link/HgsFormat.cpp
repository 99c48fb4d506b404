/*
 * Turns a memory access into the request bytes of a read or a write, and an answer back into a
 * value text or a raw block. For a read, PrepareHgsRequest leaves the header in HgsFrameData,
 * StoreHgsReadAnswer takes the expected length from that header and overwrites it with the answer,
 * and FinishHgsRead decodes the same array. The steps share nothing but the HgsTransfer, so it
 * must stay untouched by others between them. A numeric text that cannot be converted becomes an
 * empty optional, which PrepareHgsRequest passes on as a refusal.
 */
#include "link/HgsFormat.h"

#include <algorithm>
#include <type_traits>

#include "common/ByteOrder.h"
#include "common/NumberText.h"

namespace {

bool FitsByte(int v) {
    return v >= 0 && v <= 255;
}

// The leading number of a memory value text, rounded into T, as little-endian bytes; none when
// it does not fit.
template <typename T>
std::optional<std::vector<std::uint8_t>> LeadingInteger(QStringView value) {
    // The target type sets the range: for an unsigned byte "2.5" gives 2, while "256" raises the
    // error that ends as no value.
    T v = 0;
    try {
        v = RoundToInteger<T>(LeadingNumber(value, u"."));
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> data(sizeof(T));
    // The unsigned cast keeps the bit pattern of a negative number, so -2 as 16 bits is stored as
    // FE FF.
    bytes::PutLE(data, sizeof(T), static_cast<std::make_unsigned_t<T>>(v));
    return data;
}

}  // namespace

std::optional<HgsShape> HgsShapeOf(std::int16_t format, bool write, std::int16_t elemSize,
                                   std::int16_t elemCount) {
    switch (format) {
        case HgsFormat::Block:
            // Checked before the narrowing casts, which would otherwise turn a size of 256 into 0.
            if (!FitsByte(elemSize) || !FitsByte(elemCount)) return std::nullopt;
            return HgsShape{static_cast<std::uint8_t>(elemSize), static_cast<std::uint8_t>(elemCount)};
        case HgsFormat::Byte:
            return HgsShape{1, 1};
        case HgsFormat::Int16:
            return HgsShape{2, 1};
        case HgsFormat::Int32:
            return HgsShape{4, 1};
        case HgsFormat::Float:
            return HgsShape{4, 1};
        case HgsFormat::Text:
            return HgsShape{1, static_cast<std::uint8_t>(write ? 5 : 16)};
        default:
            return std::nullopt;
    }
}

std::array<std::uint8_t, kHgsHeaderSize> HgsHeader(std::uint8_t area, std::int32_t address, HgsShape shape) {
    // Address 0x1234 puts 0x34 into byte 2 and 0x12 into byte 3; bytes 1, 4 and 5 stay 0.
    std::array<std::uint8_t, kHgsHeaderSize> header{area, 0, 0, 0, 0, 0, shape.size, shape.count};
    bytes::PutLE(std::span(header).subspan(2, 2), 2, static_cast<std::uint32_t>(address));
    return header;
}

std::optional<std::vector<std::uint8_t>> HgsEncodeValue(std::int16_t format, QStringView value,
                                                        QChar decimalSeparator,
                                                        const TextCodePage& codePage) {
    std::vector<std::uint8_t> data;
    switch (format) {
        case HgsFormat::Byte:
            return LeadingInteger<std::uint8_t>(value);
        case HgsFormat::Int16:
            return LeadingInteger<std::int16_t>(value);
        case HgsFormat::Int32:
            return LeadingInteger<std::int32_t>(value);
        case HgsFormat::Float: {
            float v = 0;
            try {
                v = ParseSingle(value, QStringView(&decimalSeparator, 1));
            } catch (const RuntimeError&) {
                return std::nullopt;
            }
            data.resize(4);
            bytes::PutFloatLE(data, v);
            break;
        }
        case HgsFormat::Text: {
            const std::string text = codePage.toBytes(value);
            // Starting from five blanks makes the length fixed: "AB" becomes 41 42 20 20 20,
            // matching the count of 5 in the header.
            data.assign(5, ' ');
            std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 5), data.begin());
            break;
        }
        default:
            return std::nullopt;
    }
    return data;
}

QString HgsDecodeValue(std::int16_t format, std::span<const std::uint8_t> data, QChar decimalSeparator,
                       const TextCodePage& codePage) {
    switch (format) {
        case HgsFormat::Byte:
            return IntegerText(data[0]);
        case HgsFormat::Int16:
            return IntegerText(static_cast<std::int16_t>(bytes::GetU16LE(data)));
        case HgsFormat::Int32:
            return IntegerText(static_cast<std::int32_t>(bytes::GetU32LE(data)));
        case HgsFormat::Float:
            return SingleText(bytes::GetFloatLE(data), decimalSeparator);
        case HgsFormat::Text:
            return codePage.fromBytes(std::string_view(reinterpret_cast<const char*>(data.data()), 16));
        default:
            return {};
    }
}

std::optional<int> PrepareHgsRequest(HgsTransfer& transfer, std::int16_t write, std::int16_t area,
                                     std::int32_t address, const QString& value, std::int16_t format,
                                     QChar decimalSeparator, const TextCodePage& codePage) {
    const bool isWrite = write == 1;
    const auto shape = HgsShapeOf(format, isWrite, transfer.HgsElemSize, transfer.HgsElemCount);
    if (!shape || !FitsByte(area)) return std::nullopt;
    std::vector<std::uint8_t> data;
    if (isWrite) {
        // Tested before the block is copied, which also keeps the copy inside HgsBuffer: 5 x 5
        // bytes pass, 2 x 13 are refused.
        if (shape->bytes() > kHgsMaxWriteData) return std::nullopt;
        if (format == HgsFormat::Block) {
            data.assign(transfer.HgsBuffer.begin(), transfer.HgsBuffer.begin() + shape->bytes());
        } else {
            auto encoded = HgsEncodeValue(format, value, decimalSeparator, codePage);
            if (!encoded) return std::nullopt;
            data = std::move(*encoded);
        }
    } else if (shape->bytes() > kHgsFrameDataSize) {
        return std::nullopt;
    }
    // Every refusal lies above this point and the value was encoded into a local vector, so the
    // transfer is first changed here.
    const auto header = HgsHeader(static_cast<std::uint8_t>(area), address, *shape);
    std::copy(header.begin(), header.end(), transfer.HgsFrameData.begin());
    std::copy(data.begin(), data.end(), transfer.HgsFrameData.begin() + kHgsHeaderSize);
    // A read carries no data and gives 8; a 16-bit write gives 10, the largest write 33.
    transfer.HgsFrameLength = static_cast<std::int16_t>(kHgsHeaderSize + data.size());
    return isWrite ? kHgsCommandWrite : kHgsCommandRead;
}

void StoreHgsReadAnswer(HgsTransfer& transfer, std::span<const std::uint8_t> answerData) {
    // The length must be taken before the copy below, which overwrites header bytes 6 and 7. With
    // size 4 and count 1, an answer of 3 bytes is completed by one zero.
    const std::size_t wanted = std::min<std::size_t>(
        std::size_t{transfer.HgsFrameData[6]} * transfer.HgsFrameData[7], kHgsFrameDataSize);
    const std::size_t present = std::min(wanted, answerData.size());
    std::copy_n(answerData.begin(), present, transfer.HgsFrameData.begin());
    std::fill(transfer.HgsFrameData.begin() + present, transfer.HgsFrameData.begin() + wanted, 0);
}

void FinishHgsRead(HgsTransfer& transfer, std::int16_t format, QString& value, QChar decimalSeparator,
                   const TextCodePage& codePage) {
    if (format == HgsFormat::Block) {
        // The block's shape comes from the element fields again, not from the header, which the
        // answer has replaced; they must still hold the values the request was built with.
        const auto shape = HgsShapeOf(format, false, transfer.HgsElemSize, transfer.HgsElemCount);
        if (!shape) return;
        const std::size_t n = std::min(shape->bytes(), kHgsFrameDataSize);
        std::copy_n(transfer.HgsFrameData.begin(), n, transfer.HgsBuffer.begin());
        return;
    }
    // The shape serves only to test that the format is known: an unknown one leaves the caller's
    // text alone instead of emptying it.
    if (HgsShapeOf(format, false, 0, 0))
        value = HgsDecodeValue(format, transfer.HgsFrameData, decimalSeparator, codePage);
}
