// The configuration menu against the simulated transmitter: which buttons it offers, and how a
// button or a label of its column opens a window and closes the menu.

#include <gtest/gtest.h>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "configwin/frmTrbdConf.h"
#include "link/LanguageTable.h"
#include "program/ProgramContext.h"
#include "recipe/frmUserfunc.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiClickLabel.h"

namespace {

// What a window opened from the menu saw while it loaded.
struct OpenedWindow {
    QString name;
    // False covers two states: no menu loaded, or a menu whose wait label is hidden. Only true
    // proves that the menu was still loaded while the window opened.
    bool menuWaitShown = false;
};

// Stands in for a configuration window: records its load.
class StandIn : public platform::Form {
public:
    StandIn(ProgramContext& ctx, QString name, std::vector<OpenedWindow>& opened)
        : ctx_(ctx), name_(std::move(name)), opened_(opened) {}
    // The entry is added during the load itself, so it holds the menu's state at that moment and
    // not after the click has been handled to its end.
    void Form_Load() override { opened_.push_back({name_, MenuWaitShown(ctx_)}); }
    // Asks for the label's own hidden flag, which does not depend on the menu being drawn on the
    // screen.
    static bool MenuWaitShown(ProgramContext& ctx) {
        auto* menu = ctx.windows().find<frmTrbdConf>();
        return menu && !menu->lblWait->isHidden();
    }

private:
    ProgramContext& ctx_;
    QString name_;
    std::vector<OpenedWindow>& opened_;
};

// The real recipe window, noting whether the menu's wait label showed during its load.
class ProbedRecipeWindow : public frmUserfunc {
public:
    ProbedRecipeWindow(ProgramContext& ctx, std::vector<OpenedWindow>& opened)
        : frmUserfunc(ctx), opened_(opened) {}
    void Form_Load() override {
        // Recorded before the real load runs, because that load may change what is shown. The real
        // load must still follow: the range button test checks the title it leaves.
        opened_.push_back({"frmUserfunc", StandIn::MenuWaitShown(ctx_)});
        frmUserfunc::Form_Load();
    }

private:
    std::vector<OpenedWindow>& opened_;
};

// A base class and not a member, because bases are built in the order they are listed: the
// simulator exists before the test base makes its context and is destroyed after it. As a member
// it would go first, while the link could still refer to it.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

class ConfigurationMenu : protected WithSimulator, public testkit::KalventoTest {
protected:
    ConfigurationMenu() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        // The lambda copies the name's pointer, which stays valid because it points to a string
        // literal. Each factory records into the fixture's list, so that list has to outlive the
        // windows.
        for (const char* name : {"frmUniConfig", "frmSysConfig", "frmIOsetting", "frmRemoteIO"})
            ctx->windows().registerForm(name, [this, name] { return new StandIn(*ctx, name, opened); });
        ctx->windows().registerForm("frmUserfunc", [this] { return new ProbedRecipeWindow(*ctx, opened); });
        sim.state().memory.setByte(3, 539, 12);  // the second loop carries PV2
        // Variant 1 leads the IO button to frmIOsetting. A test that needs another variant sets it
        // before open().
        ctx->state().IOVariant = 1;
    }

    frmTrbdConf* open() {
        menu = ctx->windows().show<frmTrbdConf>();
        return menu;
    }
    // Asks the window list and not the menu pointer, which must not be followed once a click has
    // closed the menu.
    bool menuLoaded() const { return ctx->windows().isLoaded<frmTrbdConf>(); }
    // A failed ASSERT leaves only this helper, so the calling test carries on with its own checks
    // after a wrong name.
    void clickLabel(const char* name) {
        auto* label = menu->findChild<ClickLabel*>(name);
        ASSERT_NE(label, nullptr) << name;
        testkit::MouseClick(label, Qt::LeftButton);
    }

    frmTrbdConf* menu = nullptr;
    std::vector<OpenedWindow> opened;
};

TEST_F(ConfigurationMenu, TheSecondLoopButtonNeedsPv2AndFirmwareAfter20161213) {
    struct Case {
        int signal2;
        int date;
        bool shown;
    };
    // Both conditions are tried at their edge: with source 12 the date 20161213 still hides the
    // button and 20161214 shows it, while source 1 hides it even with a later date.
    for (const Case c : {Case{12, 20161213, false}, Case{12, 20161214, true}, Case{1, 20170101, false}}) {
        sim.state().memory.setByte(3, 539, std::uint8_t(c.signal2));
        sim.state().setFirmwareDate(c.date);
        open();
        EXPECT_EQ(!menu->cmdPV2RecipeConfig->isHidden(), c.shown) << c.date;
        for (int i = 5; i <= 7; ++i) EXPECT_EQ(!menu->Line3[std::size_t(i)]->isHidden(), c.shown);
        EXPECT_EQ(ctx->memoryValues().FirmwareDate, c.date);
        // Unloading makes the next round load the menu anew, and it is the load that reads the
        // changed source and date.
        ctx->windows().unload("frmTrbdConf");
    }
}

TEST_F(ConfigurationMenu, OpensCentredOnTheScreen) {
    open();
    const QRect screen = menu->screen()->availableGeometry();
    // The distance is the horizontal plus the vertical offset. Two pixels are allowed because the
    // centre of a rectangle with an even side is rounded to a whole pixel.
    EXPECT_LE((menu->frameGeometry().center() - screen.center()).manhattanLength(), 2);
}

