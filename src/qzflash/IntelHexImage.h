#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qzflash {

inline constexpr std::size_t kImageSize = 0x80000;  // mirrors 0x08000000 to 0x0807FFFF

// Reads Intel HEX text into `image` (kImageSize bytes, filled with 0xFF first; data records for
// addresses outside the image are skipped) and sets `size` to the used part rounded up to
// 1 KiB. 0 when the reading ended well after a start-address record (type 05); -8 when a line
// is not a well-formed record (form, hex digits, length, checksum), when no start-address record
// came, or when no byte other than 0xFF landed in the image.
std::int32_t ReadIntelHex(std::string_view text, std::span<std::uint8_t> image, std::uint32_t& size);

}  // namespace qzflash
