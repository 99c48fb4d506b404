/*
 * Checks, times and upgrades log frames. IsValidFrame accepts raw bytes by type, kind, length and
 * 8-bit sum, while ConvertOldFrame rewrites an older frame in place, turning its 27-bit item mask
 * into a list of item numbers and sealing it again through SetFrameChecksum. The two item maps
 * drive that conversion; their reverses, built at compile time, answer OldItemBit.
 */
#include "logreader/log/LogFrame.h"

#include <algorithm>
#include <bit>

#include "common/ByteOrder.h"
#include "logreader/log/ItemNames.h"

namespace {

constexpr std::uint8_t N = kNoItem;

constexpr std::array<std::uint8_t, kOldItemBits> kOldItems126 = {
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 11, 18, N, 19, N, 54, 13, 14, 29, 31, 30, 33, 32, 55, N, N, N};
constexpr std::array<std::uint8_t, kOldItemBits> kOldItemsOther = {
    59, 60, 61, 62, 81, 27, 82, 12, 83, 84, 11, 18, N, 19, N, N, 13, 14, N, 31, 30, 33, 32, N, 28, N, N};

// Inverts a bit-to-item map: kOldItems126 has item 11 at bit 10, so entry 11 of the result is 10.
// Items that no bit names keep kNoItem.
constexpr std::array<std::uint8_t, kItemCount> ReverseMap(const std::array<std::uint8_t, kOldItemBits>& map) {
    std::array<std::uint8_t, kItemCount> bits{};
    bits.fill(kNoItem);
    for (int bit = 0; bit < kOldItemBits; ++bit)
        if (map[bit] < kItemCount) bits[map[bit]] = static_cast<std::uint8_t>(bit);
    return bits;
}

constexpr auto kOldBits126 = ReverseMap(kOldItems126);
constexpr auto kOldBitsOther = ReverseMap(kOldItemsOther);

std::uint8_t SumOf(const std::uint8_t* bytes, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<std::uint8_t>(sum);
}

}  // namespace

std::uint32_t FrameRuntime(const LogFrame& f) {
    return bytes::GetU32LE(std::span(f).subspan(4, 4));
}

void SetFrameRuntime(LogFrame& f, std::uint32_t runtime) {
    bytes::PutLE(std::span(f).subspan(4, 4), 4, runtime);
}

bool IsValidFrame(std::span<const std::uint8_t> bytes, std::size_t position, std::size_t end) {
    end = std::min(end, bytes.size());
    // The type, kind and length bytes must be present before they are read. Testing the position
    // first keeps the unsigned subtraction from wrapping.
    if (position >= end || end - position < 3) return false;
    const std::uint8_t* f = bytes.data() + position;
    if (f[0] != kFrameTypeCurrent && f[0] != kFrameTypeOld) return false;
    if (f[1] != kFrameKindEvent && f[1] != kFrameKindData) return false;
    const std::size_t length = f[2];
    if (length < 1 || length > end - position) return false;
    return SumOf(f, length - 1) == f[length - 1];
}

int SetFrameChecksum(LogFrame& f) {
    const int length = FrameLength(f);
    if (length >= 1) f[length - 1] = SumOf(f.data(), length - 1);
    return length;
}

std::int64_t RecordTimeKey(const LogFrame& f) {
    std::int64_t ms = 0;
    if (f[0] == kFrameTypeCurrent)
        ms = f[3] * 5;
    else if (f[0] == kFrameTypeOld)
        ms = (f[3] / 16) * 100;
    return std::int64_t{FrameRuntime(f)} * 1000 + ms;
}

bool ConvertOldFrame(LogFrame& f, bool deviceType126) {
    if (f[0] != kFrameTypeOld) return true;
    const int length = FrameLength(f);
    if (length < kFrameMinLength) return false;
    // Tenths become 5 ms units: 0x70 is 7 tenths and turns into 140, which RecordTimeKey still
    // reads as 700 ms.
    const std::uint8_t subSecond = static_cast<std::uint8_t>((f[3] / 16) * 20);
    if (f[1] == kFrameKindData) {
        // Mask in bytes 8..11, values from byte 12 up to the check byte.
        constexpr int kValuesAt = kFrameHeaderSize + 4;
        if (length < kValuesAt + 1) return false;
        const std::uint32_t mask = bytes::GetU32LE(std::span(f).subspan(kFrameHeaderSize, 4));
        const int valueCount = length - kValuesAt - 1;
        const int itemCount = std::popcount(mask & ((1u << kOldItemBits) - 1));
        // Header, item count, items, values and check byte: an old frame of 21 bytes has 8 value
        // bytes, and with 2 mask bits set it becomes 2 + 8 + 8 + 2 = 20 bytes long. More than
        // three items make the frame grow.
        const int newLength = itemCount + valueCount + kFrameHeaderSize + 2;
        // The length must fit its single byte. Nothing has been written yet, so a rejected frame
        // is left unchanged.
        if (newLength > 255) return false;
        // The values are set aside because a fourth item number would land on byte 12, where they
        // begin.
        std::array<std::uint8_t, kFrameSlotSize> values{};
        std::copy_n(f.begin() + kValuesAt, valueCount, values.begin());
        const auto& map = OldItemMap(deviceType126);
        int at = kFrameHeaderSize;
        f[at++] = static_cast<std::uint8_t>(itemCount);
        for (int bit = 0; bit < kOldItemBits; ++bit)
            if (mask & (1u << bit)) f[at++] = map[bit];
        std::copy_n(values.begin(), valueCount, f.begin() + at);
        std::fill(f.begin() + newLength, f.end(), 0);
        // Must precede SetFrameChecksum, which finds the check byte through the length.
        f[2] = static_cast<std::uint8_t>(newLength);
    }
    f[0] = kFrameTypeCurrent;
    f[3] = subSecond;
    SetFrameChecksum(f);
    return true;
}

const std::array<std::uint8_t, kOldItemBits>& OldItemMap(bool deviceType126) {
    return deviceType126 ? kOldItems126 : kOldItemsOther;
}

std::uint8_t OldItemBit(int item, bool deviceType126) {
    if (item < 0 || item >= kItemCount) return kNoItem;
    return deviceType126 ? kOldBits126[item] : kOldBitsOther[item];
}
