#include "shell/UiFormRegistry.h"

#include "common/ProgramContext.h"
#include "shell/frmAlku.h"
#include "shell/frmWait.h"

void RegisterKalventoForms(ProgramContext& ctx) {
    platform::WindowRegistry& w = ctx.windows();
    w.registerForm("frmAlku", [&ctx] { return new frmAlku(ctx); });
    w.registerForm("frmWait", [] { return new frmWait(); });
}
