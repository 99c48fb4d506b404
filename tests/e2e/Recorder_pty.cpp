// A user records live values: the simulated transmitter's program on a pseudo-terminal with
// rising values, the start window's Start, the recorder, then Start, Pause, Continue and Stop;
// scrolls the history, saves the recording and shows the file again from the start window.

#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "e2e/StartedTransmitter.h"
#include "monitor/frmRecorder.h"
#include "support/UserInput.h"

namespace {

constexpr int kPort = 9;

using RecorderOnPseudoTerminal = e2etest::StartedOnPseudoTerminal;

TEST_F(RecorderOnPseudoTerminal, RecordsPausesContinuesAndStops) {
    frmAlku* alku = start(kPort, {"--monitor-ramp", "50"});
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->findChild<QPushButton*>("cmdRecorder"));
    auto* w = ctx->windows().find<frmRecorder>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->cmdStart->isEnabled());

    const SampleStore& store = ctx->samples();
    const RecSamples& s = store.RecSamples;
    testkit::Press(w->cmdStart);
    clock->runTimersFor(3000);
    const int recorded = store.RecLastIndex;
    ASSERT_GE(recorded, 2);
    for (int i = 1; i <= recorded; ++i) EXPECT_GT(s.L1Value[std::size_t(i)], s.L1Value[std::size_t(i) - 1]);
    EXPECT_TRUE(w->txtRecipe->text().contains(" No.: ")) << w->txtRecipe->text().toStdString();
    EXPECT_NE(w->txtPmax->text(), w->txtPmin->text());
    EXPECT_FALSE(w->txtPreVal->text().trimmed().isEmpty());

    testkit::Press(w->cmdPauseLog);
    clock->runTimersFor(2000);
    EXPECT_EQ(store.RecLastIndex, recorded);
    testkit::Press(w->cmdContinueLog);
    clock->runTimersFor(2000);
    EXPECT_GT(store.RecLastIndex, recorded);

    testkit::Press(w->cmdStop);
    clock->runTimersFor(1000);
    EXPECT_FALSE(w->recording());
    EXPECT_TRUE(w->mnuSave->isEnabled());
    EXPECT_EQ(w->lblLogFile->text(), "Stop...");

    w->HScrSelaa->setValue(1);
    EXPECT_EQ(ctx->recorder().HistoryEndIndex, store.RecLastIndex);
    const int last = store.RecLastIndex;
    const float lastValue = s.L1Value[std::size_t(last)];
    const QString path = dataFolder() + "/recording.log";
    dialogs->expectSaveFile(path);
    testkit::Choose(w->mnuSave);
    EXPECT_EQ(w->lblLogFile->text(), path);

    // The file viewer: no transmitter needed.
    dialogs->expectOpenFile(path);
    testkit::Press(alku->findChild<QPushButton*>("cmdOpenRecordFile"));
    w = ctx->windows().find<frmRecorder>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->lblCommOffline->isVisible());
    EXPECT_EQ(store.RecLastIndex, last);
    EXPECT_EQ(s.L1Value[std::size_t(last)], lastValue);
    EXPECT_EQ(w->txtTag->text(), "NK-SIM");
}

}  // namespace