TEST_F(ConfigurationMenu, LoadReadsTheMeasurementTypeAndTheSecondLoopSource) {
    sim.state().memory.setByte(3, 524, 28);
    // Drops the requests made while connecting, so the exact comparison below sees those of the
    // load alone.
    sim.clearLog();
    open();
    EXPECT_EQ(sim.requestLines(), (std::vector<std::string>{"151 3:524", "151 12:0", "151 3:539"}));
    EXPECT_EQ(ctx->memoryValues().MeasType, 28);
    EXPECT_EQ(ctx->memoryValues().Signal2, 12);
    EXPECT_EQ(menu->windowTitle(), "T686");
    EXPECT_EQ(menu->lblCapExtIO[12]->text(), "T720");
    EXPECT_EQ(menu->cmdPV2RecipeConfig->text(), "T1140");
    EXPECT_TRUE(menu->lblWait->isHidden());
}

TEST_F(ConfigurationMenu, WithoutIOTheLabelOfTheIOButtonOpensNothingAndClosesTheMenu) {
    ctx->state().IOVariant = 0;
    open();
    // Without IO the button is disabled but still shown. Its label takes clicks all the same,
    // which is why the label's path needs a test of its own.
    EXPECT_FALSE(menu->cmdRelays->isEnabled());
    EXPECT_FALSE(menu->cmdRelays->isHidden());
    clickLabel("lblCapExtIO(7)");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(menuLoaded());
}

TEST_F(ConfigurationMenu, TheIOButtonOpensTheWindowOfTheIOVariant) {
    for (const auto& [variant, window] : {std::pair{1, "frmIOsetting"}, std::pair{2, "frmRemoteIO"}}) {
        ctx->state().IOVariant = std::int16_t(variant);
        opened.clear();
        // The press closes the menu that open() has just returned, so the checks below use the
        // recorded list and the window list only.
        testkit::Press(open()->cmdRelays);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].name, window);
        EXPECT_FALSE(menuLoaded());
        ctx->windows().unload(window);
    }
}

TEST_F(ConfigurationMenu, EachButtonAndEachLabelColumnOpensItsWindowWithoutTheWaitLabel) {
    const std::pair<const char*, const char*> cases[] = {
        {"cmdProcessConf", "frmUniConfig"}, {"lblCap1mAbasic(6)", "frmUniConfig"},
        {"cmdSystem", "frmSysConfig"},      {"lblCapSys(0)", "frmSysConfig"},
        {"lblCapExtIO(0)", "frmIOsetting"},
    };
    for (const auto& [control, window] : cases) {
        opened.clear();
        open();
        // The table mixes buttons and labels. A name that belongs to no push button gives null
        // here and is clicked as a label.
        if (auto* b = menu->findChild<QPushButton*>(control))
            testkit::Press(b);
        else
            clickLabel(control);
        ASSERT_EQ(opened.size(), 1u) << control;
        EXPECT_EQ(opened[0].name, window) << control;
        // Passes both when the menu was gone already and when its wait label was hidden. The
        // recipe window differs: it loads with the label showing.
        EXPECT_FALSE(opened[0].menuWaitShown) << control;
        EXPECT_FALSE(menuLoaded()) << control;
        ctx->windows().unload(window);
    }
}

TEST_F(ConfigurationMenu, TheRangeButtonOpensTheRecipeWindowOfTheFirstLoop) {
    sim.state().memory.setByte(12, 182, 3);
    testkit::Press(open()->cmdRange1Loop);
    ASSERT_EQ(opened.size(), 1u);
    // True also shows the order of steps: the menu is still loaded while the recipe window loads,
    // and is closed only afterwards.
    EXPECT_TRUE(opened[0].menuWaitShown);
    EXPECT_FALSE(menuLoaded());
    EXPECT_EQ(ctx->state().SelectedLoop, 1);
    auto* recipe = ctx->windows().find<frmUserfunc>();
    ASSERT_NE(recipe, nullptr);
    EXPECT_TRUE(recipe->isVisible());
    EXPECT_EQ(recipe->windowTitle(), "PV1 T7933");
}

TEST_F(ConfigurationMenu, TheSecondLoopButtonAndARecipeLabelSetTheirLoop) {
    testkit::Press(open()->cmdPV2RecipeConfig);
    EXPECT_EQ(ctx->state().SelectedLoop, 2);
    EXPECT_FALSE(menuLoaded());
    // The recipe window stays loaded after the menu has closed. Without this the last check would
    // pass on the old window, even if the label opened nothing.
    ctx->windows().unload("frmUserfunc");
    open();
    clickLabel("lblCap1Loop(7)");
    // The button left 2 here, so 1 can only come from the label's click.
    EXPECT_EQ(ctx->state().SelectedLoop, 1);
    EXPECT_TRUE(ctx->windows().isLoaded("frmUserfunc"));
}

TEST_F(ConfigurationMenu, KeepingARunningRecorderKeepsTheMenuWithItsButtonsEnabled) {
    ctx->state().RunningWindows.RecorderRunning = -1;
    open();
    // The answer has to be queued before the press, since the question is asked while the click is
    // being handled.
    dialogs->expectMessage("", platform::MsgResult::No);
    testkit::Press(menu->cmdRange1Loop);
    EXPECT_TRUE(menuLoaded());
    EXPECT_TRUE(opened.empty());
    // Still 0, neither loop: a refused opening must not leave a loop selected.
    EXPECT_EQ(ctx->state().SelectedLoop, 0);
    EXPECT_TRUE(menu->lblWait->isHidden());
    for (QPushButton* b : {menu->cmdRange1Loop, menu->cmdProcessConf, menu->cmdRelays, menu->cmdSystem,
                           menu->cmdPV2RecipeConfig, menu->cmdClose})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(ConfigurationMenu, CloseClosesTheMenuOnly) {
    testkit::Press(open()->cmdClose);
    EXPECT_FALSE(menuLoaded());
    EXPECT_TRUE(opened.empty());
}

}  // namespace
