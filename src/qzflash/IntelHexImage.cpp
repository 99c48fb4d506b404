/*
 * Turns Intel HEX text into a flash image in one pass: a line is cut off the text, checked as a
 * record and then applied, with data records landing in the image and address records moving the
 * base for the data after them. The verdict waits until the image has been measured, so a refused
 * line still leaves the bytes read before it and a size that covers them.
 */
#include "qzflash/IntelHexImage.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "qzflash/StmBootClient.h"

namespace qzflash {

namespace {

// The longest record a line may hold: the reader takes lines of at most 79 characters with
// their line end, which leaves 33 data bytes.
constexpr std::size_t kMaxRecordChars = 77;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The record's bytes (count, offset, type, data, checksum) when the line is one well-formed
// record: hex digits only, as many as its count says, and a checksum that sums to zero.
std::optional<std::vector<std::uint8_t>> RecordBytes(std::string_view line) {
    // A colon and two digits per byte make a good line odd in length, so an even one has lost or
    // gained a digit.
    if (line.empty() || line[0] != ':' || line.size() > kMaxRecordChars || line.size() % 2 == 0) return {};
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
        const int hi = HexDigit(line[i]);
        const int lo = HexDigit(line[i + 1]);
        if (hi < 0 || lo < 0) return {};
        bytes.push_back(std::uint8_t(hi * 16 + lo));
    }
    // Five bytes surround the data: count, two of offset, type and checksum. A record with count 0
    // is therefore exactly five long, and the caller may index the first four without a check.
    if (bytes.size() < 5 || bytes.size() != std::size_t(bytes[0]) + 5) return {};
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes) sum = std::uint8_t(sum + b);
    if (sum != 0) return {};
    return bytes;
}

}  // namespace

std::int32_t ReadIntelHex(std::string_view text, std::span<std::uint8_t> image, std::uint32_t& size) {
    std::fill(image.begin(), image.end(), std::uint8_t(0xFF));
    std::int32_t result = kFileUnusable;
    bool refused = false;
    std::uint64_t extended = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto record = RecordBytes(line);
        if (!record) {
            refused = true;
            break;
        }
        const std::vector<std::uint8_t>& r = *record;
        const std::size_t count = r[0];
        const std::uint32_t offset = std::uint32_t(r[1]) << 8 | r[2];
        // The first two data bytes, high byte first; a record with fewer gives 0 instead of
        // reading into its checksum.
        const std::uint32_t value = count >= 2 ? std::uint32_t(r[4]) << 8 | r[5] : 0;
        const std::uint8_t type = r[3];
        if (type == 1) break;
        if ((type == 2 || type == 4) && count != 2) {
            refused = true;
            break;
        }
        if (type == 0) {
            for (std::size_t i = 0; i < count; ++i) {
                // Summed in 64 bits, as a base of 0xFFFF0000 plus an offset of 0xFFFF and a few
                // bytes would wrap in 32 and could pass for a low address.
                const std::uint64_t address = extended + offset + i;
                if (address >= kFlashBase && address < kFlashBase + image.size())
                    image[address - kFlashBase] = r[4 + i];
            }
        } else if (type == 2) {
            extended = std::uint64_t(value) * 16;
        } else if (type == 4) {
            extended = std::uint64_t(value) << 16;
        } else if (type == 5) {
            result = kDone;
        }
    }
    const auto last = std::find_if(image.rbegin(), image.rend(), [](std::uint8_t b) { return b != 0xFF; });
    if (last == image.rend()) {
        size = 0;
        return kFileUnusable;
    }
    const std::size_t k = std::size_t(image.rend() - last) - 1;
    // k is the index of the last byte that is not 0xFF: 1023 gives a size of 1024, and 1024 gives
    // 2048.
    size = std::uint32_t((k / 1024 + 1) * 1024);
    return refused ? kFileUnusable : result;
}

}  // namespace qzflash
