// The recipe window's frame against the simulated transmitter: what its load reads and shows
// for each loop, the display-mode gate, offline mode, the number boxes' paste guard, opening a
// configuration file and closing.

#include <gmock/gmock.h>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QTest>

#include "TestPaths.h"
#include "link/LanguageTable.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "recipe/frmUserfunc.h"
#include "shell/StartFixture.h"
#include "shell/frmAlku.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"

namespace {

// Holds the simulator in a base class of its own. Bases are built in the order listed and
// destroyed in reverse, so with this one first the simulator exists before the KalventoTest base
// and outlives it.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

class RecipeWindow : protected WithSimulator, public testkit::KalventoTest {
protected:
    // Connects the simulator and loads the language before any window opens. EXPECT is used
    // because a fatal ASSERT returns from the function, which a constructor does not allow.
    RecipeWindow() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        ctx->state().DecimalMode = "piste";
    }

    // The loop must be set before the window is shown, because the load picks its reads and its
    // recipe list from it. A test that opens the window again unloads it first, so that the load
    // runs afresh, and takes the new pointer from here.
    frmUserfunc* open(int loop) {
        ctx->state().SelectedLoop = std::int16_t(loop);
        window = ctx->windows().show<frmUserfunc>();
        return window;
    }
    // The display mode entry is a submenu, so its enabled state is read from the action that
    // represents it in the parent menu.
    bool displayModeEnabled() const { return window->mnuDisplayMode2->menuAction()->isEnabled(); }
    QStringList entries(const QComboBox& list) const {
        QStringList out;
        for (int i = 0; i < list.count(); ++i) out << list.itemText(i);
        return out;
    }
    // Types Ctrl+V into `box` with `clipboard` on the clipboard.
    void paste(QLineEdit* box, const QString& clipboard) {
        QApplication::clipboard()->setText(clipboard);
        box->setFocus();
        testkit::KeyClick(box, Qt::Key_V, Qt::ControlModifier);
    }

    frmUserfunc* window = nullptr;
};

TEST_F(RecipeWindow, WithoutALoopNoRecipeIsReadAndTheCaptionStays) {
    sim.state().memory.setByte(3, 539, 12);
    // Clearing the log here leaves only the requests of the load itself in the exact list compared
    // below.
    sim.clearLog();
    open(0);
    // Neither 12:182 nor 3:914, the bytes the loop tests set for the active recipe, appears in the
    // list. With loop 1 the third request would be 12:182.
    EXPECT_EQ(sim.requestLines(),
              (std::vector<std::string>{"151 12:0", "151 3:524", "151 12:0", "151 3:539", "151 3:730"}));
    EXPECT_EQ(window->windowTitle(), "Recipe calibration window");
    QStringList pv;
    for (int n = 847; n <= 856; ++n) pv << QString("T%1").arg(n);
    EXPECT_EQ(entries(*window->cmbRecipeControl), pv);
    EXPECT_EQ(window->cmbRecipeControl->currentIndex(), -1);
    EXPECT_TRUE(window->isVisible());
}

// The selected entry is the active recipe plus 5: recipe 3 gives entry 8 and recipe 1 gives entry
// 6. Recipes 0 and 5 match no entry for this loop, so the selection stays at -1 and the caption
// stays plain, yet ActiveRecipe still keeps the number read.
TEST_F(RecipeWindow, TheFirstLoopSelectsTheEntryThatShowsTheActiveRecipe) {
    struct Case {
        int active;
        int entry;
        QString caption;
    };
    // The caption ends in a text number followed by the recipe number: "T7933" is text 793 and
    // then recipe 3, not text 7933.
    for (const Case& c :
         {Case{3, 8, "PV1 T7933"}, Case{1, 6, "PV1 T7931"}, Case{0, -1, "Recipe calibration window"},
          Case{5, -1, "Recipe calibration window"}}) {
        sim.state().memory.setByte(12, 182, std::uint8_t(c.active));
        sim.clearLog();
        open(1);
        EXPECT_EQ(window->cmbRecipeControl->currentIndex(), c.entry) << c.active;
        EXPECT_EQ(window->windowTitle(), c.caption);
        EXPECT_EQ(window->ActiveRecipe, c.active);
        EXPECT_EQ(window->MemValueText.trimmed(), QString::number(c.active));
        // The active recipe is the third read, after 12:0 and 3:524. With at(), a log that is too
        // short throws and fails the test instead of reading past the end.
        EXPECT_EQ(sim.requestLines().at(2), "151 12:182");
        ctx->windows().unload("frmUserfunc");
    }
}

