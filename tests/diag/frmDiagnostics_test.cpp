// The diagnostics menu: its opening rules, its enabling and its sub-item labels.

#include <gmock/gmock.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "diag/frmDiagnostics.h"
#include "diag/frmErrors.h"
#include "link/SimLinkFixture.h"
#include "support/UserInput.h"
#include "ui/UiClickLabel.h"

using namespace linktest;
using platform::MsgResult;

namespace {

// Stands in for a polling window not built here: its unload ends its run, as theirs does.
class PollingStandIn : public platform::Form {
public:
    explicit PollingStandIn(std::int16_t& running) : running_(running) {}
    // Mirrors the end of a polling loop: 0 means stopped, -1 running. A test can thus tell from
    // the flag alone whether the window was unloaded.
    void Form_Unload(bool&) override { running_ = 0; }

private:
    // Refers to the flag in the context's state, not to a copy, so that state must outlive the
    // form.
    std::int16_t& running_;
};

class DiagnosticsMenu : public SimLink {
protected:
    // Text n reads "T<n>".
    DiagnosticsMenu() { LoadLanguageFile(ctx->language(), programFolder()); }
    // Some enabling is settled at creation, so set IOVariant and AppTypeCode before calling this.
    // After the menu is closed, call it again before using menu.
    frmDiagnostics* openMenu() {
        menu = ctx->windows().show<frmDiagnostics>();
        return menu;
    }
    // A window of `name` that is loaded and whose loop runs.
    void running(const QString& name, std::int16_t RunningWindows::*flag) {
        std::int16_t& f = ctx->state().RunningWindows.*flag;
        // The factory runs later, at show(), so it captures a reference to the flag itself, which
        // lives in the context and not in this function.
        ctx->windows().registerForm(name, [&f] { return new PollingStandIn(f); });
        ctx->windows().show(name);
        f = -1;
    }
    // Registers a plain form with no running flag, enough for loaded() to tell whether a click
    // opened that name.
    void standIn(const QString& name) {
        ctx->windows().registerForm(name, [] { return new platform::Form; });
    }
    void clickLabel(int index) {
        testkit::MouseClick(menu->Lbl1[static_cast<std::size_t>(index)], Qt::LeftButton);
    }
    bool loaded(const QString& name) const { return ctx->windows().isLoaded(name); }

    frmDiagnostics* menu = nullptr;
};

TEST_F(DiagnosticsMenu, ARunningMonitorComesToTheFrontWithoutAQuestion) {
    running("frmDevMonitor", &RunningWindows::DevMonitorRunning);
    openMenu();
    dialogs->expectMessage("T1083");
    testkit::Press(menu->cmdMeasMonitor);
    dialogs->verifyDone();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].title, "Kalvento, Meas.monitor window running!");
    EXPECT_EQ(ctx->state().RunningWindows.DevMonitorRunning, -1);
    EXPECT_TRUE(ctx->windows().find("frmDevMonitor")->isVisible());
}

// The three windows share one rule: if its loop runs, the button shows a notice and does not wait.
// The clock reading must be equal before and after the press, unlike the one-second delay of the
// device status button.
TEST_F(DiagnosticsMenu, EachRunningCheckHasItsTextAndTitleAndNoWait) {
    struct Case {
        QPushButton* frmDiagnostics::*button;
        const char* form;
        std::int16_t RunningWindows::*flag;
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {&frmDiagnostics::cmdIOMon, "frmDigIOmonitor", &RunningWindows::DigIOMonitorRunning, "T1088",
         "Kalvento, Dig.I/O monitor window running!"},
        {&frmDiagnostics::cmdLoopStepTest, "frmCurrent", &RunningWindows::CurrentRunning, "T1090",
         "Kalvento, mA Loop Step test window running!"},
        {&frmDiagnostics::cmdTempTrim, "frmTempSensorTrim", &RunningWindows::TempTrimRunning, "T1087",
         "Kalvento, Temperature Sensor Trim window running!"},
    };
    // With IOVariant 0 the I/O monitor button is disabled and its press would raise no message, so
    // this has to come before the menu is created.
    ctx->state().IOVariant = 1;
    openMenu();
    for (const Case& c : cases) {
        running(c.form, c.flag);
        dialogs->expectMessage(c.text);
        const std::int64_t before = clock->nowMs();
        testkit::Press((menu->*c.button));
        dialogs->verifyDone();
        EXPECT_EQ(dialogs->messages().back().title, c.title);
        EXPECT_EQ(clock->nowMs(), before) << c.form;
        // Unloading puts this window's flag back to 0, so the next case starts with just its own
        // window running.
        ctx->windows().unload(c.form);
    }
}

TEST_F(DiagnosticsMenu, TheHartMonitorAsksToStopARunningMonitorFirst) {
    running("frmDevMonitor", &RunningWindows::DevMonitorRunning);
    openMenu();
    dialogs->expectMessage("T1081", MsgResult::No);
    testkit::Press(menu->cmdHartMonitor);
    dialogs->verifyDone();
    EXPECT_FALSE(loaded("frmErrors"));
    EXPECT_TRUE(loaded("frmDevMonitor"));

    dialogs->expectMessage("T1081", MsgResult::Yes);
    testkit::Press(menu->cmdHartMonitor);
    dialogs->verifyDone();
    EXPECT_FALSE(loaded("frmDevMonitor"));
    EXPECT_EQ(ctx->state().RunningWindows.DevMonitorRunning, 0);
    ASSERT_TRUE(loaded("frmErrors"));
    EXPECT_TRUE(ctx->windows().find("frmErrors")->isVisible());
}

