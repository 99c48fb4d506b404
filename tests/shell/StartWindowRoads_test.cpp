#include <QPushButton>
#include <gtest/gtest.h>

#include "shell/frmAlku.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"

namespace {

// From the start window a user reaches the settings, the program information and the
// companion start: the real windows, not stand-ins.
class StartWindowRoads : public testkit::KalventoTest {
protected:
    StartWindowRoads() {
        // A machine without serial ports: the port lists come from an empty system tree.
        ctx->services().sysfsRoot = emptySys_.path();
        alku = ctx->windows().show<frmAlku>();
    }
    QTemporaryDir emptySys_;
    frmAlku* alku = nullptr;
};

TEST_F(StartWindowRoads, TheBottomRowOpensItsWindows) {
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->cmdProgram_Info);
    EXPECT_TRUE(ctx->windows().isLoaded("frmProgInfo"));

    dialogs->expectMessage("No Serial COM-port detected.");
    testkit::Press(alku->cmdSettings);
    EXPECT_TRUE(ctx->windows().isLoaded("frmSettings"));
    ctx->windows().unload("frmSettings");

    alku = ctx->windows().find<frmAlku>();  // closing the settings window loads a new start window
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->cmdStartFervelo);
    EXPECT_TRUE(ctx->windows().isLoaded("frmFerveloStart"));
}

}  // namespace
