#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/HartResult.h"
#include "link/MemoryMap.h"

class UnwrittenWrites;

class ProgramContext;

// The settings of one digital input between the digital input window and the transmitter: the
// list levels with their function lists, the tables between list positions and function codes,
// and the transfers of the pin SelectedPin.
//
// A list is a sequence of function-name entries (0 to 11, each naming one function code); entry
// 0 at any position but the first is a placeholder that stands for no function.

constexpr int kDiFunctionCount = 12;
// The function code entry k names.
constexpr int kDiFunctionCodes[kDiFunctionCount] = {0, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 17};

namespace DiCode {
constexpr int PvRecipeA = 8, PvRecipeB = 9, Function11 = 11, Consistency = 17, Pv2Recipe = 18;
}
// The value a recipe control takes when a digital input chooses the recipe.
constexpr int kRecipeByInput = 64;

// The list level of a transmitter: 2 from firmware 20161221 on with the second loop driven by PV2
// (Signal2 12), 1 from then on otherwise and for firmware later than 20161115, else 0.
int DiListLevelOf(std::int32_t firmwareDate, std::int16_t signal2);

// The load list (all twelve entries) and the list of each level; the entry of the consistency
// function only when the transmitter is one (its measurement type is "28"), else a placeholder.
std::vector<int> DiLoadList(bool consistency);
std::vector<int> DiLevelList(int level, bool consistency);

// The list position an uploaded code selects in the list of its level. Code 11 at levels 1 and 2
// is not here: the upload selects position 5 of the list it finds.
int DiPositionOfCode(int level, int code);
// The code a list position stands for at a level; a placeholder shown there stands for 0.
int DiCodeOfPosition(int level, int position, bool placeholderShown);

// The function and switch addresses of a pin in area 3: +1/+2 of its block on the integrated
// I/O, +22/+23 on the remote display unit (IOVariant 2).
MemoryValue DiFunctionValue(int pin, std::int16_t ioVariant);
MemoryValue DiSwitchValue(int pin, std::int16_t ioVariant);

// Reads the firmware date and the second loop's source, then gives the list level.
int DiListLevel(ProgramContext& ctx);
// Whether the transmitter is a consistency transmitter (reads its measurement type).
bool DiConsistency(ProgramContext& ctx);

// What an upload read of pin SelectedPin: the function code and the switch value, each given
// only when its read succeeded; the switch is kept in the live pin (InSwitch on the remote
// display unit, Switch otherwise). The first failed read in `result`.
struct DigitalInputRead {
    std::optional<int> code;
    std::optional<int> switchValue;
    HartResult result = hart::SUCCESS;
};
DigitalInputRead ReadDigitalInput(ProgramContext& ctx, int pin);

// The download of `code` and the switch (0 direct, 1 reverse) to pin `pin` (a pin outside 1 to 3
// writes nothing of its own), then 64 to the PV recipe control for codes 8 and 9 or to the PV2
// recipe control for code 18. Write protection (72) ends it and is the result; after another
// failure the next writes still go and the first failure is the result.
// `unwritten` (when given) gets every write and its result.
HartResult DownloadDigitalInput(ProgramContext& ctx, int pin, int code, int switchValue,
                                UnwrittenWrites* unwritten = nullptr);
