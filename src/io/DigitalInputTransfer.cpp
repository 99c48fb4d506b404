/*
 * Translates between a digital input's function code in the device and its position in a selection
 * list, and transfers the function and switch mode of one pin. The list level, 0 to 2, comes from
 * the firmware date and the second signal, and the lists and both conversions must be used with
 * the same level. Reading and writing build their memory addresses with the same two helpers, so
 * both reach the same place for a given I/O variant.
 */
#include "io/DigitalInputTransfer.h"

#include "common/NumberText.h"
#include "io/PinValues.h"
#include "link/DeviceMemoryValues.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/UnwrittenWrites.h"

namespace {

// The two limits are tested differently: a value equal to kLevel2From already passes its test,
// while one equal to kLevel1After still gives level 0.
constexpr std::int32_t kLevel2From = 20161221;
constexpr std::int32_t kLevel1After = 20161115;
constexpr std::int16_t kPv2Source = 12;
constexpr std::int16_t kRemoteDisplay = 2;
constexpr int kPlaceholder = 0;
constexpr int kConsistencyEntry = 11;

// An unavailable entry becomes a placeholder instead of being dropped, so the list keeps its
// length.
int ConsistencyEntry(bool consistency) {
    return consistency ? kConsistencyEntry : kPlaceholder;
}

// Pins count from 1; this check also protects the index pin - 1 used for the image.
bool InPin(int pin) {
    return pin >= 1 && pin <= kPinCount;
}

}  // namespace

// The second signal matters only for the newer firmware: source 12 gives level 2 and any other
// source level 1.
int DiListLevelOf(std::int32_t firmwareDate, std::int16_t signal2) {
    if (firmwareDate >= kLevel2From) return signal2 == kPv2Source ? 2 : 1;
    return firmwareDate > kLevel1After ? 1 : 0;
}

std::vector<int> DiLoadList(bool consistency) {
    return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ConsistencyEntry(consistency)};
}

// Level 0 has positions 0 to 8, level 1 ends at 10 and level 2 at 11. The placeholder at position
// 5 keeps the later functions at their usual positions.
std::vector<int> DiLevelList(int level, bool consistency) {
    switch (level) {
        case 0:
            return {0, 1, 2, 3, 4, 5, 6, 7, 8};
        case 1:
            return {0, 1, 2, 3, 4, kPlaceholder, 6, 7, 8, 9, ConsistencyEntry(consistency)};
        default:
            return {0, 1, 2, 3, 4, kPlaceholder, 6, 7, 8, 9, 10, ConsistencyEntry(consistency)};
    }
}

// Codes 7 to 14 lie six above their positions, so 14 gives 8. Above level 0, code 11 is left out
// of the ranges because position 5 is a placeholder there. A code without a place in the list
// gives 0.
int DiPositionOfCode(int level, int code) {
    if (level == 0) return code >= 7 && code <= 14 ? code - 6 : 0;
    if (code >= 7 && code <= 10) return code - 6;
    if (code >= 12 && code <= 14) return code - 6;
    switch (code) {
        case 16:
            return 9;
        case DiCode::Consistency:
            return level == 2 ? 11 : 10;
        case DiCode::Pv2Recipe:
            return level == 2 ? 10 : 0;
        default:
            return 0;
    }
}

// The reverse of DiPositionOfCode: position 7 gives 13, which leads back to 7. placeholderShown
// tells that the chosen entry is a placeholder, and the positions that can hold one then give 0.
int DiCodeOfPosition(int level, int position, bool placeholderShown) {
    switch (position) {
        case 1:
        case 2:
        case 3:
        case 4:
            return position + 6;
        case 5:
            return placeholderShown ? 0 : DiCode::Function11;
        case 6:
        case 7:
        case 8:
            return position + 6;
        case 9:
            return 16;
        case 10:
            // Level 2 has one more function here, which moves the consistency entry on to position
            // 11.
            if (level == 2) return DiCode::Pv2Recipe;
            return placeholderShown ? 0 : DiCode::Consistency;
        case 11:
            if (level != 2) return 0;
            return placeholderShown ? 0 : DiCode::Consistency;
        default:
            return 0;
    }
}

