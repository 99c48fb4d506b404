/*
 * Runs the save sequence with a busy window that lasts for the call.
 */
#include "image/UiConfigFileSequences.h"

#include "ui/UiBusySteps.h"

ConfigSaveResult SaveConfigFile(ProgramContext& ctx, const ConfigSaveOptions& options) {
    UiBusySteps busy(ctx);
    return SaveConfigFile(ctx, busy, options);
}
