// The digital input window: its list levels and position tables, and the window against the
// simulated transmitter, driven through its controls as a user does.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <set>

#include "io/DigitalInputTransfer.h"
#include "io/IOWindowTest.h"
#include "io/frmDigInput.h"
#include "io/frmIOsetting.h"
#include "link/Command204.h"
#include "link/LanguageTable.h"
#include "link/clsComm.h"
#include "program/ConfigImage.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiFieldColours.h"

namespace {

// ---- Tables ---------------------------------------------------------------------------------

TEST(DigitalInputTables, ListLevelByFirmwareAndSecondLoopSource) {
    struct Case {
        std::int32_t firmware;
        std::int16_t signal2;
        int level;
    };
    // The dates stand on both sides of each boundary: 20161116 starts level 1, and 20161221 starts
    // level 2, but only with second loop source 12. With source 0 the later date stays at level 1,
    // and before 20161116 source 12 makes no difference.
    for (const Case c : {Case{20161115, 12, 0}, Case{20161116, 0, 1}, Case{20161220, 12, 1},
                         Case{20161221, 12, 2}, Case{20161221, 0, 1}, Case{20100101, 12, 0}})
        EXPECT_EQ(DiListLevelOf(c.firmware, c.signal2), c.level) << c.firmware << " " << c.signal2;
}

// The numbers in these lists are indexes into kDiFunctionCodes, not function codes; the index in
// the list is the position in the combo box.
TEST(DigitalInputTables, ListsOfTheLevels) {
    EXPECT_EQ(DiLevelList(0, true), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The zeros at positions 5 and 10 are placeholders. They keep the entries after them in place,
    // so position 6 means entry 6 at each level. With the flag set, position 10 holds entry 11
    // instead.
    EXPECT_EQ(DiLevelList(1, false), (std::vector<int>{0, 1, 2, 3, 4, 0, 6, 7, 8, 9, 0}));
    EXPECT_EQ(DiLevelList(1, true).back(), 11);
    // Level 2 has a real entry 10, which moves entry 11 to position 11. The same code therefore
    // has different positions at levels 1 and 2, and a position means nothing without its level.
    EXPECT_EQ(DiLevelList(2, true), (std::vector<int>{0, 1, 2, 3, 4, 0, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(DiLoadList(false), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}));
}

// Every code a level's list offers comes back from its position; the others select position 0.
TEST(DigitalInputTables, PositionsAndCodesBothWays) {
    for (int level = 0; level <= 2; ++level) {
        std::set<int> offered;
        for (int entry : DiLevelList(level, true)) offered.insert(kDiFunctionCodes[entry]);
        // Code 11 is left out because it breaks the rule checked here: it selects position 5 even
        // at levels 1 and 2, whose lists hold a placeholder there.
        for (int code : {0, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, -9999}) {
            const int position = DiPositionOfCode(level, code);
            if (offered.count(code)) {
                // at() throws on a position past the end of the list, so a wrong position fails
                // the test instead of reading beyond the vector.
                EXPECT_EQ(kDiFunctionCodes[DiLevelList(level, true).at(std::size_t(position))], code)
                    << "level " << level << " code " << code;
                EXPECT_EQ(DiCodeOfPosition(level, position, false), code)
                    << "level " << level << " code " << code;
            } else {
                // For example 17 is entry 11, which level 0 does not offer, so it falls back to
                // position 0, as does -9999.
                EXPECT_EQ(position, 0) << "level " << level << " code " << code;
            }
        }
    }
    EXPECT_EQ(DiPositionOfCode(0, 11), 5);
    EXPECT_EQ(DiPositionOfCode(2, 17), 11);
    EXPECT_EQ(DiPositionOfCode(2, 18), 10);
    // A placeholder shown at a position stands for no function.
    EXPECT_EQ(DiCodeOfPosition(1, 5, true), 0);
    EXPECT_EQ(DiCodeOfPosition(1, 10, true), 0);
    // The flag alone does not clear the code: position 10 is a placeholder at level 1 but a real
    // entry at level 2, and there 18 comes back.
    EXPECT_EQ(DiCodeOfPosition(2, 10, true), 18);
    // The level-1 list ends at position 10, so 11 lies past it and gives code 0, as does -1, a
    // combo box without a selection.
    EXPECT_EQ(DiCodeOfPosition(1, 11, false), 0);
    EXPECT_EQ(DiCodeOfPosition(1, -1, false), 0);
}

// ---- The window -----------------------------------------------------------------------------

constexpr int kPin2 = 786;

// Outlives the program context, whose serial port refers to it.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

// The defaults are a level-1 transmitter and pin 2 with code 9 and switch 1. The window reads them
// when it loads, so a test that needs other values sets them before open(), or presses the upload
// button afterwards.
class DigitalInput : protected WithSimulator, public testkit::KalventoTest {
protected:
    DigitalInput() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        ctx->state().SelectedPin = 2;
        ctx->state().IOVariant = 1;
        transmitter(20161214, 0, 6);
        setPin(kPin2, 9, 1);
    }

    // Measuring type 28 gives level 1 its entry at position 10, where type 6 leaves a placeholder.
    // signal2 is the second loop source that level 2 depends on.
    void transmitter(std::int32_t firmware, int signal2, int measType) {
        sim.state().setFirmwareDate(firmware);
        sim.state().memory.setByte(3, 539, std::uint8_t(signal2));
        sim.state().memory.setByte(3, 524, std::uint8_t(measType));
    }
    // The address is one below the function byte: 786 puts the code at 787 and the switch at 788.
    // The remote unit's input bytes lie elsewhere and are set directly by their test.
    void setPin(int functionAddress, int code, int switchValue) {
        sim.state().memory.setByte(3, functionAddress + 1, std::uint8_t(code));
        sim.state().memory.setByte(3, functionAddress + 2, std::uint8_t(switchValue));
    }

    // The helpers below use `window` without a check, so open() has to come first in a test.
    frmDigInput* open() {
        window = ctx->windows().show<frmDigInput>();
        return window;
    }
    QStringList entries() const {
        QStringList out;
        for (int i = 0; i < window->cmbDI1->count(); ++i) out << window->cmbDI1->itemText(i);
        return out;
    }
    int position() const { return window->cmbDI1->currentIndex(); }
    void choose(int position) {
        window->cmbDI1->setCurrentIndex(position);
        // Qt emits activated() only for a user's pick, not for setCurrentIndex(), so it is emitted
        // by hand.
        emit window->cmbDI1->activated(position);
    }
    void download() {
        // Emptied first, so that writes() afterwards lists this download alone.
        sim.clearLog();
        testkit::Press(window->cmdDownload);
    }
    QStringList writes() const { return iotest::Writes(sim); }
    QString note() const { return window->LblNote->text(); }

    frmDigInput* window = nullptr;
};

TEST_F(DigitalInput, UploadShowsThePinsFunctionSwitchAndCaptions) {
    open();
    EXPECT_EQ(entries().size(), 11);  // level 1
    // Code 9 is entry 3. The list texts count up from T211, so position 3 reads T214.
    EXPECT_EQ(position(), 3);
    EXPECT_EQ(window->cmbDI1->currentText(), "T214");
    EXPECT_TRUE(window->OptionSwitchMode[1]->isChecked());
    EXPECT_EQ(window->Label1[14]->text(), "T232");
    EXPECT_EQ(window->windowTitle(), "T229");  // pin 2 of the integrated I/O
    EXPECT_EQ(window->fraPinDI->title(), "T225");
    EXPECT_EQ(note(), "T233");
    EXPECT_EQ(BackColor(*window->LblNote), FieldColour::ButtonFace);
    // Pin[] counts from zero, so index 1 is pin 2.
    EXPECT_EQ(ctx->image().Values.IOChannelConfig.Pin[1].Switch, 1);
}

TEST_F(DigitalInput, Level0OffersNineFunctionsWithCode11) {
    transmitter(20161115, 12, 28);
    setPin(kPin2, 11, 0);
    open();
    EXPECT_EQ(entries(),
              QStringList({"T211", "T212", "T213", "T214", "T215", "T216", "T217", "T218", "T219"}));
    // At level 0, code 11 is an ordinary entry at position 5, so no other list is needed to name
    // it.
    EXPECT_EQ(position(), 5);
    EXPECT_TRUE(window->OptionSwitchMode[0]->isChecked());
    EXPECT_EQ(window->Label1[14]->text(), "T231");
    download();
    EXPECT_EQ(writes(), QStringList({"w3:787=11", "w3:788=0"}));
}

// Not a consistency transmitter: positions 5 and 10 of the level-1 list are placeholders.
TEST_F(DigitalInput, PlaceholdersAtLevel1DownloadNoFunction) {
    open();
    EXPECT_EQ(entries().at(5), "T211");
    EXPECT_EQ(entries().at(10), "T211");
    // Both positions carry T211, the text of position 0, and download as code 0. The switch is
    // still written, with the value 1 it was uploaded with.
    for (int placeholder : {5, 10}) {
        choose(placeholder);
        download();
        EXPECT_EQ(writes(), QStringList({"w3:787=0", "w3:788=1"})) << placeholder;
        EXPECT_EQ(note(), "");
    }
}

// At levels 1 and 2 an uploaded 11 takes position 5 of the list the load built, which names it.
TEST_F(DigitalInput, Code11AtLevel1KeepsTheLoadList) {
    setPin(kPin2, 11, 0);
    open();
    // Twelve entries instead of the eleven of level 1. In the level's own list position 5 would
    // read T211 and go out as 0; here it reads T216 and goes out as 11.
    EXPECT_EQ(entries().size(), 12);
    EXPECT_EQ(position(), 5);
    EXPECT_EQ(window->cmbDI1->currentText(), "T216");
    download();
    EXPECT_EQ(writes(), QStringList({"w3:787=11", "w3:788=0"}));
}

TEST_F(DigitalInput, APvRecipeChoiceSetsTheRecipeControl) {
    open();
    choose(2);  // code 8
    testkit::Press(window->OptionSwitchMode[0]);
    download();
    // Code 8 adds a third write, to 3:531, after the two of the pin. Level 2's code 18 does the
    // same at 3:914.
    EXPECT_EQ(writes(), QStringList({"w3:787=8", "w3:788=0", "w3:531=64"}));
    EXPECT_EQ(sim.state().memory.byte(3, 531), 64);
}

TEST_F(DigitalInput, Level2ChoosesThePv2RecipeAtPosition10) {
    transmitter(20161221, 12, 28);
    setPin(kPin2, 17, 0);
    open();
    EXPECT_EQ(entries().size(), 12);
    EXPECT_EQ(position(), 11);
    EXPECT_EQ(window->cmbDI1->currentText(), "T1138");
    // A change in the transmitter's memory shows only after an upload. The list is the same, but
    // 18 sits one position before 17.
    setPin(kPin2, 18, 0);
    testkit::Press(window->cmdUpload);
    EXPECT_EQ(position(), 10);
    EXPECT_EQ(window->cmbDI1->currentText(), "T1149");
    download();
    EXPECT_EQ(writes(), QStringList({"w3:787=18", "w3:788=0", "w3:914=64"}));
    // The transmitter still tells the PV2 recipe in use while an input chooses it.
    sim.state().loop2.recipeByInput = 6;
    SetCmd204Selection(ctx->live().Cmd204Request);
    EXPECT_EQ(ctx->comm().haCommand(204), 0);
    EXPECT_EQ(ctx->live().Cmd204Values.Pv2ActiveRecipe, 6);
}

TEST_F(DigitalInput, RemotePin3UsesItsInputBytes) {
    ctx->state().IOVariant = 2;
    ctx->state().SelectedPin = 3;
    // The remote unit keeps a pin's input function and switch at offsets 22 and 23 of its record,
    // here 836 and 837.
    sim.state().memory.setByte(3, 814 + 22, 13);
    sim.state().memory.setByte(3, 814 + 23, 1);
    // A marker value: the upload has to fill InSwitch and leave this member, which belongs to the
    // output side, at 7.
    ctx->image().Values.IOChannelConfig.Pin[2].Switch = 7;
    sim.clearLog();
    open();
    const QStringList reads = iotest::MemoryLog(sim);
    EXPECT_EQ(reads.mid(reads.indexOf("r3:836"), 2), QStringList({"r3:836", "r3:837"}));
    EXPECT_EQ(window->cmbDI1->currentText(), "T218");
    EXPECT_EQ(ctx->image().Values.IOChannelConfig.Pin[2].InSwitch, 1);
    EXPECT_EQ(ctx->image().Values.IOChannelConfig.Pin[2].Switch, 7);
    EXPECT_EQ(window->windowTitle(), "T226");
    EXPECT_EQ(window->fraPinDI->title(), "T227");
    testkit::Press(window->OptionSwitchMode[0]);
    download();
    EXPECT_EQ(writes(), QStringList({"w3:836=13", "w3:837=0"}));
}

TEST_F(DigitalInput, AFailedReadKeepsTheFunctionAndTheNoteSaysSo) {
    open();
    setPin(kPin2, 12, 0);
    // Only the function byte is silent. The window still shows code 9 at position 3 while the
    // transmitter already holds 12, so a value taken over by mistake would show.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, kPin2 + 1));
    testkit::Press(window->cmdUpload);
    EXPECT_EQ(position(), 3);
    EXPECT_TRUE(window->OptionSwitchMode[0]->isChecked());  // the switch was read
    EXPECT_EQ(note(), "Error no. 1002");
}

TEST_F(DigitalInput, WriteProtectionShowsOneNoteAndWritesNothingMore) {
    open();
    choose(2);
    sim.state().setWriteProtected(true);
    dialogs->expectMessage("Write protect is set");
    download();
    // The refused write still appears in the log, hence one entry and not none. The recipe write
    // that code 8 brings is never reached.
    EXPECT_EQ(writes().size(), 1);
    EXPECT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages().back().title, "Note");
    EXPECT_NE(sim.state().memory.byte(3, 531), 64);
}

TEST_F(DigitalInput, AFailedWriteIsReportedAndTheOthersStillGo) {
    open();
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, kPin2 + 1));
    choose(2);  // code 8
    download();
    // The silent address is tried three times, then the transfer goes on with the switch and the
    // recipe control. The pin keeps its old code 9.
    EXPECT_EQ(writes(), QStringList({"w3:787=8", "w3:787=8", "w3:787=8", "w3:788=1", "w3:531=64"}));
    EXPECT_EQ(sim.state().memory.byte(3, kPin2 + 1), 9);
    EXPECT_EQ(note(), "Error no. 1002");
}

