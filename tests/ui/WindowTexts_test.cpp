// Every registered window of Kalvento, as a user meets it with the English texts and the fonts
// installed: each visible label, button, check box, group title and read-only box shows its whole
// text (a button's with the style's margin), no two controls side by side run into each other, no
// frame's controls show through another frame or control, every window fits a 1366 x 768
// screen or scrolls to every control, no line a drawing draws (a border, a grid or time line, a
// cable) or a group's frame runs through a text or a control, and every axis label stands on its
// grid line. Without a transmitter, with one, and in the views and runs the windows have.

#include <gtest/gtest.h>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <iterator>
#include <set>

#include "TestPaths.h"
#include "link/LanguageTable.h"
#include "monitor/frmDevMonitor.h"
#include "monitor/frmDigIOmonitor.h"
#include "monitor/frmRecorder.h"
#include "platform/DrawnMarks.h"
#include "recipe/frmUserfunc.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "sim/MemoryRecords.h"
#include "support/UserInput.h"
#include "support/WindowTexts.h"

namespace {

// Windows that need no transmitter to be opened, and those a transmitter's start offers.
const char* const kWindows[] = {
    "frmAlku",
    "frmErrors",
    "frmFirmwareUpdate",
    "frmProgInfo",
    "frmConnection1",
    "frmEx1",
    "frmEx2",
    "frmEx3",
    "frmEx4",
    "frmSetSwitch",
    "frmConnCabels",
    "frmInfo",
    "frmSettings",
    "frmIOsetting",
    "frmRecorder",
    "frmUniConfig",
    "frmDiag",
    "frmDiagnostics",
    "frmCurrent",
    "frmLoopTrim",
    "frmDigOutput",
    "frmDigInput",
    "frmIout2",
    "frmSysConfig",
    "frmTrbdConf",
    "frmUserfunc",
    "frmTrbdTrim",
    "frmTempSensorTrim",
    "frmRemoteIO",
    "frmDigIOmonitor",
    "frmDevMonitor",
    "frmWait",
    "frmFerveloStart",
};

class KalventoWindowTexts : public starttest::StartFixture {
protected:
    KalventoWindowTexts() {
        QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
        EXPECT_TRUE(shipped.open(QIODevice::ReadOnly));
        writeProgramFile("Nk-Gb.txt", shipped.readAll());
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    }
    void check(QWidget& window, const QString& state) {
        // As the user sees it once the event loop has turned: laid out again, its lists' columns
        // and scroll bars brought up to date.
        QCoreApplication::processEvents();
        testkit::SaveShot(window, window.objectName() + "-" + state);
        // The recorder's cover frames lie over the column of colour marks of the rows they hide.
        static const std::set<std::pair<QString, QString>> stacked = {
            {"Frame7", "Frame11"},
            {"Frame6", "Frame11"},
        };
        for (const std::string& f : testkit::CutTexts(window))
            ADD_FAILURE() << state.toStdString() << ": " << f;
        for (const std::string& f : testkit::LostFonts(window))
            ADD_FAILURE() << state.toStdString() << ": " << f;
        for (const std::string& f : testkit::OutOfReach(window))
            ADD_FAILURE() << state.toStdString() << ": " << f;
        for (const std::string& f : testkit::Overlaps(window, stacked))
            ADD_FAILURE() << state.toStdString() << ": " << f;
        for (const std::string& f : testkit::LayoutFaults(window))
            ADD_FAILURE() << state.toStdString() << ": " << f;
    }
    void checkEach(const QString& state, const std::set<QString>& skipped = {}) {
        for (const char* name : kWindows) {
            if (QString(name) == "frmAlku" || skipped.count(name)) continue;
            SCOPED_TRACE(name);
            platform::Form* window = ctx->windows().show(name);
            ASSERT_NE(window, nullptr) << name;
            check(*window, state);
            ctx->windows().unload(name);
        }
    }
};

// A window registered later is checked here too, once it is put on the list.
TEST_F(KalventoWindowTexts, TheListHoldsEveryRegisteredWindow) {
    const std::set<QString> listed(std::begin(kWindows), std::end(kWindows));
    for (const QString& name : ctx->windows().names())
        EXPECT_TRUE(listed.count(name)) << name.toStdString() << " is not on the list of windows checked";
}

TEST_F(KalventoWindowTexts, EveryWindowWithoutATransmitter) {
    ctx->state().OfflineMode = 1;
    dialogs->expectOpenFile(std::nullopt);  // the recorder
    check(*ctx->windows().show<frmAlku>(), "offline");
    checkEach("offline");
}

// An NK transmitter with the integrated I/O, started from the start window. Its active recipe 3
// is a curve of four points with an offset and a gain, so that the recipe window draws both
// curves with their labels.
class KalventoWindowTextsConnected : public KalventoWindowTexts {
protected:
    KalventoWindowTextsConnected() {
        sim.useProfile(sim::Profile::nk());
        sim::MemoryImage& m = sim.state().memory;
        sim.state().setFirmwareDate(20170101);
        m.setByte(3, 730, 1);
        m.setByte(12, 182, 3);
        sim::RecipeBlock recipe{.name = "PULP", .unit = 241, .transferFunction = 5, .points = 4};
        recipe.upperRange = 1100;
        recipe.offset = 100;
        recipe.gain = 10;
        recipe.curve[0] = {0, 0};
        recipe.curve[1] = {50, 30};
        recipe.curve[2] = {500, 70};
        recipe.curve[3] = {1000, 100};
        sim::PutRecipe(m, 3, recipe);
        // The live values rise, so that the recorder and the monitors show changing numbers.
        sim.state().monitorScript = sim::MonitorRamp({10, 8, 1, 5, 20, 30}, {1, 0.5f, 0, 0, 0.5f, 0}, 200);
        alku = ctx->windows().show<frmAlku>();
        testkit::Press(alku->cmdLe_Smart);
        EXPECT_TRUE(alku->cmdConfiguration->isVisible());
    }
    frmAlku* alku = nullptr;
};

TEST_F(KalventoWindowTextsConnected, EveryWindow) {
    check(*alku, "connected");
    // The start window closes the port before it opens these.
    checkEach("connected", {"frmSettings", "frmFirmwareUpdate", "frmFerveloStart"});
}

TEST_F(KalventoWindowTextsConnected, TheRecorderRecordingEverythingAndShowingAFile) {
    // A file's stamps show in the user's own form, here one with the month's name.
    ctx->services().locale = platform::Locale{'.', "d MMM yyyy", "HH:mm:ss"};
    auto* w = ctx->windows().show<frmRecorder>();
    testkit::Press(w->Option1[1]);  // every value and the digital I/O
    testkit::Press(w->cmdStart);
    clock->runTimersFor(40000);
    check(*w, "recording");
    testkit::Press(w->cmdStop);
    clock->runTimersFor(2000);
    dialogs->expectOpenFile(QString(TEST_FIXTURES_DIR) + "/recorder/recording.log");
    testkit::Choose(w->mnuOpen);
    check(*w, "file");
}

TEST_F(KalventoWindowTextsConnected, TheMonitorsRunning) {
    auto* monitor = ctx->windows().show<frmDevMonitor>();
    testkit::Press(monitor->cmdStart);
    clock->runTimersFor(20000);
    check(*monitor, "running");
    testkit::Press(monitor->cmdStop);
    clock->runTimersFor(2000);
    ctx->windows().unload<frmDevMonitor>();

    auto* io = ctx->windows().show<frmDigIOmonitor>();
    testkit::Press(io->cmdReadIState);
    clock->runTimersFor(3000);
    check(*io, "inputs");
    testkit::Press(io->cmdStop);
    testkit::Press(io->cmdReadDO);
    clock->runTimersFor(3000);
    check(*io, "outputs");
    testkit::Press(io->cmdStopDoRead);
    clock->runTimersFor(1000);
}

TEST_F(KalventoWindowTextsConnected, TheRecipeWindowsViews) {
    ctx->state().SelectedLoop = 1;
    auto* w = ctx->windows().show<frmUserfunc>();
    ASSERT_EQ(w->ShownRecipe, 3);
    check(*w, "curve");
    w->cmbCalMode->setCurrentIndex(1);
    w->cmbCalMode_Click();
    ASSERT_FALSE(w->fra1_Sample->isHidden());
    check(*w, "one-reference");
}

TEST_F(KalventoWindowTextsConnected, TheRecipeWindowsSampleHistory) {
    sim.state().memory.setByte(3, 524, 28);  // consistency
    sim::PutSample(sim.state().memory, 3, 9, {2, 100, 0, 7.0f, 7.5f, 70.0f});
    sim::PutSample(sim.state().memory, 3, 0, {1, 3725, 0, 12.5f, 0.0f, 30.0f});
    ctx->state().SelectedLoop = 1;
    auto* w = ctx->windows().show<frmUserfunc>();
    testkit::Choose(w->mnuViewAndEditSamples);
    // The view is laid out at its full size as it opens, not squeezed into the window.
    auto* content = w->findChild<QWidget*>("windowFitContent");
    ASSERT_NE(content, nullptr);
    EXPECT_GE(content->height(), content->minimumSizeHint().height());
    EXPECT_GE(w->freSampleView->height(), w->freSampleView->minimumSizeHint().height());
    check(*w, "samples");
}

// The drawn-line rules on a window made for them: a drawing with a border, a grid line and an
// axis label beside it, a label and a group. What runs through a text or a control is found;
// what only touches it, lies under a control laid over the drawing or under a cover is not.
TEST(DrawnLineRules, FindLinesThroughTextsAndAxisLabelsOffTheirLines) {
    struct Case {
        const char* what;
        QLineF line;          // a line the drawing reports, in its pixels
        double labelCentre;   // where the axis label's middle stands against the line at y 50
        bool coverOver;       // a filled frame over the drawing's right half
        std::size_t crossed;  // faults of CrossedTexts
        std::size_t off;      // faults of AxisLabelsOffTheirLines
    };
    const Case cases[] = {
        {"clear", QLineF(0, 50, 200, 50), 50, false, 0, 0},
        {"through the caption", QLineF(20, 117, 200, 117), 50, false, 1, 0},
        {"touching the caption's top", QLineF(20, 110.5, 200, 110.5), 50, false, 0, 0},
        {"under the button laid over the drawing", QLineF(150, 0, 150, 40), 50, false, 0, 0},
        {"through the caption, under a cover", QLineF(150, 100, 150, 140), 50, true, 0, 0},
        {"axis label 3 px off", QLineF(0, 50, 200, 50), 53, false, 0, 1},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.setObjectName("window");
        window.resize(400, 300);
        auto* drawing = new QWidget(&window);
        drawing->setGeometry(0, 0, 200, 200);
        auto* axis = new QLabel("100", &window);
        axis->setGeometry(210, int(c.labelCentre) - 7, 30, 14);
        auto* caption = new QLabel("A caption", drawing);                  // bare text, not opaque
        caption->setGeometry(20, 110, 100, caption->sizeHint().height());  // its text from y 110
        (new QPushButton("Laid over", drawing))->setGeometry(130, 10, 60, 25);
        if (c.coverOver) {
            auto* cover = new QFrame(&window);
            cover->setAutoFillBackground(true);
            cover->setGeometry(100, 0, 100, 200);
        }
        const QLineF line = c.line;
        platform::ReportMarks(*drawing, [line, axis, drawing] {
            platform::DrawnMarks marks;
            marks.lines = {line};
            const QRectF box(axis->geometry().translated(-drawing->pos()));
            marks.axisLabels.push_back({{axis->text(), box}, 50, true, axis});
            return marks;
        });
        window.show();
        EXPECT_EQ(testkit::CrossedTexts(window).size(), c.crossed) << c.what;
        EXPECT_EQ(testkit::AxisLabelsOffTheirLines(window).size(), c.off) << c.what;
    }

    // A group's frame runs through a control that starts above its top line.
    QWidget window;
    window.setObjectName("window");
    window.resize(300, 200);
    auto* group = new QGroupBox("Group", &window);
    group->setGeometry(10, 10, 200, 150);
    auto* box = new QPushButton("Inside", &window);
    box->setGeometry(20, 40, 80, 25);
    window.show();
    EXPECT_TRUE(testkit::CrossedTexts(window).empty());
    box->move(20, 10);
    EXPECT_EQ(testkit::CrossedTexts(window).size(), 1u);
}

}  // namespace
