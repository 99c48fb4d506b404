// Fervelo as a user starts it, with its device-link thread and page timer running in real time,
// against the nk-sim program on its pseudo-terminal: the log page lists the simulator's port,
// connects, and reads the whole log into its list.

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include "FerveloOnPty.h"
#include "logreader/FerveloContext.h"
#include "logreader/LinkThread.h"
#include "logreader/LogListModel.h"
#include "logreader/TFVLApp.h"
#include "logreader/TFVLLogDialog.h"
#include "logreader/TFVLMainDialog.h"
#include "support/ScriptedDialogs.h"

namespace {

using ptyrun::RunUntil;

constexpr int kPortNumber = 45;
// These counts go to the simulator's command line and return in the expected row count: 20 + 1 +
// 500 = 521.
constexpr int kEvents = 20;
constexpr int kData = 500;

TEST(LogPageOnPty, ListsThePortConnectsAndReadsTheWholeLog) {
    ptyrun::FerveloRun run;
    ASSERT_TRUE(run.Start(kPortNumber, {"--log-events", std::to_string(kEvents), "--log-data", std::to_string(kData)},
                          8192))
        << run.nkSim.error();
    testkit::ScriptedDialogs& boxes = *run.boxes;
    TFVLMainDialog& main = *run.main;
    TFVLLogDialog& page = *run.page;
    auto* combo = main.findChild<QComboBox*>("12319");
    ASSERT_TRUE(RunUntil([&] { return combo->count() > 0; }, 10));
    const QString entry = QStringLiteral("COM%1  USB   Tervik NK/NQT").arg(kPortNumber);
    ASSERT_EQ(combo->itemText(0), entry);
    combo->setCurrentIndex(0);
    // setCurrentIndex does not send activated, which Qt keeps for a user's choice, so the signal
    // is sent by hand.
    emit combo->activated(0);

    QTest::mouseClick(main.findChild<QAbstractButton*>("12323"), Qt::LeftButton);
    // Being connected is not enough: CommandWord must also be back at 0 before the next click.
    ASSERT_TRUE(RunUntil([&] { return page.Link.Connected && page.Link.CommandWord == 0; }, 20));
    QTest::mouseClick(main.findChild<QAbstractButton*>("12315"), Qt::LeftButton);  // All
    auto* read = main.findChild<QAbstractButton*>("12318");
    // A click on a disabled button does nothing, so wait until the button can take it.
    ASSERT_TRUE(RunUntil([&] { return read->isEnabled(); }, 5));
    QTest::mouseClick(read, Qt::LeftButton);
    // Waits for the start first. Reading is also false before the link thread begins, so the wait
    // for the end alone could pass at once with an empty list.
    ASSERT_TRUE(RunUntil([&] { return page.Link.Reading.load(); }, 20));
    ASSERT_TRUE(RunUntil([&] { return !page.Link.Reading && read->text() == "Read"; }, 60));

    const LogListModel& list = page.ListModel();
    ASSERT_EQ(list.rowCount(), kEvents + 1 + kData) << "the events, the connect's own event, the data";
    EXPECT_EQ(list.data(list.index(0, 2)).toString(), "Event");
    // The data row is searched for by its text, so its place in the list does not matter; -1 means
    // not found. The values count from 0, which makes 499 the last of 500.
    int lastData = -1;
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.data(list.index(r, 3)).toString() == "PV=499.000000, P=249.500000") lastData = r;
    ASSERT_GE(lastData, 0);
    // 10 + 499 = 509 seconds, which is 8 minutes and 29 seconds.
    EXPECT_EQ(list.data(list.index(lastData, 0)).toString(), "00000-00:08:29") << "runtime 10 + 499";
    boxes.verifyDone();
    EXPECT_TRUE(run.Stop());
}

}  // namespace
