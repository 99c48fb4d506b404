// The pin-selection window of the integrated I/O against the simulated transmitter, driven
// through its controls as a user does.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <map>
#include <set>

#include "TestPaths.h"
#include "io/IOWindowTest.h"
#include "io/frmIOsetting.h"
#include "link/LanguageTable.h"
#include "program/ConfigImage.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/WidgetPlaces.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/frmWait.h"

namespace {

// Start address of each pin's block in memory area 3, 28 bytes apart and indexed from 0, so pin n
// is entry n - 1. The type byte sits at the start. An upload reads each block as 4 bytes at +0, 12
// at +4 and 6 at +16; for pin 2 that is 786, 790 and 802.
constexpr int kPinBase[] = {758, 786, 814};

using iotest::EditorLoad;
using iotest::StandInEditor;

using iotest::WithSimulator;

// Fixture for the whole file. A test prepares the simulator's memory, faults and expected dialogs
// first, then calls open(), because the upload already runs while the window is being shown.
class PinSelection : protected WithSimulator, public testkit::KalventoTest {
protected:
    PinSelection() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        for (const char* name : {"frmDigInput", "frmDigOutput", "frmIout2"})
            ctx->windows().registerForm(name,
                                        [this, name] { return new StandInEditor(*ctx, name, editors); });
        // Each pin gets its own values, so data landing in the wrong pin shows up: the high limits
        // are 100.5, 201 and 301.5, the overfeed times 700, 1400 and 2100.
        for (int pin = 0; pin < 3; ++pin) {
            const int b = kPinBase[pin];
            sim.state().memory.setF32(3, b + 4, 100.5f * (pin + 1));                           // high limit
            // Offset 20 falls in the last of the three reads (+16 to +21), so a fault on that read
            // alone keeps this value from arriving.
            sim.state().memory.setI16(3, b + 20, static_cast<std::int16_t>(700 * (pin + 1)));  // overfeed
        }
    }

    // Writes straight into the simulated memory, which leaves no entry in the request log. The
    // window sees the change only at its next upload.
    void setTypes(int p1, int p2, int p3) {
        const int types[] = {p1, p2, p3};
        for (int pin = 0; pin < 3; ++pin)
            sim.state().memory.setByte(3, kPinBase[pin], static_cast<std::uint8_t>(types[pin]));
    }
    // Takes the pin number from 1, unlike the loops above that count from 0. It reads what the
    // transmitter holds, which can differ from what the lists show.
    int simType(int pin) const { return sim.state().memory.byte(3, kPinBase[pin - 1]); }

    // Sets `window`, which the helpers below dereference, so it has to run before any of them.
    frmIOsetting* open() {
        window = ctx->windows().show<frmIOsetting>();
        return window;
    }
    QComboBox* pin(int n) const { return window->findChild<QComboBox*>(QString("cmbPin%1").arg(n)); }
    // The list position is the type itself: 0 not used, 1 input, 2 output, 3 current loop. A list
    // with no selection gives -1, which is how a pin without an uploaded type appears.
    std::array<int, 3> shownTypes() const {
        return {pin(1)->currentIndex(), pin(2)->currentIndex(), pin(3)->currentIndex()};
    }
    // What the user's pick of a list entry does.
    void choose(int n, int position) {
        // Qt emits activated() only for a user's action, not for setCurrentIndex(), so the signal
        // is sent by hand. The index is set first so that the window's handler finds the new
        // position in the list.
        pin(n)->setCurrentIndex(position);
        emit pin(n)->activated(position);
    }
    void press(const char* name) { testkit::Press(window->findChild<QPushButton*>(name)); }
    bool enabled(const char* name) const { return window->findChild<QPushButton*>(name)->isEnabled(); }
    // The wiring pictures of the pins that show (those always shown left out).
    std::set<QString> pictures() const {
        std::set<QString> shown;
        // isHidden() asks about the frame's own state, whether or not its parents are on screen.
        // fraPn23_IoutExt is the one picture that stands for pins 2 and 3 together.
        for (const char* name : {"fraPin1_BI", "fraPin2_BI", "fraPin3_BI", "fraPin1_BO", "fraPin2_BO",
                                 "fraPin3_BO", "fraPn23_IoutExt", "fraPin34_IoutInt"})
            if (!window->findChild<QFrame*>(name)->isHidden()) shown.insert(name);
        return shown;
    }
    QString note() const { return window->LblNote->text(); }
    bool noteYellow() const {
        return window->LblNote->palette().color(QPalette::Window) == QColor(255, 255, 0);
    }