// ---- Configuration file ---------------------------------------------------------------------

class DigitalInputFile : public DigitalInput {
protected:
    void openFile(const QList<std::pair<QByteArray, QByteArray>>& replace) {
        const QString path = dataFolder() + "/condata/di.cfg";
        iotest::WriteConfigCopy(path, replace);
        // The answer is queued before the press, because the button asks for the file while it is
        // being handled.
        dialogs->expectOpenFile(path);
        testkit::Press(window->cmdOpenFile);
    }
};

// The list of the level is built for the file too: the name shown is the code written.
TEST_F(DigitalInputFile, ACodeOfTheFileIsShownInTheListOfTheLevel) {
    transmitter(20161214, 0, 28);
    open();
    const QString title = window->windowTitle();
    sim.clearLog();
    openFile({{"NkIO2Function=12", "NkIO2Function=17"}});
    EXPECT_EQ(position(), 10);
    EXPECT_EQ(window->cmbDI1->currentText(), "T1138");
    EXPECT_TRUE(window->OptionSwitchMode[1]->isChecked());  // the file's 22
    EXPECT_EQ(window->Label1[14]->text(),
              "When Dig.Input state = OFF (Input Pin open or connected to the +24V):");
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_TRUE(note().startsWith("T220"));
    EXPECT_TRUE(note().endsWith("di.cfg ' ."));
    EXPECT_EQ(BackColor(*window->LblNote), FieldColour::ColorBusy);
    // Opening a file only fills the window; the transmitter gets the values with the download
    // below.
    EXPECT_TRUE(writes().isEmpty());
    download();
    // The file's 22 selected the second switch option, and the download sends that option's
    // number, 1, not 22.
    EXPECT_EQ(writes(), QStringList({"w3:787=17", "w3:788=1"}));
}

