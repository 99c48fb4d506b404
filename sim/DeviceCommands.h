#pragma once

// The handlers of the transmitter's device-specific commands that need more than a line of the
// command table: memory access, the user curve, status flags, monitor values, selected values
// and the recipe calibration.

#include "sim/Commands.h"

namespace sim {

Reply writeMemory(TransmitterState& s, const Request& r);         // 150
Reply readMemory(TransmitterState& s, const Request& r);          // 151
Reply readUserPoint(TransmitterState& s, const Request& r);       // 142
Reply writeUserPoint(TransmitterState& s, const Request& r);      // 143
Reply resetStatusFlags(TransmitterState& s, const Request& r);    // 145
Reply readStatusFlags(TransmitterState& s, const Request& r);     // 153
Reply readSecondLoop(TransmitterState& s, const Request& r);      // 194
Reply readMonitorValues(TransmitterState& s, const Request& r);   // 198
Reply readSelectedValues(TransmitterState& s, const Request& r);  // 204
Reply recipeCalibration(TransmitterState& s, const Request& r);   // 207

}  // namespace sim
