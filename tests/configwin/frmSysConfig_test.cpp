// The system settings window as a user works it, against the simulated transmitter: the single
// reads and writes, read-all and write-all, the clock, the download of a configuration file and
// the save of the transmitter's configuration into one.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <algorithm>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "configwin/frmSysConfig.h"
#include "image/QStringPrinter.h"
#include "link/LanguageTable.h"
#include "link/SimLinkFixture.h"
#include "program/ConfigImage.h"
#include "support/UserInput.h"
#include "ui/UiFieldColours.h"
#include "ui/frmWait.h"

namespace {

using namespace FieldColour;
using Log = std::vector<std::string>;

// The requests of a full read in order, as the simulator logs them: a command number, followed for
// memory commands by the bank and address. The clock read, 202, must stay last, because the test
// for older firmware drops the final entry to get its expected log.
const Log kReadAll = {"151 3:370", "0", "0", "151 3:241", "139", "151 3:526", "202"};

// Base of all the window tests. It prepares the simulated transmitter before the window exists,
// because opening the window already reads from it, and it finds the controls by object name.
class SystemSettingsWindow : public linktest::SimLink {
protected:
    // The defaults that the tests start from: firmware new enough for the clock to be read,
    // integrated I/O, write protection off and an LED current of 50, which is one of the list's
    // levels. The selection code begins with NK, and that makes the window offer the level list.
    SystemSettingsWindow() {
        ctx->memoryValues().FirmwareDate = 20161214;
        ctx->state().IOVariant = 1;
        sim.state().memory.setByte(3, 370, 2);
        sim.state().memory.setByte(3, 241, 0);
        sim.state().memory.setF32(3, 526, 50.0f);
        sim.state().selectionCode = "NKMNS211H0T137TA12345678";
    }
    // The log is cleared first, so that after open() it holds just the requests of the opening
    // itself. Changes to the simulator that the opening should see must be made before this call.
    frmSysConfig* open() {
        sim.clearLog();
        return w = ctx->windows().show<frmSysConfig>();
    }
    Log requestLog() const { return sim.requestLines(); }
    // A failed ASSERT leaves only this helper, not the test that called it, so the test runs on
    // without the press.
    void press(const char* name) {
        auto* b = w->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        testkit::Press(b);
    }
    // The name must belong to a line edit of the window, since the result of findChild is used
    // unchecked.
    QString text(const char* name) const { return w->findChild<QLineEdit*>(name)->text(); }
    void type(const char* name, const QString& t) { w->findChild<QLineEdit*>(name)->setText(t); }
    std::uint32_t colour(QWidget* field) const { return BackColor(*field); }
    float memoryF32(int address) const { return sim.state().memory.f32(3, address); }
    int memoryByte(int address) const { return sim.state().memory.byte(3, address); }

