#pragma once

#include "image/ConfigFile.h"
#include "image/ReadOut.h"

class ProgramContext;

// The full read-out and the save of a configuration file, on the shell's busy window: what the
// windows call.
ReadOutOutcome ReadAllFromDevice(ProgramContext& ctx);
ConfigSaveResult SaveConfigFile(ProgramContext& ctx);
