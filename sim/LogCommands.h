#pragma once

// The commands the log reader uses besides memory access: an event it asks the transmitter to
// log, the log stream in chunks over HART, and the device query.

#include "sim/Commands.h"

namespace sim {

inline constexpr std::size_t kIdentificationSize = 71;
inline constexpr std::size_t kMaxChunk = 251;  // status and count take two of the 253 data bytes
inline constexpr std::uint8_t kChunkFollows = 1;

Reply logIdentification(TransmitterState& s, const Request& r);  // 199
Reply readLogChunk(TransmitterState& s, const Request& r);       // 200
Reply deviceQuery(TransmitterState& s, const Request& r);        // 206

}  // namespace sim