    // Null until open() has run, so no helper that uses a control may be called before it.
    frmSysConfig* w = nullptr;
};

// ---- reads ----------------------------------------------------------------------------------

TEST_F(SystemSettingsWindow, OpeningReadsEverySettingAndTheClock) {
    open();
    EXPECT_EQ(requestLog(), kReadAll);
    EXPECT_EQ(w->windowTitle(), "System configuration");
    EXPECT_EQ(w->cmbBurstOption->currentText(), "% range/current");
    EXPECT_EQ(w->cmbBurst->currentText(), "OFF");
    EXPECT_EQ(w->cmbPollAddress->currentText(), "0: Normal mode");
    EXPECT_EQ(w->cmbWriteProtect->currentText(), "OFF");
    // An NK transmitter at one of the five levels: the level list.
    EXPECT_TRUE(w->cmbNKLedCurrent->isVisible());
    EXPECT_FALSE(w->fraLedCurrent->isVisible());
    EXPECT_EQ(w->cmbNKLedCurrent->currentText(), "DEFAULT");
    // LedCurrentByList is -1 while the level list is in use and 0 while the typed field is, as in
    // the test with 45.
    EXPECT_EQ(w->LedCurrentByList, -1);
    EXPECT_TRUE(w->cmdWriteLedCurrent->isEnabled());
    // The simulator's clock: enabled, 2026-01-15 12:30:00; a clock read writes no enable byte.
    EXPECT_TRUE(w->Option1[0]->isChecked());
    EXPECT_EQ(text("txtYear"), "2026");
    EXPECT_EQ(text("txtMonth"), "01");
    EXPECT_EQ(text("txtHour"), "12");
    EXPECT_EQ(text("txtSec"), "00");
    EXPECT_EQ(text("txtResponse"), "");
    // find() must still return the wait window here: it is hidden after the reading, not removed.
    EXPECT_FALSE(ctx->windows().find<frmWait>()->isVisible());
    for (QPushButton* b : {w->cmdInfo, w->cmdReadAll, w->cmdOpenFile, w->cmdSetDate})
        EXPECT_TRUE(b->isEnabled());

    // Firmware up to 20090819 has no clock to ask; its buttons still read it.
    ctx->memoryValues().FirmwareDate = 20090819;
    sim.clearLog();
    press("cmdReadAll");
    // The expected log is kReadAll without its last entry, the clock read.
    EXPECT_EQ(requestLog(), Log(kReadAll.begin(), kReadAll.end() - 1));
    press("cmdReadTrTime");
    EXPECT_EQ(requestLog().back(), "202");
}

TEST_F(SystemSettingsWindow, AWriteProtectCodeWithoutEntryShowsTheQuestionMarkOnYellow) {
    // Code 3 is neither OFF nor ON, so the list shows its "?" entry.
    sim.state().memory.setByte(3, 241, 3);
    open();
    EXPECT_EQ(w->cmbWriteProtect->currentText(), "?");
    EXPECT_EQ(colour(w->cmbWriteProtect), ColorBusy);
    EXPECT_EQ(text("txtResponse").isEmpty(), true);
    // "?" is no code the transmitter takes: nothing is sent.
    sim.clearLog();
    // The choice is checked before anything goes out, so the log stays empty and the hint appears
    // in the response box.
    press("cmdWriteProtect");
    EXPECT_TRUE(requestLog().empty());
    EXPECT_EQ(text("txtResponse"), "Select OFF or ON");
    w->cmbWriteProtect->setCurrentIndex(1);
    press("cmdWriteProtect");
    // The refused press above sent nothing, so the log since the clearing holds just this one
    // command.
    EXPECT_EQ(requestLog(), Log{"149"});
    EXPECT_TRUE(sim.state().writeProtected());
    EXPECT_EQ(colour(w->cmbWriteProtect), White);
    EXPECT_EQ(text("txtResponse"), "OK");
}

// ---- the LED current ---------------------------------------------------------------------------

TEST_F(SystemSettingsWindow, AnNkTransmitterBetweenTheLevelsShowsAndWritesTheField) {
    // 45 matches none of the list's levels, among them 30, 50 and 60, so the window changes to the
    // typed field.
    sim.state().memory.setF32(3, 526, 45.0f);
    open();
    EXPECT_TRUE(w->fraLedCurrent->isVisible());
    EXPECT_EQ(text("txtLedCurrent"), "45");
    EXPECT_EQ(w->LedCurrentByList, 0);
    EXPECT_EQ(colour(w->cmbNKLedCurrent), ColorBusy);  // the list beneath stays yellow
    // The memory is zeroed after the reading, so that finding 45 there later proves that the write
    // put it there.
    sim.state().memory.setF32(3, 526, 0.0f);
    sim.clearLog();
    press("cmdWriteLedCurrent");
    EXPECT_EQ(requestLog(), Log{"150 3:526"});
    EXPECT_EQ(memoryF32(526), 45.0f);
    EXPECT_EQ(text("txtResponse"), "OK");
    EXPECT_EQ(colour(w->txtResponse), 0x00FFFF80u);

    // The level list writes its level.
    sim.state().memory.setF32(3, 526, 60.0f);
    // 60 is the level HIGH, so reading it brings the list back into use after the field, and the
    // next write takes its value from the list.
    press("cmdReadLedCurrent");
    EXPECT_EQ(w->cmbNKLedCurrent->currentText(), "HIGH");
    // The first entry is the level of 30.
    w->cmbNKLedCurrent->setCurrentIndex(0);
    press("cmdWriteLedCurrent");
    EXPECT_EQ(memoryF32(526), 30.0f);
}

TEST_F(SystemSettingsWindow, TheTypedLedCurrentIsWrittenOnlyFromOneTo101) {
    sim.state().memory.setF32(3, 526, 45.0f);
    open();
    // `shown` is what the field must hold after the press: a number out of range stays as typed,
    // while text that is no number is replaced by "?".
    struct Case {
        const char* typed;
        bool written;
        const char* shown;
    };
    for (const Case c : {Case{"101", true, "101"}, Case{"101.5", false, "101.5"}, Case{"0", false, "0"},
                         Case{"0.4", false, "0.4"}, Case{"abc", false, "?"}}) {
        // No row writes 7, so the 101 found after the first row must come from its own write.
        sim.state().memory.setF32(3, 526, 7.0f);
        type("txtLedCurrent", c.typed);
        sim.clearLog();
        press("cmdWriteLedCurrent");
        EXPECT_EQ(!requestLog().empty(), c.written) << c.typed;
        EXPECT_EQ(text("txtLedCurrent"), c.shown);
        if (c.written) {
            EXPECT_EQ(memoryF32(526), 101.0f);
        }
        // The row "abc" is left out here, because the range message and the yellow field are
        // expected only for numbers.
        if (!c.written && QString(c.shown) != "?") {
            EXPECT_EQ(text("txtResponse"), "Led current value out of range!") << c.typed;
            EXPECT_EQ(colour(w->txtLedCurrent), ColorBusy);
        }
    }
}

TEST_F(SystemSettingsWindow, AnotherFamilyShowsTheFieldAndOnlyWriteAllWritesIt) {
    // The code does not begin with NK, so the window shows the field although 50 is one of the
    // levels, and its single write button is disabled.
    sim.state().selectionCode = "NQ2-T1A2B3C4D5E6F7G8H9";
    open();
    EXPECT_TRUE(w->fraLedCurrent->isVisible());
    EXPECT_FALSE(w->cmbNKLedCurrent->isVisible());
    EXPECT_FALSE(w->cmdWriteLedCurrent->isEnabled());
    // The transmitter holds 50 from the fixture, so a 55 in its memory can only come from this
    // field. The LED write is also the last request of write-all.
    type("txtLedCurrent", "55");
    sim.clearLog();
    press("cmdWriteAll");
    EXPECT_EQ(requestLog().back(), "150 3:526");
    EXPECT_EQ(memoryF32(526), 55.0f);
}

TEST_F(SystemSettingsWindow, AWriteProtectedTransmitterShowsTheNoteOnceForTheLed) {
    open();
    // Protection is set after the opening, so the reads have worked and the window has a valid
    // level to write.
    sim.state().setWriteProtected(true);
    dialogs->expectMessage("No access to transmitter. Write protect is set: 'ON' ");
    sim.clearLog();
    press("cmdWriteLedCurrent");
    // One request is enough: the write-protect result ends the tries, so neither the request nor
    // the note is repeated.
    EXPECT_EQ(requestLog(), Log{"150 3:526"});
    EXPECT_EQ(ctx->state().MsgAnswer.trimmed(), "1");
}

// Write-all on a transmitter gone silent stops at the lost link, three silent exchanges of
// three attempts in, and says so and what it did not write.
TEST_F(SystemSettingsWindow, WriteAllStopsAtALostLinkAndSaysSo) {
    open();
    // The fault comes after open(), so the window opens normally and the silence begins with the
    // first request of write-all.
    sim.inject(sim::Fault::silent());
    sim.clearLog();
    press("cmdWriteAll");
    EXPECT_EQ(requestLog().size(), 9u);
    EXPECT_EQ(
        text("txtResponse"),
        "The transmitter stopped answering: the link was lost. Not written: the burst variable and every "
        "write after it.");
    EXPECT_EQ(colour(w->txtResponse), ColorBusy);
}

// ---- burst and polling address ---------------------------------------------------------------

TEST_F(SystemSettingsWindow, BurstAndPollingWritesSendOnlyWhatTheTransmitterTakes) {
    open();
    // "OFF" has no burst command.
    w->cmbBurstOption->setCurrentIndex(3);
    sim.clearLog();
    press("cmdWriteBurstMode");
    EXPECT_TRUE(requestLog().empty());
    EXPECT_EQ(colour(w->cmbBurstOption), ColorBusy);
    w->cmbBurstOption->setCurrentIndex(0);
    press("cmdWriteBurstMode");
    EXPECT_EQ(requestLog(), Log{"108"});
    // Entry 0 of the list stands for burst command 1, so the list index is not the command number.
    EXPECT_EQ(sim.state().burstCommand, 1);
    EXPECT_EQ(colour(w->cmbBurstOption), White);

    // Address 15 is a HART polling address.
    w->cmbPollAddress->setCurrentIndex(15);
    sim.clearLog();
    press("cmdWritePollAddress");
    EXPECT_EQ(requestLog(), Log{"6"});
    EXPECT_EQ(sim.state().pollingAddress, 15);
    EXPECT_EQ(colour(w->cmbPollAddress), White);
    // The entry after address 15 is no address. The request count below stays at one, the write of
    // address 15, so this press sent nothing.
    w->cmbPollAddress->setCurrentIndex(16);
    press("cmdWritePollAddress");
    EXPECT_EQ(text("txtResponse"), "Select Polling address 0... 15");
    EXPECT_EQ(requestLog().size(), 1u);

    // In burst mode the multi-drop address is refused.
    ctx->live().BurstActive = 1;
    w->cmbPollAddress->setCurrentIndex(3);
    press("cmdWritePollAddress");
    EXPECT_EQ(requestLog().size(), 1u);
    // The list falls back to address 0 by itself, so it does not keep showing an address the
    // transmitter never received.
    EXPECT_EQ(w->cmbPollAddress->currentText(), "0: Normal mode");
    EXPECT_EQ(text("txtResponse"), "Burst Mode = On, MultiDrop mode blocked ");
}

// ---- the clock ---------------------------------------------------------------------------------

TEST_F(SystemSettingsWindow, SettingTheDateIn2040SendsTheYearInTwoBytesAndReadsItBack) {
    open();
    const QDateTime now = clock->wallClock();
    // The test clock moves by the distance from its present time to 2040-07-09 08:05:03, which
    // makes that the time the button sends.
    clock->advance(now.msecsTo(QDateTime(QDate(2040, 7, 9), QTime(8, 5, 3))));
    sim.clearLog();
    press("cmdSetDate");
    // The write, 203, is followed by a read, 202, so the boxes show what the transmitter holds and
    // not what was sent.
    EXPECT_EQ(requestLog(), (Log{"203", "202"}));
    // The enable byte comes first, then the year with its low byte first: 0x07F8 is 2040. Month,
    // day, hour, minute and second follow, one byte each.
    const std::array<std::uint8_t, 8> sent{1, 0xF8, 0x07, 7, 9, 8, 5, 3};
    EXPECT_EQ(sim.state().rtc, sent);
    EXPECT_EQ(text("txtYear"), "2040");
    EXPECT_EQ(text("txtDay"), "09");
    EXPECT_EQ(text("txtResponse"), "");

    // The user's choice writes the enable byte.
    testkit::Press(w->Option1[1]);
    EXPECT_EQ(requestLog().back(), "150 3:532");
    EXPECT_EQ(memoryByte(532), 0);
}

// Each word of the clock's heading (" year     mm  dd       hh    mi   ss") stands over its own
// box, with the window's font: none over a neighbour's, none where no box is.
TEST_F(SystemSettingsWindow, EachWordOfTheClockHeadingStandsOverItsBox) {
    // The positions depend on the real heading text, so the shipped language file is used. It has
    // to be loaded before open(), so that the window is built with its texts.
    QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    writeProgramFile("Nk-Gb.txt", shipped.readAll());
    ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    open();
    const QLabel& heading = *w->lblCap[0];
    // The loop below pairs the words with the boxes by position, so the six words must be present
    // in this order.
    ASSERT_EQ(heading.text().simplified(), "year mm dd hh mi ss");
    const QLineEdit* boxes[] = {w->txtYear, w->txtMonth, w->txtDay, w->txtHour, w->txtMin, w->txtSec};
    const QFontMetrics metrics(heading.font());
    const QString text = heading.text();
    std::size_t word = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only the first letter of a word passes: blanks are skipped, and so is any character that
        // does not follow a blank.
        if (text[i] == u' ' || (i > 0 && text[i - 1] != u' ')) continue;
        // The word starts where the text before it ends. Both edges are converted to the window's
        // coordinates, because the label and the boxes may have different parents.
        const int left = heading.mapTo(w, QPoint(metrics.horizontalAdvance(text.left(i)), 0)).x();
        // One pixel is taken off because QRect::right() also names the last pixel inside the box,
        // so the comparison below works with inclusive edges on both sides.
        const int right = left + metrics.horizontalAdvance(text.mid(i).section(u' ', 0, 0)) - 1;
        for (std::size_t b = 0; b < std::size(boxes); ++b) {
            const QRect box(boxes[b]->mapTo(w, QPoint(0, 0)), boxes[b]->size());
            const bool over = box.left() <= right && left <= box.right();
            // Each word is compared with all six boxes: it must overlap the one with its own
            // number and none of the others.
            EXPECT_EQ(over, b == word) << "word " << word << " and box " << b;
        }
        ++word;
    }
    EXPECT_EQ(word, std::size(boxes));
}

