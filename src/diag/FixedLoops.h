#pragma once

#include "link/HartResult.h"

class ProgramContext;

// The current loops that the loop trim holds at a fixed current. The trim window's own Close
// leaves them fixed while the program runs; the program state remembers them, so that every way
// out that closes the port (or starts anew) returns them, whether the window is still there or
// not.

// Command 40 (loop 0) or 171 (loop 1) with `ma`. A current other than 0 marks the loop held,
// also when it failed (it may have arrived); only an answered 0 frees it.
HartResult SendLoopFixedCurrent(ProgramContext& ctx, int loop, float ma);

// Sends 0 to every loop still marked held. One that does not answer gets a box saying it may
// still be held at a fixed current; after that the program no longer counts it as held, so that
// one way out reports it once.
void ReturnHeldLoops(ProgramContext& ctx);
