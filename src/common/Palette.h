#pragma once

#include <QColor>
#include <cstdint>

// The field and status colours every window of both programs paints with, as the colour values
// the windows name them by (0x00BBGGRR), so that a test reads back exactly the colour named.
// The window kit (ui/UiFieldColours.h) gives them their meanings for the fields; the companion,
// which includes nothing of the main program's windows, takes them from here too.
namespace Palette {
constexpr std::uint32_t Black = 0x00000000;
constexpr std::uint32_t White = 0x00FFFFFF;
constexpr std::uint32_t Red = 0x000000FF;
constexpr std::uint32_t OrangeRed = 0x00000FFF;
constexpr std::uint32_t LightRed = 0x008080FF;
constexpr std::uint32_t Yellow = 0x0000FFFF;
constexpr std::uint32_t LightYellow = 0x0080FFFF;
constexpr std::uint32_t PaleYellow = 0x00C0FFFF;
constexpr std::uint32_t Green = 0x0000FF00;
constexpr std::uint32_t LightGreen = 0x0080FF80;
constexpr std::uint32_t PaleGreen = 0x00C0FFC0;
constexpr std::uint32_t Cyan = 0x00FFFF00;
constexpr std::uint32_t LightCyan = 0x00FFFF80;
constexpr std::uint32_t PaleCyan = 0x00FFFFC0;
constexpr std::uint32_t Teal = 0x00808000;
constexpr std::uint32_t Blue = 0x00FF0000;
constexpr std::uint32_t LightGrey = 0x00E0E0E0;
constexpr std::uint32_t Silver = 0x00C0C0C0;
constexpr std::uint32_t Grey = 0x00808080;
}  // namespace Palette

// The colour a value names (0x00BBGGRR; the window kit's ToQColor adds the system colours).
inline QColor RgbColour(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
