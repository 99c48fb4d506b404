// The basic configuration window as a user works it, against the simulated transmitter.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "configwin/frmUniConfig.h"
#include "image/QStringPrinter.h"
#include "link/SimLinkFixture.h"
#include "program/ConfigImage.h"
#include "support/UserInput.h"
#include "ui/UiFieldColours.h"
#include "ui/WindowRoutines.h"

namespace {

using namespace FieldColour;
using Log = std::vector<std::string>;

// The complete upload in its order of sending. Entries with a pair name a memory table and an
// index; the others are plain commands. Whole logs are compared with this list, so an added,
// dropped or moved read shows up at once.
const Log kUpload = {"151 3:756", "151 3:943", "15", "0", "3", "12", "13", "14", "151 3:525", "151 3:526"};

class BasicConfigWindow : public linktest::SimLink {
protected:
    // Values picked for their edge cases: the damping 2.45 has one more decimal than a later read
    // shows, the year 116 counts from 1900 and stands for 2016, and the temperature unit 35 is not
    // in the window's table.
    BasicConfigWindow() {
        sim.state().output.damping = 2.45f;
        sim.state().memory.setByte(3, 943, 127);
        sim.state().date = {24, 6, 116};
        sim.state().dynamic.svUnit = 35;
    }
    frmUniConfig* open() {
        // Cleared before the window is shown, so the log keeps the upload of the opening. Tests
        // that care only about later requests clear it once more.
        sim.clearLog();
        return w = ctx->windows().show<frmUniConfig>();
    }
    Log requestLog() const { return sim.requestLines(); }
    bool sent(const std::string& request) const {
        const Log log = requestLog();
        return std::find(log.begin(), log.end(), request) != log.end();
    }
    void press(const char* name) {
        auto* b = w->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        testkit::Press(b);
    }
    QString text(const char* name) const {
        // A wrong name fails the test but returns an empty text, so the remaining checks still
        // run.
        if (auto* e = w->findChild<QLineEdit*>(name)) return e->text();
        ADD_FAILURE() << name;
        return {};
    }
    // Setting the text raises the box's change signal just as typing does, so handlers tied to
    // that signal run.
    void type(const char* name, const QString& t) { w->findChild<QLineEdit*>(name)->setText(t); }
    std::uint32_t colour(const char* name) const { return BackColor(*w->findChild<QWidget*>(name)); }
    // Changes the transmitter directly. The window does not learn of it and finds out only when a
    // write is refused.
    void protect() { sim.state().setWriteProtected(true); }

