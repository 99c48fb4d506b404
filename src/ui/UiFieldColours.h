#pragma once

#include <QColor>
#include <cstdint>

#include "common/Palette.h"

class QWidget;

// What the palette's colours mean in the fields of the windows (0x00BBGGRR; 0x80000000 and up
// are system colours).
namespace FieldColour {
constexpr std::uint32_t ColorBusy = Palette::Yellow;     // yellow: edited, not written, invalid or busy
constexpr std::uint32_t ColorReading = 0x000FFFFF;       // the fields of a read button while it reads
constexpr std::uint32_t ColorWritten = Palette::PaleCyan;        // pale cyan: written
constexpr std::uint32_t ColorResponseIdle = Palette::LightCyan;  // a response line at rest after an action
constexpr std::uint32_t ColorError = Palette::Red;               // red: differs on read-back
constexpr std::uint32_t White = Palette::White;
constexpr std::uint32_t ButtonFace = 0x8000000F;        // the system's button face
constexpr std::uint32_t WindowBackground = 0x80000005;  // the system's window (text box) background
}  // namespace FieldColour

// The colour a value names; system colours come from the application's palette.
QColor ToQColor(std::uint32_t colour);

// Gives a field (a text box, a list, a line) the background `colour`.
void SetBackColor(QWidget& field, std::uint32_t colour);
// The colour value last given by SetBackColor; White when none was.
std::uint32_t BackColor(const QWidget& field);
