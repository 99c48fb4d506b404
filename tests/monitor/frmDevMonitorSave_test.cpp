// The device monitor's log file as the user makes it: "Log to file", the save dialog with its
// proposed name, the header, and the rows of the cycles against the simulated transmitter, each in
// the chosen file as soon as its cycle ran.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "common/OleDate.h"
#include "monitor/DevMonitorFixture.h"
#include "platform/Ansi.h"
#include "program/StartupFiles.h"
#include "sim/Fault.h"
#include "support/UserInput.h"

namespace {

using devmonitortest::DevMonitorTest;
using platform::MsgResult;

const QString kColumns =
    "Note;NkD1;NkD1R;NkD2;NkD2R;NkRCV;NkAV;StempAD;NkCV;NkFT;NkUT;NkPV;Et_Ad ;Ad1_T;Iout1;Iout2;time";
// The fixture transmitter's values in column order, with the tenth field (FT) left out.
const QString kValuesBeforeFt = "1000;2000.25;3;4;0.5;7;1234.5;8.5";
const QString kValuesAfterFt = "10;12.3;30;21.456;12.3456;5";
const QRegularExpression kTime("^15\\.01\\.2026 10:\\d\\d:\\d\\d$");

class LogToFile : public DevMonitorTest {
protected:
    LogToFile() {
        sim.state().tag = "FT-12   ";
        ctx->state().AppPaths.RecordDir = records();
        ctx->state().DeviceIdentity.SerialNoText = " 4711";
        ctx->state().DeviceIdentity.ModelCode = "NKM-1";
        QDir().mkpath(dataFolder());
    }
    // The log files are closed while their folder is there.
    ~LogToFile() override { ctx->windows().unloadAll(); }
    QString records() const { return folder.path() + "/records"; }
    QString chosen(const QString& name = "run.txt") const { return records() + "/" + name; }
    // Chooses `path` in the save dialog, answers the warning when one is given, and returns the
    // dialog as shown.
    platform::FileDialog save(const std::optional<QString>& path, std::optional<MsgResult> warning = {}) {
        dialogs->expectSaveFile(path);
        if (warning) dialogs->expectMessage("T15840T159", *warning);
        testkit::Press(w->cmdSave);
        return dialogs->fileDialogs().back();
    }
    void stopWithOk() {
        dialogs->expectMessage("T1033", MsgResult::Ok);
        testkit::Press(w->cmdStop);
    }
    static QStringList linesOf(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {"<missing>"};
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList lines = platform::AnsiToUnicode(bytes).split("\r\n");
        lines.removeLast();
        return lines;
    }
    // A row's fields, with its time checked and left out.
    static QString valuesOf(const QString& row) {
        QStringList fields = row.split(';');
        EXPECT_EQ(fields.size(), 17) << row.toStdString();
        EXPECT_TRUE(kTime.match(fields.value(16)).hasMatch()) << row.toStdString();
        fields.removeLast();
        return fields.join(';');
    }

    QTemporaryDir folder;
};

TEST_F(LogToFile, WithoutStampsTheFileHoldsTwoPlainLinesAndARowPerCycle) {
    // A recording in the recorder's store neither warns nor names the file.
    ctx->samples().RecTime[0] = OleDateOf(QDateTime(QDate(2017, 2, 8), QTime(13, 45, 9)));
    ctx->samples().RecLastIndex = 40;
    sim.inject(sim::Fault::responseCode(2), sim::Trigger::onMemory(12, 204).firstOnes(1));
    open();
    w->txtTitle->setText("  Line 3 ; run  ");
    const QString now = clock->wallClock().toString("yyyy-MM-dd HHmmss");
    // Typed without an extension, the name gets the filter's.
    const platform::FileDialog shown = save(records() + "/run");
    EXPECT_EQ(shown.fileName, "FT-12-" + now + ".txt");
    EXPECT_EQ(shown.folder, records());
    EXPECT_EQ(shown.filter, "Save:(*.txt)");
    EXPECT_TRUE(QDir(records()).exists());
    EXPECT_EQ(w->Logging, 1);
    EXPECT_EQ(w->Label1->text(), "T156" + chosen() + "  ...");
    EXPECT_EQ(w->statusColour(), QColor(0xFF, 0xFF, 0x00));
    EXPECT_TRUE(w->cmdSave->isEnabled());
    EXPECT_EQ(ctx->state().AppPaths.RecordDir, records());
    QFile defaults(DefaultDirsPath(dataFolder()));
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    EXPECT_TRUE(defaults.readAll().contains(records().toUtf8()));

    w->txtNote->setText("S\u00fcd ;1 ");
    testkit::Press(w->cmdStart);
    cycles(2);
    // While the monitor runs, the chosen file holds every row so far: a crash keeps them.
    EXPECT_EQ(linesOf(chosen()).size(), 4);
    stopWithOk();
    QFile file(chosen());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        file.readAll().contains("S\xfc"
                                "d _1 ;"));  // Windows-1252
    const QStringList lines = linesOf(chosen());
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Title: ;Line 3 _ run");
    EXPECT_EQ(lines[1], kColumns);
    EXPECT_EQ(valuesOf(lines[2]), "S\u00fcd _1 ;" + kValuesBeforeFt + ";;" + kValuesAfterFt);
    EXPECT_EQ(valuesOf(lines[3]), "S\u00fcd _1 ;" + kValuesBeforeFt + ";12;" + kValuesAfterFt);
    EXPECT_EQ(QDir(records()).entryList(QDir::Files | QDir::Hidden), QStringList{"run.txt"});
    EXPECT_EQ(ctx->samples().RecTime[0], OleDateOf(QDateTime(QDate(2017, 2, 8), QTime(13, 45, 9))));
}