    // The accepted requests: "c<command>", "<area>:<address>x<bytes>" for a read, "w<area>:<address>=<byte>"
    // for a one-byte write.
    QStringList exchanges() const {
        // Requests keep their order, so comparing the list also checks the sequence. Reading 4
        // bytes at 758 in area 3 gives "3:758x4", writing type 1 there gives "w3:758=1", and
        // command 139 gives "c139".
        QStringList out;
        for (const auto& r : sim.requests()) {
            // A request that was not accepted is left out here; tests that must count refused ones
            // use sim.requestsFor() instead.
            if (!r.accepted()) continue;
            if (r.command() == 151)
                out << QString("%1:%2x%3").arg(r.area()).arg(r.address()).arg(r.length());
            else if (r.command() == 150)
                out << QString("w%1:%2=%3").arg(r.area()).arg(r.address()).arg(r.written().at(0));
            else
                out << QString("c%1").arg(r.command());
        }
        return out;
    }
    // A reference into the program's live configuration, so a test can plant a value before an
    // action and see afterwards whether it was overwritten.
    IOPinSettings& livePin(int n) { return ctx->image().Values.IOChannelConfig.Pin[std::size_t(n - 1)]; }

    // A copy of the point-separator configuration file (types 1, 2, 3), with `replace` applied.
    QString configFile(const QByteArray& from = {}, const QByteArray& to = {}) {
        QFile fixture(QString(TEST_FIXTURES_DIR) + "/config/nk_point.cfg");
        EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
        QByteArray bytes = fixture.readAll();
        // `from` must match the fixture's text exactly; when it is not found, the copy keeps the
        // original types.
        if (!from.isEmpty()) bytes.replace(from, to);
        const QString path = dataFolder() + "/condata/pins.cfg";
        QDir().mkpath(dataFolder() + "/condata");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The data reaches the disk at the latest when `out` is destroyed on return, before the
        // caller can use the path.
        out.write(bytes);
        return path;
    }

    // Null until open() has run, and no longer valid once the window is unloaded.
    frmIOsetting* window = nullptr;
    std::vector<EditorLoad> editors;
};

TEST_F(PinSelection, LoadUploadsTheTypesWithCommand139AndNineReads) {
    setTypes(2, 1, 3);
    sim.state().selectionCode = "NKMNS211N0S137TA12345678";  // a housing without the picture
    open();
    EXPECT_TRUE(window->Frame3->isHidden());
    EXPECT_EQ(shownTypes(), (std::array<int, 3>{2, 1, 3}));
    // Command 139 comes once, ahead of all reads; then the pins follow in order with three reads
    // each.
    EXPECT_EQ(exchanges(), QStringList({"c139", "3:758x4", "3:762x12", "3:774x6", "3:786x4", "3:790x12",
                                        "3:802x6", "3:814x4", "3:818x12", "3:830x6"}));
    EXPECT_EQ(pictures(), (std::set<QString>{"fraPin1_BO", "fraPin2_BI", "fraPin34_IoutInt"}));
    EXPECT_EQ(note(), "T507");
    EXPECT_FALSE(frmIOsetting::IOSettingsFromFile(*ctx));
    EXPECT_FLOAT_EQ(livePin(3).HiLimit, 301.5f);
    EXPECT_EQ(livePin(2).OverFeedTimer, 1400);
    EXPECT_TRUE(pin(1)->itemText(2) == "T498" && pin(3)->itemText(3) == "T506");
    // The progress window may be gone altogether or kept loaded, but if it is kept it must be
    // hidden with its gauge back at 0.
    const frmWait* busy = ctx->windows().find<frmWait>();
    EXPECT_TRUE(busy == nullptr || (busy->isHidden() && busy->gauge() == 0));
}

