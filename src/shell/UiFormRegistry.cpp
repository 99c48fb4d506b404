/*
 * Gives the window registry a maker for four of the shell's forms, so that they can be opened by
 * name, and installs the link events; ctx is kept by reference and must outlive both.
 */
#include "shell/UiFormRegistry.h"

#include "common/ProgramContext.h"
#include "diag/frmErrors.h"
#include "shell/frmAlku.h"
#include "shell/frmFirmwareUpdate.h"
#include "shell/UiLinkEvents.h"
#include "shell/frmWait.h"

void RegisterKalventoForms(ProgramContext& ctx) {
    platform::WindowRegistry& w = ctx.windows();
    w.registerForm("frmAlku", [&ctx] { return new frmAlku(ctx); });
    w.registerForm("frmWait", [] { return new frmWait(); });
    w.registerForm("frmErrors", [&ctx] { return new frmErrors(ctx); });
    w.registerForm("frmFirmwareUpdate", [&ctx] { return new frmFirmwareUpdate(ctx); });
    ctx.setLinkEvents(std::make_unique<ShellLinkEvents>(ctx));
}
