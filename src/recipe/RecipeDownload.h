#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "link/HartResult.h"

class ProgramContext;

// Writes into a recipe record (area 3) and the unit codes of the older firmware's commands.

HartResult WriteRecordByte(ProgramContext& ctx, std::int32_t address, int value);
HartResult WriteRecordFloat(ProgramContext& ctx, std::int32_t address, float value);

// The eight bytes of a recipe name: the text with blanks appended, cut to eight characters, each
// its Windows-1252 code; a character the code page lacks becomes '?'.
std::array<std::uint8_t, 8> RecipeNameBytes(const QString& text);
HartResult WriteRecordName(ProgramContext& ctx, std::int32_t address, const QString& text);

// The unit code that command 44 of older firmware takes for a unit text (exact text); -1 for a
// text that has none.
std::int16_t HartRoadUnitCode(const QString& text);