// Opened while the pin-selection window shows a file: the file's input in the list of the level.
TEST_F(DigitalInputFile, LoadedInFileModeShowsTheFilesInput) {
    transmitter(20161214, 0, 28);
    // The pin window has to show its file before the input window loads, since the load looks at
    // that to choose between file and transmitter.
    auto* pins = ctx->windows().show<frmIOsetting>();
    const QString path = dataFolder() + "/condata/pins.cfg";
    iotest::WriteConfigCopy(path, {{"NkIO2Function=12", "NkIO2Function=17"}});
    dialogs->expectOpenFile(path);
    testkit::Press(pins->cmdOpenFile);
    ASSERT_TRUE(frmIOsetting::IOSettingsFromFile(*ctx));
    sim.clearLog();
    open();
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(entries().size(), 11);  // level 1, not the load list
    EXPECT_EQ(position(), 10);
    EXPECT_EQ(window->cmbDI1->currentText(), "T1138");
    EXPECT_TRUE(window->OptionSwitchMode[1]->isChecked());
    EXPECT_EQ(window->windowTitle(), "T199");
    EXPECT_EQ(note(), "T220" + path + " ' .");
    EXPECT_EQ(BackColor(*window->LblNote), FieldColour::ColorBusy);
    download();
    EXPECT_EQ(writes(), QStringList({"w3:787=17", "w3:788=1"}));
}

TEST_F(DigitalInputFile, TheRemoteUnitShowsTheInputMembers) {
    ctx->state().IOVariant = 2;
    open();
    // For variant 2 the window takes the In members of the file; the plain NkIO2Function is left
    // at its 12 here and must not show. Switch 0 gives the caption for a grounded input.
    openFile({{"NkIO2InFunction=42", "NkIO2InFunction=13"}, {"NkIO2InSwitch=52", "NkIO2InSwitch=0"}});
    EXPECT_EQ(window->cmbDI1->currentText(), "T218");
    EXPECT_TRUE(window->OptionSwitchMode[0]->isChecked());
    EXPECT_EQ(window->Label1[14]->text(), "When Dig.Input state = ON (Input Pin connected to the GND):");
}

}  // namespace