// For loop 2 the active recipe comes from 3:914. Recipe 6 swaps the ten entries for four and
// selects index 1, which is 6 minus 5.
TEST_F(RecipeWindow, TheSecondLoopShowsThePv2EntriesWhenRecipe5Or6IsActive) {
    sim.state().memory.setByte(3, 914, 6);
    open(2);
    EXPECT_EQ(entries(*window->cmbRecipeControl),
              (QStringList{"Set Recipe 5 active", "Set Recipe 6 active", "Show/edit Recipe 5 values",
                           "Show/edit Recipe 6 values"}));
    EXPECT_EQ(window->cmbRecipeControl->currentIndex(), 1);
    EXPECT_EQ(window->windowTitle(), "PV2 T7936");
    EXPECT_EQ(window->ActiveRecipe, 6);
    // The load, the recipe choice and the upload of the active recipe each read it back.
    EXPECT_EQ(sim.requestsFor(204), 4);
    ctx->windows().unload("frmUserfunc");

    // Recipe 2 is not one of the second loop's recipes, so the ten general entries and the plain
    // caption come back.
    sim.state().memory.setByte(3, 914, 2);
    open(2);
    EXPECT_EQ(window->cmbRecipeControl->count(), 10);
    EXPECT_EQ(window->windowTitle(), "Recipe calibration window");
}

// Three conditions must hold together: a firmware date later than 20161213, 12 in byte 3:539 and a
// value other than 0 in byte 3:730. Each disabled row breaks just one of them, compared with the
// enabled row 20161214, 12, 1.
TEST_F(RecipeWindow, TheDisplayModeMenuNeedsPv2FirmwareAfter20161213AndADisplay) {
    struct Case {
        int date;
        int signal2;
        int ioVariant;
        bool enabled;
    };
    sim.state().memory.setByte(3, 539, 12);
    for (const Case& c :
         {Case{20161213, 12, 1, false}, Case{20161214, 12, 1, true}, Case{20161214, 12, 2, true},
          Case{20161214, 12, 0, false}, Case{20161214, 1, 1, false}}) {
        sim.state().setFirmwareDate(c.date);
        sim.state().memory.setByte(3, 539, std::uint8_t(c.signal2));
        sim.state().memory.setByte(3, 730, std::uint8_t(c.ioVariant));
        open(1);
        EXPECT_EQ(displayModeEnabled(), c.enabled) << c.date << " " << c.signal2 << " " << c.ioVariant;
        // The flag uses -1 for true and 0 for false, so a comparison with 1 would miss the allowed
        // state.
        EXPECT_EQ(window->DisplayModeAllowed, c.enabled ? -1 : 0);
        // Locking disables the menu in every row. Unlocking must return it to what the load
        // decided, not simply enable it, or the disallowed rows would end up enabled.
        window->LockCalibControls();
        EXPECT_FALSE(displayModeEnabled());
        window->UnlockCalibControls();
        EXPECT_EQ(displayModeEnabled(), c.enabled);
        ctx->windows().unload("frmUserfunc");
    }
}

