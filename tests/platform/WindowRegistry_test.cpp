/*
 * Tests how a registry creates, shows and unloads windows by name, and how numbered texts are put
 * on a window's controls. The fixture registers a factory under a name; show runs it and the
 * window's load step, and unload asks the window's unload step, which can keep it open. The steps
 * go into one shared log, so a test checks their number and order by reading that list. The text
 * test uses the same window class without the registry.
 */
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"
#include "support/UserInput.h"

namespace {

// A window that records its load and unload steps, and may refuse to unload.
class frmProbe : public platform::Form {
    Q_OBJECT
public:
    explicit frmProbe(QStringList& log) : log_(log) {
        // The object names are what the entries of a text block are matched against; the window,
        // as parent, deletes both controls.
        auto* b = new QPushButton("Close", this);
        b->setObjectName("cmdClose");
        auto* l = new QLabel("Port", this);
        l->setObjectName("lblPort");
    }
    void Form_Load() override { log_ << "load"; }
    void Form_Unload(bool& cancel) override {
        log_ << "unload";
        cancel = refuse;
    }
    bool refuse = false;

private:
    // A reference: the list must outlive the window, and it keeps the steps of windows already
    // unloaded.
    QStringList& log_;
};

class WindowRegistryTest : public testing::Test {
protected:
    WindowRegistryTest() {
        registry.registerForm("frmProbe", [this] { return new frmProbe(log); });
    }
    // Declared before the registry, so it is destroyed after it and outlasts what the registry
    // owns.
    QStringList log;
    platform::WindowRegistry registry;
};

TEST_F(WindowRegistryTest, ShowLoadsOnceAndUnloadRunsTheUnloadStep) {
    auto* first = registry.show("frmProbe");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(registry.show("frmProbe"), first);
    EXPECT_EQ(log, QStringList({"load"}));

    EXPECT_TRUE(registry.unload("frmProbe"));
    EXPECT_FALSE(registry.isLoaded("frmProbe"));
    EXPECT_EQ(log, QStringList({"load", "unload"}));

    // A new show creates a fresh window with its own load step.
    registry.show("frmProbe");
    EXPECT_EQ(log, QStringList({"load", "unload", "load"}));
}

TEST_F(WindowRegistryTest, UnloadingAWindowThatIsNotLoadedDoesNothing) {
    EXPECT_TRUE(registry.unload("frmProbe"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(WindowRegistryTest, AnUnloadStepMayKeepTheWindow) {
    auto* form = static_cast<frmProbe*>(registry.show("frmProbe"));
    form->refuse = true;
    EXPECT_FALSE(registry.unload("frmProbe"));
    EXPECT_TRUE(registry.isLoaded("frmProbe"));
    // Closing by the frame asks the same unload step.
    testkit::CloseByFrame(form);
    EXPECT_TRUE(registry.isLoaded("frmProbe"));
    form->refuse = false;
    testkit::CloseByFrame(form);
    EXPECT_FALSE(registry.isLoaded("frmProbe"));
    // The registry's refused call, the refused close by the frame and the accepted one each ran
    // the step.
    EXPECT_EQ(log.count("unload"), 3);
}

TEST_F(WindowRegistryTest, UnloadAllRunsEveryUnloadStep) {
    registry.registerForm("frmOther", [this] { return new frmProbe(log); });
    registry.show("frmProbe");
    registry.show("frmOther");
    registry.unloadAll();
    EXPECT_FALSE(registry.isLoaded("frmProbe"));
    EXPECT_FALSE(registry.isLoaded("frmOther"));
    EXPECT_EQ(log.count("unload"), 2);
}

TEST(TextBlock, CaptionsNamedControlsAndTheWindowAndReportsMissingNames) {
    QStringList log;
    frmProbe form(log);
    form.setObjectName("frmProbe");
    // Entry 5 names the window itself, so its text becomes the title; entry 8 has a text but no
    // control, so its name comes back.
    const platform::TextItem block[] = {{5, "frmProbe"}, {6, "cmdClose"}, {7, "lblPort"}, {8, "cmdNowhere"}};
    const QStringList missing =
        platform::ApplyTextBlock(form, block, [](int n) { return n == 7 ? QString() : QString("T%1").arg(n); });
    EXPECT_EQ(form.windowTitle(), "T5");
    EXPECT_EQ(form.findChild<QPushButton*>("cmdClose")->text(), "T6");
    // An empty text replaces the caption too.
    EXPECT_EQ(form.findChild<QLabel*>("lblPort")->text(), "");
    EXPECT_EQ(missing, QStringList({"cmdNowhere"}));
}

}  // namespace

#include "WindowRegistry_test.moc"
