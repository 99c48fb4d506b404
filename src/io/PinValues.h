#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "link/HartResult.h"
#include "link/MemoryMap.h"

class ProgramContext;

// What the pin editors share when they move single values between their boxes and the
// transmitter: reads and writes that give their result, the first failure of a sequence that
// goes on after a failure, the typed numbers they accept, and the box that refuses a value.

// One memory value as the master's value text; `text` keeps what it held when the read fails.
HartResult ReadMemoryValue(ProgramContext& ctx, const MemoryValue& value, QString& text);
// Writes a value text in the value's format.
HartResult WriteMemoryValue(ProgramContext& ctx, const MemoryValue& value, const QString& text);

// A member of pin n's block: its address in area 3 and its format.
MemoryValue PinValue(int pin, int offset, std::int16_t format);

// The first failed exchange of a sequence that runs to its end.
struct FirstFailure {
    HartResult result = hart::SUCCESS;
    HartResult note(HartResult r) {
        if (result == hart::SUCCESS) result = r;
        return r;
    }
    bool failed() const { return result != hart::SUCCESS; }
};

// The transmitter keeps delays and timers as unsigned 16-bit counts, which the link moves in the
// signed 16-bit format. The count of a value text read so; and the text that writes a count.
std::uint16_t CountOfSignedText(const QString& text);
QString SignedTextOfCount(std::uint16_t count);

// A typed count: a whole number 0 to 65535, surrounding blanks allowed; none otherwise.
std::optional<std::uint16_t> ParseCount(const QString& text);

// The box of a typed value that cannot be written: "<name> value error, please fix and try
// again!" titled "Input error!" with the stop icon and OK.
void ShowInputError(ProgramContext& ctx, const QString& name);
