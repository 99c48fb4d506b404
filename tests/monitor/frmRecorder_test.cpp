#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "TestPaths.h"
#include "common/OleDate.h"
#include "monitor/RecorderChart.h"
#include "monitor/RecorderFixture.h"
#include "monitor/RecordingPainter.h"
#include "monitor/frmRecorder.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "support/UserInput.h"
#include "ui/UiColumnCaption.h"
#include "ui/frmWait.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

class RecorderWindow : public recordertest::RecorderSim {
protected:
    RecorderWindow() { ctx->state().IOVariant = 1; }  // as the identification found it
    frmRecorder* open() {
        sim.clearLog();
        return ctx->windows().show<frmRecorder>();
    }
    frmRecorder* window() const { return ctx->windows().find<frmRecorder>(); }
    QString box(const char* name) const {
        auto* w = window()->findChild<QLineEdit*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w ? w->text() : QString();
    }
    bool covered(QFrame* frame) const { return frame->isVisible(); }
    std::vector<bool> covers() const {
        frmRecorder* w = window();
        return {covered(w->Frame5), covered(w->Frame6), covered(w->Frame7), covered(w->Frame8),
                covered(w->Frame9)};
    }
};

// The settings read-out in its order: the probe, the identity reads, the PV2 recipe's record,
// tag and message, the active PV recipe and its record.
TEST_F(RecorderWindow, OpensOnlineWithTheUnitsRangesAndActiveRecipes) {
    frmRecorder* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_THAT(
        requestLog(),
        ElementsAreArray(std::vector<std::string>{
            "3",          "151 12:0",   "151 3:524",  "151 12:0",   "151 3:539",  "3",          "151 12:0",
            "151 3:943",  "204",        "151 3:3706", "151 3:3705", "151 3:3712", "151 3:3707", "151 3:3732",
            "151 3:3764", "151 3:3696", "151 12:0",   "151 3:524",  "13",         "12",         "151 12:182",
            "151 3:1338", "151 3:1337", "151 3:1344", "151 3:1328", "151 12:0",   "151 3:524"}));
    // Recipe 6's record range on the second loop, recipe 3's range on the first.
    EXPECT_EQ(box("txtLoop2URV"), "40");
    EXPECT_EQ(box("txtLoop2LRV"), "2");
    EXPECT_EQ(box("txtURange2"), "40");
    EXPECT_EQ(box("txtLRange2"), "2");
    EXPECT_EQ(box("txtURange"), "75");
    EXPECT_EQ(box("txtLRange"), "5");
    EXPECT_EQ(box("txtLoop1URV"), "75");
    EXPECT_EQ(box("txtPunit"), "FU");
    EXPECT_EQ(box("txtLoop1Unit"), "FU");
    EXPECT_EQ(box("txtLoop2Unit"), "NTU");
    EXPECT_EQ(box("txtPunit2"), "NTU");
    EXPECT_EQ(ctx->recorder().CurrentRecipe, 3);
    EXPECT_EQ(box("txtTag"), "LINE-7  ");
    EXPECT_EQ(box("txtMessage"), "AFTER THE SCREEN" + QString(16, ' '));
    EXPECT_EQ(box("txtSRNo"), "123456");
    EXPECT_EQ(box("txtSenTempUnit"), QString::fromUtf8("°C"));
    EXPECT_EQ(box("txtLoop1mAHi"), "20");
    EXPECT_EQ(box("txtSenTempHi"), "100");
    EXPECT_EQ(w->cmbTimeScale->count(), 13);
    EXPECT_EQ(w->cmbTimeScale->currentText(), "1 sec.");
    EXPECT_EQ(w->lblLogFile->text(), "-");
    EXPECT_EQ(ctx->recorder().SettingsStale, 0);
    // Start enabled; the rest of the run bar waits for a recording.
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_FALSE(w->cmdStop->isEnabled());
    EXPECT_FALSE(w->cmdPauseLog->isEnabled());
    EXPECT_FALSE(w->mnuSave->isEnabled());
    EXPECT_FALSE(w->lblCommOffline->isVisible());
    EXPECT_FALSE(w->cmdRefresh->isVisible());
    EXPECT_FALSE(w->Gauge3->isVisible());
    EXPECT_TRUE(w->Check1[0]->isChecked());
    EXPECT_TRUE(w->Check1[4]->isChecked());
    // "Log only 1. loop data": the second loop and the digital I/O stay covered.
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_TRUE(w->Option1[1]->isEnabled());  // the transmitter has I/O
    EXPECT_THAT(covers(), ElementsAre(true, true, true, true, true));
    EXPECT_FALSE(ctx->windows().find<frmWait>()->isVisible());
    EXPECT_EQ(w->Picture1->scale(), QRectF(7515, 0, -7515, 4635));
    EXPECT_EQ(w->Picture1->unitsToPixels().map(QPointF(7515, 4635)), QPointF(0, w->Picture1->height()));
}

