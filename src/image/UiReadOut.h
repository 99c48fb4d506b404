#pragma once

#include "image/ReadOut.h"

class ProgramContext;

// The full read-out on the shell's busy window: what the windows call.
ReadOutOutcome ReadAllFromDevice(ProgramContext& ctx);