// Pin 3 leaving the loop frees pin 2 from it, also when the transmitter holds that mix.
TEST_F(PinSelection, ATransmitterWithLoopOnPin2AndInputOnPin3ShowsPin2NotUsed) {
    setTypes(1, 3, 1);
    open();
    // The upload applies the same coupling as a user's pick: 1, 3, 1 becomes 1, 0, 1, since a loop
    // on pin 2 needs pin 3 in it as well.
    EXPECT_EQ(shownTypes(), (std::array<int, 3>{1, 0, 1}));
    EXPECT_EQ(pictures(), (std::set<QString>{"fraPin1_BI", "fraPin3_BI"}));
    EXPECT_EQ(simType(2), 3);  // nothing is written before a download
    // Only write entries contain a "w", so searching the joined text covers every address.
    EXPECT_FALSE(exchanges().join(",").contains("w"));
}

// One pick and its outcome: upload the types, choose `position` in the list of `pin` (counted from
// 1), then compare all three lists, pictures and buttons. `what` becomes the test's name, so it
// may hold only letters, digits and underscores.
struct RuleCase {
    const char* what;
    std::array<int, 3> uploaded;
    int pin;
    int position;
    std::array<int, 3> shown;
    std::set<QString> pictures;
    std::array<bool, 3> setParEnabled;
};

class PinTypeRules : public PinSelection, public testing::WithParamInterface<RuleCase> {};

// All three pins are checked after a single pick, because a pick on pin 2 or 3 can change the
// other pin's type, picture or button too.
TEST_P(PinTypeRules, CoupleThePinsAndTheirPictures) {
    const RuleCase& c = GetParam();
    setTypes(c.uploaded[0], c.uploaded[1], c.uploaded[2]);
    open();
    choose(c.pin, c.position);
    EXPECT_EQ(shownTypes(), c.shown);
    EXPECT_EQ(pictures(), c.pictures);
    EXPECT_EQ(enabled("cmdSetPar1"), c.setParEnabled[0]);
    EXPECT_EQ(enabled("cmdSetPar2"), c.setParEnabled[1]);
    EXPECT_EQ(enabled("cmdSetPar3"), c.setParEnabled[2]);
}

// A loop on pin 2 pulls pin 3 along: {1, 1, 2} becomes {1, 3, 3}, and only pin 3's button stays
// enabled for that loop. Taking pin 3 out of it resets pin 2 to 0. Taking pin 2 out leaves pin 3
// at type 3, but its picture changes from fraPn23_IoutExt to fraPin34_IoutInt. A pin at type 0 has
// its button disabled.
INSTANTIATE_TEST_SUITE_P(
    IOSettings, PinTypeRules,
    testing::Values(
        RuleCase{"Pin2LoopTakesPin3",
                 {1, 1, 2},
                 2,
                 3,
                 {1, 3, 3},
                 {"fraPin1_BI", "fraPn23_IoutExt"},
                 {true, false, true}},
        RuleCase{"Pin3InputEndsTheSharedLoop",
                 {1, 3, 3},
                 3,
                 1,
                 {1, 0, 1},
                 {"fraPin1_BI", "fraPin3_BI"},
                 {true, false, true}},
        RuleCase{"Pin2NotUsedGivesPin3ItsOwnLoop",
                 {2, 3, 3},
                 2,
                 0,
                 {2, 0, 3},
                 {"fraPin1_BO", "fraPin34_IoutInt"},
                 {true, false, true}},
        RuleCase{"Pin2InputGivesPin3ItsOwnLoop",
                 {2, 3, 3},
                 2,
                 1,
                 {2, 1, 3},
                 {"fraPin1_BO", "fraPin2_BI", "fraPin34_IoutInt"},
                 {true, true, true}},
        RuleCase{
            "Pin1NotUsed", {1, 2, 2}, 1, 0, {0, 2, 2}, {"fraPin2_BO", "fraPin3_BO"}, {false, true, true}},
        RuleCase{
            "Pin3NotUsed", {1, 2, 2}, 3, 0, {1, 2, 0}, {"fraPin1_BI", "fraPin2_BO"}, {true, true, false}},
        RuleCase{"Pin3OwnLoop",
                 {1, 2, 0},
                 3,
                 3,
                 {1, 2, 3},
                 {"fraPin1_BI", "fraPin2_BO", "fraPin34_IoutInt"},
                 {true, true, true}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.what; });

TEST_F(PinSelection, DownloadWritesTheLoopOverPins2And3) {
    setTypes(1, 1, 1);
    open();
    choose(2, 3);
    // Drops the upload's requests, so the comparison below holds the download alone.
    sim.clearLog();
    press("cmdDownload");
    // Every pin is written in pin order, the unchanged pin 1 included. Pin 3 goes out as 3
    // although the user picked only pin 2.
    EXPECT_EQ(exchanges(), QStringList({"w3:758=1", "w3:786=3", "w3:814=3"}));
    EXPECT_EQ(simType(2), 3);
    EXPECT_EQ(simType(3), 3);
    EXPECT_EQ(note(), "Ok...");
}

TEST_F(PinSelection, WriteProtectionShowsOneNoteAndEndsTheDownload) {
    setTypes(1, 1, 1);
    open();
    choose(2, 3);
    // Injected after open(), so that it meets the first type write of the download.
    sim.inject(150, sim::Fault::responseCode(7));
    dialogs->expectMessage("Write protect is set");
    press("cmdDownload");
    // One request means that the refusal of pin 1's write keeps pins 2 and 3 from being tried; pin
    // 2 therefore still holds 1 below, while its list shows 3.
    EXPECT_EQ(sim.requestsFor(150), 1);
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].title, "Note");
    EXPECT_NE(note(), "Ok...");
    EXPECT_EQ(simType(2), 1);
}

