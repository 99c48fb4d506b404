/*
 * Runs the sensor trims over the HART link and words their refusals. A trim puts its parameters
 * into the shared TrimRequest of the live data and then sends a command by number alone, so the
 * request must be filled before the command goes out. The factory trim instead writes two memory
 * values. Results go back to the caller unchanged, and the two refusal functions turn them into
 * box texts.
 */
#include "diag/SensorTrims.h"

#include "image/DeviceExchange.h"
#include "io/PinValues.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"

namespace {

struct NamedResult {
    HartResult result;
    const char* text;
};

// The responses both trim windows name.
constexpr NamedResult kCommonNames[] = {
    {hart::INVALID_SELECTION, "Error! INVALID_SELECTION"},
    {hart::PASSED_PARAMETER_TOO_LARGE, "Error! PASSED_PARAMETER_TOO_LARGE"},
    {hart::PASSED_PARAMETER_TOO_SMALL, "Error! PASSED_PARAMETER_TOO_SMALL"},
};

// The further responses of the turbidity trims.
constexpr NamedResult kTurbidityNames[] = {
    {9, "Error! APPLIED_PROCESS_TOO_HIGH_OR_LOWER_RANGE_VALUE_TOO_HIGH"},
    {10, "Error! APPLIED_PROCESS_TOO_LOW_OR_LOWER_RANGE_VALUE_TOO_LOW"},
    {hart::APPLIED_PROCESS_TOO_HIGH, "Error! APPLIED_PROCESS_TOO_HIGH"},
    {hart::LOWER_RANGE_VALUE_TOO_HIGH, "Error! LOWER_RANGE_VALUE_TOO_HIGH"},
    {hart::APPLIED_PROCESS_TOO_LOW, "Error! APPLIED_PROCESS_TOO_LOW"},
    {hart::LOWER_RANGE_VALUE_TOO_LOW, "Error! LOWER_RANGE_VALUE_TOO_LOW"},
};

// Null means the table has no name for the result, which lets a caller go on to its next table or
// to the bare number.
const char* NameOf(HartResult result, std::span<const NamedResult> names) {
    for (const NamedResult& n : names)
        if (n.result == result) return n.text;
    return nullptr;
}

}  // namespace

QString TurbidityRefusalText(HartResult result, const QString& writeProtectText) {
    if (result == hart::IN_WRITE_PROTECT_MODE) return writeProtectText;
    if (const char* name = NameOf(result, kCommonNames)) return name;
    if (const char* name = NameOf(result, kTurbidityNames)) return name;
    return QStringLiteral("Error! Error no. %1").arg(result);
}

// Looks only in the common names, so a response named only in the turbidity table appears here as
// its number.
QString TemperatureRefusalText(HartResult result) {
    if (result == hart::IN_WRITE_PROTECT_MODE)
        return QStringLiteral("Error! Transmitter is set to write protect-mode ");
    if (const char* name = NameOf(result, kCommonNames)) return name;
    return QStringLiteral("Error no. %1").arg(result);
}

QString TrimValueText(ProgramContext& ctx, const MemoryValue& value) {
    LinkWatch watch;
    return ReadMemoryText(ctx, value, watch).value_or(QStringLiteral("?"));
}

HartResult SensorZeroTrim(ProgramContext& ctx) {
    ctx.live().TrimRequest.SensorTrimLowRef = kZeroTrimReference;
    return ctx.comm().haCommand(136);
}

HartResult SensorSpanTrim(ProgramContext& ctx) {
    ctx.live().TrimRequest.SensorTrimHighRef = kSpanTrimReference;
    return ctx.comm().haCommand(137);
}

HartResult WriteFactoryTrim(ProgramContext& ctx) {
    FirstFailure first;
    first.note(WriteMemoryValue(ctx, Mem::TrbTrimUserOffset, QStringLiteral("0")));
    // The gain is written even when the offset failed, so a returned failure can still leave one
    // of the two values changed.
    first.note(WriteMemoryValue(ctx, Mem::TrbTrimUserGain, QStringLiteral("1")));
    return first.result;
}

HartResult TemperatureTrim(ProgramContext& ctx, std::int16_t selector, float reference) {
    // Selector and reference belong together: both are set anew on each call, so nothing from an
    // earlier trim goes along.
    TrimRequest& request = ctx.live().TrimRequest;
    request.TempTrimSelector = selector;
    request.TempTrimReference = reference;
    return ctx.comm().haCommand(141);
}
