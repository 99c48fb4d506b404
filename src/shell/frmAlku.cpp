#include "shell/frmAlku.h"

#include "common/ProgramContext.h"
#include "shell/StartUp.h"

frmAlku::frmAlku(ProgramContext& context) : ctx_(context) {
    setObjectName("frmAlku");
    setWindowTitle("Kalvento");
    resize(640, 480);
}

void frmAlku::Form_Load() {
    StartupIdentityAndPlatform(ctx_);
    StartupLanguage(ctx_);
    StartupDataFolder(ctx_);
}
