/*
 * Packs text into six-bit characters, four to three bytes, and unpacks them again. Packing keeps
 * the low six bits of a character; unpacking rebuilds bit 6 from bit 5, so only codes 0x20 to 0x5F
 * survive the round trip.
 */
#include "link/PackedAscii.h"

namespace {

// Past the end of the text this yields a blank, which is how short text gets padded.
std::uint8_t SixBits(std::string_view text, std::size_t i) {
    const char c = i < text.size() ? text[i] : ' ';
    return static_cast<std::uint8_t>(static_cast<unsigned char>(c) & 0x3F);
}

// 0x01 becomes 0x41 ('A'), while 0x31 ('1') has bit 5 set and stays.
char Expand(std::uint8_t six) {
    return static_cast<char>((six & 0x20) ? six : six | 0x40);
}

}  // namespace

bool PackAscii(std::string_view text, std::span<std::uint8_t> data, std::size_t offset,
               std::size_t characters) {
    const std::size_t groups = characters / 4;
    // Compared by subtraction, so that a large offset cannot wrap the sum.
    if (offset > data.size() || groups * 3 > data.size() - offset) return false;
    for (std::size_t g = 0; g < groups; ++g) {
        const std::uint8_t c0 = SixBits(text, 4 * g), c1 = SixBits(text, 4 * g + 1);
        const std::uint8_t c2 = SixBits(text, 4 * g + 2), c3 = SixBits(text, 4 * g + 3);
        std::uint8_t* out = data.data() + offset + 3 * g;
        // "ABCD" gives the codes 1, 2, 3, 4 and so the bytes 04 20 C4.
        out[0] = static_cast<std::uint8_t>((c0 << 2) | (c1 >> 4));
        out[1] = static_cast<std::uint8_t>(((c1 & 0x0F) << 4) | (c2 >> 2));
        out[2] = static_cast<std::uint8_t>(((c2 & 0x03) << 6) | c3);
    }
    return true;
}

std::string UnpackAscii(std::span<const std::uint8_t> frame, std::size_t index, std::size_t bytes) {
    std::string text;
    for (std::size_t g = 0; g < bytes / 3; ++g) {
        const std::size_t at = index + 3 * g;
        if (at > frame.size() || frame.size() - at < 3) break;
        const std::uint8_t b0 = frame[at], b1 = frame[at + 1], b2 = frame[at + 2];
        text += Expand(b0 >> 2);
        text += Expand(static_cast<std::uint8_t>(((b0 & 0x03) << 4) | (b1 >> 4)));
        text += Expand(static_cast<std::uint8_t>(((b1 & 0x0F) << 2) | (b2 >> 6)));
        text += Expand(b2 & 0x3F);
    }
    return text;
}