// With IOVariant 0 and AppTypeCode 63 three buttons are disabled and the other six stay enabled;
// with 1 and 27 the three are enabled, but not before the menu has been closed and created again.
TEST_F(DiagnosticsMenu, TheEnablingIsDecidedWhenTheMenuIsCreated) {
    ctx->state().IOVariant = 0;
    ctx->memoryValues().AppTypeCode = 63;
    openMenu();
    EXPECT_FALSE(menu->cmdIOMon->isEnabled());
    EXPECT_FALSE(menu->cmdMeasMonitor->isEnabled());
    EXPECT_FALSE(menu->cmdTurbidityTrim->isEnabled());
    for (QPushButton* b : {menu->cmdDeviceStatus, menu->cmdHartMonitor, menu->cmdLoopStepTest,
                           menu->cmdLoopTrim, menu->cmdTempTrim, menu->cmdClose})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // A change afterwards counts only for the next menu.
    ctx->state().IOVariant = 1;
    ctx->memoryValues().AppTypeCode = 27;
    EXPECT_FALSE(menu->cmdIOMon->isEnabled());
    testkit::Press(menu->cmdClose);
    EXPECT_FALSE(loaded("frmDiagnostics"));
    openMenu();
    EXPECT_TRUE(menu->cmdIOMon->isEnabled());
    EXPECT_TRUE(menu->cmdMeasMonitor->isEnabled());
    EXPECT_TRUE(menu->cmdTurbidityTrim->isEnabled());
}

// Label 10 opens the loop trim window as its button does. With AppTypeCode 30 a click on label 3
// opens nothing and lets no time pass.
TEST_F(DiagnosticsMenu, ALabelActsAsItsButtonOnlyWhileTheButtonIsEnabled) {
    standIn("frmLoopTrim");
    standIn("frmTrbdTrim");
    ctx->memoryValues().AppTypeCode = 30;
    openMenu();
    clickLabel(10);
    EXPECT_TRUE(loaded("frmLoopTrim"));
    EXPECT_TRUE(menu->cmdLoopTrim->isEnabled());
    // Taken after the first click, so that any time spent opening the loop trim window does not
    // count against the second.
    const std::int64_t before = clock->nowMs();
    clickLabel(3);
    EXPECT_FALSE(loaded("frmTrbdTrim"));
    EXPECT_EQ(clock->nowMs(), before);
}

TEST_F(DiagnosticsMenu, DeviceStatusOpensAfterOneSecondWithItsButtonDisabledMeanwhile) {
    openMenu();
    bool disabledDuringWait = false;
    // The hook runs inside the simulated wait, the one moment when the button's disabled state can
    // be seen; by the time the click returns, it is enabled again.
    clock->duringWait = [&] { disabledDuringWait = !menu->cmdDeviceStatus->isEnabled(); };
    sim.clearLog();
    const std::int64_t before = clock->nowMs();
    clickLabel(1);
    // The hook captures a local variable by reference, so it must be removed before the test ends.
    clock->duringWait = nullptr;
    EXPECT_TRUE(disabledDuringWait);
    ASSERT_TRUE(loaded("frmDiag"));
    EXPECT_TRUE(menu->cmdDeviceStatus->isEnabled());
    // The wait, then the window's own firmware-date read.
    EXPECT_GE(clock->nowMs() - before, 1000);
    ASSERT_FALSE(sim.requests().empty());
    // The first request is also at least 1000 ms after the click, so the wait comes before any
    // traffic and not after it.
    EXPECT_GE(sim.requests().front().timeMs - before, 1000);
}

TEST_F(DiagnosticsMenu, TheStatisticsWindowsCloseButtonLeadsBackToTheMenu) {
    frmErrors* errors = ctx->windows().show<frmErrors>();
    testkit::Press(errors->cmdClose);
    EXPECT_FALSE(loaded("frmErrors"));
    ASSERT_TRUE(loaded("frmDiagnostics"));
    EXPECT_TRUE(ctx->windows().find("frmDiagnostics")->isVisible());

    // The menu opened by the first half must go, or the last check would find it still loaded and
    // say nothing about the frame's close.
    ctx->windows().unload("frmDiagnostics");
    errors = ctx->windows().show<frmErrors>();
    testkit::CloseByFrame(errors);  // the frame's close
    EXPECT_FALSE(loaded("frmErrors"));
    EXPECT_FALSE(loaded("frmDiagnostics"));
}

TEST_F(DiagnosticsMenu, LanguageTextsByNumber) {
    openMenu();
    EXPECT_EQ(menu->windowTitle(), "T175");
    EXPECT_EQ(menu->Lbl1[9]->text(), "T190");
    EXPECT_EQ(menu->Lbl1[10]->text(), "T193");
    EXPECT_EQ(menu->Lbl1[12]->text(), "T197");
    EXPECT_EQ(menu->cmdClose->text(), "T198");
    // The lambda supplies bare numbers in place of the "T<n>" texts, so this call stays behind the
    // label checks.
    const QStringList missing = platform::ApplyTextBlock(*menu, frmDiagnostics::TextBlock(),
                                                         [](int n) { return QString::number(n); });
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
}

}  // namespace
