#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// HART packed ASCII: four characters of six bits each in three bytes.

// Packs `text`, cut or blank-padded to `characters` (a multiple of 4), into `characters` / 4
// groups of three bytes at data[offset]. Each character contributes the low six bits of its code;
// nothing is converted to upper case. False, with nothing written, when the groups do not fit.
bool PackAscii(std::string_view text, std::span<std::uint8_t> data, std::size_t offset,
               std::size_t characters);

// Decodes `bytes` / 3 groups from frame[index] into 4 characters each (0x20 to 0x5F). Groups
// that lie beyond the end of `frame` are not decoded.
std::string UnpackAscii(std::span<const std::uint8_t> frame, std::size_t index, std::size_t bytes);