TEST_F(LogToFile, WithStampsTheWarningDecidesBetweenRowsAndTheHeaderAlone) {
    for (const MsgResult answer : {MsgResult::Cancel, MsgResult::Ok}) {
        SCOPED_TRACE(int(answer));
        open();
        w->stamps().RecTime[0] = OleDateOf(QDateTime(QDate(2017, 2, 8), QTime(13, 45, 9)));
        w->stamps().RecLastIndex = 40;
        const platform::FileDialog shown = save(chosen(), answer);
        EXPECT_EQ(shown.fileName, "FT-12-2017-02-08 134509.txt");
        const platform::MessageBox& warning = dialogs->messages().back();
        EXPECT_EQ(warning.title, "Warning!");
        EXPECT_EQ(warning.buttons, platform::MsgButtons::OkCancel);
        EXPECT_EQ(ctx->state().MsgAnswer.trimmed(), QString::number(int(answer)));
        if (answer == MsgResult::Ok) {
            EXPECT_EQ(w->Label1->text(), "T157" + chosen() + " .");
            EXPECT_EQ(w->Logging, 0);
        }
        testkit::Press(w->cmdStart);
        cycles(2);
        QStringList lines;
        if (answer == MsgResult::Cancel) {
            EXPECT_EQ(w->Label1->text().left(4), "T151");
            stopWithOk();
            lines = linesOf(chosen());
            ASSERT_GE(lines.size(), 5);
            EXPECT_EQ(valuesOf(lines[3]), ";" + kValuesBeforeFt + ";12;" + kValuesAfterFt);
        } else {
            EXPECT_EQ(w->Logging, 0);
            EXPECT_EQ(w->Label1->text(), "T152");
            testkit::Press(w->cmdStop);
            // The file with its header alone is closed with the window.
            ctx->windows().unload("frmDevMonitor");
            lines = linesOf(chosen());
            ASSERT_EQ(lines.size(), 3);
        }
        EXPECT_EQ(lines[0], "\"Title: ;\"");
        EXPECT_TRUE(lines[1].startsWith("\"Tag: ;FT-12   ;Description: ;")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(";Type: ;NKM-1;Sno: ; 4711;LoRange1: ;")) << lines[1].toStdString();
        EXPECT_EQ(lines[1].split(';').size(), 22);
        EXPECT_EQ(lines[2], "\"" + kColumns + "\"");
        if (ctx->windows().isLoaded("frmDevMonitor")) ctx->windows().unload("frmDevMonitor");
    }
}

// The next choice closes the file before, also when the dialog is cancelled.
TEST_F(LogToFile, CancelInTheDialogWritesNothingAndClosesTheFileBefore) {
    open();
    save(chosen("first.txt"));
    ASSERT_EQ(w->Logging, 1);
    save(std::nullopt);
    EXPECT_EQ(w->Logging, 0);
    EXPECT_TRUE(w->cmdSave->isEnabled());
    EXPECT_FALSE(w->log()->isOpen());
    EXPECT_EQ(linesOf(chosen("first.txt")).size(), 2);
    EXPECT_EQ(QDir(records()).entryList(QDir::Files | QDir::Hidden), QStringList{"first.txt"});
}

TEST_F(LogToFile, AFolderThatTakesNoFileGivesABoxAndLogsNothing) {
    open();
    QDir().mkpath(records());
    QFile plain(chosen("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    dialogs->expectSaveFile(chosen("plain") + "/run.txt");
    dialogs->expectMessage("cannot be written");
    testkit::Press(w->cmdSave);
    EXPECT_EQ(w->log(), nullptr);
    EXPECT_EQ(w->Logging, 0);
    EXPECT_TRUE(w->cmdSave->isEnabled());
    testkit::Press(w->cmdStart);
    cycles(1);
    EXPECT_EQ(w->txtCount->text(), "0");
}

TEST_F(LogToFile, AnEmptyRecordFolderIsReportedAndTheDialogStartsAtHome) {
    ctx->state().AppPaths.RecordDir.clear();
    open();
    dialogs->expectMessage("Error in creating to directory !");
    dialogs->expectSaveFile(std::nullopt);
    testkit::Press(w->cmdSave);
    const platform::FileDialog shown = dialogs->fileDialogs().back();
    EXPECT_EQ(shown.folder, QDir::homePath());
    EXPECT_EQ(w->log(), nullptr);
}

}  // namespace
