// A user watches the signal chain: the start window's Start, the diagnostics menu, the device
// status window's monitor button, then a log file, Start, a few cycles and Stop; and prints the
// HART statistics.

#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "diag/frmDiag.h"
#include "diag/frmDiagnostics.h"
#include "diag/frmErrors.h"
#include "e2e/StartedTransmitter.h"
#include "link/modCOMM.h"
#include "monitor/frmDevMonitor.h"
#include "support/CaptureLinePrinter.h"
#include "support/UserInput.h"

namespace {

constexpr int kPort = 14;

using DeviceMonitor = e2etest::StartedInProcess;

TEST_F(DeviceMonitor, RunsCyclesUntilStopAndShowsTheTransmittersValues) {
    frmAlku* alku = start(kPort);
    ASSERT_NE(alku, nullptr);
    testkit::Press(alku->findChild<QPushButton*>("cmdDiagnostic"));
    auto* menu = ctx->windows().find<frmDiagnostics>();
    ASSERT_NE(menu, nullptr);
    // The simulated transmitter's application type has no turbidity functions, so the menu's
    // monitor button is off; the device status window opens the monitor all the same.
    EXPECT_FALSE(menu->cmdMeasMonitor->isEnabled());
    testkit::Press(menu->cmdDeviceStatus);
    auto* status = ctx->windows().find<frmDiag>();
    ASSERT_NE(status, nullptr);
    testkit::Press(status->cmdDevMonitor);
    auto* w = ctx->windows().find<frmDevMonitor>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());

    QTemporaryDir records;
    const QString logFile = records.filePath("monitor.txt");
    dialogs->expectSaveFile(logFile);
    testkit::Press(w->cmdSave);
    ASSERT_EQ(w->Logging, 1);
    EXPECT_TRUE(dialogs->fileDialogs().back().fileName.endsWith(".txt"));
    testkit::Press(w->cmdStart);
    for (int i = 0; i < 200 && w->cycleNumber() < 3; ++i) clock->runTimersFor(100);
    EXPECT_GE(w->cycleNumber(), 3);
    for (QLineEdit* box : {w->txtStemp, w->txtEtemp, w->txtIout1, w->txtIout2, w->txtSenTempAD, w->txtNkD1,
                           w->txtNkPV, w->txtNkUUV}) {
        EXPECT_FALSE(box->text().isEmpty()) << box->objectName().toStdString();
        EXPECT_NE(box->text(), "XXXXXXXXXX") << box->objectName().toStdString();
        EXPECT_NE(box->text(), "?") << box->objectName().toStdString();
    }
    EXPECT_TRUE(w->txtIout1->text().endsWith(" mA"));

    dialogs->expectMessage("", platform::MsgResult::Ok);  // stop and close the log file
    testkit::Press(w->cmdStop);
    clock->runTimersFor(5000);
    EXPECT_FALSE(w->cycling());
    QFile log(logFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_GE(lines.size(), 5);  // title, columns, two rows or more, and the end of the last line
    EXPECT_TRUE(lines[0].startsWith("Title: ;"));
    EXPECT_TRUE(lines[1].startsWith("Note;NkD1;"));
    for (int i = 2; i < lines.size() - 1; ++i) {
        EXPECT_EQ(lines[i].count(';'), 16) << lines[i].toStdString();
        EXPECT_TRUE(lines[i].endsWith('\r'));
    }

    testkit::Press(menu->cmdHartMonitor);
    auto* statistics = ctx->windows().find<frmErrors>();
    ASSERT_NE(statistics, nullptr);
    testkit::CaptureLinePrinter paper;
    dialogs->expectDefaultPrinter(std::make_unique<testkit::ForwardingPrinter>(paper));
    testkit::Press(statistics->cmdPrint);
    ASSERT_EQ(paper.lines().size(), 52);
    EXPECT_TRUE(paper.lines()[50].endsWith(statistics->findChild<QLineEdit*>("txtTotal")->text()));
    EXPECT_TRUE(w->cmdStart->isEnabled());
    EXPECT_EQ(ctx->state().RunningWindows.DevMonitorRunning, 0);
}

}  // namespace