TEST_F(PinSelection, AFailedTypeWriteIsShownAndTheOtherPinsAreStillWritten) {
    setTypes(1, 1, 1);
    open();
    choose(3, 2);
    // The trigger goes by address and not by command, so it would also stop the upload's read at
    // 758 if it were set before open(). Unlike write protection, a missing answer does not end the
    // download, and pin 3 still gets its new type.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 758));
    press("cmdDownload");
    EXPECT_TRUE(note().startsWith("Error no. ")) << note().toStdString();
    EXPECT_EQ(simType(1), 1);
    EXPECT_EQ(simType(3), 2);
}

// A type byte that its pin's list does not hold stops the upload at that pin.
TEST_F(PinSelection, ATypeOutsideItsListEndsTheUploadWithTheRuntimeErrorBox) {
    setTypes(1, 4, 1);
    // The box appears during open(), so the expectation has to be in place before it.
    dialogs->expectMessage("380 Invalid property value");
    open();
    EXPECT_EQ(dialogs->messages().at(0).title, "Kalvento, Runtime Error");
    EXPECT_FALSE(exchanges().join(",").contains("3:814"));
    // Pin 1 was finished before the error and keeps its type, while pins 2 and 3 stay without a
    // selection.
    EXPECT_EQ(shownTypes(), (std::array<int, 3>{1, -1, -1}));
    EXPECT_EQ(ctx->windows().find<frmWait>(), nullptr);
    EXPECT_NE(note(), "T507");
}

TEST_F(PinSelection, AFailedReadKeepsThePinAndEndsTheUploadWithItsResult) {
    setTypes(1, 2, 1);
    // A marker that differs from the transmitter's 1400: if it survives, the values of the
    // incomplete upload were not taken over.
    livePin(2).OverFeedTimer = 99;
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 802));
    open();
    EXPECT_TRUE(note().startsWith("Error no. ")) << note().toStdString();
    EXPECT_EQ(livePin(2).OverFeedTimer, 99);
    // Pin 2's type byte at 786 was read without a fault, yet its list stays empty: a pin is shown
    // only once all three of its reads have succeeded.
    EXPECT_EQ(shownTypes(), (std::array<int, 3>{1, -1, -1}));
    EXPECT_FALSE(exchanges().join(",").contains("3:814"));
}