// ---- configuration file download ----------------------------------------------------------

class ConfigDownloadWindow : public SystemSettingsWindow {
protected:
    // Gives each test its own copy of the configuration file and fills the transmitter's four
    // recipe records, 192 bytes each from 3:944, with 0xEE. A byte that still reads 0xEE
    // afterwards was not written by the download.
    ConfigDownloadWindow() {
        path = dataFolder() + "/variant0.cfg";
        QDir().mkpath(dataFolder());
        QFile::copy(QString(TEST_FIXTURES_DIR) + "/config/variant0_2points.cfg", path);
        // A copied file keeps the permissions of its source, which may be read-only, and setKey()
        // has to rewrite it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        for (int r = 1; r <= 4; ++r)
            for (int a = 0; a < 192; ++a) sim.state().memory.setByte(3, 944 + 192 * (r - 1) + a, 0xEE);
    }
    // The fixture with the line of `key` given `value`, or without the line when there is none.
    void setKey(const QString& key, std::optional<QString> value) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QString text = QString::fromLatin1(f.readAll());
        f.close();
        // The pattern takes the whole line with its CR LF, so removing a key leaves no empty line.
        // Anchoring at the line start and ending the key at "=" keeps it from matching a longer
        // key, as NkIO2Type would in a line with text before it.
        const QRegularExpression line("^" + QRegularExpression::escape(key) + "=[^\\r]*\\r\\n",
                                      QRegularExpression::MultilineOption);
        // The key must still be in the file, so one that was removed cannot be set again.
        ASSERT_TRUE(text.contains(line)) << key.toStdString();
        text.replace(line, value ? key + "=" + *value + "\r\n" : QString());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toLatin1());
    }
    // Opens the file and answers the type check; `after` is a box expected after it.
    void download(platform::MsgResult answer = platform::MsgResult::Ok, const char* after = nullptr) {
        dialogs->expectOpenFile(path);
        dialogs->expectMessage("If you want to use I/O properties", answer);
        if (after) dialogs->expectMessage(after);
        sim.clearLog();
        press("cmdOpenFile");
    }
    bool sent(const std::string& line) const {
        const Log log = requestLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    QString path;
};

