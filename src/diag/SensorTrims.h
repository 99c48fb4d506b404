#pragma once

#include <QString>
#include <cstdint>

#include "link/HartResult.h"
#include "link/MemoryMap.h"

class ProgramContext;

// The HART side of the sensor trims: the turbidity sensor's zero and span trims with the user
// offset and gain they leave, the return to the factory trim, and the temperature trims.

inline constexpr float kZeroTrimReference = 0.0f;      // FU, clear water
inline constexpr float kSpanTrimReference = 10000.0f;  // FU, milk

// The box text of a refused turbidity trim: `writeProtectText` for 72, the response's name for
// the codes the transmitter explains, otherwise "Error! Error no. " and the result.
QString TurbidityRefusalText(HartResult result, const QString& writeProtectText);
// The same for a refused temperature trim.
QString TemperatureRefusalText(HartResult result);

// A trim value's text as the master reads it (the locale's separator); "?" when the read failed.
QString TrimValueText(ProgramContext& ctx, const MemoryValue& value);

// Command 136 (zero, reference 0.0) or 137 (span, reference 10000.0). Neither is repeated.
HartResult SensorZeroTrim(ProgramContext& ctx);
HartResult SensorSpanTrim(ProgramContext& ctx);

// Writes the factory trim: user offset 0 (1:362), then user gain 1 (1:358). The first write
// that failed, or 0.
HartResult WriteFactoryTrim(ProgramContext& ctx);

inline constexpr std::int16_t kSensorTemperature = 1;   // the sensor head (SV)
inline constexpr std::int16_t kHousingTemperature = 3;  // the housing (QV)
// Command 141: the selector byte and the reference temperature.
HartResult TemperatureTrim(ProgramContext& ctx, std::int16_t selector, float reference);
