#pragma once

#include <array>
#include <optional>

#include "link/ExchangeSteps.h"
#include "link/HartResult.h"
#include "link/MemoryMap.h"

class ProgramContext;

// The digital I/O monitor's rules and its exchanges with the transmitter: the live states of the
// three inputs (12:180) and relays (12:181), the switch modes of the pins, and the relay test
// mode (13:75), in which the program forces the relays.

// The states of pins 1 to 3 from a states byte: bits 0 to 2; the higher bits do not count.
std::array<bool, 3> PinStates(int statesByte);

// Whether a contact draws its closed (red) blade: exactly one of "the state is on" and "the switch
// mode byte is 1" holds.
bool BladeClosed(bool on, int switchMode);

// The value that forces the relays to the given states: 128 + 1 (output 1 on) + 2 (output 2 on)
// + 4 (output 3 on).
int RelayTestValue(const std::array<bool, 3>& on);

// Reads one byte of transmitter memory; none when the read fails.
std::optional<int> ReadMonitorByte(ProgramContext& ctx, const MemoryValue& value);

// The type byte of pin n (1 to 3), read as a raw block of one byte; none when the read fails.
std::optional<int> ReadPinTypeByte(ProgramContext& ctx, int pin);

// Writes the relay test mode.
HartResult WriteRelayTestMode(ProgramContext& ctx, int value);

// How a return of the relays to normal operation ended.
struct RelayReturn {
    HartResult result = hart::SUCCESS;  // of the last try
    bool linkLost = false;              // the tries ended at a lost link
};

// Writes the relay test mode 0 (normal operation), up to three tries, one exchange per step.
// Once the link is lost the tries end there. Unless `forced` (the caller forced the relays), a
// try the transmitter did not answer ends them too, and on a link already lost, or once an
// exchange of the same action went unanswered, nothing is sent; forced, one try may find the
// link again.
ExchangeSteps ReturnRelaysToNormal(ProgramContext& ctx, bool forced, RelayReturn& out);
