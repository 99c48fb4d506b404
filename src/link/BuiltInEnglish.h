#pragma once

#include <cstdint>
#include <span>

// The bytes of the English language file we ship, built into the program (a source generated
// from lang/Nk-Gb.txt when the build is configured).
std::span<const std::uint8_t> BuiltInEnglishFile();
