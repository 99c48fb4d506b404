/*
 * Checks the main window's tabs, progress display and caption, then its splash and logo, and the
 * start-up helpers for layout units, arguments and serial ports. The window tests build the whole
 * app in one fixture, put a fake in place of the log page's status, set its flags, and read the
 * widgets back by object name. The splash test builds the dialog itself, because its reporting
 * clock must be in the services before the set-up runs. The logo placement, unit and argument
 * tests need no window at all.
 */
#include "logreader/windows/TFVLMainDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "logreader/program/FerveloServices.h"
#include "logreader/windows/DialogUnits.h"
#include "logreader/windows/MainDialogTexts.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLStartupWindow.h"
#include "platform/serial/TermiosSerialDevice.h"
#include "support/UserInput.h"
#include "support/fervelo/FerveloTest.h"

namespace {

using testkit::FerveloTest;

// A virtual clock that tells each sleep.
class WatchedClock : public platform::VirtualClock {
public:
    // Either hook may stay empty. The overrides test for that, as calling an empty std::function
    // throws.
    std::function<void(std::int64_t)> onSleep;
    std::function<void()> onEvents;
    // The hook comes before the base's sleep, so it sees the windows as they stand when the wait
    // begins.
    void sleepMs(std::int64_t ms) override {
        if (onSleep) onSleep(ms);
        VirtualClock::sleepMs(ms);
    }
    void runPendingEvents() override {
        if (onEvents) onEvents();
        VirtualClock::runPendingEvents();
    }
};

// The log page's state as the main dialog asks it.
struct FakeLogPage : LogPageStatus {
    bool reading = false;
    bool online = false;
    std::int64_t fileSize = 0;
    bool configModified = false;
    // Asks LogPageBusy instead of having a rule of its own, so the tab tests cover that function
    // too. An online read counts only while reading is also set.
    bool Busy() const override { return LogPageBusy(reading, online, fileSize); }
    bool Online() const override { return reading && online; }
    bool ConfigModified() const override { return configModified; }
};

class MainDialogTest : public FerveloTest {
protected:
    MainDialogTest() {
        app = std::make_unique<TFVLApp>(*ctx);
        app->InitMainWindow();
        // Comes after InitMainWindow, since the dialog is reached through the main window. From
        // here on a test changes the dialog's view of the log page just by setting flags in
        // logPage.
        dialog().SetLogPageStatus(&logPage);
    }
    TSDIDecFrame& frame() { return *app->MainWindow(); }
    TFVLMainDialog& dialog() { return frame().Client(); }
    // Throws on a missing control, so the test fails with the control's name and not on a null
    // pointer.
    template <class T>
    T& control(const char* name) {
        T* found = frame().findChild<T*>(name);
        if (!found) throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }
    QTabWidget& tabs() { return control<QTabWidget>("11001"); }
    // A real click on the middle of the tab, so the dialog gets its chance to refuse the switch.
    void clickTab(int index) {
        QTabBar* bar = tabs().tabBar();
        testkit::MouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
    // Uses isHidden, not isVisible: it tells whether the control itself was hidden, whatever its
    // parents' state.
    bool shown(const char* name) { return !control<QWidget>(name).isHidden(); }

    // Declared before the app and so destroyed after it; the dialog's status pointer stays valid
    // for the dialog's whole life.
    FakeLogPage logPage;
    std::unique_ptr<TFVLApp> app;
};

TEST_F(MainDialogTest, OpensWithItsTwoTabsOnTheLogPage) {
    EXPECT_EQ(frame().windowTitle(), "  Fervelo");
    EXPECT_TRUE(frame().isVisible());
    EXPECT_FALSE(frame().windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes mean the user can't resize the window.
    EXPECT_EQ(frame().minimumSize(), frame().maximumSize());
    ASSERT_EQ(tabs().count(), 2);
    EXPECT_EQ(tabs().tabText(0), "  Log  ");
    EXPECT_EQ(tabs().tabText(1), "  Preview  ");
    EXPECT_EQ(tabs().currentIndex(), 0);
    EXPECT_EQ(dialog().CurrentTab(), 0);
    EXPECT_TRUE(dialog().LogPage->isVisible());
    EXPECT_FALSE(dialog().ScopePage->isVisible());
    EXPECT_FALSE(shown("Gauge"));
    EXPECT_FALSE(shown("11003"));
    EXPECT_FALSE(dialog().StartupWindow->isVisible());
}

TEST_F(MainDialogTest, ProgressShowsOnTheLogPageOnly) {
    dialog().ShowProgress(50, 2);
    EXPECT_TRUE(shown("Gauge"));
    EXPECT_TRUE(shown("11003"));
    EXPECT_EQ(control<QProgressBar>("Gauge").value(), 50);
    EXPECT_EQ(control<QLabel>("11003").text(), "Reading data");

    // 0 and 5 are the numbers on either side of the kinds 1 to 4.
    const std::pair<int, const char*> kinds[] = {
        {1, "Reading events"}, {3, "Reading file"}, {4, "Reading online"}, {0, ""}, {5, ""}};
    for (const auto& [kind, text] : kinds) {
        dialog().ShowProgress(100, kind);
        EXPECT_EQ(control<QLabel>("11003").text(), text) << kind;
    }
    // The values just outside 0 to 100. The call with 0 percent comes in between so that 101 is
    // not judged on controls that -1 has already hidden.
    for (const int percent : {-1, 101}) {
        dialog().ShowProgress(0, 1);
        dialog().ShowProgress(percent, 1);
        EXPECT_FALSE(shown("Gauge")) << percent;
        EXPECT_FALSE(shown("11003")) << percent;
    }

    // The same call that showed both controls on the log page must leave them hidden here.
    clickTab(1);
    dialog().ShowProgress(50, 2);
    EXPECT_FALSE(shown("Gauge"));
    EXPECT_FALSE(shown("11003"));
}

TEST_F(MainDialogTest, TabsSwitchUnlessALogReadOrAFileParseRuns) {
    clickTab(1);
    EXPECT_EQ(dialog().CurrentTab(), 1);
    EXPECT_TRUE(dialog().ScopePage->isVisible());
    EXPECT_FALSE(dialog().LogPage->isVisible());
    clickTab(0);
    EXPECT_EQ(dialog().CurrentTab(), 0);

    // A refused click must leave three things in step: Qt's current tab, the dialog's CurrentTab
    // and the visible page.
    logPage.reading = true;
    clickTab(1);
    EXPECT_EQ(tabs().currentIndex(), 0);
    EXPECT_EQ(dialog().CurrentTab(), 0);
    EXPECT_TRUE(dialog().LogPage->isVisible());
    EXPECT_FALSE(dialog().ScopePage->isVisible());

    // A file size other than zero blocks the tabs by itself, with no read running.
    logPage.reading = false;
    logPage.fileSize = 1000;
    clickTab(1);
    EXPECT_EQ(tabs().currentIndex(), 0);
    EXPECT_TRUE(dialog().LogPage->isVisible());

    // Reading is set as in the first refusal; online alone makes the difference and lets the
    // switch through.
    logPage.fileSize = 0;
    logPage.reading = true;
    logPage.online = true;
    clickTab(1);
    EXPECT_EQ(tabs().currentIndex(), 1);
    EXPECT_TRUE(dialog().ScopePage->isVisible());
}

TEST_F(MainDialogTest, SelectPageShowsOneOrNeitherPage) {
    dialog().SelectPage(1);
    EXPECT_EQ(tabs().currentIndex(), 1);
    EXPECT_TRUE(dialog().ScopePage->isVisible());
    EXPECT_FALSE(dialog().LogPage->isVisible());

    // There is no tab 2, so both pages go. CurrentTab still takes the number, and progress stays
    // hidden because the log page is not the current one.
    dialog().SelectPage(2);
    EXPECT_EQ(dialog().CurrentTab(), 2);
    EXPECT_FALSE(dialog().ScopePage->isVisible());
    EXPECT_FALSE(dialog().LogPage->isVisible());
    dialog().ShowProgress(10, 1);
    EXPECT_FALSE(shown("Gauge"));

    dialog().SelectPage(0);
    EXPECT_EQ(tabs().currentIndex(), 0);
    EXPECT_TRUE(dialog().LogPage->isVisible());
    EXPECT_FALSE(dialog().ScopePage->isVisible());
}

TEST_F(MainDialogTest, CaptionFollowsTheFileTheConfigurationAndOnlineReads) {
    struct Step {
        bool online;
        bool modified;
        std::optional<QString> text;
        const char* caption;
    };
    // The steps share one dialog and build on each other. With nullopt the last file name is kept,
    // so log1.qzf is back after the online step, which also leaves out the modified mark.
    const Step steps[] = {
        {false, false, std::nullopt, "  Fervelo"},
        {false, false, "log1.qzf", "  Fervelo  -  log1.qzf"},
        {false, true, std::nullopt, "  Fervelo  -  log1.qzf  * Configuration modified"},
        {true, true, "other.qzf", "  Fervelo  -  Online"},  // an online read takes no file name
        {false, false, std::nullopt, "  Fervelo  -  log1.qzf"},
        {false, true, "", "  Fervelo  * Configuration modified"},
    };
    for (const Step& s : steps) {
        // Both flags are set together, because the fake's Online() needs both.
        logPage.reading = logPage.online = s.online;
        logPage.configModified = s.modified;
        dialog().UpdateCaption(s.text);
        EXPECT_EQ(frame().windowTitle(), s.caption);
    }
}

TEST_F(FerveloTest, SplashShowsThroughTheTwoWaitsOfTheSetUp) {
    // The reference is taken before the move, which leaves the pointer empty; the clock itself
    // lives on in the services. The plain fixture is used because MainDialogTest would already
    // have run the set-up on its own clock.
    auto watched = std::make_unique<WatchedClock>();
    WatchedClock& watchedClock = *watched;
    ctx->services().clock = std::move(watched);
    TFVLMainDialog dialog(*ctx);
    struct Wait {
        std::int64_t ms;
        bool splashVisible;
        int tabs;
    };
    std::vector<Wait> waits;
    watchedClock.onSleep = [&](std::int64_t ms) {
        waits.push_back({ms, dialog.StartupWindow->isVisible(), dialog.TabControl->count()});
    };
    // The splash paints first: the pages are built while it shows, not before.
    bool pagesBeforePaint = false;
    // Only event runs before the first wait count. Once a page has been seen too early the flag
    // stays true, whatever later runs find.
    watchedClock.onEvents = [&] {
        if (waits.empty()) pagesBeforePaint = pagesBeforePaint || dialog.LogDialog || dialog.ScopeDialog;
    };
    dialog.SetupWindow();
    EXPECT_FALSE(pagesBeforePaint);
    EXPECT_NE(dialog.LogDialog, nullptr);
    EXPECT_NE(dialog.ScopeDialog, nullptr);

    // The second wait reads the third field of the first, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0].ms, 2000);
    EXPECT_TRUE(waits[0].splashVisible);
    // The tab count goes from 0 to 2 between the waits, so the pages are added after the first and
    // before the second, with the splash up at both.
    EXPECT_EQ(waits[0].tabs, 0);
    EXPECT_EQ(waits[1].ms, 2000);
    EXPECT_TRUE(waits[1].splashVisible);
    EXPECT_EQ(waits[1].tabs, 2);
    EXPECT_FALSE(dialog.StartupWindow->isVisible());
    // With no event run at all, the check for pages before the paint would pass without having
    // looked.
    EXPECT_GE(watchedClock.eventRuns(), 1);

    EXPECT_EQ(dialog.StartupWindow->Text, "Starting  Fervelo (v. 17.01.09)");
    EXPECT_EQ(dialog.StartupWindow->size(), QSize(384, 72));
    EXPECT_FALSE(dialog.StartupWindow->isEnabled());
    // Centred on the screen: (1920 - 384) / 2 = 768 and (1080 - 72) / 2 = 504. Odd remainders are
    // cut: 641 / 2 gives 320 and 695 / 2 gives 347.
    EXPECT_EQ(TFVLStartupWindow::Placement(QSize(1920, 1080)), QRect(768, 504, 384, 72));
    EXPECT_EQ(TFVLStartupWindow::Placement(QSize(1025, 767)), QRect(320, 347, 384, 72));
}

TEST(MainDialog, LogoScalesToTheSmallerRatioAndCentres) {
    struct Case {
        QSize bitmap;
        QRect control;
        QRect placed;
    };
    // In the first case the ratios are 100/200 and 100/50; the smaller makes the logo 100 by 25,
    // and the 75 rows left over put it 37 below the control's top at 20, so at 57. In the second,
    // 50/100 gives 50 by 50, and (300 - 50) / 2 = 125.
    const Case cases[] = {
        {{200, 50}, {10, 20, 100, 100}, {10, 57, 100, 25}},  // twice as wide: half size, centred vertically
        {{100, 100}, {0, 0, 300, 50}, {125, 0, 50, 50}},     // limited by the height
        {{240, 64}, {5, 5, 240, 64}, {5, 5, 240, 64}},
        {{3, 3}, {0, 0, 10, 10}, {0, 0, 10, 10}},  // 3.333 pixels each: truncated to 9, centred at 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFVLMainDialog::LogoPlacement(c.bitmap, c.control), c.placed) << c.control.x();
}

TEST_F(FerveloTest, DrawLogoPaintsInsideTheControlOnly) {
    TFVLMainDialog dialog(*ctx);
    QImage canvas(300, 200, QImage::Format_RGB32);
    // Magenta marks what was not painted, so the logo must not contain that colour itself.
    canvas.fill(Qt::magenta);
    const QRect control(20, 30, 120, 120);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&canvas);
        dialog.DrawLogo(painter, control);
    }
    const QRect placed = TFVLMainDialog::LogoPlacement(TFVLMainDialog::LogoBitmap().size(), control);
    EXPECT_EQ(placed.width(), 120);
    int inside = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const bool painted = canvas.pixel(x, y) != QColor(Qt::magenta).rgb();
            if (!placed.contains(x, y)) {
                // Stops at the first stray pixel, as the canvas has 60000 that could each report a
                // failure.
                ASSERT_FALSE(painted) << x << "," << y;
            }
            inside += painted;
        }
    }
    // Pixels outside were ruled out above, so a count equal to the area means the logo covers its
    // whole rectangle without a gap.
    EXPECT_EQ(inside, placed.width() * placed.height());
}