TEST_F(RecipeWindow, OpensWithItsListsAndTheWorkControlsNotYetEnabled) {
    // No active recipe reported: the window opens without an upload.
    sim.state().memory.setByte(12, 182, 0);
    open(1);
    EXPECT_EQ(window->cmbPoints->count(), 15);
    // Index 14 shows 16, so for this entry the position is two less than the number of points.
    // Code that takes the index for the count would be off by two.
    EXPECT_EQ(window->cmbPoints->itemText(14), "16");
    EXPECT_EQ(entries(*window->cmbCalMode), (QStringList{"T1145", "T845", "T846"}));
    EXPECT_EQ(entries(*window->cmbLinFunc), (QStringList{"Interpolation", "Spline"}));
    EXPECT_EQ(window->cmbUnits->count(), 12);
    EXPECT_EQ(entries(*window->cmbUnits_Linear), entries(*window->cmbUnits));
    EXPECT_EQ(window->cmbDeleteSample->count(), 12);
    EXPECT_EQ(window->cmbDeleteSample->currentText(), "T1067");
    EXPECT_EQ(window->cmdTest->text(), "T1076");
    EXPECT_EQ(window->lblCap[28]->text(), "T822");
    EXPECT_EQ(window->lblCap[36]->text(), "T822");
    EXPECT_EQ(window->mnuApply->text(), "T829");
    // The element type is spelled out because the list mixes several widget classes, from which no
    // common type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{window->cmdAccept, window->cmdTest, window->cmbPoints,
                                                      window->cmbLinFunc, window->txtUserPoint})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(window->cmdClose->isEnabled());
    EXPECT_FALSE(window->mnuDownload->isEnabled());
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents,
    // while isVisible also needs every ancestor to be shown.
    EXPECT_TRUE(window->cmdWriteTr->isHidden());
    EXPECT_FALSE(window->mnuViewAndEditSamples->isVisible());
    EXPECT_TRUE(window->fra2_16->isHidden());
    EXPECT_FALSE(window->fraWithOutSample->isHidden());
    EXPECT_FALSE(window->cmdRead->isHidden());
    EXPECT_TRUE(window->mnuExit->isEnabled());
}

TEST_F(RecipeWindow, OfflineTheWindowOffersNoUploadApplyOrDownload) {
    // The simulator stays connected, so the disabled controls follow from this flag alone. It must
    // be set before the window opens. Online, cmdRead is shown instead.
    ctx->state().OfflineMode = 1;
    open(1);
    EXPECT_TRUE(window->cmdRead->isHidden());
    EXPECT_FALSE(window->cmdAccept->isEnabled());
    EXPECT_FALSE(window->mnuApply->isEnabled());
    EXPECT_FALSE(window->mnuDownload->isEnabled());
    EXPECT_FALSE(window->cmbPoints->isEnabled());
    EXPECT_FALSE(displayModeEnabled());
}

// PasteFlag is 0 after a pasted number and 255 after pasted text that is no number. The steps
// share one window, so each starts from the flag and the box contents the previous one left.
TEST_F(RecipeWindow, APastedNumberIsTakenAndPastedTextKeepsThePasteFlag) {
    open(1);
    QLineEdit* x = window->txtCons[0];
    paste(x, "1.5");
    EXPECT_EQ(x->text(), "1.5");
    EXPECT_EQ(window->PasteFlag, 0);

    // The paste replaces the earlier "1.5", and the number is written back in its short form: the
    // spaces and the trailing zero of " 2.50 " are dropped.
    paste(x, " 2.50 ");
    EXPECT_EQ(x->text(), "2.5");

    paste(x, "abc");
    EXPECT_EQ(x->text(), "abc");
    EXPECT_EQ(window->PasteFlag, 255);
    // A key in a display-value box that leaves no number there keeps the flag; the next key in
    // another box clears it.
    testkit::KeyClick(window->txtOffset[0], Qt::Key_Minus);
    EXPECT_EQ(window->PasteFlag, 255);
    testkit::KeyClick(window->txtRecipeGain, Qt::Key_1);
    EXPECT_EQ(window->PasteFlag, 0);

    paste(window->txtOffset[3], "-7.25");
    EXPECT_EQ(window->txtOffset[3]->text(), "-7.25");
    EXPECT_EQ(window->PasteFlag, 0);
}

TEST_F(RecipeWindow, TheNumberBoxesTakeDigitsSignAndTheDecimalSeparatorOfTheMode) {
    // Set before the window opens, this replaces the "piste" mode chosen in the fixture, so a
    // comma is expected where the other tests see a point.
    ctx->state().DecimalMode = "pilkku";
    open(1);
    for (QLineEdit* box :
         {window->txtCons[2], window->txtOffset[2], window->txtReference, window->txtLabValue[4]}) {
        // Traced key by key: "-" and "1" stay, "a" is dropped, "." turns into ",", "5" stays and
        // "x" is dropped, which leaves "-1,5".
        testkit::KeyClicks(box, "-1a.5x");
        EXPECT_EQ(box->text(), "-1,5") << box->objectName().toStdString();
    }
}

