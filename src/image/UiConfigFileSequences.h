#pragma once

#include "image/ConfigFileSequences.h"

class ProgramContext;

// The save sequence of configuration files on the shell's busy window: what the windows call.
// The open sequence needs no window of its own: OpenConfigFile.
ConfigSaveResult SaveConfigFile(ProgramContext& ctx, const ConfigSaveOptions& options = {});