TEST(MainDialog, DialogUnitsMapThroughTheFontsBaseUnits) {
    const DialogUnits du(6, 13);  // the base units of the layouts' original font
    // Across it is units * 6 / 4, down units * 13 / 8, rounded to nearest: 386 gives 627.25 and so
    // 627, 374 gives 607.75 and so 608. Halves go away from zero: 4 down is 6.5 and becomes 7, and
    // -3 across is -4.5 and becomes -5.
    EXPECT_EQ(du.rect(4, 4, 582, 386), QRect(6, 7, 873, 627));
    EXPECT_EQ(du.rect(68, 374, 254, 8), QRect(102, 608, 381, 13));
    EXPECT_EQ(du.x(-3), -5);
}

TEST(StartArguments, KeptCutTo32CharactersWithTheCountAsPassed) {
    const char* argv[] = {"/opt/fervelo/bin/fervelo", "COM7890123456789012345678901234567890", "HART",
                          "extra", "more"};
    const StartArguments args = StartArguments::FromArgv(5, argv);
    EXPECT_EQ(args.Count, 5);
    EXPECT_EQ(args.Entry[0], "/opt/fervelo/bin/fervelo");
    // 37 characters were passed and the first 32 are kept.
    EXPECT_EQ(args.Entry[1], "COM78901234567890123456789012345");
    EXPECT_EQ(args.Entry[2], "HART");

    // The same array with a count of 1: the count, not the array, decides how many arguments are
    // taken.
    const StartArguments alone = StartArguments::FromArgv(1, argv);
    EXPECT_EQ(alone.Count, 1);
    EXPECT_EQ(alone.Entry[1], "");
}