TEST_F(ConfigDownloadWindow, AVariantZeroFileGoesOntoAnIntegratedIOTransmitter) {
    open();
    // The download sends the burst command this window set last.
    w->cmbBurstOption->setCurrentIndex(1);
    // This sends a 108 of its own, but download() clears the log, so the 108 expected below comes
    // from the download.
    press("cmdWriteBurstMode");
    double peak = 0;
    frmWait* wait = ctx->windows().load<frmWait>();
    // The gauge is back at 0 when the download ends, so its highest value has to be caught while
    // it runs.
    QObject::connect(wait->Gauge1, &QProgressBar::valueChanged,
                     [&] { peak = std::max(peak, wait->gauge()); });
    download();

    // The plain commands come first. After the write-protect command 149 the window reads the
    // protection and the LED current back.
    Log want = {"133", "34", "18", "17", "108", "109", "6", "149", "151 3:241", "139", "151 3:526"};
    // The three pin records lie 28 bytes apart, and each is sent in four writes in this order.
    for (int pin : {758, 786, 814})
        for (int offset : {0, 22, 4, 16}) want.push_back("150 3:" + std::to_string(pin + offset));
    for (int a : {533, 534, 536, 539, 542, 546, 550}) want.push_back("150 3:" + std::to_string(a));
    for (int r = 0; r < 4; ++r) {
        const int b = 944 + 192 * r;
        // The last four offsets are the two curve points, 8 bytes each from offset 32. The point
        // count at offset 11 goes out before them.
        for (int offset : {0, 9, 10, 16, 20, 24, 28, 11, 12, 32, 36, 40, 44})
            want.push_back("150 3:" + std::to_string(b + offset));
    }
    want.push_back("150 3:531");
    EXPECT_EQ(requestLog(), want);

    // What the transmitter now holds.
    EXPECT_EQ(sim.state().tag, "LINE3   ");
    EXPECT_EQ(sim.state().descriptor.substr(0, 1), "X");
    EXPECT_EQ(sim.state().date.day, 5);
    // The year is stored as its distance from 1900, so 124 is 2024.
    EXPECT_EQ(sim.state().date.year, 124);
    EXPECT_EQ(sim.state().output.damping, 30.0f);
    EXPECT_EQ(sim.state().dynamic.svUnit, 33);
    EXPECT_EQ(sim.state().output.alarmSelect, 1);
    EXPECT_EQ(memoryByte(758), 1);
    EXPECT_EQ(memoryByte(758 + 1), 61);
    EXPECT_EQ(memoryByte(786 + 22), 92);
    EXPECT_EQ(memoryF32(814 + 4), 37.5f);
    // No request names offset 20. The value arrives within the write that starts at offset 16.
    EXPECT_EQ(sim.state().memory.i16(3, 758 + 20), 901);
    EXPECT_EQ(memoryByte(533), 6);
    EXPECT_EQ(sim.state().memory.i16(3, 536), 90);
    EXPECT_EQ(memoryByte(539), 12);
    EXPECT_EQ(memoryF32(542), 3.5f);
    EXPECT_EQ(memoryF32(550), 1.25f);
    const char* names[] = {"ALPHA   ", "BETA    ", "GAMMA   ", "DELTA   "};
    for (int r = 1; r <= 4; ++r) {
        const int b = 944 + 192 * (r - 1);
        const std::vector<std::uint8_t> name = sim.state().memory.bytes(3, b, 8);
        EXPECT_EQ(std::string(name.begin(), name.end()), names[r - 1]);
        EXPECT_EQ(memoryByte(b + 9), 241);
        EXPECT_EQ(memoryByte(b + 10), 4);
        EXPECT_EQ(memoryByte(b + 11), 2);
        EXPECT_EQ(memoryF32(b + 16), 100.0f * r);
        EXPECT_EQ(memoryF32(b + 28), 1.5f);
        EXPECT_EQ(memoryF32(b + 32), float(r));
        EXPECT_EQ(memoryF32(b + 44), 200.0f + r);
        EXPECT_EQ(memoryByte(b + 48), 0xEE);  // the third point stays as it was
    }
    EXPECT_EQ(memoryByte(531), 2);

    EXPECT_EQ(peak, 43.75);  // 35 of 80 steps
    EXPECT_FALSE(wait->isVisible());
    EXPECT_EQ(wait->gauge(), 0);
    // The transmitter now counts as the file's variant 0, where the fixture began with 1. A second
    // download in the same test would therefore get another type check.
    EXPECT_EQ(ctx->state().IOVariant, 0);
    EXPECT_EQ(ctx->state().ConfigFromFile, 1);
    EXPECT_EQ(ctx->live().UserCalibration.CalibCurvePoints, 2);
    EXPECT_EQ(ctx->image().Values.LedCurrent, 50);  // read back, not the file's 60
    EXPECT_EQ(text("txtResponse"), "Values downloaded to the connected transmitter...");
    EXPECT_EQ(colour(w->txtResponse), ButtonFace);
    EXPECT_TRUE(w->cmdOpenFile->isEnabled());
}

