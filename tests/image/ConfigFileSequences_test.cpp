/*
 * Runs the open and save sequences for configuration files against a simulated transmitter and
 * scripted dialogs. The tests queue the dialog answers before calling OpenConfigFile or
 * SaveConfigFile, because the sequence asks for them while it runs. An open goes from the dialog
 * to the reader; a save goes from the dialog through the read-out of the transmitter to the
 * writer. The checks cover the returned outcome and also what each stage left behind in the file
 * image, the program state, the folder on disk and the recorded busy events, so that a stop at one
 * stage is seen not to have touched the next.
 */
#include <QDir>
#include <QFile>

#include "image/ConfigFileSequences.h"
#include "image/FileBytes.h"
#include "image/ReadOutFixture.h"
#include "program/StartupFiles.h"

namespace {

using OpenOutcome = ConfigOpenResult::Outcome;
using SaveOutcome = ConfigSaveResult::Outcome;

using imagetest::Fixture;
using imagetest::ReadBytes;
using imagetest::WriteBytes;

class ConfigFileSequencesTest : public imagetest::ReadOutFixture {
protected:
    // These values must agree with nk_point.cfg, since a saved file is compared with it byte for
    // byte.
    ConfigFileSequencesTest() {
        ctx->live().SensorInfo.SenUnit = "NTU";
        sim.state().sensor.minSpan = 0.000015f;
        sim.state().extremes.sensorMin = 12345678.0f;
        // Only the data folder is made here. The condata folder is merely named, so a save has to
        // create it, and a test that opens a file from it makes it first.
        QDir().mkpath(dataFolder());
        ctx->state().AppPaths.ConfigDir = dataFolder() + "/condata";
    }
    QString condata(const QString& name) const { return dataFolder() + "/condata/" + name; }
};

// ---- open ------------------------------------------------------------------------------------

TEST_F(ConfigFileSequencesTest, OpeningAFileReadsItIntoTheFileImageAndRecordsTheChoice) {
    // An empty name gives the folder itself. It has to exist before the copy, which would
    // otherwise fail without a word, as its result is not checked.
    QDir().mkpath(condata(""));
    QFile::copy(Fixture("nk_point.cfg"), condata("kept.cfg"));
    image().ConfigFileName = condata("last.cfg");
    // The blanks after the name must be trimmed: the name recorded below has none.
    dialogs->expectOpenFile(condata("kept.cfg") + "  ");
    const ConfigOpenResult r = OpenConfigFile(*ctx, "Open file: (*.cfg)");
    EXPECT_EQ(r.outcome, OpenOutcome::Read);
    EXPECT_EQ(ctx->state().ConfigFromFile, 1);
    EXPECT_EQ(image().ConfigFileName, condata("kept.cfg"));
    EXPECT_EQ(image().CfgFileValues.Tag.trimmed(), "NK-SIM");
    EXPECT_TRUE(ReadBytes(dataFolder() + "/NK_defdir.txt").contains("condata"));
    // The dialog started at the last file, in the configuration folder, with the caller's filter.
    const platform::FileDialog& shown = dialogs->fileDialogs().back();
    EXPECT_EQ(shown.fileName, condata("last.cfg"));
    EXPECT_EQ(shown.folder, dataFolder() + "/condata");
    EXPECT_EQ(shown.filter, "Open file: (*.cfg)");
}

// A dialog that chose nothing, and a file that cannot be read, leave the program showing the
// transmitter: ConfigFromFile and the file image keep what they held.
TEST_F(ConfigFileSequencesTest, NothingChosenOrAnUnreadableFileLeavesTheFileImageAsItWas) {
    image().CfgFileValues.Tag = "BEFORE";
    // No answer at all is a cancel, while an answer of blanks is a name that is empty once
    // trimmed. The two have separate outcomes.
    dialogs->expectOpenFile(std::nullopt);
    EXPECT_EQ(OpenConfigFile(*ctx, "x (*.cfg)").outcome, OpenOutcome::Cancelled);
    dialogs->expectOpenFile("   ");
    EXPECT_EQ(OpenConfigFile(*ctx, "x (*.cfg)").outcome, OpenOutcome::NoName);

    const QString bad = dataFolder() + "/nodate.cfg";
    WriteBytes(bad, "[Meas_Config_Data]\r\nTag=NODATE\r\n");  // Hadate missing: -9999 is no byte
    dialogs->expectOpenFile(bad);
    const ConfigOpenResult r = OpenConfigFile(*ctx, "x (*.cfg)");
    EXPECT_EQ(r.outcome, OpenOutcome::ReadFailed);
    EXPECT_EQ(r.errorNumber, 6);
    EXPECT_EQ(r.errorDescription, "Overflow");
    EXPECT_EQ(ctx->state().ConfigFromFile, 0);
    // The file's Tag could be read by itself, so the old value shows that nothing is committed
    // when a later value fails.
    EXPECT_EQ(image().CfgFileValues.Tag, "BEFORE");
}

// ---- save ------------------------------------------------------------------------------------

TEST_F(ConfigFileSequencesTest, TheProposedNameIsTheDateAndTheSuffix) {
    // Month and day are padded to two digits, and the hyphen stays when there is no suffix. With a
    // suffix its outer blanks are dropped.
    EXPECT_EQ(ProposedConfigFileName(QDate(2024, 3, 5)), "20240305-");
    EXPECT_EQ(ProposedConfigFileName(QDate(2024, 11, 25), "  TAG1 "), "20241125-TAG1");
}

TEST_F(ConfigFileSequencesTest, ASaveChoosesTheFileReadsTheTransmitterAndWrites) {
    const QString path = condata("saved.cfg");
    dialogs->expectSaveFile(path);
    QStringList phases;
    ConfigSaveOptions options;
    options.nameSuffix = "TAG";
    // Each phase is noted with the number of busy events recorded so far, which places the
    // callback in time relative to the read-out: "read 0" means that nothing had been recorded
    // yet.
    options.phase = [&](ConfigSavePhase p) {
        phases << (p == ConfigSavePhase::ReadOut ? "read" : "write") + QString(" %1").arg(busy.events.size());
    };
    const ConfigSaveResult r = SaveConfigFile(*ctx, busy, options);
    EXPECT_EQ(r.outcome, SaveOutcome::Saved);
    EXPECT_EQ(ReadBytes(path), ReadBytes(Fixture("nk_point.cfg")));
    EXPECT_EQ(image().ConfigFileName, path);
    EXPECT_EQ(ctx->state().AppPaths.ConfigDir, dataFolder() + "/condata");
    EXPECT_TRUE(ReadBytes(dataFolder() + "/NK_defdir.txt").contains("condata"));
    // The configuration folder was made before the dialog, which proposed today's name.
    EXPECT_EQ(dialogs->fileDialogs().back().fileName, "20260115-TAG");
    EXPECT_EQ(dialogs->fileDialogs().back().filter, "Save Config: (*.cfg)");
    // The read-out's steps lie between the two phases.
    ASSERT_EQ(phases.size(), 2);
    EXPECT_EQ(phases[0], "read 0");
    // The part after the blank is the event count, so this asks for more than ten events before
    // writing began.
    EXPECT_GT(phases[1].section(' ', 1).toInt(), 10);
    EXPECT_EQ(busy.events.last(), "write done");
}

TEST_F(ConfigFileSequencesTest, ACancelKeepsTheProposedNameAndAnEmptyNameIsToldApart) {
    // A name other than the proposal shows that the proposal is stored before the dialog is
    // answered, and that a cancel does not restore the old one.
    image().ConfigFileName = "older.cfg";
    dialogs->expectSaveFile(std::nullopt);
    EXPECT_EQ(SaveConfigFile(*ctx, busy).outcome, SaveOutcome::Cancelled);
    EXPECT_EQ(image().ConfigFileName, "20260115-");
    dialogs->expectSaveFile(" ");
    EXPECT_EQ(SaveConfigFile(*ctx, busy).outcome, SaveOutcome::NoName);
    // The dialog comes before the read-out, so a save without a name sends nothing to the
    // transmitter and shows no busy window.
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_TRUE(busy.events.isEmpty());
}

TEST_F(ConfigFileSequencesTest, AFolderThatCannotBeMadeIsToldAndTheSaveGoesOn) {
    // A plain file stands where a parent folder is needed, so creating condata beneath it has to
    // fail.
    WriteBytes(dataFolder() + "/plainfile", "x");
    ctx->state().AppPaths.ConfigDir = dataFolder() + "/plainfile/condata";
    ConfigSaveOptions options;
    options.folderErrorText = "Error while creating folder!";
    dialogs->expectMessage("Error while creating folder!");
    // The chosen file lies in a folder that does exist, so the failed folder does not stop the
    // write.
    dialogs->expectSaveFile(dataFolder() + "/elsewhere.cfg");
    EXPECT_EQ(SaveConfigFile(*ctx, busy, options).outcome, SaveOutcome::Saved);
    EXPECT_TRUE(QFile::exists(dataFolder() + "/elsewhere.cfg"));
}

TEST_F(ConfigFileSequencesTest, ASaveThatLostTheTransmitterOrCouldNotWriteSaysSo) {
    const QString older = dataFolder() + "/lost.cfg";
    WriteBytes(older, "[Meas_Config_Data]\r\nTag=OLDER\r\n");
    dialogs->expectSaveFile(older);
    // The transmitter falls silent at command 180, so the read-out breaks off after the file has
    // been chosen but before anything is written.
    sim.inject(sim::Fault::silent(), sim::Trigger::onCommand(180));
    const ConfigSaveResult lost = SaveConfigFile(*ctx, busy);
    EXPECT_EQ(lost.outcome, SaveOutcome::ReadOutLostLink);
    EXPECT_FALSE(ConfigSaveFailureText(lost).isEmpty());
    EXPECT_EQ(ReadBytes(older), "[Meas_Config_Data]\r\nTag=OLDER\r\n");
    EXPECT_EQ(busy.events.last(), "write done");  // the busy window is gone all the same
    // The fault is still active. This time the chosen file does not exist, and the failed save
    // must not create it.
    dialogs->expectSaveFile(dataFolder() + "/lost-new.cfg");
    EXPECT_EQ(SaveConfigFile(*ctx, busy).outcome, SaveOutcome::ReadOutLostLink);
    EXPECT_FALSE(QFile::exists(dataFolder() + "/lost-new.cfg"));
    // Without this the next save would also end in the read-out and never reach the write error.
    sim.clearFaults();

    dialogs->expectSaveFile(dataFolder() + "/no such folder/x.cfg");
    const ConfigSaveResult failed = SaveConfigFile(*ctx, busy);
    EXPECT_EQ(failed.outcome, SaveOutcome::WriteFailed);
    EXPECT_EQ(failed.errorNumber, 75);
    EXPECT_FALSE(failed.error.isEmpty());
    EXPECT_TRUE(ConfigSaveFailureText(failed).contains(failed.error));
    // A cancel is no failure and gives no text, unlike the lost link and the failed write above.
    ConfigSaveResult cancelled;
    cancelled.outcome = SaveOutcome::Cancelled;
    EXPECT_TRUE(ConfigSaveFailureText(cancelled).isEmpty());
}

}  // namespace
