/*
 * Converts between unsigned integers or floats and their bytes, in either order. Four loops do the
 * work for n bytes, and the fixed-width functions below call them with 2, 3 or 4. No length is
 * checked, so the caller must supply at least that many bytes.
 */
#pragma once

// Byte order in one place: HART values travel most significant byte first; transmitter memory
// and the values of command 204 are least significant byte first.

#include <bit>
#include <cstdint>
#include <span>

namespace bytes {

// Each step moves the earlier bytes up by eight bits: 12 34 (hex) gives 0x12, then 0x1234. With n
// above 4 the first bytes are shifted out.
inline std::uint32_t GetBE(std::span<const std::uint8_t> b, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = (v << 8) | b[i];
    return v;
}
inline std::uint32_t GetLE(std::span<const std::uint8_t> b, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = n; i-- > 0;) v = (v << 8) | b[i];
    return v;
}
inline void PutBE(std::span<std::uint8_t> b, std::size_t n, std::uint32_t v) {
    // Written from the last byte back, lowest bits first; bits beyond n bytes are dropped.
    for (std::size_t i = n; i-- > 0; v >>= 8) b[i] = static_cast<std::uint8_t>(v);
}
inline void PutLE(std::span<std::uint8_t> b, std::size_t n, std::uint32_t v) {
    for (std::size_t i = 0; i < n; ++i, v >>= 8) b[i] = static_cast<std::uint8_t>(v);
}

inline std::uint16_t GetU16BE(std::span<const std::uint8_t> b) {
    return static_cast<std::uint16_t>(GetBE(b, 2));
}
// Unsigned: the top byte of the result is zero.
inline std::uint32_t GetU24BE(std::span<const std::uint8_t> b) {
    return GetBE(b, 3);
}
inline std::uint32_t GetU32BE(std::span<const std::uint8_t> b) {
    return GetBE(b, 4);
}
inline std::uint16_t GetU16LE(std::span<const std::uint8_t> b) {
    return static_cast<std::uint16_t>(GetLE(b, 2));
}
inline std::uint32_t GetU32LE(std::span<const std::uint8_t> b) {
    return GetLE(b, 4);
}

inline float GetFloatBE(std::span<const std::uint8_t> b) {
    // Takes over the bit pattern; a cast would convert the integer's value instead.
    return std::bit_cast<float>(GetBE(b, 4));
}
inline float GetFloatLE(std::span<const std::uint8_t> b) {
    return std::bit_cast<float>(GetLE(b, 4));
}
inline void PutFloatBE(std::span<std::uint8_t> b, float v) {
    PutBE(b, 4, std::bit_cast<std::uint32_t>(v));
}
inline void PutFloatLE(std::span<std::uint8_t> b, float v) {
    PutLE(b, 4, std::bit_cast<std::uint32_t>(v));
}

}  // namespace bytes