class RecipeWindowFiles : public RecipeWindow {
protected:
    // Puts known values in the first row, so that a test can tell a table that was kept from one
    // that was cleared. It needs an open window.
    void fillRow0() {
        window->txtCons[0]->setText("12");
        window->txtOffset[0]->setText("34");
    }
};

TEST_F(RecipeWindowFiles, ACancelledOpenKeepsTheTableAndTheMode) {
    open(1);
    fillRow0();
    // An empty optional stands for a cancelled dialog. The answer is queued before the press,
    // because the dialog comes up while the click is being handled.
    dialogs->expectOpenFile(std::nullopt);
    testkit::Press(window->cmdOpen);
    EXPECT_EQ(window->txtCons[0]->text(), "12");
    EXPECT_EQ(window->txtOffset[0]->text(), "34");
    EXPECT_EQ(ctx->state().ConfigFromFile, 0);
    EXPECT_EQ(window->txtPreUnit->text(), "FU");
}

TEST_F(RecipeWindowFiles, AnOpenedFileClearsTheTableAndIsNamedOnTheNoteLine) {
    open(1);
    fillRow0();
    const QString path = dataFolder() + "/recipe.cfg";
    QDir().mkpath(dataFolder());
    // QFile::copy does not create folders and refuses to overwrite, so the folder is made first
    // and the target must not exist yet.
    ASSERT_TRUE(QFile::copy(QString(TEST_FIXTURES_DIR) + "/config/nk_point.cfg", path));
    dialogs->expectOpenFile(path);
    testkit::Press(window->cmdOpen);
    EXPECT_EQ(ctx->state().ConfigFromFile, 1);
    EXPECT_EQ(ctx->image().ConfigFileName, path);
    EXPECT_TRUE(window->txtCons[0]->text().isEmpty());
    EXPECT_TRUE(window->txtOffset[0]->text().isEmpty());
    // The unit before the opening is "FU", as the cancelled case shows, so "-" proves that the
    // table was reset and not merely emptied of its numbers.
    EXPECT_EQ(window->txtPreUnit->text(), "-");
    EXPECT_EQ(window->txtNote->text(), "Values read from saved file:  ' " + path + " ' .");
}

TEST_F(RecipeWindowFiles, AFileThatCannotBeReadKeepsTheTableAndSaysWhy) {
    open(1);
    fillRow0();
    const QString path = dataFolder() + "/bad.cfg";
    QDir().mkpath(dataFolder());
    QFile fixture(QString(TEST_FIXTURES_DIR) + "/config/nk_point.cfg");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QFile bad(path);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Only the upper range value differs from the readable fixture, so the failure comes from that
    // text not being a number. The old row must survive, which means the table may be cleared only
    // once the file has been read.
    bad.write(fixture.readAll().replace("UpperRangeValue=100", "UpperRangeValue=abc"));
    // Closing writes out the buffered bytes, so the window reads the complete file.
    bad.close();
    dialogs->expectOpenFile(path);
    testkit::Press(window->cmdOpen);
    EXPECT_EQ(ctx->state().ConfigFromFile, 0);
    EXPECT_EQ(window->txtCons[0]->text(), "12");
    EXPECT_TRUE(window->txtNote->text().contains("Error number 13")) << window->txtNote->text().toStdString();
}

TEST_F(RecipeWindowFiles, SaveProposesTodaysDateAndWritesTheReadOut) {
    open(1);
    QDir().mkpath(dataFolder());
    const QString path = dataFolder() + "/saved.cfg";
    dialogs->expectSaveFile(path);
    testkit::Press(window->cmdSave);
    ASSERT_EQ(dialogs->fileDialogs().size(), 1u);
    // The proposed name is today's date as year, month and day with a dash after it. The literal
    // holds only while the test's clock stands on that day.
    EXPECT_EQ(dialogs->fileDialogs()[0].fileName, "20260115-");
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.startsWith("[Meas_Config_Data]\r\n"));
    // The leading line break ties the match to the start of a line, so a longer key that ends in
    // "Tag" would not pass.
    EXPECT_TRUE(bytes.contains("\r\nTag=NK-SIM"));
}

