#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

#include "link/HartResult.h"
#include "link/LinkWatch.h"
#include "link/MemoryMap.h"

class ProgramContext;

// One HART command through the program's master.
HartResult SendCommand(ProgramContext& ctx, std::int16_t command, LinkWatch& watch);

// One memory value as the decimal text the master hands back; none when the read failed.
std::optional<QString> ReadMemoryText(ProgramContext& ctx, const MemoryValue& value, LinkWatch& watch);

// A raw block of `count` elements of `size` bytes; the bytes read, or none when the read failed.
// The bytes stay valid until the next memory access.
std::optional<std::span<const std::uint8_t>> ReadMemoryBlock(ProgramContext& ctx, std::int16_t area,
                                                             std::int32_t address, std::int16_t size,
                                                             std::int16_t count, LinkWatch& watch);

// The leading decimal number of a value text as a 16-bit or 32-bit integer (0 when there is
// none). Memory value texts always fit the format they were read in.
std::int16_t TextToInt16(const QString& text);
std::int32_t TextToInt32(const QString& text);
// A float value text (the locale's separator or a point); none when it holds no finite number.
std::optional<float> TextToSingle(const QString& text);