TEST_F(RecorderWindow, ASilentTransmitterIsReportedAndTheWindowOpensWithoutRecording) {
    sim.inject(sim::Fault::silent());
    dialogs->expectMessage(
        "Error in HART communication! Kalvento is unable to read transmitter's settings for the Recorder.");
    frmRecorder* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs->messages().back().title, "Kalvento, HART error");
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Critical);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->cmdStart->isEnabled());
    EXPECT_FALSE(w->mnuSave->isEnabled());
    EXPECT_TRUE(w->mnuOpen->isEnabled());
    EXPECT_EQ(w->lblLogFile->text(), "-");
    EXPECT_EQ(box("txtLoop1mAHi"), "");  // the defaults come only after a good probe
    EXPECT_EQ(w->cmbTimeScale->count(), 0);
    EXPECT_THAT(requestLog(), ElementsAre("3", "3", "3"));  // the probe's three attempts, nothing more
}

// An active-recipe byte without a row reads no record and shows "-"; a failed read of it keeps
// the recipe the window had.
TEST_F(RecorderWindow, TheActiveRecipeByteIsCheckedBeforeItNamesARow) {
    sim.state().memory.setByte(12, 182, 9);
    open();
    EXPECT_EQ(requestLog().back(), "151 12:182");
    EXPECT_EQ(box("txtRecipe"), "-");
    EXPECT_EQ(box("txtURange"), "-");
    EXPECT_EQ(ctx->recorder().CurrentRecipe, 9);
    ctx->windows().unload<frmRecorder>();

    sim.state().memory.setByte(3, 539, 0);  // no PV2 recipe takes the number first
    ctx->recorder().CurrentRecipe = 2;
    putRecipe(2, linear(33, 3));
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(12, 182));
    open();
    EXPECT_EQ(ctx->recorder().CurrentRecipe, 2);
    EXPECT_EQ(box("txtURange"), "33");
}

TEST_F(RecorderWindow, ShowAllDataOnATransmitterWithoutIOShowsNothingMore) {
    frmRecorder* w = open();
    sim.state().memory.setByte(3, 730, 0);
    sim.clearLog();
    testkit::Press(w->Option1[1]);
    EXPECT_THAT(requestLog(), ElementsAre("151 3:730"));
    EXPECT_EQ(ctx->state().IOVariant, 0);
    EXPECT_EQ(w->lblLogFile->text(), "-");
    EXPECT_THAT(covers(), ElementsAre(true, true, true, true, true));
}

TEST_F(RecorderWindow, ShowAllDataUncoversTheSecondLoopAndTheDigitalIO) {
    sim.state().memory.setByte(3, 539, 3);  // the second loop's current follows loop 1's
    sim.state().memory.setF32(3, 546, 18.5f);
    frmRecorder* w = open();
    w->Option1[1]->setChecked(true);
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 550));
    sim.clearLog();
    testkit::Press(w->Option1[1]);
    EXPECT_EQ(box("txtLoop2LRV"), "-1");
    EXPECT_EQ(box("txtLRange2"), "-1");
    EXPECT_EQ(box("txtLoop2URV"), "18.5");
    EXPECT_EQ(box("txtURange2"), "18.5");
    EXPECT_EQ(box("txtLoop2Unit"), "mA");
    EXPECT_THAT(covers(), ElementsAre(false, false, false, false, false));
    EXPECT_EQ(w->lblLogFile->text(), "-");
    // The four PV recipes' rows were read; the active one stays current.
    EXPECT_FLOAT_EQ(ctx->recorder().RecorderRecipes[3].URV, 75);
    EXPECT_EQ(ctx->recorder().CurrentRecipe, 3);
    EXPECT_EQ(sim.requestsFor(204), 0);

    // Back to loop 1 only: covered again, the loop-2 and digital traces unchecked.
    w->Check1[2]->setChecked(true);
    w->Check1[5]->setChecked(true);
    w->Check1[1]->setChecked(true);
    testkit::Press(w->Option1[0]);
    EXPECT_THAT(covers(), ElementsAre(true, true, true, true, true));
    EXPECT_FALSE(w->Check1[2]->isChecked());
    EXPECT_FALSE(w->Check1[5]->isChecked());
    EXPECT_TRUE(w->Check1[1]->isChecked());
}

