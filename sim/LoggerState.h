#pragma once

// What the transmitter keeps for the log reader's commands: the identification records it was
// sent (199), the log stream waiting to go out in chunks (200) and the device query's answer (206).

#include <array>
#include <cstdint>
#include <deque>
#include <set>
#include <vector>

#include "sim/LogMemory.h"

namespace sim {

struct LoggerState {
    // The 71-byte identification records of command 199, in the order received.
    std::vector<std::vector<std::uint8_t>> identifications;
    // Stream bytes not yet sent; tests fill it.
    std::deque<std::uint8_t> streamQueue;
    // The last chunk sent and its sequence number (-1: none yet), for a repeated request.
    std::vector<std::uint8_t> lastChunk;
    int lastSequence = -1;
    // Command 206's answer to request byte 1.
    std::array<std::uint8_t, 16> deviceQuery{};
    // The event and data logs and the log output.
    LogMemory log;
    // Area-3 addresses of the output functions' parameters (singles): FTV, FTV2, FTV3, each
    // FuA, FuB, FuC, FuD, FuN.
    static constexpr std::array<std::array<int, 5>, 3> kFunctionParameters = {
        {{3276, 3280, 3284, 3390, 3296}, {916, 920, 924, 3414, 3300}, {3896, 3900, 3904, 3908, 3912}}};
    // Area-3 singles whose writes the transmitter refuses: a write keeps the old value there.
    std::set<int> refusedSingles;
};

}  // namespace sim
