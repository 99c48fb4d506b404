// A user of a consistency transmitter: the start window, the configuration menu, the recipe window
// in its point-table mode, the sample history, and a lab sample taken into the recipe's table.

#include <gtest/gtest.h>
#include <QPushButton>

#include "configwin/frmTrbdConf.h"
#include "e2e/StartedTransmitter.h"
#include "recipe/frmUserfunc.h"
#include "support/UserInput.h"

namespace {

constexpr int kPort = 12;

using RecipeSamples = e2etest::StartedInProcess;

TEST_F(RecipeSamples, AStoredLabSampleBecomesARecipePoint) {
    sim.useProfile(sim::Profile::nq());
    frmAlku* alku = start(kPort);
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->findChild<QPushButton*>("cmdConfiguration"));
    auto* menu = ctx->windows().find<frmTrbdConf>();
    ASSERT_NE(menu, nullptr);
    testkit::Press(menu->cmdRange1Loop);
    auto* recipe = ctx->windows().find<frmUserfunc>();
    ASSERT_NE(recipe, nullptr);

    // Recipe 1 is linear; the point table offers the sample history of a consistency transmitter.
    recipe->cmbCalMode->setCurrentIndex(2);
    recipe->cmbCalMode_Click();
    ASSERT_TRUE(recipe->mnuViewAndEditSamples->isVisible());
    testkit::Choose(recipe->mnuViewAndEditSamples);
    ASSERT_TRUE(recipe->freSampleView->isVisible());
    EXPECT_EQ(recipe->txtNote->text(), "Ok...");
    // The transmitter's sample 1 of recipe 1: display 12.5, lab value 13, FU 12.75.
    EXPECT_EQ(recipe->lblDisplayValue[1]->text(), "12.5");
    EXPECT_EQ(recipe->txtLabValue[1]->text(), "13");
    EXPECT_EQ(recipe->cmbRecipeCalSample[0]->itemText(0), "Sample 1");
    ASSERT_TRUE(recipe->chkSample[0]->isEnabled());

    testkit::Press(recipe->chkSample[0]);
    testkit::Press(recipe->cmdUseCheckedParameters);
    EXPECT_FALSE(recipe->freSampleView->isVisible());
    EXPECT_EQ(recipe->txtCons[0]->text(), "12.75");
    EXPECT_EQ(recipe->txtOffset[0]->text(), "13");
}

}  // namespace
