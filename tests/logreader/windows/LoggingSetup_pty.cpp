// Fervelo as a user works it, with its device-link thread and timers running in real time,
// against the nk-sim program on its pseudo-terminal: the logging configuration changed in
// "Details" and written, the FTV2 parameters written and read back, and FTV simulated into
// CALC1 over the log just read.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "logreader/program/FerveloContext.h"
#include "logreader/windows/FerveloOnPty.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLItemsDialog.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "logreader/windows/TFVLSpecialFunction1Dialog.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"

namespace {

using ptyrun::RunUntil;

constexpr int kPortNumber = 46;
constexpr int kData = 20;

void Click(QWidget& in, const char* id) {
    auto* b = in.findChild<QAbstractButton*>(id);
    ASSERT_NE(b, nullptr) << id;
    ASSERT_TRUE(RunUntil([&] { return b->isEnabled(); }, 10)) << id;
    testkit::MouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
}

TEST(LoggingSetupOnPty, ConfigurationAndOutputFunctionsReachTheTransmitter) {
    ptyrun::FerveloRun run;
    ASSERT_TRUE(run.Start(kPortNumber, {"--log-data", std::to_string(kData), "--function-data"}, 8192))
        << run.nkSim.error();
    testkit::ScriptedDialogs& boxes = *run.boxes;
    TFVLMainDialog& main = *run.main;
    TFVLLogDialog& page = *run.page;
    const auto idle = [&] { return page.Link.Connected && page.Link.CommandWord == 0 && !page.Link.Reading; };
    auto* combo = main.findChild<QComboBox*>("12319");
    ASSERT_TRUE(RunUntil([&] { return combo->count() > 0; }, 10));
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    Click(main, "12323");
    ASSERT_TRUE(RunUntil(idle, 20));

    // Details: Cyclic, PV logged; written, then read back from the transmitter.
    Click(main, "14031");
    auto* details = main.findChild<TFVLItemsDialog*>("14000");
    ASSERT_NE(details, nullptr);
    details->ModeList->setCurrentIndex(1);
    emit details->ModeList->activated(1);
    Click(*details, "16200");  // PV
    testkit::CloseByFrame(details);
    EXPECT_TRUE(main.window()->windowTitle().contains("Configuration modified"));
    Click(main, "12301");
    ASSERT_TRUE(RunUntil(idle, 20));
    Click(main, "12300");
    ASSERT_TRUE(RunUntil([&] { return idle() && !main.window()->windowTitle().contains("modified"); }, 20));
    page.RefreshLogPage();
    EXPECT_TRUE(main.findChild<QCheckBox*>("12100")->isChecked()) << "PV logged, as the device read back";
    EXPECT_TRUE(main.findChild<QAbstractButton*>("12004")->isChecked()) << "Cyclic";

    // The output functions: FTV2 written and verified, then read back.
    boxes.expectMenu(logcmd::kSpecialFunction);
    Click(main, "12316");
    auto* simulation = page.findChild<TFVLSpecialFunction1Dialog*>("15000");
    ASSERT_NE(simulation, nullptr);
    const auto box = [&](int f, int p) { return simulation->ParameterBox[f][p]; };
    for (int p = 0; p < 5; ++p) box(1, p)->setText(QString::number(p + 1) + ",5");
    boxes.expectMessage("Are you sure?", platform::MsgResult::Yes);
    boxes.expectMessage("Parameters written successfully");
    // Each transfer runs on the link thread while the window stays live; its timer shows the end.
    const auto transferred = [&] { return simulation->PendingWord() == word::kNone; };
    Click(*simulation, "15043");
    ASSERT_TRUE(RunUntil(transferred, 20));
    boxes.verifyDone();
    for (int p = 0; p < 5; ++p) box(1, p)->setText("0");
    Click(*simulation, "15030");
    ASSERT_TRUE(RunUntil(transferred, 20));
    EXPECT_EQ(box(1, 0)->text(), "1.500000");
    EXPECT_EQ(box(1, 4)->text(), "5.500000");

    // The log, then FTV into CALC1: 1 + 10 x FuA.
    Click(main, "12315");
    Click(main, "12318");
    ASSERT_TRUE(RunUntil([&] { return page.Link.Reading.load(); }, 20));
    ASSERT_TRUE(RunUntil([&] { return !page.Link.Reading && page.Rows.RecordCount() > kData; }, 60));
    box(0, 0)->setText("10");
    box(0, 4)->setText("1");
    boxes.expectMenu(15033);
    Click(*simulation, "15032");
    boxes.verifyDone();
    TFVLScopeDialog& scope = *main.ScopeDialog;
    const int row = scope.ItemToRow(164);
    ASSERT_GE(row, 0);
    EXPECT_EQ(main.findChild<QCheckBox*>(QString::number(13100 + row))->text(), "CALC1");

    EXPECT_TRUE(run.Stop());
}

}  // namespace
