#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "diag/StatusTexts.h"
#include "link/HartResult.h"

class LinkContext;

// Selectors of command 153.
inline constexpr std::int16_t kAlarmWord = 1;
inline constexpr std::int16_t kErrorWord1 = 11;
inline constexpr std::int16_t kErrorWord2 = 12;

// The answer of one flag word as the window shows it: the text of each set flag, empty for the
// others. A failed command gives no texts: flags of an earlier answer are never shown again.
struct FlagTexts {
    HartResult result = 0;
    std::array<QString, 16> texts;
};
// Command 153 with `selector`; the flags land in the live device data.
HartResult ReadFlagWord(LinkContext& ctx, std::int16_t selector);
// Command 153 with `selector`; an EEPROM flag that is set has its source byte read for its prefix
// (a source that cannot be read gives no prefix).
FlagTexts ReadFlagTexts(LinkContext& ctx, std::int16_t selector, FlagWord word);

// The answer of command 144 as the window shows it: the device-status fields 0 to 10 (field 9,
// the status line, is not among them and stays empty).
struct DeviceStatusTexts {
    HartResult result = 0;
    std::array<QString, 11> fields;
    bool anySet = false;
};
DeviceStatusTexts ReadDeviceStatusTexts(LinkContext& ctx);

// Command 145, which clears the error and alarm flags.
HartResult ResetStatusFlags(LinkContext& ctx);

// "Error no. " and the result, as the diagnostics windows show a failed command.
QString ErrorNumberText(HartResult result);

// Why current loop `loop` (1 or 2) may still be held at a fixed current: the command that returns
// it to normal mode failed with `result`.
QString StillFixedText(int loop, HartResult result);