// A pin shows the wiring picture of its type only: none before a type is known, one after an
// upload; each picture reads as pin, transmitter side, wire and system side, no text on another.
TEST_F(PinSelection, EachPinShowsOnlyThePictureOfItsTypeReadably) {
    setTypes(1, 2, 2);
    // The very first read fails, so no pin gets a type and no picture may show.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 758));
    open();
    EXPECT_TRUE(note().startsWith("Error no. ")) << note().toStdString();
    EXPECT_EQ(pictures(), std::set<QString>{});
    sim.clearFaults();
    press("cmdUpload");
    EXPECT_EQ(note(), "T507");
    EXPECT_EQ(pictures(), (std::set<QString>{"fraPin1_BI", "fraPin2_BO", "fraPin3_BO"}));

    // Forces the pending layout to be worked out now; otherwise the positions measured below could
    // be out of date.
    window->layout()->activate();
    std::vector<const QLabel*> texts;
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisibleTo(window) && l->parentWidget()->objectName().startsWith("fraPin"))
            texts.push_back(l);
    QStringList pin1;
    for (const QLabel* l : window->fraPin1_BI->findChildren<QLabel*>()) pin1 << l->text();
    // The order follows the creation of the labels, as findChildren() returns them, so it is part
    // of what is checked.
    EXPECT_EQ(pin1, (QStringList{"1.", "Dig In", "Dig Out", "+Vi   0 V"}));
    // Starting j at i + 1 compares each pair once and never a label with itself.
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(places::InWindow(*texts[i]).intersects(places::InWindow(*texts[j])))
                << texts[i]->text().toStdString() << " on " << texts[j]->text().toStdString();
}

// Every terminal of a pin reads on the pin's row: the picture's line with its number and its
// other terminals, "Pin n" with its list, and on connector 1 the automation system's terminal, in
// each state the pictures take (a loop over pins 2 and 3 spans both rows).
TEST_F(PinSelection, EveryTerminalOfAPinStandsOnItsRow) {
    // The first state gives each pin its own picture, the second lets one loop span pins 2 and 3,
    // and the third leaves pin 1 without a picture and gives pin 3 its own loop.
    const std::array<int, 3> states[] = {{1, 2, 2}, {2, 3, 3}, {0, 1, 3}};
    for (const auto& types : states) {
        setTypes(types[0], types[1], types[2]);
        open();
        window->layout()->activate();
        const auto middle = [](const QWidget& w) { return places::InWindow(w).center().y(); };
        // The rows of the shown pictures' pin numbers, by picture.
        const auto check = [&](const QFrame& picture, const std::map<QString, const QWidget*>& rows) {
            std::vector<double> pinRows;
            for (const QLabel* l : picture.findChildren<QLabel*>()) {
                const auto row = rows.find(l->text());
                if (row == rows.end()) continue;
                pinRows.push_back(middle(*l));
                EXPECT_NEAR(middle(*l), middle(*row->second), 1.0)
                    << picture.objectName().toStdString() << " " << l->text().toStdString();
            }
            // Without a pin number there is no row to compare with, and the second pass would
            // report every label. The assertion leaves only this lambda, so the remaining pictures
            // are still checked.
            ASSERT_FALSE(pinRows.empty()) << picture.objectName().toStdString();
            for (const QLabel* l : picture.findChildren<QLabel*>())
                EXPECT_TRUE(std::any_of(pinRows.begin(), pinRows.end(),
                                        [&](double y) { return std::abs(y - middle(*l)) <= 1.0; }))
                    << l->text().toStdString() << " stands on no pin's row in "
                    << picture.objectName().toStdString();
        };
        // Label2[4 + n] marks the row of pin n on this connector, which the loop over the lists
        // below relies on.
        const std::map<QString, const QWidget*> connector2 = {{"1.", window->Label2[5]},
                                                              {"2.", window->Label2[6]},
                                                              {"3.", window->Label2[7]},
                                                              {"4.", window->Label2[8]}};
        // The pattern stops at "fraP" so that it finds fraPn23_IoutExt as well as the frames that
        // begin with "fraPin".
        for (QFrame* picture : window->findChildren<QFrame*>(QRegularExpression("^fraP")))
            if (picture->isVisibleTo(window)) check(*picture, connector2);
        // The label indexes do not follow the terminal numbers here: terminal 2 belongs to
        // Label2[4] and terminal 3 to Label2[3].
        check(*window->Frame1,
              {{"1.", window->Label2[0]}, {"2.", window->Label2[4]}, {"3.", window->Label2[3]}});
        for (int n = 1; n <= 3; ++n)
            EXPECT_NEAR(middle(*pin(n)), middle(*window->Label2[std::size_t(4 + n)]), 1.0);
        // Lets the next pass load a new window and upload the types it has just set. `window` is
        // invalid until that open().
        ctx->windows().unload("frmIOsetting");
    }
}