TEST_F(RecipeWindowFiles, ASaveThatLostTheLinkOrCouldNotWriteSaysSoAndKeepsTheOldFile) {
    open(1);
    QDir().mkpath(dataFolder());
    const QString path = dataFolder() + "/old.cfg";
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // With the transmitter silent, the save cannot read its values. The old contents must remain,
    // so the chosen file may not be truncated before the reading has succeeded.
    sim.inject(sim::Fault::silent());
    dialogs->expectSaveFile(path).expectMessage("did not answer");
    testkit::Press(window->cmdSave);
    sim.clearFaults();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
    old.close();

    // A folder that is a file: neither the folder nor the file can be made.
    ctx->state().AppPaths.ConfigDir = path + "/sub";
    // The order matters: the failed folder is reported first, the save dialog still opens, and
    // then the write itself fails with a second message.
    dialogs->expectMessage("Error while creating folder!")
        .expectSaveFile(path + "/sub/new.cfg")
        .expectMessage("Error while saving to disk !");
    testkit::Press(window->cmdSave);
    EXPECT_FALSE(QFile::exists(path + "/sub/new.cfg"));
}

TEST_F(RecipeWindow, CloseAndExitEndTheLoopsAndUnloadTheWindow) {
    open(1);
    // Both flags are set to -1, as if the measuring and test loops were running, to show that
    // leaving through the menu still unloads the window.
    window->Measuring = -1;
    window->TestRunning = -1;
    testkit::Choose(window->mnuExit);
    EXPECT_FALSE(ctx->windows().isLoaded("frmUserfunc"));
    open(1);
    // A newly loaded window starts with measuring off, so nothing carries over from the one closed
    // while the flag was set.
    EXPECT_EQ(window->Measuring, 0);
    testkit::Press(window->cmdClose);
    EXPECT_FALSE(ctx->windows().isLoaded("frmUserfunc"));
}

// Calibration on the start window right after a start opens the window without a current loop:
// nothing is read, the note says why without blaming the transmitter, and Close works.
class RecipeWindowFromStart : public starttest::StartFixture {};

TEST_F(RecipeWindowFromStart, CalibrationWithoutALoopSaysSoAndCloses) {
    sim.useProfile(sim::Profile::nk());
    // The transmitter does have an active recipe, so the missing loop is the only reason for
    // having nothing to show.
    sim.state().memory.setByte(12, 182, 1);
    auto* alku = ctx->windows().show<frmAlku>();
    testkit::Press(alku->cmdLe_Smart);
    ASSERT_TRUE(alku->cmdCalibration->isVisible());
    testkit::Press(alku->cmdCalibration);
    // The window is looked up, not shown, so the test fails if the calibration button did not open
    // it.
    auto* window = ctx->windows().find<frmUserfunc>();
    ASSERT_NE(window, nullptr);
    testkit::Press(window->cmdRead);
    EXPECT_EQ(window->txtNote->text(),
              "No recipe to show: no current loop is chosen; open the recipes from the configuration menu.");
    testkit::Press(window->cmdWriteRecipeName);
    EXPECT_THAT(window->txtNote->text().toStdString(), testing::HasSubstr("no current loop is chosen"));
    EXPECT_THAT(window->txtNote->text().toStdString(), testing::Not(testing::HasSubstr("reports recipe")));
    ASSERT_TRUE(window->cmdClose->isEnabled());
    testkit::Press(window->cmdClose);
    EXPECT_FALSE(ctx->windows().isLoaded("frmUserfunc"));
}

// Texts the window keeps in variables and list entries are shipped in English too, besides
// the captions the language coverage test reads from the controls.
TEST(RecipeWindowTexts, TheShippedEnglishFileHasEveryTextOfTheWindow) {
    QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    LanguageTable english;
    // The table starts empty, so a number without a record in the shipped file yields an empty
    // text and fails the check below.
    ReadLanguageRecords(english, shipped.readAll());
    std::vector<int> numbers{793, 1044, 1045, 1076, 1077, 1078, 1145};
    for (int n = 844; n <= 856; ++n) numbers.push_back(n);
    for (int n = 1055; n <= 1067; ++n) numbers.push_back(n);
    // Adds the numbers the window lists itself, so texts added to that block are covered without a
    // change here. A number that occurs twice is just checked twice.
    for (const platform::TextItem& item : frmUserfunc::TextBlock()) numbers.push_back(item.number);
    for (int n : numbers) EXPECT_FALSE(english.text(n).isEmpty()) << "text " << n;
}

}  // namespace