// Variant 2 keeps the input settings at offsets of their own; the switch mode below follows the
// same rule.
MemoryValue DiFunctionValue(int pin, std::int16_t ioVariant) {
    return PinValue(pin, ioVariant == kRemoteDisplay ? PinOffset::InFunction : PinOffset::Function,
                    HgsFormat::Byte);
}

MemoryValue DiSwitchValue(int pin, std::int16_t ioVariant) {
    return PinValue(pin, ioVariant == kRemoteDisplay ? PinOffset::InSwitch : PinOffset::Switch,
                    HgsFormat::Byte);
}

int DiListLevel(ProgramContext& ctx) {
    // Both calls come before the level is worked out, since it is taken from the stored memory
    // values.
    GetFirmwareDate(ctx);
    ReadSignal2(ctx);
    const DeviceMemoryValues& m = ctx.memoryValues();
    return DiListLevelOf(m.FirmwareDate, m.Signal2);
}

bool DiConsistency(ProgramContext& ctx) {
    return ReadMeasType(ctx) == "28";
}

// Reads the two values independently, so a failed function read does not prevent the switch read.
// A value that fails keeps its default in the result, and a pin out of range returns the defaults
// without any read.
DigitalInputRead ReadDigitalInput(ProgramContext& ctx, int pin) {
    DigitalInputRead read;
    if (!InPin(pin)) return read;
    const std::int16_t variant = ctx.state().IOVariant;
    FirstFailure failure;
    QString text;
    if (failure.note(ReadMemoryValue(ctx, DiFunctionValue(pin, variant), text)) == hart::SUCCESS)
        read.code = static_cast<int>(LeadingNumber(text.trimmed()));
    text.clear();
    if (failure.note(ReadMemoryValue(ctx, DiSwitchValue(pin, variant), text)) == hart::SUCCESS) {
        const int value = static_cast<int>(LeadingNumber(text));
        read.switchValue = value;
        // Pin 1 is index 0. The switch mode is copied into the configuration image, into the
        // member that belongs to the variant.
        IOPinSettings& live = ctx.image().Values.IOChannelConfig.Pin[std::size_t(pin - 1)];
        (variant == kRemoteDisplay ? live.InSwitch : live.Switch) = static_cast<std::int16_t>(value);
    }
    read.result = failure.result;
    return read;
}

HartResult DownloadDigitalInput(ProgramContext& ctx, int pin, int code, int switchValue,
                                UnwrittenWrites* unwritten) {
    FirstFailure failure;
    const auto write = [&](const MemoryValue& v, int value, const char* what) {
        // Once write protection is the recorded result, the remaining writes are skipped and not
        // noted in unwritten. After other failures the next write is still tried.
        if (failure.result == hart::IN_WRITE_PROTECT_MODE) return;
        const HartResult r = failure.note(WriteMemoryValue(ctx, v, IntegerText(value)));
        if (unwritten) unwritten->note(what, r);
    };
    // A pin out of range skips these two writes, but the recipe writes below depend on the code
    // alone.
    if (InPin(pin)) {
        const std::int16_t variant = ctx.state().IOVariant;
        write(DiFunctionValue(pin, variant), code, "the input function");
        write(DiSwitchValue(pin, variant), switchValue, "the switch mode");
    }
    // A recipe function also needs the recipe control set to follow the input; other codes leave
    // that setting unchanged.
    if (code == DiCode::PvRecipeA || code == DiCode::PvRecipeB)
        write(Mem::RecipeControlMode, kRecipeByInput, "the recipe control");
    if (code == DiCode::Pv2Recipe)
        write(Mem::Pv2RecipeControl, kRecipeByInput, "the second loop's recipe control");
    return failure.result;
}