// The pin whose button is pressed, the types in the transmitter, and the exact requests and editor
// that must follow.
struct EditorCase {
    int pin;
    std::array<int, 3> types;
    QStringList exchanges;
    const char* editor;
};

class SetParameters : public PinSelection, public testing::WithParamInterface<EditorCase> {};

TEST_P(SetParameters, ReadsThePinWritesItsTypeAndOpensItsEditor) {
    const EditorCase& c = GetParam();
    setTypes(c.types[0], c.types[1], c.types[2]);
    open();
    sim.clearLog();
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid for the whole call.
    press(QString("cmdSetPar%1").arg(c.pin).toLatin1().constData());
    EXPECT_EQ(exchanges(), c.exchanges);
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0].name, c.editor);
    EXPECT_EQ(editors[0].selectedPin, c.pin);
    EXPECT_FALSE(editors[0].fromFile);
    // The progress window must still be loaded here, as the result of find() is dereferenced, but
    // it may not be left showing.
    EXPECT_TRUE(ctx->windows().find<frmWait>()->isHidden());
}

// The type decides the editor: 1 opens frmDigInput, 2 frmDigOutput and 3 frmIout2. The pin is read
// again before its type is written back, and for the loop on pin 3 command 15 goes out ahead of
// the reads.
INSTANTIATE_TEST_SUITE_P(
    IOSettings, SetParameters,
    testing::Values(EditorCase{1, {1, 2, 3}, {"3:758x4", "3:762x12", "3:774x6", "w3:758=1"}, "frmDigInput"},
                    EditorCase{2, {1, 2, 3}, {"3:786x4", "3:790x12", "3:802x6", "w3:786=2"}, "frmDigOutput"},
                    EditorCase{
                        3, {1, 2, 3}, {"c15", "3:814x4", "3:818x12", "3:830x6", "w3:814=3"}, "frmIout2"}));

TEST_F(PinSelection, SetParametersUnderWriteProtectionOpensNoEditor) {
    setTypes(2, 0, 0);
    open();
    // The pin's reads still succeed; it is the refused type write after them that keeps the editor
    // closed.
    sim.inject(150, sim::Fault::responseCode(7));
    dialogs->expectMessage("Write protect is set");
    press("cmdSetPar1");
    EXPECT_TRUE(editors.empty());
}

