// Fervelo as a user starts it, with its device-link thread and page timer running in real time,
// against the nk-sim program on its pseudo-terminal: the log page lists the simulator's port,
// connects, reads the whole log into its list, and draws it on the diagram page.

#include <gmock/gmock.h>

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include "logreader/device/LinkThread.h"
#include "logreader/log/LogListModel.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/FerveloOnPty.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "logreader/windows/TFVLScopeWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"

namespace {

using ptyrun::RunUntil;

constexpr int kPortNumber = 45;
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
    ASSERT_EQ(combo->itemText(0), QStringLiteral("COM%1  USB   Tervik NK/NQT").arg(kPortNumber));
    ASSERT_TRUE(run.ConnectAndReadAll(true));
    // Connected and idle, the page has nothing to follow: its timer stands.
    EXPECT_TRUE(RunUntil([&] { return !page.TimerRunning(); }, 5));

    const LogListModel& list = page.ListModel();
    ASSERT_EQ(list.rowCount(), kEvents + 1 + kData) << "the events, the connect's own event, the data";
    EXPECT_EQ(list.data(list.index(0, 2)).toString(), "Event");
    int lastData = -1;
    for (int r = 0; r < list.rowCount(); ++r)
        if (list.data(list.index(r, 3)).toString() == "PV=499.000000, P=249.500000") lastData = r;
    ASSERT_GE(lastData, 0);
    EXPECT_EQ(list.data(list.index(lastData, 0)).toString(), "00000-00:08:29") << "runtime 10 + 499";

    // The log drawn: the Preview tab, PV ticked, the cursor read out under the mouse, and a double
    // click back to the cursor's row in the list.
    QTabBar* tabs = main.findChild<QTabWidget*>("11001")->tabBar();
    testkit::MouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(main.CurrentTab(), 1);
    auto* pv = main.findChild<QCheckBox*>("13100");
    ASSERT_EQ(pv->text(), "PV");
    testkit::MouseClick(pv, Qt::LeftButton, {}, QPoint(4, pv->height() / 2));
    TFVLScopeWindow& diagram = *main.ScopeDialog->ScopeWindow;
    const QPoint middle(diagram.width() / 2, diagram.height() / 2);
    QMouseEvent move(QEvent::MouseMove, QPointF(middle), diagram.mapToGlobal(QPointF(middle)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&diagram, &move);
    bool number = false;
    main.findChild<QLineEdit*>("13200")->text().toDouble(&number);
    EXPECT_TRUE(number) << "PV at the cursor";
    const QImage picture = diagram.Picture();
    const QRgb pvColour = DiagramColor(main.ScopeDialog->RowColors[0]);
    int pvPixels = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) pvPixels += picture.pixel(x, y) == pvColour;
    EXPECT_GT(pvPixels, diagram.height()) << "the PV trace is drawn";
    testkit::MouseDClick(&diagram, Qt::LeftButton, {}, middle);
    EXPECT_EQ(main.CurrentTab(), 0);
    EXPECT_EQ(page.List->currentIndex().row(), main.ScopeDialog->RecordAtCursor());
    boxes.verifyDone();
    EXPECT_TRUE(run.Stop());
}

// The transmitter's log in every form it writes, read over the pseudo-terminal both ways: over
// USB the stream is cut into frames, over HART the command-200 chunks are; the packed samples of
// byte, hexadecimal and signed items become a row each, the older frames are converted.
TEST(LogPageOnPty, ReadsEveryFormOfTheLogOverUsbAndHart) {
    for (const bool usb : {true, false}) {
        SCOPED_TRACE(usb ? "USB" : "HART");
        ptyrun::FerveloRun run;
        const int port = kPortNumber + (usb ? 1 : 2);
        ASSERT_TRUE(run.Start(port, {"--log-events", "6", "--log-data", "30", "--log-all-forms"}, 8192))
            << run.nkSim.error();
        ASSERT_TRUE(run.ConnectAndReadAll(usb));
        ASSERT_EQ(run.page->Link.UseUsb, usb);

        const LogListModel& list = run.page->ListModel();
        std::vector<std::string> rows;
        for (int r = 0; r < list.rowCount(); ++r)
            rows.push_back((list.data(list.index(r, 0)).toString() + " | " +
                            list.data(list.index(r, 2)).toString() + " | " +
                            list.data(list.index(r, 3)).toString())
                               .toStdString());
        // 6 events and the connect's own; of 30 data frames 10 current, 10 older, 10 of 4 samples.
        EXPECT_EQ(rows.size(), 7u + 10u + 10u + 40u);
        const auto has = [&](const std::string& row) {
            return std::find(rows.begin(), rows.end(), row) != rows.end();
        };
        EXPECT_TRUE(has("00000-00:00:13 | Data | PV=3.000000, P=1.500000"));
        EXPECT_TRUE(has("00000-00:00:14.40 | Data | D1i=-4, PV=4.000000, NKDIO=4, EF=00010004"))
            << "older form";
        EXPECT_TRUE(has("00000-00:00:15 | Data | PV=5.000000, NKDIO=0, AF=0000A000, D1Ri=-50")) << "packed";
        EXPECT_TRUE(has("00000-00:00:15.75 | Data | PV=5.750000, NKDIO=3, AF=0000A003, D1Ri=-53"));
        EXPECT_TRUE(has("00000-00:00:11.10 | Event | Info/System/RTC: RTC = 2016-11-23 11:31:46"))
            << "an older-form event";
        run.boxes->verifyDone();
        EXPECT_TRUE(run.Stop());
    }
}

}  // namespace