TEST_F(ConfigDownloadWindow, FlushingIsWrittenFromFirmware20101105) {
    open();
    // The two dates lie on either side of the limit, so the flushing values go out from 20101105
    // on and not a day earlier.
    for (const auto& [firmware, written] : {std::pair{20101104, false}, std::pair{20101105, true}}) {
        ctx->memoryValues().FirmwareDate = firmware;
        // The previous round left the file's variant here. Without the reset the type check would
        // find a match and show a text that download() does not expect.
        ctx->state().IOVariant = 1;
        download();
        EXPECT_EQ(sent("150 3:533"), written) << firmware;
        EXPECT_EQ(sent("150 3:534"), written) << firmware;
        EXPECT_EQ(sent("150 3:536"), written) << firmware;
    }
}

TEST_F(ConfigDownloadWindow, OnlyADampingUpTo30SecondsIsSent) {
    open();
    QByteArray line = "DampingValue=30";
    for (const auto& [value, written] : {std::pair{"30", true}, std::pair{"30.5", false},
                                         std::pair{"0", false}, std::pair{"-9999", false}}) {
        // The copy on disk is changed, so each round overwrites the value of the round before.
        setKey("DampingValue", value);
        ctx->state().IOVariant = 1;
        download();
        EXPECT_EQ(sent("34"), written) << value;
        // Leaving out the damping must not stop the download: command 18, which follows it, is
        // still sent.
        EXPECT_TRUE(sent("18")) << value;
    }
}

