/*
 * Runs the full read-out with busy steps that live for the call.
 */
#include "image/UiReadOut.h"

#include "ui/UiBusySteps.h"

ReadOutOutcome ReadAllFromDevice(ProgramContext& ctx) {
    UiBusySteps busy(ctx);
    return ReadAllFromDevice(ctx, busy);
}