    frmUniConfig* w = nullptr;
};

TEST_F(BasicConfigWindow, OnlineOpeningUploadsAndShowsTheTransmittersSettings) {
    open();
    EXPECT_EQ(requestLog(), kUpload);
    EXPECT_EQ(text("txtDamping"), " 2.45");  // the display step's full precision
    EXPECT_EQ(text("txtVv"), "2016");
    EXPECT_EQ(text("txtKk"), "6");
    EXPECT_EQ(text("txtTag"), "NK-SIM  ");
    // 21 characters and 11 blanks: the message always fills its 32 places.
    EXPECT_EQ(text("txtMessage"), "SIMULATED TRANSMITTER" + QString(11, ' '));
    EXPECT_EQ(w->cmbSecVarUnit->currentText(), "°C");
    // The unknown unit is replaced in the live data too, not just on the display, so a later write
    // would send 32.
    EXPECT_EQ(ctx->live().DynamicVariables.SVUnitsCode, 32);  // 35 has no entry
    EXPECT_EQ(ctx->state().SVUnitText, "°C");
    // Application type 127: the short averaging list, disabled.
    EXPECT_EQ(w->cmbAverage->count(), 4);
    EXPECT_EQ(w->cmbAverage->itemText(3), "10Hz");
    EXPECT_FALSE(w->cmbAverage->isEnabled());
    EXPECT_EQ(w->lblCap[33]->text(), " 4000.00");
    EXPECT_EQ(w->lblCap[35]->text(), "NTU");
    EXPECT_FALSE(w->fraOff_Line->isVisible());
    EXPECT_FALSE(w->cmdPrint->isVisible());
    EXPECT_FALSE(ctx->windows().find("frmWait")->isVisible());
    EXPECT_EQ(colour("txtResponse"), ColorBusy);

    press("cmdReadAll");
    // The log was not cleared after the opening, so it holds two complete uploads.
    EXPECT_EQ(requestLog().size(), 2 * kUpload.size());
    // The same damping in another form: the opening shows it in full with a leading blank, Read
    // all with one decimal and no blank.
    EXPECT_EQ(text("txtDamping"), "2.4");
    EXPECT_EQ(colour("txtDamping"), White);
    EXPECT_EQ(colour("txtResponse"), ButtonFace);
}

TEST_F(BasicConfigWindow, TheUploadAndTheDampingReadWriteTheLocalesSeparator) {
    ctx->services().locale = platform::Locale::comma();
    open();
    // Even with a decimal comma the opening writes a point. Only the damping's own read button
    // follows the locale, giving 2,4.
    EXPECT_EQ(text("txtDamping"), " 2.45");
    press("cmdReadPriV_Info");
    EXPECT_EQ(text("txtDamping"), "2,4");
    EXPECT_EQ(colour("txtResponse"), ColorResponseIdle);
}

TEST_F(BasicConfigWindow, TakesItsCaptionsAndMessagesFromTheLanguageTable) {
    // Loaded before the opening, because the captions are set while the window loads.
    ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    open();
    EXPECT_EQ(w->windowTitle(), "T757");
    EXPECT_EQ(w->cmdReadAll->text(), "T759");
    EXPECT_EQ(w->lblCap[25]->text(), "T779");
    EXPECT_EQ(w->UniMsg[12], "T792");
    EXPECT_EQ(text("txtResponse"), "T790");
    // A second window that is never shown. Each text number is answered with an empty text, and
    // the returned list has to be empty.
    frmUniConfig probe(*ctx);
    EXPECT_TRUE(
        platform::ApplyTextBlock(probe, frmUniConfig::TextBlock(), [](int) { return QString(); }).isEmpty());
}

TEST_F(BasicConfigWindow, OfflineAndFileOpeningsSendNothing) {
    ctx->state().OfflineMode = 1;
    open();
    EXPECT_TRUE(requestLog().empty());
    EXPECT_TRUE(w->fraOff_Line->isVisible());
    EXPECT_FALSE(w->cmdWriteTDD->isVisible());
    EXPECT_FALSE(w->cmbAlarm->isEnabled());
    EXPECT_TRUE(w->cmdWriteAverageAndLEDc->isVisible());
    // The same window has to load again for the file case, since the source of its values is
    // chosen at load.
    ctx->windows().unload("frmUniConfig");

    // After a file was opened: the file's values under its name.
    ctx->state().OfflineMode = 0;
    ctx->state().ConfigFromFile = 1;
    ctx->image().ConfigFileName = "/data/line3.cfg";
    CfgFileValues& file = ctx->image().CfgFileValues;
    file.DampingValue = 7.5f;
    file.Tag = "LINE3";
    // Day, month and years since 1900, so 120 is shown as 2020.
    file.Hadate = {2, 3, 120};
    // Measuring cycles are shown as a rate: 20 gives 5Hz here, and 50 gives 2Hz in the test of the
    // read buttons.
    file.MeasCycles = 20;
    file.AlarmSelectCode = 1;
    open();
    EXPECT_TRUE(requestLog().empty());
    EXPECT_FALSE(w->fraOff_Line->isVisible());
    EXPECT_TRUE(text("txtResponse").endsWith("/data/line3.cfg ' ."));
    EXPECT_EQ(text("txtDamping"), " 7.5");
    EXPECT_EQ(text("txtTag"), "LINE3");
    EXPECT_EQ(text("txtVv"), "2020");
    EXPECT_EQ(w->cmbAverage->currentText(), "5Hz");
    EXPECT_EQ(w->cmbAlarm->currentIndex(), 1);
}

TEST_F(BasicConfigWindow, ASilentTransmitterLeavesTheUploadedFieldsMarked) {
    open();
    // Silenced only after a good opening, so the live data hold earlier values. This separates the
    // fields that a failed upload empties from those that fall back on what was known.
    sim.inject(sim::Fault::silent());
    press("cmdReadAll");
    EXPECT_EQ(text("txtDamping"), "");
    EXPECT_EQ(colour("txtDamping"), ColorBusy);
    EXPECT_EQ(text("txtMessage"), "");
    // The message is emptied like the damping but stays white, so an empty box does not always
    // come with the busy colour.
    EXPECT_EQ(colour("txtMessage"), White);
    EXPECT_EQ(w->lblCap[33]->text(), "0.000000");
    EXPECT_EQ(w->lblCap[32]->text(), "0.000000");
    // The live data's earlier values, yellow through the change handlers.
    EXPECT_EQ(text("txtTag"), "NK-SIM  ");
    EXPECT_EQ(colour("txtTag"), ColorBusy);
    EXPECT_EQ(ctx->state().ConfigFromFile, 0);
}

TEST_F(BasicConfigWindow, TagDescriptorAndDateGoUpperCaseWithTodayInEmptyDateBoxes) {
    open();
    type("txtTag", "ab");
    // An empty descriptor goes out as an X and 15 blanks, filling its 16 characters.
    type("txtDescription", "");
    for (const char* box : {"txtPv", "txtKk", "txtVv"}) type(box, "");
    press("cmdWriteTDD");
    EXPECT_EQ(sim.requestsFor(18), 1);
    EXPECT_EQ(sim.state().tag, "AB      ");
    EXPECT_EQ(sim.state().descriptor, "X" + std::string(15, ' '));
    // The virtual clock stands on 15 January 2026.
    EXPECT_EQ(sim.state().date.day, 15);
    EXPECT_EQ(sim.state().date.month, 1);
    EXPECT_EQ(sim.state().date.year, 126);
    // The boxes filled with today's date carry a leading blank, unlike 2016 from the upload.
    EXPECT_EQ(text("txtVv"), " 2026");
    for (const char* field : {"txtTag", "txtDescription", "txtPv", "txtKk", "txtVv"})
        EXPECT_EQ(colour(field), ColorWritten) << field;
    EXPECT_EQ(text("txtResponse"), "");
    EXPECT_EQ(colour("txtResponse"), ColorResponseIdle);
}

TEST_F(BasicConfigWindow, ADateBoxOutsideItsByteIsMarkedAndNothingIsSent) {
    open();
    // Day, month and year travel as one byte each, so 300 does not fit. The year is sent less
    // 1900, which makes 1899 below come out as minus 1.
    type("txtPv", "300");
    press("cmdWriteTDD");
    EXPECT_EQ(text("txtPv"), "?");
    EXPECT_EQ(colour("txtPv"), ColorBusy);
    type("txtPv", "1");
    type("txtVv", "1899");
    // Write-all has to refuse the date just as its own button does. The count below covers both
    // presses.
    press("cmdSend1");
    EXPECT_EQ(sim.requestsFor(18), 0);
    EXPECT_EQ(sim.state().date.year, 116);
}

TEST_F(BasicConfigWindow, DampingAbove30GoesOnlyByItsOwnButton) {
    open();
    type("txtDamping", "45");
    press("cmdSend1");
    // Write-all leaves out command 34 for a damping of 45 but carries on with its other writes.
    EXPECT_FALSE(sent("34"));
    EXPECT_TRUE(sent("150 3:525"));
    EXPECT_FLOAT_EQ(sim.state().output.damping, 2.45f);

    sim.clearLog();
    // Typed again because the upload that ends write-all has put the transmitter's value back into
    // the box.
    type("txtDamping", "45");
    press("cmdWriteDamping");
    EXPECT_EQ(requestLog(), (Log{"34", "150 3:525"}));
    EXPECT_FLOAT_EQ(sim.state().output.damping, 45.0f);
    EXPECT_EQ(colour("txtDamping"), ColorWritten);
    EXPECT_EQ(colour("cmbAverage"), ColorWritten);

    // Text that is no number is marked, and the averaging is still written.
    sim.clearLog();
    type("txtDamping", "4x");
    press("cmdWriteDamping");
    EXPECT_EQ(text("txtDamping"), "?");
    EXPECT_EQ(requestLog(), (Log{"150 3:525"}));
}

TEST_F(BasicConfigWindow, LedCurrentIsRoundedBeforeItsRangeIsChecked) {
    open();
    // Lies halfway and is rounded to the even 100, which is still allowed. The refused texts round
    // to 0 and 101, just outside the range, and stay in the box as typed; only text that is no
    // number becomes a question mark.
    type("txtLedCurrent", "100.5");
    press("cmdWriteAverageAndLEDc");
    EXPECT_FLOAT_EQ(sim.state().memory.f32(3, 526), 100.0f);
    EXPECT_EQ(colour("txtLedCurrent"), ColorWritten);
    sim.clearLog();
    for (const char* refused : {"0.4", "101.2"}) {
        type("txtLedCurrent", refused);
        press("cmdWriteAverageAndLEDc");
        EXPECT_EQ(text("txtLedCurrent"), refused);
    }
    type("txtLedCurrent", "ten");
    press("cmdWriteAverageAndLEDc");
    EXPECT_EQ(text("txtLedCurrent"), "?");
    // Covers all three refusals, since the log was last cleared before the first of them.
    EXPECT_TRUE(requestLog().empty());
}

// A value the transmitter refuses is not shown as written: the field turns yellow and the
// response line keeps the result, after the three tries.
TEST_F(BasicConfigWindow, ARefusedLedCurrentIsMarkedNotWrittenAndSaysWhy) {
    open();
    // A successful write first gives the field the written colour, so the later yellow proves that
    // the failure took it away.
    type("txtLedCurrent", "60");
    press("cmdWriteAverageAndLEDc");
    ASSERT_EQ(colour("txtLedCurrent"), ColorWritten);
    // Only this memory place is refused, so the link itself stays good and the line ends in the
    // response code 3 instead of a lost link.
    sim.inject(sim::Fault::responseCode(3), sim::Trigger::onMemory(3, 526));
    sim.clearLog();
    type("txtLedCurrent", "70");
    press("cmdWriteAverageAndLEDc");
    EXPECT_EQ(sim.requestsFor(150), 3);
    EXPECT_EQ(colour("txtLedCurrent"), ColorBusy);
    EXPECT_EQ(text("txtResponse"), "???: 3");
}

TEST_F(BasicConfigWindow, SingleWritesRefusedAsProtectedShowTheNoteBox) {
    ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    open();
    // Switched on after the opening, so the window still believes that writing is allowed.
    protect();
    dialogs->expectMessage("T792");
    press("WriteMessage");
    // The LED write shows its fixed English text even with the language table loaded, while the
    // other two take theirs from the table.
    dialogs->expectMessage("No access to transmitter. Write protect is set: 'ON' ");
    type("txtLedCurrent", "50");
    press("cmdWriteAverageAndLEDc");
    // After 72 the damping button ends: the averaging is not written.
    dialogs->expectMessage("T792");
    type("txtDamping", "5");
    press("cmdWriteDamping");
    dialogs->verifyDone();
    // Sent once only: a single write refused as protected is not tried again, whereas an
    // unanswered one gets three tries.
    EXPECT_EQ(sim.requestsFor(17), 1);
    EXPECT_FALSE(sent("150 3:525"));
    EXPECT_EQ(dialogs->messages().back().title, "Note");
    EXPECT_EQ(ctx->state().MsgAnswer.trimmed(), "1");
}

TEST_F(BasicConfigWindow, AFailedSingleWriteTriesThreeTimesOneSecondApart) {
    open();
    sim.inject(18, sim::Fault::silent());
    // Taken from the virtual clock, so the three seconds of waiting cost the test no real time.
    const std::int64_t before = clock->nowMs();
    press("cmdWriteTDD");
    EXPECT_EQ(sim.requestsFor(18), 3 * 3);  // the link's own three attempts per try
    EXPECT_GE(clock->nowMs() - before, 3000);
    EXPECT_NE(colour("txtTag"), ColorWritten);
}

// A single write that failed keeps its failure on the response line, as the LED write does, and
// its fields lose the colour of a written value (each is written once first, to be cyan).
TEST_F(BasicConfigWindow, AFailedSingleWriteKeepsItsFailureAndIsNotMarkedWritten) {
    struct Case {
        const char* button;
        // Limits which requests go unanswered. With command 34 alone silent, the averaging after
        // it would still be answered, so its failure shows that it was not sent.
        sim::Trigger silent;
        std::vector<const char*> failed;
        const char* response;
    };
    const Case cases[] = {
        // The damping's three unanswered tries lose the link: the averaging after it in the same
        // click is not sent, and says so.
        {"cmdWriteDamping",
         sim::Trigger::onCommand(34),
         {"txtDamping", "cmbAverage"},
         "??? :1002 Averaging not written: 1002"},
        {"cmdWriteDamping",
         sim::Trigger::always(),
         {"txtDamping", "cmbAverage"},
         "??? :1002 Averaging not written: 1002"},
        {"cmdWriteTDD",
         sim::Trigger::always(),
         {"txtTag", "txtDescription", "txtPv", "txtKk", "txtVv"},
         "???: 1002"},
        {"WriteMessage", sim::Trigger::always(), {"txtMessage"}, "???: 1002"},
        {"cmdWriteAlarm_SecVar", sim::Trigger::always(), {"cmbAlarm", "cmbSecVarUnit"}, "???: 1002"},
    };
    open();
    // Typed once for both damping cases; the later cases do not use it.
    type("txtDamping", "5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.response + std::string(" ") + c.button);
        press(c.button);
        for (const char* field : c.failed) ASSERT_EQ(colour(field), ColorWritten) << field;
        // The returned number lets exactly this fault be removed after the press, so the next case
        // can begin with a successful write.
        const int fault = sim.inject(sim::Fault::silent(), c.silent);
        press(c.button);
        sim.removeFault(fault);
        EXPECT_EQ(text("txtResponse"), c.response);
        EXPECT_EQ(colour("txtResponse"), ColorResponseIdle);
        for (const char* field : c.failed) EXPECT_EQ(colour(field), ColorBusy) << field;
    }
}

// Write-all on a silent transmitter stops after three unanswered exchanges and says so; no
// upload empties the typed values.
TEST_F(BasicConfigWindow, WriteAllStopsAtALostLinkAndKeepsTheTypedValues) {
    open();
    type("txtTag", "line 4");
    sim.inject(sim::Fault::silent());
    sim.clearLog();
    press("cmdSend1");
    // Three exchanges of three attempts each, and then nothing: commands 34, 18 and 17 are
    // missing, and so is the upload that would have overwritten the boxes.
    EXPECT_EQ(requestLog(),
              (Log{"133", "133", "133", "150 3:525", "150 3:525", "150 3:525", "149", "149", "149"}));
    EXPECT_EQ(text("txtResponse"),
              LostLinkText() + " Not written: the alarm and temperature unit and every write after it.");
    // Still in lower case: the tag's turn never came, and the typed text was not touched.
    EXPECT_EQ(text("txtTag"), "line 4");
    EXPECT_FALSE(ctx->windows().find("frmWait")->isVisible());
}

TEST_F(BasicConfigWindow, WriteAllWritesInItsOrderUploadsAndColoursTheReadBack) {
    open();
    sim.clearLog();
    type("txtDamping", "5");
    type("txtTag", "line 4");
    type("txtMessage", "new message");
    press("cmdSend1");
    // The protection command 149 goes before damping, tag and message. That order matters when
    // protection is being switched on, as the writes after it are then refused.
    Log expected{"133", "150 3:525", "149", "34", "18", "17"};
    expected.insert(expected.end(), kUpload.begin(), kUpload.end());
    EXPECT_EQ(requestLog(), expected);
    EXPECT_FLOAT_EQ(sim.state().output.damping, 5.0f);
    EXPECT_EQ(sim.state().tag, "LINE 4  ");
    EXPECT_EQ(text("txtDamping"), "5");  // the upload's form
    // White means that the value read back equals the value sent. Each of these fields is compared
    // after the upload that follows the writes.
    for (const char* field : {"cmbAlarm", "cmbSecVarUnit", "txtDamping", "txtTag", "txtDescription", "txtPv",
                              "txtKk", "txtVv", "txtMessage"})
        EXPECT_EQ(colour(field), White) << field;
    EXPECT_EQ(colour("cmbWriteProtect"), ColorWritten);  // no read-back colour
}

TEST_F(BasicConfigWindow, ReadButtonsRefreshTheirFieldsOnly) {
    open();
    sim.state().output.alarmSelect = 1;
    sim.state().dynamic.svUnit = 33;
    sim.state().message = "READ AGAIN";
    sim.state().memory.setByte(3, 525, 50);
    // Kept before the press, to show that reading the averaging changes the list on the window but
    // not the stored image.
    const std::int16_t uploaded = ctx->image().Values.MeasCycles;
    sim.clearLog();
    press("cmdReadAlarm");
    EXPECT_EQ(requestLog(), (Log{"15", "0", "3"}));
    EXPECT_EQ(w->cmbAlarm->currentIndex(), 1);
    EXPECT_EQ(w->cmbSecVarUnit->currentText(), "°F");
    EXPECT_EQ(colour("cmbAlarm"), White);
    EXPECT_EQ(ctx->state().SVUnitText, "°F");
    press("cmdReadMessage");
    EXPECT_EQ(text("txtMessage"), "READ AGAIN" + QString(22, ' '));
    press("cmdReadPriV_Info");
    EXPECT_EQ(w->cmbAverage->currentText(), "2Hz");
    EXPECT_EQ(ctx->image().Values.MeasCycles, uploaded);  // shown, not kept
    EXPECT_EQ(colour("txtResponse"), ColorResponseIdle);
    EXPECT_FALSE(ctx->windows().find("frmWait")->isVisible());

    // The current-date button only fills the boxes.
    sim.clearLog();
    press("cmdSetDate");
    // Number texts made from the clock carry a leading blank, here before 15 and 2026. Filling the
    // boxes also gives them the busy colour, as nothing has been written yet.
    EXPECT_EQ(text("txtPv"), " 15");
    EXPECT_EQ(text("txtVv"), " 2026");
    EXPECT_EQ(colour("txtKk"), ColorBusy);
    EXPECT_TRUE(requestLog().empty());
}

TEST_F(BasicConfigWindow, WriteAllWithProtectionOnMarksTheRefusedFieldsRed) {
    open();
    // Write-all itself turns the protection on, with its third command. Alarm and averaging come
    // before it and get through; damping, tag and message come after it and are refused.
    w->cmbWriteProtect->setCurrentIndex(1);
    type("txtDamping", "5");
    type("txtTag", "new");
    type("txtMessage", "changed");
    w->cmbAlarm->setCurrentIndex(1);
    press("cmdSend1");
    EXPECT_TRUE(sim.state().writeProtected());
    EXPECT_EQ(sim.state().output.alarmSelect, 1);  // written before the protection
    Log writes;
    for (const std::string& r : requestLog())
        if (r == "133" || r == "150 3:525" || r == "149" || r == "34" || r == "18" || r == "17")
            writes.push_back(r);
    // The first three writes succeed at once. Each refused one is tried three times, and write-all
    // goes on to the next, unlike on a lost link.
    EXPECT_EQ(writes, (Log{"133", "150 3:525", "149", "34", "34", "34", "18", "18", "18", "17", "17", "17"}));
    EXPECT_FLOAT_EQ(sim.state().output.damping, 2.45f);
    // Red marks a difference between what was sent and what was read back: 5 was sent, and 2.45 is
    // still in the transmitter.
    EXPECT_EQ(colour("txtDamping"), ColorError);
    EXPECT_EQ(colour("txtTag"), ColorError);
    EXPECT_EQ(colour("txtMessage"), ColorError);
    // What the transmitter kept equals what was sent: the date and the descriptor.
    EXPECT_EQ(colour("txtDescription"), White);
    EXPECT_EQ(colour("txtPv"), White);
    EXPECT_EQ(colour("cmbAlarm"), White);
    EXPECT_EQ(text("txtResponse"), "Settings read from the transmitter");  // the built-in English
    EXPECT_FALSE(ctx->windows().find("frmWait")->isVisible());
}

TEST_F(BasicConfigWindow, AnotherMakersTransmitterGetsNeither133Nor149) {
    sim.useProfile(sim::Profile::otherMaker(17));
    // The link must address the transmitter anew after the profile change, before the window opens
    // and reads from it.
    addressTheTransmitter();
    open();
    w->cmbAlarm->setCurrentIndex(1);
    press("cmdWriteAlarm_SecVar");
    press("cmdSend1");
    EXPECT_FALSE(sent("133"));
    EXPECT_FALSE(sent("149"));
    // The message is still written, so just the two commands 133 and 149 are held back and
    // write-all runs on to its end.
    EXPECT_TRUE(sent("17"));
    // The alarm was not sent: its field keeps the upload's colour.
    EXPECT_EQ(colour("cmbAlarm"), ColorBusy);
}

}  // namespace