// Sets an environment variable for the life of the object and restores it.
class EnvironmentSetting {
public:
    // The old value is read in the initialisers, before the body overwrites it. had_ is needed
    // because qgetenv returns an empty array both for an unset variable and for one set to
    // nothing.
    EnvironmentSetting(const char* name, const QString& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvironmentSetting() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(FerveloServices, PortsMapThroughKalventosDataFolder) {
    QTemporaryDir root;
    const QString nk = root.path() + "/NkAppData";
    QDir().mkpath(nk + "/ports");
    // The link stands in for a configured port, so no serial hardware is needed.
    ASSERT_TRUE(QFile::link("/dev/null", nk + "/ports/COM7"));
    // Both variables must be set before the services are made. They are restored before the
    // temporary folder goes, as it was declared first.
    const EnvironmentSetting nkData("NKAPPDATA", nk);
    const EnvironmentSetting ferveloData("FERVELOAPPDATA", root.path() + "/FerveloAppData");
    const platform::Services services = FerveloProductionServices();

    EXPECT_EQ(services.dataFolder, root.path() + "/FerveloAppData");
    auto linked = services.serialPorts.create(7);
    auto* device = dynamic_cast<platform::TermiosSerialDevice*>(linked.get());
    ASSERT_TRUE(device);
    // The device keeps the link's own path, not the /dev/null behind it.
    EXPECT_EQ(device->path(), (nk + "/ports/COM7").toStdString());
    auto plain = services.serialPorts.create(8);
    // Port 8 has no link and falls back to the system's name, one lower because ttyS counts from
    // 0.
    EXPECT_EQ(dynamic_cast<platform::TermiosSerialDevice*>(plain.get())->path(), "/dev/ttyS7");
}

}  // namespace
