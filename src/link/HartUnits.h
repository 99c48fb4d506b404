#pragma once

#include <QString>
#include <cstdint>
#include <span>

// HART engineering-unit texts and the small value conversions of the answer decoders.

// The unit text of a HART unit code, as windows, reports and configuration files show it
// (the spellings are the ones stored files carry). Codes without a text give an empty text;
// 156, 248 and 249 give a single blank.
QString HartUnitText(std::int16_t code);

// Bit n (0 to 16) of a 15-bit mask: 1 or 0. Bits 15 and 16 are always 0, and a negative value
// has no bits set. A bit number outside 0 to 16 raises RuntimeError 9.
std::int16_t GetBitOf(std::int16_t value, std::int16_t n);

// The float at `parsePos` of a received frame into `floatResult`: GetFloatBE most significant
// byte first (HART values), GetFloatLE least significant first (memory, command 204). Neither
// moves the parse position; a position whose four bytes do not lie within the frame leaves
// `floatResult` as it was.
void GetFloatBE(std::span<const std::uint8_t> rxFrame, int parsePos, float& floatResult);
void GetFloatLE(std::span<const std::uint8_t> rxFrame, int parsePos, float& floatResult);
