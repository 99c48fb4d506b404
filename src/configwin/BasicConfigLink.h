#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "link/HartResult.h"

class ProgramContext;
struct LiveDeviceData;

// The exchanges of the basic configuration window beyond plain commands: its memory values and
// the secondary variable's unit. A failed memory read keeps the value the program had.

// True for the maker's and NORLAN's transmitters, which take commands 133 and 149.
bool TakesMakersCommands(const LiveDeviceData& live);

// NkUnitsMask from 3:756.
void ReadNkUnitsMask(ProgramContext& ctx);
// The application type byte (3:943); none when the read failed.
std::optional<int> ReadApplicationType(ProgramContext& ctx);
// Command 3, up to three times until it succeeds. On success a unit code other than 32 (°C) or
// 33 (°F) becomes 32, and SVUnitText follows the code.
HartResult ReadSecondaryUnit(ProgramContext& ctx);
// The averaging byte (3:525); none when the read failed.
std::optional<int> ReadAveraging(ProgramContext& ctx);
// MeasCycles from 3:525 and LedCurrent from 3:526 (rounded, halves to even); results ignored.
void ReadAveragingAndLed(ProgramContext& ctx);

// Memory writes: the averaging byte (3:525) and the LED current (3:526, a float).
HartResult WriteAveraging(ProgramContext& ctx, std::int16_t measCycles);
HartResult WriteLedCurrent(ProgramContext& ctx, std::int16_t percent);

// What the upload clears before it reads: the identity and sensor values, the order code, the
// model code and the construction texts.
void ClearDeviceInformation(ProgramContext& ctx);

// The steps of the basic configuration's upload, in the order it runs them.
enum class BasicRead {
    PrimaryOutput,      // command 15
    Identity,           // command 0
    SecondaryUnit,      // command 3, as ReadSecondaryUnit
    Message,            // command 12
    TagDescriptorDate,  // command 13
    SensorInfo,         // command 14
    AveragingAndLed,    // 3:525 and 3:526, as ReadAveragingAndLed
};
// The upload's reads: NkUnitsMask and the application type byte, then each step, `done` called
// after it with its result (success for the memory reads, whose failures keep the old values).
// Returns the short averaging list's flag of the application type, or none when it was not read.
std::optional<std::int16_t> ReadBasicConfiguration(ProgramContext& ctx,
                                                   const std::function<void(BasicRead, HartResult)>& done);

// One try of a measurement pass: command 3; `failedTries` counts the pass's failures. After the
// first good answer or the `tries`th failure the pass ends with what the measure row shows: the
// live value in the span's decimals, and MeasUnitText, which a unit code outside the table leaves
// as an earlier pass set it. None while the pass goes on.
struct MeasuredValue {
    QString value;
    QString unit;
};
std::optional<MeasuredValue> MeasureTry(ProgramContext& ctx, int& failedTries, int tries);
