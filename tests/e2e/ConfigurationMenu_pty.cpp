// A user of a connected transmitter: the simulated transmitter's program on a pseudo-terminal,
// the start window's Start, then the configuration menu and from it the configuration windows.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "TestPaths.h"
#include "configwin/frmSysConfig.h"
#include "configwin/frmTrbdConf.h"
#include "configwin/frmUniConfig.h"
#include "program/StartupFiles.h"
#include "recipe/frmUserfunc.h"
#include "shell/frmAlku.h"
#include "sim/NkSimProcess.h"
#include "support/kalvento/KalventoTest.h"

namespace {

// Clicks through the real windows while nk-sim runs as a separate process, and checks what each
// window shows. start() has to come first: it launches the simulator, writes the setup file and
// fills alku, whose buttons open everything else. After each click the test looks the new window
// up in ctx->windows() by type, and it unloads the earlier windows before moving on.
constexpr int kPort = 11;

class ConfigurationOnPseudoTerminal : public testkit::KalventoTest {
protected:
    void start() {
        QDir().mkpath(dataFolder());
        ASSERT_TRUE(
            nkSim.start({"--data-folder", dataFolder().toStdString(), "--port", std::to_string(kPort)}))
            << nkSim.error();
        // The port must be the one nk-sim was started with, here 11 in both places, and the file
        // goes into the folder created above.
        ASSERT_TRUE(WriteSetupStp(dataFolder(), QString::number(kPort), 0));
        alku = ctx->windows().show<frmAlku>();
        alku->findChild<QPushButton*>("cmdLe_Smart")->click();
        // Read straight after click(), with no wait, so Start has to finish inside the click.
        ASSERT_EQ(alku->startStatus().IdentStatus, "ok");
    }
    frmTrbdConf* openMenu() {
        alku->findChild<QPushButton*>("cmdConfiguration")->click();
        return ctx->windows().find<frmTrbdConf>();
    }

    // A member of the derived fixture, so it outlives the test body and is destroyed before the
    // KalventoTest base.
    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
    frmAlku* alku = nullptr;
};

TEST_F(ConfigurationOnPseudoTerminal, TheMenuLeadsToTheBasicConfigurationSystemAndRecipeWindows) {
    start();
    frmTrbdConf* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    menu->cmdProcessConf->click();
    // Choosing a window unloads the menu, so the pointer in menu is stale from here until
    // openMenu() is called again.
    EXPECT_FALSE(ctx->windows().isLoaded<frmTrbdConf>());
    auto* basic = ctx->windows().find<frmUniConfig>();
    ASSERT_NE(basic, nullptr);
    EXPECT_TRUE(basic->isVisible());
    EXPECT_EQ(basic->txtTag->text().trimmed(), "NK-SIM");
    ctx->windows().unload("frmUniConfig");

    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    menu->cmdSystem->click();
    EXPECT_FALSE(ctx->windows().isLoaded<frmTrbdConf>());
    auto* system = ctx->windows().find<frmSysConfig>();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isVisible());
    EXPECT_EQ(system->cmbWriteProtect->currentText(), "OFF");
    ctx->windows().unload("frmSysConfig");

    // The calibration button opens the recipe window for the loop last chosen: none yet.
    alku->findChild<QPushButton*>("cmdCalibration")->click();
    ASSERT_TRUE(ctx->windows().isLoaded<frmUserfunc>());
    EXPECT_EQ(ctx->windows().find<frmUserfunc>()->windowTitle(), "Recipe calibration window");
    // Without this unload, the lookup after cmdRange1Loop could find this window instead of a
    // newly opened one.
    ctx->windows().unload("frmUserfunc");

    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    menu->cmdRange1Loop->click();
    auto* recipe = ctx->windows().find<frmUserfunc>();
    ASSERT_NE(recipe, nullptr);
    EXPECT_TRUE(recipe->isVisible());
    EXPECT_EQ(ctx->state().SelectedLoop, 1);
    EXPECT_TRUE(recipe->windowTitle().startsWith("PV1 "));

    // The upload shows the transmitter's recipe 1, a linear recipe from 0 to 100.
    recipe->cmdRead->click();
    EXPECT_EQ(recipe->txtRecipeName->text().trimmed(), "RECIPE1");
    EXPECT_EQ(recipe->cmbCalMode->currentIndex(), 0);
    EXPECT_EQ(recipe->txtUpperRange->text(), "100");
    EXPECT_EQ(recipe->txtLowerRange->text(), "0");
    EXPECT_TRUE(recipe->cmdClose->isEnabled());
}

}  // namespace