TEST_F(RecorderWindow, CloseBringsTheStartWindowForwardAtTheNextOpening) {
    frmRecorder* w = open();
    testkit::Press(w->cmdAlku);
    EXPECT_FALSE(ctx->windows().isLoaded("frmRecorder"));
    EXPECT_EQ(ctx->recorder().CloseMarker, 4);
    EXPECT_FALSE(ctx->windows().isLoaded("frmAlku"));
    open();
    EXPECT_TRUE(ctx->windows().isLoaded("frmAlku"));
    EXPECT_TRUE(ctx->windows().find("frmAlku")->isVisible());
    EXPECT_EQ(ctx->recorder().CloseMarker, 4);
}

// While a recording runs the close paths only ask it to end; the recording unloads the window.
TEST_F(RecorderWindow, ClosingWhileRecordingOnlySetsTheFlags) {
    frmRecorder* w = open();
    RecorderState& rec = ctx->recorder();
    for (bool viaClose : {false, true}) {
        rec.CloseMarker = 0;
        rec.CloseRequested = 0;
        rec.LoopRunning = -1;
        ctx->state().RunningWindows.RecorderRunning = -1;
        if (viaClose)
            testkit::Press(w->cmdAlku);
        else
            testkit::Choose(w->mnuExit);
        EXPECT_TRUE(ctx->windows().isLoaded("frmRecorder"));
        EXPECT_EQ(rec.CloseRequested, -1);
        EXPECT_EQ(rec.LoopRunning, 0);
        EXPECT_EQ(ctx->state().RunningWindows.RecorderRunning, 0);
        EXPECT_EQ(rec.CloseMarker, viaClose ? 4 : 0);
    }
    // Without a recording, "X" unloads at once and leaves the marker alone.
    rec.CloseMarker = 0;
    ctx->samples().RecLastIndex = 12;
    ctx->samples().RecTime[12] = 46000.5;
    testkit::MouseClick(w->Label16, Qt::LeftButton);
    EXPECT_FALSE(ctx->windows().isLoaded("frmRecorder"));
    EXPECT_EQ(rec.CloseMarker, 0);
    EXPECT_EQ(ctx->samples().RecLastIndex, 0);
    EXPECT_EQ(ctx->samples().RecTime[12], 0.0);
}

TEST_F(RecorderWindow, AsAFileViewerItReadsNothingAndHidesTheRunBar) {
    ctx->state().OfflineMode = 1;
    ctx->state().IOVariant = 0;
    dialogs->expectOpenFile(std::nullopt);
    frmRecorder* w = open();
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_FALSE(w->Option1[1]->isEnabled());
    EXPECT_TRUE(w->lblCommOffline->isVisible());
    EXPECT_EQ(w->lblCommOffline->text(), "OFFLINE");
    for (QWidget* hidden : {w->cmdStart, w->cmdStop, w->cmdPauseLog, w->cmdContinueLog})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    for (QFrame* s : w->Shape3) EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(w->cmdRefresh->isVisible());
    EXPECT_TRUE(w->lblCap[14]->isVisible());
}

struct KeyCase {
    const char* decimalMode;
    const char* typed;
    const char* shown;
};