TEST_F(PinSelection, AFileShowsItsTypesAndItsEditorsWithoutTheTransmitter) {
    // All types in the transmitter are 0, so the 1, 2, 3 shown later can only come from the file.
    setTypes(0, 0, 0);
    open();
    const QString path = configFile();
    dialogs->expectOpenFile(path);
    sim.clearLog();
    press("cmdOpenFile");
    EXPECT_EQ(shownTypes(), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(note(), "T508" + path + " ' .");
    EXPECT_TRUE(noteYellow());
    EXPECT_TRUE(frmIOsetting::IOSettingsFromFile(*ctx));
    EXPECT_EQ(ctx->state().ConfigFromFile, 1);
    EXPECT_EQ(ctx->state().AppPaths.ConfigDir, dataFolder() + "/condata");
    EXPECT_EQ(dialogs->fileDialogs().at(0).filter, "Open Configuration file: (*.cfg)");

    // The file's type holds for the editor even after the list was changed.
    choose(3, 2);
    // A marker in a field that must keep its value: pressing the button puts the file's type 3
    // into the live pin but leaves InFunction at 77.
    livePin(3).InFunction = 77;
    press("cmdSetPar3");
    ASSERT_EQ(editors.size(), 1u);
    EXPECT_EQ(editors[0].name, "frmIout2");
    EXPECT_EQ(editors[0].selectedPin, 3);
    EXPECT_TRUE(editors[0].fromFile);
    EXPECT_FLOAT_EQ(livePin(3).HiLimit, 301.5f);
    EXPECT_EQ(livePin(3).Type, 3);
    EXPECT_EQ(livePin(3).InFunction, 77);
    // Covers everything since clearLog(): opening the file, changing a list and opening an editor
    // all pass without a request.
    EXPECT_TRUE(sim.requests().empty());

    // A download writes the types shown and keeps the file mode.
    press("cmdDownload");
    EXPECT_EQ(note(), "Ok...");
    EXPECT_TRUE(noteYellow());
    // The download follows the list, which shows 2, and not the file's 3 that the editor went by.
    EXPECT_EQ(simType(3), 2);
}

TEST_F(PinSelection, ACancelledFileDialogOnlySetsConfigFromFile) {
    setTypes(1, 2, 0);
    open();
    dialogs->expectOpenFile(std::nullopt);
    press("cmdOpenFile");
    // ConfigFromFile is set even though no file was chosen, so it does not tell whether the window
    // shows a file; IOSettingsFromFile() does.
    EXPECT_EQ(ctx->state().ConfigFromFile, 1);
    EXPECT_EQ(shownTypes(), (std::array<int, 3>{1, 2, 0}));
    EXPECT_EQ(note(), "T507");
    EXPECT_FALSE(frmIOsetting::IOSettingsFromFile(*ctx));
}

// Pin 1 offers no second loop: the file is refused before any list changes.
TEST_F(PinSelection, AFileWithATypeOutsideItsListChangesNothing) {
    setTypes(2, 0, 1);
    open();
    dialogs->expectOpenFile(configFile("NkIO1Type=1", "NkIO1Type=3"));
    press("cmdOpenFile");
    EXPECT_EQ(shownTypes(), (std::array<int, 3>{2, 0, 1}));
    EXPECT_EQ(note(), "T507");
    EXPECT_FALSE(frmIOsetting::IOSettingsFromFile(*ctx));
    // The file gives every pin a type other than 0, so a 0 here shows that its types were not
    // stored, not even the valid ones.
    EXPECT_EQ(ctx->image().CfgFileValues.Pin[1].Type, 0);
}

// A chosen file that cannot be read at all (here a FIFO, which would hold the window for ever)
// is named with why; the window stays as it was.
TEST_F(PinSelection, AFileThatCannotBeReadIsToldAndChangesNothing) {
    setTypes(2, 0, 1);
    open();
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.cfg");
    // An assertion, because the rest of the test means nothing without the pipe. It is removed
    // together with the temporary folder.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    dialogs->expectOpenFile(fifo).expectMessage("'" + fifo + "' is a named pipe (FIFO).");
    press("cmdOpenFile");
    EXPECT_EQ(shownTypes(), (std::array<int, 3>{2, 0, 1}));
    EXPECT_EQ(note(), "T507");
    EXPECT_FALSE(frmIOsetting::IOSettingsFromFile(*ctx));
}

TEST_F(PinSelection, AskingForTheFileModeDoesNotLoadTheWindow) {
    // The question needs only the context and is asked without open(), so it must give an answer
    // while no window exists.
    EXPECT_FALSE(frmIOsetting::IOSettingsFromFile(*ctx));
    EXPECT_FALSE(ctx->windows().isLoaded("frmIOsetting"));
}

// The user kept the recorder running: nothing is read, no type is chosen, and the buttons of
// pins without a type do nothing; a download writes no pin without a type.
TEST_F(PinSelection, WithTheUploadRefusedNoPinHasATypeToSetOrWrite) {
    // Must be set before open(), since the upload asks about the running recorder, and the answer
    // No ends it before the first request.
    ctx->state().RunningWindows.RecorderRunning = -1;
    dialogs->expectMessage("", platform::MsgResult::No);
    open();
    EXPECT_EQ(shownTypes(), (std::array<int, 3>{-1, -1, -1}));
    EXPECT_EQ(note(), "");
    EXPECT_TRUE(sim.requests().empty());
    press("cmdSetPar1");
    EXPECT_TRUE(editors.empty());

    // With the recorder no longer marked as running, the missing types are what holds the writes
    // back.
    ctx->state().RunningWindows.RecorderRunning = 0;
    press("cmdDownload");
    EXPECT_EQ(sim.requestsFor(150), 0);
}

}  // namespace
