#pragma once

// Command 204: the transmitter's data items by value id, each in its own layout, least
// significant byte first.

#include <cstdint>
#include <vector>

#include "sim/TransmitterState.h"

namespace sim {

// The bytes item `id` takes in a command-204 answer; empty for the ids that carry nothing.
std::vector<std::uint8_t> SelectedValue(const TransmitterState& s, int id);

}  // namespace sim
