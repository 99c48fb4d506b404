// A user of a connected transmitter: the start window's Start, then the configuration menu and from
// it the configuration windows.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "configwin/frmSysConfig.h"
#include "configwin/frmTrbdConf.h"
#include "configwin/frmUniConfig.h"
#include "e2e/StartedTransmitter.h"
#include "recipe/frmUserfunc.h"
#include "support/UserInput.h"

namespace {

// Presses the same kind of buttons through the in-process fixture, then follows the recipe window
// further, into its point table and live test. Both tests call start() first to fill alku, and
// look up the windows they open through ctx->windows(). The second test advances the fixture's
// clock to let the live test run before it inspects plotPicture.
constexpr int kPort = 11;

class ConfigurationMenu : public e2etest::StartedInProcess {
protected:
    // Hides the base class's start(port), hence the qualified call. It returns void because
    // ASSERT_NE can stand only in a void function.
    void start() {
        alku = StartedInProcess::start(kPort);
        ASSERT_NE(alku, nullptr);
    }
    frmTrbdConf* openMenu() {
        testkit::Press(alku->findChild<QPushButton*>("cmdConfiguration"));
        return ctx->windows().find<frmTrbdConf>();
    }

    frmAlku* alku = nullptr;
};

TEST_F(ConfigurationMenu, TheMenuLeadsToTheBasicConfigurationSystemAndRecipeWindows) {
    start();
    frmTrbdConf* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    testkit::Press(menu->cmdProcessConf);
    // The menu is gone once a choice is made, which is why openMenu() runs again before each
    // further choice.
    EXPECT_FALSE(ctx->windows().isLoaded<frmTrbdConf>());
    auto* basic = ctx->windows().find<frmUniConfig>();
    ASSERT_NE(basic, nullptr);
    EXPECT_TRUE(basic->isVisible());
    EXPECT_EQ(basic->txtTag->text().trimmed(), "NK-SIM");
    ctx->windows().unload("frmUniConfig");

    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    testkit::Press(menu->cmdSystem);
    EXPECT_FALSE(ctx->windows().isLoaded<frmTrbdConf>());
    auto* system = ctx->windows().find<frmSysConfig>();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->isVisible());
    EXPECT_EQ(system->cmbWriteProtect->currentText(), "OFF");
    ctx->windows().unload("frmSysConfig");

    // The calibration button opens the recipe window for the loop last chosen: none yet.
    testkit::Press(alku->findChild<QPushButton*>("cmdCalibration"));
    ASSERT_TRUE(ctx->windows().isLoaded<frmUserfunc>());
    EXPECT_EQ(ctx->windows().find<frmUserfunc>()->windowTitle(), "Recipe calibration window");
    ctx->windows().unload("frmUserfunc");

    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    testkit::Press(menu->cmdRange1Loop);
    auto* recipe = ctx->windows().find<frmUserfunc>();
    ASSERT_NE(recipe, nullptr);
    EXPECT_TRUE(recipe->isVisible());
    EXPECT_EQ(ctx->state().SelectedLoop, 1);
    // The trailing space matters: a title beginning with PV10 would fail.
    EXPECT_TRUE(recipe->windowTitle().startsWith("PV1 "));

    // The upload shows the transmitter's recipe 1, a linear recipe from 0 to 100.
    testkit::Press(recipe->cmdRead);
    EXPECT_EQ(recipe->txtRecipeName->text().trimmed(), "RECIPE1");
    EXPECT_EQ(recipe->cmbCalMode->currentIndex(), 0);
    // Compared as text, so 100.0 would fail although the number is equal.
    EXPECT_EQ(recipe->txtUpperRange->text(), "100");
    EXPECT_EQ(recipe->txtLowerRange->text(), "0");
    EXPECT_TRUE(recipe->cmdClose->isEnabled());
}

TEST_F(ConfigurationMenu, TheRecipeTableIsDrawnAndTestMarksTheLivePoint) {
    start();
    frmTrbdConf* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    testkit::Press(menu->cmdRange1Loop);
    auto* recipe = ctx->windows().find<frmUserfunc>();
    ASSERT_NE(recipe, nullptr);
    // The point table for recipe 1: its two points (0, 0) and (100, 100), drawn after Apply.
    recipe->cmbCalMode->setCurrentIndex(2);
    // setCurrentIndex() does not emit activated, which Qt keeps for a user's choice, so the test
    // emits it by hand.
    emit recipe->cmbCalMode->activated(2);
    ASSERT_EQ(recipe->TablePointCount, 2);
    EXPECT_EQ(recipe->CalcError, 0);
    // Both spans are 100 - 0 = 100. The inner parentheses keep the preprocessor from splitting the
    // macro's arguments at the commas in the braces.
    EXPECT_EQ((std::array{recipe->PlotXSpan, recipe->PlotYSpan}), (std::array{100.0f, 100.0f}));
    EXPECT_FALSE(recipe->lblCurrentRecipe->isHidden());

    // The simulator's live values: X 30 (its FU value) and PV 50 on the scale.
    testkit::Press(recipe->cmdTest);
    clock->runTimersFor(3000);
    const auto& items = recipe->plotPicture.items();
    // Guards the index below: with fewer than three items, size() - 3 would fall outside the list.
    ASSERT_GE(items.size(), 3u);
    // The marker is third from the end, so two more items follow it in the picture.
    const TwipsItem& point = items[items.size() - 3];
    EXPECT_EQ(point.kind, TwipsItem::Kind::Circle);
    EXPECT_EQ((std::array{point.x1, point.y1}), (std::array{2100.0f, 2400.0f}));
    // The same button ends the live test, after which Accept is available.
    testkit::Press(recipe->cmdTest);
    EXPECT_EQ(recipe->TestRunning, 0);
    EXPECT_TRUE(recipe->cmdAccept->isEnabled());
}

}  // namespace
