#pragma once

#include <QColor>
#include <cstdint>

class QWidget;

// The status colours of the configuration and recipe windows, kept as the colour values the
// windows have always named them by (0x00BBGGRR; 0x80000000 and up are system colours), so a
// test reads back exactly the colour a Part names.
namespace FieldColour {
constexpr std::uint32_t ColorBusy = 0x0000FFFF;          // yellow: edited, not written, invalid or busy
constexpr std::uint32_t ColorReading = 0x000FFFFF;       // the fields of a read button while it reads
constexpr std::uint32_t ColorWritten = 0x00FFFFC0;       // light cyan: written
constexpr std::uint32_t ColorResponseIdle = 0x00FFFF80;  // a response line at rest after an action
constexpr std::uint32_t ColorError = 0x000000FF;         // red: differs on read-back
constexpr std::uint32_t White = 0x00FFFFFF;
constexpr std::uint32_t ButtonFace = 0x8000000F;        // the system's button face
constexpr std::uint32_t WindowBackground = 0x80000005;  // the system's window (text box) background
}  // namespace FieldColour

// The colour a value names; system colours come from the application's palette.
QColor ToQColor(std::uint32_t colour);

// Gives a field (a text box, a list, a line) the background `colour`.
void SetBackColor(QWidget& field, std::uint32_t colour);
// The colour value last given by SetBackColor; White when none was.
std::uint32_t BackColor(const QWidget& field);
