// The device status window driven through its buttons against the simulated transmitter.

#include <gmock/gmock.h>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "diag/StatusTexts.h"
#include "diag/frmDiag.h"
#include "link/SimLinkFixture.h"
#include "support/UserInput.h"
#include "support/WidgetPlaces.h"
#include "ui/frmWait.h"

using namespace linktest;
using platform::MsgResult;
using testing::ElementsAre;

namespace {

// Runs the device status window against a simulated transmitter and compares three things: the
// requests sent, the texts in the flag and status fields, and the result line. A test first sets
// up the transmitter's flags, status bytes or faults, then calls open(), which fills w and empties
// the request log, and then presses a button. The 32 entries of txtAlarm hold two words of sixteen
// flags, errors in 0 to 15 and alarms in 16 to 31. Message boxes must be announced before the
// press that raises them, because the press runs the whole action before it returns.
class DeviceStatusWindow : public SimLink {
protected:
    // Text n reads "T<n>".
    DeviceStatusWindow() { LoadLanguageFile(ctx->language(), programFolder()); }
    // Clearing the log after the window is shown keeps the requests made while opening out of
    // requestLog(), so a test sees just what its button sent. Call it again after an unload, since
    // w still points to the old window until then.
    frmDiag* open() {
        w = ctx->windows().show<frmDiag>();
        sim.clearLog();
        return w;
    }
    // The selector is the first data byte of command 153: 11 holds the error word and 1 the alarm
    // word. Set the flags before the read that should see them.
    void setFlags(int selector, const std::vector<int>& bits) {
        auto& flags = sim.state().statusFlags[selector];
        // Without the fill, flags from an earlier call would stay set beside the new ones.
        flags.fill(0);
        for (int b : bits) flags[static_cast<std::size_t>(b)] = 1;
    }
    // The accepted requests: "153 [11]", "151 12:213", "145 [0]", "42".
    std::vector<std::string> requestLog() const {
        std::vector<std::string> log;
        for (const sim::LoggedRequest& r : sim.requests()) {
            // A request answered with an injected response code still counts as accepted: the
            // refused flag reset appears here as "145 [0]".
            if (!r.accepted()) continue;
            // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "text" + string.
            std::string line = std::to_string(r.command());
            // Memory commands are told apart by where they read, so area and address are logged;
            // for the others the first data byte is enough, and a command without data, such as
            // 42, is logged by its number alone.
            if (r.command() == 151 || r.command() == 150)
                line.append(" ")
                    .append(std::to_string(r.area()))
                    .append(":")
                    .append(std::to_string(r.address()));
            else if (!r.frame.data.empty())
                line.append(" [").append(std::to_string(r.frame.data[0])).append("]");
            log.push_back(line);
        }
        return log;
    }
    QStringList alarmFields() const {
        QStringList texts;
        for (QLineEdit* box : w->txtAlarm) texts << box->text();
        return texts;
    }
    // Text1[9] shares its array with the device status fields, which is why loops over Text1 skip
    // index 9.
    QString statusLine() const { return w->Text1[9]->text(); }

