#pragma once

#include <memory>

#include "image/InfoSources.h"

class ProgramContext;

// The program's own sources: the full read-out on the shell's busy window, the live values, the
// configuration file image and the shared values the report prints and sets.
std::unique_ptr<InfoSources> ProgramInfoSources(ProgramContext& ctx);