TEST_F(ConfigDownloadWindow, ACancelOrAValueThatFitsNoByteSendsNothing) {
    open();
    // Cancel in the type check.
    download(platform::MsgResult::Cancel);
    EXPECT_TRUE(requestLog().empty());
    // The waiting text was set before the question and stays after a cancel.
    EXPECT_EQ(text("txtResponse"), "Wait, downloading configuration to the transmitter...");
    EXPECT_EQ(ctx->state().IOVariant, 1);
    EXPECT_TRUE(w->cmdOpenFile->isEnabled());

    // Without NkFlushFlags: refused before anything is copied.
    setKey("NkFlushFlags", std::nullopt);
    download(platform::MsgResult::Ok, "Error number 6: Overflow (NkFlushFlags");
    EXPECT_TRUE(requestLog().empty());
    EXPECT_EQ(ctx->state().IOVariant, 1);
    EXPECT_FALSE(ctx->windows().find<frmWait>()->isVisible());
}

TEST_F(ConfigDownloadWindow, AFileWithoutARecipeSectionIsNotRead) {
    open();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    // Cuts from the heading of the fourth recipe to that of the section after the recipes, so the
    // rest of the file stays intact.
    bytes = bytes.left(bytes.indexOf("[User_Function_Data_Recipe_4]")) +
            bytes.mid(bytes.indexOf("[Addet_Data_1]"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    // download() does not fit here, because the reading fails before the type check and its box
    // would never appear.
    dialogs->expectOpenFile(path);
    dialogs->expectMessage("Error while opening data file / downloading configuration!! Error number 9");
    sim.clearLog();
    press("cmdOpenFile");
    EXPECT_TRUE(requestLog().empty());
    EXPECT_EQ(ctx->state().ConfigFromFile, 0);
}

TEST_F(ConfigDownloadWindow, AFailedWriteIsToldInsteadOfSuccess) {
    open();
    // The fault answers only the write to 3:539 with response code 7, which the window reports as
    // result 72. All other writes succeed, so the count in the text is one.
    sim.inject(sim::Fault::responseCode(7), sim::Trigger::onMemory(3, 539));
    download();
    EXPECT_TRUE(sent("150 3:531"));  // the download ran to its end
    EXPECT_TRUE(text("txtResponse").contains("1 write(s) failed, the first: memory 3:539 (result 72)"))
        << text("txtResponse").toStdString();
    EXPECT_EQ(colour(w->txtResponse), ColorBusy);
    // The one-line box shows the beginning of a text longer than itself, where the failure is told.
    EXPECT_GT(w->txtResponse->fontMetrics().horizontalAdvance(text("txtResponse")), w->txtResponse->width());
    EXPECT_EQ(w->txtResponse->cursorPosition(), 0);
}

TEST_F(ConfigDownloadWindow, ACountAbove16WritesSixteenPointsInsideTheRecord) {
    open();
    // Sixteen points of 8 bytes from offset 32 end at offset 159, so the last write starts at 156.
    // A seventeenth would start at 160, where the 0xEE must survive, and the stored count is cut
    // to 16 as well.
    setKey("CalibCurvePoints_1", "17");
    download();
    const int b = 944;
    EXPECT_TRUE(sent("150 3:" + std::to_string(b + 156)));
    EXPECT_FALSE(sent("150 3:" + std::to_string(b + 160)));
    EXPECT_EQ(memoryByte(b + 11), 16);
    EXPECT_EQ(memoryByte(b + 160), 0xEE);
}

TEST_F(ConfigDownloadWindow, APinTheFileLacksIsLeftAsTheTransmitterHasIt) {
    open();
    // One missing key is enough to leave out all four writes of the pin. The pin after it, at 814,
    // is still written, and the download reports success.
    setKey("NkIO2Type", std::nullopt);
    const std::uint8_t before = std::uint8_t(memoryByte(786 + 1));
    download();
    for (int offset : {0, 4, 16, 22}) EXPECT_FALSE(sent("150 3:" + std::to_string(786 + offset))) << offset;
    EXPECT_TRUE(sent("150 3:814"));
    EXPECT_EQ(memoryByte(786 + 1), before);
    EXPECT_EQ(text("txtResponse"), "Values downloaded to the connected transmitter...");
}

TEST_F(ConfigDownloadWindow, NothingChosenSaysSoAndDownloadsNothing) {
    open();
    // No value stands for a cancelled dialog, while the blank name further down stands for a
    // dialog closed without a file. Each has its own message.
    dialogs->expectOpenFile(std::nullopt);
    dialogs->expectMessage("Function was cancelled");
    sim.clearLog();
    press("cmdOpenFile");
    dialogs->expectOpenFile(" ");
    dialogs->expectMessage("No configuration file selected...");
    press("cmdOpenFile");
    // The log was cleared once before both presses, so this covers the two together.
    EXPECT_TRUE(requestLog().empty());
    EXPECT_EQ(ctx->state().ConfigFromFile, 0);
}

// ---- configuration upload to file -----------------------------------------------------------

TEST_F(SystemSettingsWindow, SaveReadsTheTransmitterIntoTheChosenFile) {
    open();
    ctx->state().AppPaths.ConfigDir = dataFolder() + "/condata";
    // A cancel keeps the proposed name.
    dialogs->expectSaveFile(std::nullopt);
    dialogs->expectMessage("Function was cancelled");
    press("cmdSaveAsFile");
    // The proposed name is the test clock's date, 2026-01-15, followed by a hyphen.
    EXPECT_EQ(dialogs->fileDialogs().back().fileName, "20260115-");
    EXPECT_EQ(ctx->image().ConfigFileName, "20260115-");

    // A name typed without an extension gets the filter's, so that Open lists the file.
    const QString file = dataFolder() + "/condata/20260115-line.cfg";
    dialogs->expectSaveFile(dataFolder() + "/condata/20260115-line");
    press("cmdSaveAsFile");
    EXPECT_EQ(text("txtResponse"), "Upload ready and data saved to " + file + "...");
    EXPECT_EQ(colour(w->txtResponse), White);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.contains("Tag=NK-SIM  \r\n"));
    // The saved file carries the code the simulator was given, so its contents were read from the
    // transmitter.
    EXPECT_TRUE(bytes.contains("SelectionCode=NKMNS211H0T137TA12345678\r\n"));
    EXPECT_TRUE(w->cmdSaveAsFile->isEnabled());
}

TEST_F(SystemSettingsWindow, ASilentTransmitterGivesNoSavedFile) {
    open();
    const QString file = dataFolder() + "/silent.cfg";
    // The window has opened with good values by now. They must not be saved as if they had just
    // been read.
    sim.inject(sim::Fault::silent());
    dialogs->expectSaveFile(file);
    press("cmdSaveAsFile");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(text("txtResponse").startsWith("Upload ready"));
    EXPECT_FALSE(ctx->windows().find<frmWait>()->isVisible());
}

// ---- the other buttons -------------------------------------------------------------------------

TEST_F(SystemSettingsWindow, InfoOpensTheInformationWindowAndTextsComeFromTheLanguage) {
    // This loads the language file already in the test's program folder, whose texts are a T and a
    // number, so each caption shows which entry it was given.
    ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    open();
    EXPECT_EQ(w->windowTitle(), "T638");
    EXPECT_EQ(w->cmdOpenFile->text(), "T642");
    EXPECT_EQ(w->lblCap[3]->text(), "T876");
    press("cmdInfo");
    EXPECT_NE(ctx->windows().find("frmInfo"), nullptr);
    EXPECT_EQ(text("txtResponse"), "Upload ready...");
    // A second window on the stack takes the blank texts, so the captions of the open one stay
    // untouched.
    frmSysConfig probe(*ctx);
    EXPECT_TRUE(
        platform::ApplyTextBlock(probe, frmSysConfig::TextBlock(), [](int) { return QString(); }).isEmpty());
}

}  // namespace