    frmDiag* w = nullptr;
};

// Bits count within one word, while fields index the window's 32 entries. An alarm bit therefore
// lands 16 higher: bit 10 is field 26 and bit 12 is field 28, whereas error bit 9 stays at field
// 9.
struct FlagCase {
    const char* name;
    bool alarm;
    std::vector<int> bits;
    int sourceAddress;
    int source;
    std::vector<std::pair<int, const char*>> fields;
    std::vector<std::string> requests;
};

class FlagReads : public DeviceStatusWindow, public testing::WithParamInterface<FlagCase> {};

// Some flags need a second read, of one byte in area 12, before their text is complete. Error bit
// 9 reads address 213, where 9 puts "CPU and I/O-" before "EEPROM read error"; alarm bit 10 reads
// 215, where 2 gives "ADC-" and 0 gives no prefix. Error bit 0 and alarm bit 12 cause no such
// read.
TEST_P(FlagReads, ShowTheTextOfEachSetFlagWithItsSourcePrefix) {
    const FlagCase& c = GetParam();
    setFlags(c.alarm ? 1 : 11, c.bits);
    sim.state().memory.setByte(12, c.sourceAddress, static_cast<std::uint8_t>(c.source));
    open();
    testkit::Press((c.alarm ? w->cmdReadAlarms : w->cmdReadErrors));

    // The other word's fields keep the dashes they opened with.
    QStringList want;
    for (int i = 0; i < 32; ++i) want << "-";
    // The word that was read must have its unset fields emptied, so the expected list goes from
    // dashes to blanks over that half before the set flags' texts are put in.
    for (int i = c.alarm ? 16 : 0; i < (c.alarm ? 32 : 16); ++i) want[i] = "";
    for (const auto& [field, text] : c.fields) want[field] = text;
    EXPECT_EQ(alarmFields(), want);
    EXPECT_EQ(requestLog(), c.requests);
    // A successful flag read leaves a single blank in the result line, not an empty text.
    EXPECT_EQ(statusLine(), " ");
    // The wait window stays loaded after the read, but hidden and with its gauge back at 0.
    ASSERT_NE(ctx->windows().find<frmWait>(), nullptr);
    EXPECT_FALSE(ctx->windows().find<frmWait>()->isVisible());
    EXPECT_EQ(ctx->windows().find<frmWait>()->gauge(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Diag, FlagReads,
    testing::Values(
        FlagCase{"ErrorsWithSource9",
                 false,
                 {0, 9},
                 213,
                 9,
                 {{0, "Primary variable error"}, {9, "CPU and I/O-EEPROM read error"}},
                 {"153 [11]", "151 12:213", "153 [12]"}},
        FlagCase{"AlarmsWithSource2",
                 true,
                 {10, 12},
                 215,
                 2,
                 {{26, "ADC-EEPROM write error"}, {28, "HART- data error"}},
                 {"153 [1]", "151 12:215"}},
        FlagCase{"Source0", true, {10}, 215, 0, {{26, "EEPROM write error"}}, {"153 [1]", "151 12:215"}},
        FlagCase{"Source4",
                 false,
                 {11},
                 214,
                 4,
                 {{11, "EEPROM cal.values error"}},
                 {"153 [11]", "151 12:214", "153 [12]"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The factory reset list depends on the firmware date: with 20130514 the tag entry stands at index
// 13, and one day later it is gone and 16 entries remain. The window is unloaded in between so
// that the second open() builds the list from the new date.
TEST_F(DeviceStatusWindow, OpensWithDashesAndTheFactoryResetList) {
    sim.state().setFirmwareDate(20130514);
    open();
    for (const QString& text : alarmFields()) EXPECT_EQ(text, "-");
    EXPECT_EQ(w->cmbFactoryResetItemList->findText("- Tag (--------)"), 13);
    EXPECT_EQ(w->cmbFactoryResetItemList->currentText(), "");
    EXPECT_EQ(w->windowTitle(), "T160");
    ctx->windows().unload<frmDiag>();

    sim.state().setFirmwareDate(20130515);
    open();
    EXPECT_EQ(w->cmbFactoryResetItemList->findText("- Tag (--------)"), -1);
    EXPECT_EQ(w->cmbFactoryResetItemList->count(), 16);
}

// A read that fails shows no flags of an earlier answer and names the result.
TEST_F(DeviceStatusWindow, AFailedFlagReadLeavesItsFieldsEmptyAndShowsTheErrorNumber) {
    setFlags(1, {0, 4});
    open();
    testkit::Press(w->cmdReadAlarms);
    // Proves that the field was filled first; otherwise the check for empty fields below would
    // pass without anything having been cleared.
    ASSERT_EQ(w->txtAlarm[16]->text(), "Sensor value out of limits");
    sim.inject(153, sim::Fault::silent());
    testkit::Press(w->cmdReadAlarms);
    for (int i = 16; i < 32; ++i) EXPECT_EQ(w->txtAlarm[static_cast<std::size_t>(i)]->text(), "") << i;
    EXPECT_EQ(statusLine(), "Error no. 1002");
}

// Sets one status byte at a time and expects its text in that row's field and nothing in the
// others, which also shows that the previous row's text was removed.
TEST_F(DeviceStatusWindow, TheDeviceStatusShowsEachSetByteInItsField) {
    open();
    for (const DeviceStatusRow& row : DeviceStatusRows()) {
        sim.state().statusBytes.fill(0);
        sim.state().statusBytes[static_cast<std::size_t>(row.byte)] = 1;
        testkit::Press(w->cmdReadStatus);
        for (std::size_t f = 0; f < 11; ++f) {
            if (f == 9) continue;
            EXPECT_EQ(w->Text1[f]->text(), int(f) == row.field ? row.text : "") << row.byte << " field " << f;
        }
        EXPECT_EQ(statusLine(), "Check errors");
    }
    sim.state().statusBytes.fill(0);
    sim.state().statusBytes[10] = 1;  // beyond the ten shown bytes
    testkit::Press(w->cmdReadStatus);
    EXPECT_EQ(statusLine(), "No errors");
    EXPECT_EQ(w->Text1[3]->text(), "");
}

// The first read has to succeed with a set byte, so that the silent second one has a text to
// clear.
TEST_F(DeviceStatusWindow, ASilentDeviceStatusReadShowsNoStatusButItsErrorNumber) {
    sim.state().statusBytes[0] = 1;
    open();
    testkit::Press(w->cmdReadStatus);
    ASSERT_EQ(statusLine(), "Check errors");
    sim.inject(144, sim::Fault::silent());
    testkit::Press(w->cmdReadStatus);
    for (std::size_t f = 0; f < 11; ++f)
        if (f != 9) {
            EXPECT_EQ(w->Text1[f]->text(), "") << f;
        }
    EXPECT_EQ(statusLine(), "Error no. 1002");
}

// The count in sent includes refused requests: a write-protected command goes out once and is then
// answered with an error.
struct ConfirmedCase {
    const char* name;
    bool restart;
    MsgResult answer;
    bool refused;  // the transmitter answers with write protection
    int sent;
    const char* status;
};

class ConfirmedCommands : public DeviceStatusWindow, public testing::WithParamInterface<ConfirmedCase> {};

TEST_P(ConfirmedCommands, SendOnlyAfterOkAndSayOkOnlyWhenTheTransmitterTookIt) {
    const ConfirmedCase& c = GetParam();
    const int command = c.restart ? 42 : 175;
    // Response code 7 comes up in the result line as number 72.
    if (c.refused) sim.inject(command, sim::Fault::responseCode(7));
    open();
    dialogs->expectMessage(c.restart ? "T169" : "T171", c.answer);
    // Cancelling brings a second message, T173 with an empty title, so it is queued after the
    // question, in the order the window shows them.
    if (c.answer == MsgResult::Cancel) dialogs->expectMessage("T173");
    testkit::Press((c.restart ? w->cmdRestart : w->cmdFactoryReset));
    dialogs->verifyDone();
    EXPECT_EQ(sim.requestsFor(command), c.sent);
    EXPECT_EQ(statusLine(), c.status);
    EXPECT_EQ(dialogs->messages().front().title, "T172");
    if (c.answer == MsgResult::Cancel) {
        EXPECT_EQ(dialogs->messages().back().title, "");
    }
    // Only the restart keeps the answer.
    EXPECT_EQ(ctx->state().MsgAnswer.trimmed(), c.restart ? "1" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Diag, ConfirmedCommands,
    testing::Values(ConfirmedCase{"RestartCancel", true, MsgResult::Cancel, false, 0, "Ok..."},
                    ConfirmedCase{"RestartOk", true, MsgResult::Ok, false, 1, "Ok..."},
                    ConfirmedCase{"RestartWriteProtected", true, MsgResult::Ok, true, 1, "Error no. 72"},
                    ConfirmedCase{"FactoryOk", false, MsgResult::Ok, false, 1, "Ok..."},
                    ConfirmedCase{"FactoryWriteProtected", false, MsgResult::Ok, true, 1, "Error no. 72"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reset goes out first and the reads follow, errors (11, 12) before alarms (1). Error bit 2
// and alarm bit 5 belong to fields 2 and 21; these end up empty rather than dashed because the
// words were read again after the transmitter had cleared them.
TEST_F(DeviceStatusWindow, TheFlagResetClearsThenReadsBothWords) {
    setFlags(11, {2});
    setFlags(1, {5});
    open();
    testkit::Press(w->cmdResetFlags);
    EXPECT_THAT(requestLog(), ElementsAre("145 [0]", "153 [11]", "153 [12]", "153 [1]"));
    EXPECT_EQ(sim.state().statusResets, 1);
    EXPECT_EQ(w->txtAlarm[2]->text(), "");
    EXPECT_EQ(w->txtAlarm[21]->text(), "");
    EXPECT_EQ(statusLine(), "Ok...");
}

// With the reset refused, no 153 follows, so the log ends after the one request.
TEST_F(DeviceStatusWindow, ARefusedFlagResetReadsNothingAndShowsTheErrorNumber) {
    sim.inject(145, sim::Fault::responseCode(7));
    open();
    testkit::Press(w->cmdResetFlags);
    EXPECT_THAT(requestLog(), ElementsAre("145 [0]"));
    EXPECT_EQ(statusLine(), "Error no. 72");
}

TEST_F(DeviceStatusWindow, TheFlagResetWithAPollingWindowKeptRunningSendsNothing) {
    open();
    // A marker text: it would be lost if the window cleared its fields before asking about the
    // running monitor. The dashes checked at the end serve the same purpose for the flag fields.
    w->Text1[3]->setText("kept");
    // -1 marks a polling loop as running, which makes the reset ask T1081 first. Answering No
    // drops the whole action.
    ctx->state().RunningWindows.DevMonitorRunning = -1;
    dialogs->expectMessage("T1081", MsgResult::No);
    testkit::Press(w->cmdResetFlags);
    dialogs->verifyDone();
    EXPECT_TRUE(requestLog().empty());
    EXPECT_EQ(w->Text1[3]->text(), "kept");
    for (const QString& text : alarmFields()) EXPECT_EQ(text, "-");
}

TEST_F(DeviceStatusWindow, TheOpenersShowTheHartStatistics) {
    open();
    testkit::Press(w->cmdHartMonitor);
    ASSERT_TRUE(ctx->windows().isLoaded("frmErrors"));
    EXPECT_TRUE(ctx->windows().find("frmErrors")->isVisible());
    testkit::Press(w->cmdDevMonitor);
    ASSERT_TRUE(ctx->windows().isLoaded("frmDevMonitor"));
    EXPECT_TRUE(ctx->windows().find("frmDevMonitor")->isVisible());
}

// The frame's heading text names its two columns: each part stands over its own column, in the
// layout's text and in a translation spread with other blanks.
TEST_F(DeviceStatusWindow, EachFlagHeadingStandsOverItsColumn) {
    // The second heading is parted by three blanks, then by two, and ends in blanks. The single
    // blank inside "Laitteen tila:" must not split it.
    const std::pair<QString, std::array<QString, 3>> cases[] = {
        {"", {"Transmitter Status:", "Error Flags", "Alarm Flags"}},
        {"Laitteen tila:   Virheliput  Hälytysliput  ", {"Laitteen tila:", "Virheliput", "Hälytysliput"}},
    };
    for (const auto& [text, parts] : cases) {
        ctx->language().LangText[161] = text;
        open();
        // Widget positions are valid only once the layouts have run. The outer layout goes first
        // because it gives Frame1 the size that its own layout then divides.
        w->layout()->activate();
        w->Frame1->layout()->activate();
        EXPECT_EQ(w->Frame1->title(), parts[0]);
        EXPECT_EQ(w->lblErrorFlags->text(), parts[1]);
        EXPECT_EQ(w->lblAlarmFlags->text(), parts[2]);
        EXPECT_TRUE(places::StandsOver(*w->lblErrorFlags, *w->txtAlarm[0])) << text.toStdString();
        EXPECT_TRUE(places::StandsOver(*w->lblAlarmFlags, *w->txtAlarm[16])) << text.toStdString();
        // The heading is taken from the language text when the window opens, so the next case
        // needs a new window.
        ctx->windows().unload("frmDiag");
    }
}

}  // namespace
