#include "common/ProgramContext.h"
