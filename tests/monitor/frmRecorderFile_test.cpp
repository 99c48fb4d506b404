// The recorder's chart and files as the user meets them: a recording drawn and scrolled, saved,
// opened again; files of the Windows program opened in point and comma locales; broken files
// that leave the recording in memory alone; the start window's viewer without a transmitter.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>

#include "TestPaths.h"
#include "common/OleDate.h"
#include "monitor/RecorderFixture.h"
#include "monitor/RecordingPainter.h"
#include "monitor/frmRecorder.h"
#include "program/ConfigImage.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "support/UserInput.h"

namespace {

using recordertest::Recorded;
using recordertest::RecordingPainter;

QString FixturePath(const char* name) {
    return QString(TEST_SOURCE_DIR) + "/tests/fixtures/recorder/" + name;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

double Stamp(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return OleDateOf(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

class RecorderFiles : public recordertest::RecorderSim {
protected:
    RecorderFiles() {
        ctx->state().IOVariant = 1;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    }
    frmRecorder* open() {
        // Process value 10, 11, 12, ...; loop current 8, 8.5, ...; sensor 20, 20.5, ...
        sim.state().monitorScript = sim::MonitorRamp({10, 8, 1, 5, 20, 30}, {1, 0.5f, 0, 0, 0.5f, 0}, 200);
        frmRecorder* w = ctx->windows().show<frmRecorder>();
        clock->advance(1000 - clock->wallClock().time().msec());
        return w;
    }
    void openFile(frmRecorder* w, const QString& path) {
        dialogs->expectOpenFile(path);
        testkit::Choose(w->mnuOpen);
    }
    // A file of the fixture's header and `rows` samples, one a second.
    QString fileOfRows(int rows) {
        QByteArray bytes = ReadAll(FixturePath("recording.log"));
        bytes.chop(bytes.size() - bytes.lastIndexOf("0,1.25"));
        QDateTime t(QDate(2024, 3, 5), QTime(8, 0, 0));
        for (int i = 0; i < rows; ++i, t = t.addSecs(1))
            bytes += QString("%1,%2,12,0,4,20,30,0,0,0,0,0,0,%3,#%4#\r\n")
                         .arg(i)
                         .arg(i % 100)
                         .arg(i < 500 ? 1 : 2)
                         .arg(t.toString("yyyy-MM-dd HH:mm:ss"))
                         .toLatin1();
        const QString path = dir.path() + QString("/rows%1.log").arg(rows);
        WriteAll(path, bytes);
        return path;
    }
    const SampleStore& store() const { return ctx->samples(); }

    QTemporaryDir dir;
};

struct LocaleCase {
    platform::Locale locale;
    const char* max;
    const char* min;
    const char* range;
};

TEST_F(RecorderFiles, OpeningTheWindowsProgramsFileShowsItInEitherLocale) {
    const LocaleCase cases[] = {{platform::Locale::point(), "  1.2500", "  0.5000", "2.5"},
                                {platform::Locale::comma(), "  1,2500", "  0,5000", "2,5"}};
    for (const LocaleCase& c : cases) {
        ctx->services().locale = c.locale;
        frmRecorder* w = open();
        openFile(w, FixturePath("recording.log"));

        EXPECT_EQ(store().RecLastIndex, 1);
        EXPECT_FLOAT_EQ(store().RecSamples.L1Value[0], 1.25f);
        EXPECT_FLOAT_EQ(store().RecSamples.L1Value[1], 0.5f);
        EXPECT_EQ(store().RecSamples.DO3[1], 1);
        EXPECT_EQ(store().RecTime[1], Stamp(2024, 3, 6));
        EXPECT_EQ(w->lblLogFile->text(), FixturePath("recording.log"));
        EXPECT_EQ(w->txtTag->text(), "TT-101");
        EXPECT_EQ(ctx->live().HartTextInfo.Tag, "TT-101  ");
        EXPECT_EQ(w->txtSRNo->text(), "1193046");
        EXPECT_EQ(ctx->state().DeviceIdentity.ModelCode, "NK5");
        EXPECT_EQ(w->txtSenTempUnit->text(), QString::fromUtf8("°C"));
        EXPECT_EQ(w->txtLoop2URV->text(), "100");
        EXPECT_EQ(w->txtLoop2Unit->text(), "%");
        EXPECT_FALSE(w->Frame9->isVisible());  // the file has a second loop
        EXPECT_FALSE(w->Frame5->isVisible());
        EXPECT_EQ(w->cmbTimeScale->currentText(), "1 sec");
        EXPECT_EQ(ctx->recorder().SampleIntervalSecs, 1);
        EXPECT_EQ(ctx->recorder().SettingsStale, -1);
        EXPECT_FLOAT_EQ(ctx->recorder().RecorderRecipes[3].URV, 1.5e-5f);
        // The value display went through every row: the last one shown, the extremes of all.
        EXPECT_EQ(w->txtPreVal->text(), c.min);
        EXPECT_EQ(w->txtPmax->text(), c.max);
        EXPECT_EQ(w->txtPmaxTime->text(), "05.03.2024 09:05:03");
        EXPECT_EQ(w->txtPmin->text(), c.min);
        EXPECT_EQ(w->txtPminTime->text(), "06.03.2024 00:00:00");
        EXPECT_EQ(w->txtLoop1URV->text(), c.range);
        EXPECT_EQ(w->txtPunit->text(), "%");  // unit code 57
        // The history view of both samples: the oldest one's recipe, and no later time.
        EXPECT_EQ(w->txtRecipe->text(), "RECIPE1  No.:1");
        EXPECT_EQ(w->txtURange->text(), c.range);
        EXPECT_EQ(w->txtStartTime->text(), "2024-03-05 09:05:03");
        EXPECT_EQ(w->txtNowTime->text(), "-");
        EXPECT_EQ(w->HScrSelaa->maximum(), 2);
        EXPECT_EQ(w->HScrSelaa->value(), 0);
        EXPECT_TRUE(w->mnuSave->isEnabled());
        EXPECT_TRUE(w->cmdRefresh->isVisible());

        // Save proposes the first sample's time as the name.
        dialogs->expectSaveFile(std::nullopt);
        testkit::Choose(w->mnuSave);
        EXPECT_EQ(dialogs->fileDialogs().back().fileName, "2024-03-05T090503.log");
        ctx->windows().unload<frmRecorder>();
    }
}

TEST_F(RecorderFiles, AThousandRowsScrollToTheirEnd) {
    frmRecorder* w = open();
    openFile(w, fileOfRows(1000));
    EXPECT_EQ(store().RecLastIndex, 999);
    EXPECT_EQ(w->txtLoop1URV->text(), "40");  // the last row's recipe
    EXPECT_EQ(w->HScrSelaa->maximum(), 180);
    EXPECT_EQ(w->HScrSelaa->value(), 180);
    EXPECT_EQ(ctx->recorder().HistoryEndIndex, 999);
    EXPECT_EQ(w->txtRecipe->text(), "RECIPE2  No.:2");  // sample 891
    EXPECT_EQ(w->txtNowTime->text(), "2024-03-05 08:16:39");

    // Scrolling draws the chosen stretch: to index 0 (then no time is shown), or 109 samples.
    w->txtLoop1URV->setText("100");
    w->txtLoop1LRV->setText("0");
    testkit::Press(w->cmdRefresh);
    RecordingPainter painter;
    w->useChartPainter(&painter);
    w->HScrSelaa->setValue(0);
    const QColor blue(0, 0, 255);
    auto markers = painter.of(Recorded::Marker, blue);
    ASSERT_EQ(markers.size(), 101u);
    EXPECT_EQ(markers.front().a.y(), 4200);  // index 100: 0 %
    EXPECT_EQ(markers.back().a.x(), 7000);
    EXPECT_EQ(w->txtNowTime->text(), "-");
    EXPECT_EQ(w->txtNowTime2->text(), "-");
    EXPECT_EQ(w->txtRecipe->text(), "RECIPE1  No.:1");

    painter.drawn.clear();
    w->txtNowTime->setText("kept");
    w->HScrSelaa->setValue(40);
    markers = painter.of(Recorded::Marker, blue);
    ASSERT_EQ(markers.size(), 109u);
    EXPECT_EQ(markers.front().a.y(), 4200);            // index 300
    EXPECT_EQ(markers.back().a.y(), 4200 - 36 * 92);   // index 192
    EXPECT_EQ(w->txtNowTime->text(), "kept");

    // Refresh takes the scale panel's limits: loop 1 from 0 to 50 doubles the percent.
    painter.drawn.clear();
    w->txtLoop1URV->setText("50");
    testkit::Press(w->cmdRefresh);
    EXPECT_EQ(painter.of(Recorded::Marker, blue).back().a.y(), 4200 - 72 * 92);
    w->useChartPainter(nullptr);
}

// The chart's grid is on screen in its colour.
TEST_F(RecorderFiles, TheGridIsDrawnOnThePicture) {
    frmRecorder* w = open();
    openFile(w, FixturePath("recording.log"));
    const QImage shot = w->Picture1->grab().toImage();
    const QPoint at = w->Picture1->unitsToPixels().map(QPointF(3750, 2040)).toPoint();
    bool found = false;
    for (int y = at.y() - 1; y <= at.y() + 1; ++y) found |= shot.pixelColor(at.x(), y) == QColor(0, 128, 128);
    EXPECT_TRUE(found);
    EXPECT_EQ(shot.pixelColor(at.x(), at.y() + 10), QColor(Qt::white));
}

struct BrokenFile {
    const char* name;
};

// A file that does not read whole changes nothing: the recording in memory, its boxes and its
// chart stay, and the box names the file.
TEST_F(RecorderFiles, ABrokenFileLeavesTheRecordingAlone) {
    frmRecorder* w = open();
    testkit::Press(w->cmdStart);
    clock->runTimersFor(3000);
    testkit::Press(w->cmdStop);
    clock->runTimersFor(1000);
    const int last = store().RecLastIndex;
    ASSERT_GE(last, 2);
    const std::vector<float> values(store().RecSamples.L1Value.begin(), store().RecSamples.L1Value.begin() + last + 1);
    const QString status = w->lblLogFile->text();
    const QString tag = w->txtTag->text();
    const QString shown = w->txtPreVal->text();

    for (const char* name : {"cut-in-recipe3.log", "recipe-9.log", "abc-in-float.log", "missing.log"}) {
        dialogs->expectOpenFile(FixturePath(name)).expectMessage("T1103" + FixturePath(name));
        testkit::Choose(w->mnuOpen);
        EXPECT_EQ(dialogs->messages().back().title, "Kalvento, Recorder file error") << name;
        EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Critical);
        EXPECT_EQ(store().RecLastIndex, last) << name;
        EXPECT_EQ(std::vector<float>(store().RecSamples.L1Value.begin(),
                                     store().RecSamples.L1Value.begin() + last + 1),
                  values)
            << name;
        EXPECT_NE(store().RecTime[std::size_t(last)], 0.0);
        EXPECT_EQ(w->lblLogFile->text(), status);
        EXPECT_EQ(w->txtTag->text(), tag);
        EXPECT_EQ(w->txtPreVal->text(), shown);
        EXPECT_EQ(ctx->recorder().SettingsStale, 0);
    }
    // Cancel says nothing.
    dialogs->expectOpenFile(std::nullopt);
    testkit::Choose(w->mnuOpen);
    EXPECT_EQ(store().RecLastIndex, last);
}

// Record against the simulated transmitter, save, read the file, open it again.
TEST_F(RecorderFiles, ARecordingSavesAndOpensAgain) {
    ctx->state().DeviceIdentity.ModelCode = "NK5";
    ctx->state().AppPaths.RecordDir = dir.path() + "/records";
    frmRecorder* w = open();
    RecordingPainter painter;
    w->useChartPainter(&painter);
    testkit::Press(w->cmdStart);
    clock->runTimersFor(4000);
    ASSERT_EQ(store().RecLastIndex, 4);
    // The live view of the fifth sample: five markers and four lines a checked trace.
    RecordingPainter last;
    for (std::size_t i = painter.drawn.size(); i-- > 0;) {
        last.drawn.insert(last.drawn.begin(), painter.drawn[i]);
        if (painter.drawn[i].kind == Recorded::Fill && painter.drawn[i].picture == ChartPicture::Traces) break;
    }
    EXPECT_EQ(last.of(Recorded::Marker, QColor(0, 0, 255)).size(), 5u);
    EXPECT_EQ(last.of(Recorded::Line, QColor(0, 0, 255)).size(), 4u);
    EXPECT_EQ(last.of(Recorded::Marker, QColor(255, 0, 0)).size(), 5u);
    w->useChartPainter(nullptr);
    testkit::Press(w->cmdStop);
    clock->runTimersFor(1000);

    // Typed without an extension, the name gets the filter's.
    const QString path = ctx->state().AppPaths.RecordDir + "/saved.log";
    dialogs->expectSaveFile(ctx->state().AppPaths.RecordDir + "/saved");
    testkit::Choose(w->mnuSave);
    EXPECT_EQ(dialogs->fileDialogs().back().fileName, "2026-01-15T100018.log");
    EXPECT_EQ(dialogs->fileDialogs().back().folder, ctx->state().AppPaths.RecordDir);
    EXPECT_EQ(w->lblLogFile->text(), path);
    const QByteArray saved = ReadAll(path);
    EXPECT_EQ(saved, ReadAll(FixturePath("recorded.log")));
    const QList<QByteArray> lines = saved.split('\n');
    EXPECT_EQ(lines[0], "\"Tag: \",\"LINE-7\"\r");
    EXPECT_EQ(lines[6], "\"TempUnit: \",\"\xB0" "C\"\r");
    EXPECT_EQ(lines[10], "\"UnitLoop2: \",\"NTU\"\r");
    EXPECT_EQ(lines[37], "\"RecipeName: \",\"LINEAR  \"\r");  // the active recipe, its name untrimmed
    EXPECT_EQ(lines[57], "0,10,8,1,5,20,30,0,0,0,0,0,0,3,#2026-01-15 10:00:18#\r");
    EXPECT_EQ(lines.size(), 57 + 5 + 1);

    // Opened again: the same store.
    const SampleStore before = store();
    ctx->samples().RecSamples.L1Value[2] = -1;
    openFile(w, path);
    EXPECT_EQ(store().RecLastIndex, before.RecLastIndex);
    for (int i = 0; i <= before.RecLastIndex; ++i) {
        const auto at = std::size_t(i);
        EXPECT_EQ(store().RecSamples.L1Value[at], before.RecSamples.L1Value[at]) << i;
        EXPECT_EQ(store().RecSamples.SenTemp[at], before.RecSamples.SenTemp[at]) << i;
        EXPECT_EQ(store().RecSamples.RspInx[at], before.RecSamples.RspInx[at]) << i;
        EXPECT_EQ(store().RecTime[at], before.RecTime[at]) << i;
    }
    EXPECT_EQ(w->txtTag->text(), "LINE-7");

    // A save that cannot be written says so and writes nothing.
    const QString nowhere = dir.path() + "/missing/folder/x.log";
    dialogs->expectSaveFile(nowhere).expectMessage("Error in saving to disk !");
    testkit::Choose(w->mnuSave);
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_EQ(w->lblLogFile->text(), path);
}

// The start window's "Open Recorder file..." shows a file without a word to the transmitter.
class RecorderViewer : public starttest::StartFixture {};

TEST_F(RecorderViewer, TheStartWindowShowsAFileOffline) {
    auto* alku = ctx->windows().show<frmAlku>();
    dialogs->expectOpenFile(FixturePath("recording.log"));
    testkit::Press(alku->findChild<QPushButton*>("cmdOpenRecordFile"));
    auto* w = ctx->windows().find<frmRecorder>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->lblCommOffline->isVisible());
    EXPECT_EQ(ctx->state().OfflineMode, 1);
    EXPECT_EQ(ctx->samples().RecLastIndex, 1);
    EXPECT_EQ(w->txtTag->text(), "TT-101");
    EXPECT_TRUE(w->mnuSave->isEnabled());
    EXPECT_TRUE(w->cmdRefresh->isVisible());
    EXPECT_FALSE(w->Option1[0]->isVisible());
    // The scale panel took its defaults for the chart.
    EXPECT_EQ(w->txtSenTempHi->text(), "100");
    EXPECT_EQ(ctx->recorder().RecScale.Loop1URV, 2.5f);
    EXPECT_TRUE(sim.requests().empty());
}

}  // namespace