// The twelve limit boxes let digits, "-" and Backspace pass and turn "." and "," into the
// locale's separator.
TEST_F(RecorderWindow, TheLimitBoxesFilterTheirKeys) {
    frmRecorder* w = open();
    const KeyCase cases[] = {
        {"piste", "1.5,2a-", "1.5.2-"}, {"pilkku", "1.5,2a-", "1,5,2-"}, {"", "x9 e", "9"}};
    for (const KeyCase& c : cases) {
        ctx->state().DecimalMode = c.decimalMode;
        for (QLineEdit* box : {w->txtLoop1LRV, w->txtLoop1URV, w->txtLoop1mALo, w->txtLoop1mAHi,
                               w->txtSenTempLo, w->txtSenTempHi, w->txtEleTempLo, w->txtEleTempHi,
                               w->txtLoop2LRV, w->txtLoop2URV, w->txtLoop2mALo, w->txtLoop2mAHi}) {
            box->clear();
            testkit::KeyClicks(box, c.typed);
            EXPECT_EQ(box->text(), c.shown) << box->objectName().toStdString() << " " << c.decimalMode;
        }
    }
    w->txtLoop1LRV->setText("12");
    testkit::KeyClick(w->txtLoop1LRV, Qt::Key_Backspace);
    EXPECT_EQ(w->txtLoop1LRV->text(), "1");
}

TEST_F(RecorderWindow, TakesItsTextsFromTheLanguageTable) {
    ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    frmRecorder* w = open();
    EXPECT_EQ(w->windowTitle(), "T572");
    EXPECT_EQ(w->cmdAlku->text(), "T605");
    EXPECT_EQ(w->mnuExit->text(), "T605");
    EXPECT_EQ(w->Check1[5]->text(), "T604");
    EXPECT_EQ(ctx->recorder().RecorderTexts[0], "T606");
    EXPECT_EQ(ctx->recorder().RecorderTexts[9], "T615");
    EXPECT_EQ(ctx->recorder().RecorderTexts[13], "T1103");
    EXPECT_EQ(w->findChild<QLabel*>("lblCommOffline")->text(), "OFFLINE");
    frmRecorder probe(*ctx);
    EXPECT_TRUE(
        platform::ApplyTextBlock(probe, frmRecorder::TextBlock(), [](int) { return QString(); }).isEmpty());
}

// The scale panel's headings stand over their columns, whatever width the font gives the blanks
// between their words: "0%" over the lower limits, "100%" over the upper ones, each word of
// "Lower value   Upper value      Unit" over its column and inside it. Worded with other gaps (a
// language file), a heading shows as it is.
TEST_F(RecorderWindow, TheScaleHeadingsStandOverTheirColumns) {
    frmRecorder* w = open();
    const std::pair<const char*, std::vector<const QLineEdit*>> headings[] = {
        {"lblCap(2)", {w->txtLoop1LRV, w->txtLoop1URV}},
        {"lblCap(25)", {w->txtLoop1LRV, w->txtLoop1URV, w->txtLoop1Unit}}};
    for (const auto& [name, columns] : headings) {
        const auto* heading = w->findChild<ColumnCaption*>(name);
        ASSERT_NE(heading, nullptr) << name;
        const ColumnCaption::Parts parts = heading->parts();
        ASSERT_EQ(parts.places.size(), columns.size()) << name;
        for (std::size_t i = 0; i < parts.places.size(); ++i) {
            const QRect part(heading->mapTo(w, parts.places[i].topLeft()), parts.places[i].size());
            const QRect column(columns[i]->mapTo(w, QPoint()), columns[i]->size());
            EXPECT_LE(std::abs(part.center().x() - column.center().x()), 1) << name << " part " << i;
            EXPECT_GE(part.left(), column.left()) << name << " part " << i;
            EXPECT_LE(part.right(), column.right()) << name << " part " << i;
        }
    }
    auto* lower = w->findChild<ColumnCaption*>("lblCap(25)");
    lower->setText("Lower and upper value, unit");
    EXPECT_TRUE(lower->parts().places.empty());
}

// The message texts the recorder shows exist in the English file we ship.
TEST_F(RecorderWindow, TheShippedEnglishFileHoldsEveryMessageText) {
    QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    ReadLanguageRecords(ctx->language(), shipped.readAll());
    ctx->language().everLoaded = true;
    ctx->state().OfflineMode = 1;
    dialogs->expectOpenFile(std::nullopt);
    open();
    for (const QString& text : ctx->recorder().RecorderTexts) EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(ctx->recorder().RecorderTexts[12], "Reading transmitter settings...");
}

