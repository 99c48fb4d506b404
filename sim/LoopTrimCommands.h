#pragma once

#include "sim/Commands.h"

namespace sim {

// Configuration memory of the two loops' user trims: offset and gain, 32-bit floats.
namespace addr {
inline constexpr int kLoopTrimArea = 3;
inline constexpr int kLoop1Offset = 352, kLoop1Gain = 356;
inline constexpr int kLoop2Offset = 512, kLoop2Gain = 516;
}  // namespace addr

// Commands 45 and 46 (first loop), 172 and 173 (second loop): the reference a meter read while
// the loop stood at its 4 mA (45, 172) or 20 mA (46, 173) point trims that loop's offset or gain,
// so that the point reads true afterwards. The reference is also kept in the trim log.
CommandHandler LoopTrimCommand(int command);

}  // namespace sim