// The chart's texts are drawn with the window's font in its pixels: the labels of neighbouring
// time lines stay apart, and the date stays inside the picture.
TEST_F(RecorderWindow, TheChartsTimeLabelsAndDateFitTheirPlaces) {
    frmRecorder* w = open();
    SampleStore store;
    const int last = 40;
    store.RecLastIndex = last;
    // The widest digits, on the last day of a year.
    for (int i = 0; i <= last; ++i)
        store.RecTime[std::size_t(i)] =
            OleDateOf(QDateTime(QDate(2028, 12, 28), QTime(23, 58, 0)).addSecs(i));
    recordertest::RecordingPainter painter;
    ChartView view;
    view.endIndex = last;
    view.liveDate = QDate(2028, 12, 28);
    DrawChartView(painter, store, PlotTable(last + 1), view);

    const QTransform toPixels = w->Picture1->unitsToPixels();
    const QFontMetrics metrics(w->Picture1->font());
    std::vector<QRectF> labels;
    for (const recordertest::Recorded& text : painter.texts()) {
        QRectF drawn(toPixels.map(text.a), QSizeF(metrics.size(0, text.text)));
        if (text.anchor == ChartText::TopCentre) drawn.translate(-drawn.width() / 2, 0);
        if (text.text.startsWith("Date: "))
            EXPECT_TRUE(QRectF(w->Picture1->rect()).contains(drawn)) << "the date is cut at the edge";
        else
            labels.push_back(drawn);
    }
    ASSERT_EQ(labels.size(), 5u);
    std::sort(labels.begin(), labels.end(),
              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_LT(labels[i - 1].right(), labels[i].left())
            << "time labels " << i - 1 << " and " << i << " run into each other";
}

// A time label at the picture's edge, only partly inside, is left out until it fits whole; the
// one beside it is drawn.
TEST_F(RecorderWindow, ATimeLabelThePictureWouldCutIsLeftOut) {
    frmRecorder* w = open();
    for (QCheckBox* row : w->Check1) row->setChecked(false);  // the grid and labels alone
    SampleStore& store = ctx->samples();
    const int last = 40;  // a time line with its label at the newest place, the edge
    store.RecLastIndex = last;
    for (int i = 0; i <= last; ++i)
        store.RecTime[std::size_t(i)] =
            OleDateOf(QDateTime(QDate(2028, 12, 28), QTime(23, 58, 0)).addSecs(i));
    w->HScrSelaa->setValue(0);
    w->HScrSelaa_Change();

    const QImage& image = w->Picture1->image();
    const QFontMetrics metrics(w->Picture1->font());
    const auto darkIn = [&](double placeX) {
        const QPoint corner = w->Picture1->unitsToPixels().map(QPointF(placeX, 4380)).toPoint();
        const QRect label = QRect(corner, metrics.size(0, "23:58:40")) & image.rect();
        int dark = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x) dark += qGray(image.pixel(x, y)) < 100;
        return dark;
    };
    ASSERT_GT(
        w->Picture1->unitsToPixels().map(QPointF(300, 4380)).x() + metrics.horizontalAdvance("23:58:40"),
        image.width())
        << "the newest label would fit whole: the test shows nothing";
    EXPECT_EQ(darkIn(300), 0) << "the newest label, cut at the edge, is drawn";
    EXPECT_GT(darkIn(70 * 10 + 300), 0) << "the label beside it is missing";
}

// The user's road: Start on the start window, then Recorder.
class RecorderFromTheStartWindow : public starttest::StartFixture {};

TEST_F(RecorderFromTheStartWindow, TheRecorderButtonOpensTheWindowWithTheTransmittersSettings) {
    sim.useProfile(sim::Profile::nk());
    auto* alku = ctx->windows().show<frmAlku>();
    testkit::Press(alku->findChild<QPushButton*>("cmdLe_Smart"));
    ASSERT_TRUE(alku->findChild<QPushButton*>("cmdRecorder")->isVisible());
    testkit::Press(alku->findChild<QPushButton*>("cmdRecorder"));
    auto* w = ctx->windows().find<frmRecorder>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtTag->text(), "NK-SIM  ");
    EXPECT_EQ(w->txtPunit->text(), "FU");
    EXPECT_NE(w->txtURange->text(), "");
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_EQ(ctx->recorder().CurrentRecipe, sim.state().memory.byte(12, 182));

    // The file viewer: the recorder opens again, offline, and reads nothing.
    sim.clearLog();
    dialogs->expectOpenFile(std::nullopt);
    testkit::Press(alku->findChild<QPushButton*>("cmdOpenRecordFile"));
    w = ctx->windows().find<frmRecorder>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->lblCommOffline->isVisible());
    EXPECT_TRUE(sim.requests().empty());
}

}  // namespace
