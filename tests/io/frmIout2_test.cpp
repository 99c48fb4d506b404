// The second current loop window against the simulated transmitter, driven through its controls
// as a user does: the sources with their units and range rows, the temperature rule, the
// download's firmware gates, write rule and damping rule, the PV2 recipe button and the file.

#include <gtest/gtest.h>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include "io/IOWindowTest.h"
#include "io/SecondLoopTransfer.h"
#include "io/frmIOsetting.h"
#include "io/frmIout2.h"
#include "link/LanguageTable.h"
#include "program/ConfigImage.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"
#include "ui/UiFieldColours.h"

namespace {

// Sources 4 and 5 with unit code 33 count as Fahrenheit, while source 4 with code 32 and source 1
// with code 33 do not. The free functions are called directly here, so no window or simulator is
// needed.
TEST(SecondLoopRules, TemperatureAndDamping) {
    EXPECT_TRUE(Loop2Fahrenheit(4, 33));
    EXPECT_TRUE(Loop2Fahrenheit(5, 33));
    EXPECT_FALSE(Loop2Fahrenheit(4, 32));
    EXPECT_FALSE(Loop2Fahrenheit(1, 33));
    // 80 degrees becomes 80 x 1.8 + 32 = 176, and -20 becomes -4. The third argument is the
    // decimal sign of the result. A converted value gets one decimal; an unconverted positive one
    // keeps a leading blank.
    EXPECT_EQ(Loop2RangeText(80.0f, true, ','), "176,0");
    EXPECT_EQ(Loop2RangeText(-20.0f, true, '.'), "-4.0");
    EXPECT_EQ(Loop2RangeText(80.0f, false, ','), " 80");
    // The way back from the typed text: (176 - 32) / 1.8 = 80. A decimal comma and surrounding
    // blanks are accepted.
    EXPECT_FLOAT_EQ(*Loop2RangeToWrite("176", true), 80.0f);
    EXPECT_FLOAT_EQ(*Loop2RangeToWrite(" 12,5 ", false), 12.5f);
    // Text that gives no number yields an empty result. 1e99 is a valid number but far above the
    // largest float, about 3.4e38, so it is refused as well.
    EXPECT_FALSE(Loop2RangeToWrite("-", false));
    EXPECT_FALSE(Loop2RangeToWrite("", false));
    EXPECT_FALSE(Loop2RangeToWrite("1e99", false));
    EXPECT_FLOAT_EQ(*Loop2DampingNumber("2,5"), 2.5f);
    // The writable range leaves out 0 and includes 60.
    EXPECT_TRUE(Loop2DampingWritable(60.0f));
    EXPECT_FALSE(Loop2DampingWritable(0.0f));
    EXPECT_FALSE(Loop2DampingWritable(60.5f));
}

// Outlives the program context, whose serial port refers to it.
struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

// Stands in for the recipe window: records the loop it was opened for.
class StandInRecipeWindow : public platform::Form {
public:
    // Keeps a reference to the caller's list, so the list must outlive the window.
    StandInRecipeWindow(ProgramContext& ctx, std::vector<int>& loops) : ctx_(ctx), loops_(loops) {}
    // Taken while the form loads, so the loop must already be selected before the window is shown.
    void Form_Load() override { loops_.push_back(ctx_.state().SelectedLoop); }

private:
    ProgramContext& ctx_;
    std::vector<int>& loops_;
};

// Bases are built in the order listed and destroyed in reverse, so the simulator exists before the
// program context connects to it and is still there when the context goes.
class SecondLoop : protected WithSimulator, public testkit::KalventoTest {
protected:
    // Every test starts from a connected transmitter with language 0 loaded, the earliest firmware
    // date these tests accept for PV2, and source 2 with range 10 to 90 and damping 1.5.
    SecondLoop() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->language().LangIndex = 0;
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
        sim.state().setFirmwareDate(20161214);
        setLoop(2, 10.0f, 90.0f, 1.5f);
    }

    // The loop's settings live in memory area 3: source byte at 539, then floats for damping at
    // 542, upper range at 546 and lower range at 550. The same addresses appear in the expected
    // write lists.
    void setLoop(int source, float lrv, float urv, float damping) {
        auto& m = sim.state().memory;
        m.setByte(3, 539, std::uint8_t(source));
        m.setF32(3, 550, lrv);
        m.setF32(3, 546, urv);
        m.setF32(3, 542, damping);
    }
    // Reads what the transmitter really holds, independent of what the window shows.
    float simFloat(int address) const { return sim.state().memory.f32(3, address); }

    frmIout2* open() {
        window = ctx->windows().show<frmIout2>();
        return window;
    }
    // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so the signal
    // is emitted by hand to run the window's reaction.
    void choose(int position) {
        window->cmbSource->setCurrentIndex(position);
        emit window->cmbSource->activated(position);
    }
    // The log is emptied first so that writes() afterwards lists this download alone.
    void download() {
        sim.clearLog();
        testkit::Press(window->cmdDownload);
    }
    // Entries read as area:address=value, for example "w3:539=3" for source 3.
    QStringList writes() const { return iotest::Writes(sim); }
    QString note() const { return window->LblNote->text(); }
    // isHidden looks at the cover's own hide state; isVisible would also depend on its parents
    // being shown.
    bool covered() const { return !window->freRangeValuesCover->isHidden(); }

    // Set by open(); the helpers that touch controls need it, so a test opens the window first.
    frmIout2* window = nullptr;
};

TEST_F(SecondLoop, UploadShowsSourceRangeDampingAndUnits) {
    open();
    EXPECT_EQ(window->cmbSource->count(), 13);
    // Position 10 is a placeholder with no source name, which a transmitter may still report.
    EXPECT_EQ(window->cmbSource->itemText(10), "-");
    EXPECT_EQ(window->cmbSource->itemText(12), "T1136");
    EXPECT_EQ(window->cmbSource->currentIndex(), 2);
    EXPECT_EQ(window->cmbSource->currentText(), "T517");
    // Positive numbers are shown with a leading blank in place of a sign.
    EXPECT_EQ(window->txtLRV2->text(), " 10");
    EXPECT_EQ(window->txtURV2->text(), " 90");
    EXPECT_EQ(window->txtDamping->text(), " 1.5");
    EXPECT_EQ(window->txtUnit1->text(), "%");
    EXPECT_EQ(window->txtUnit2->text(), "%");
    EXPECT_FALSE(covered());
    EXPECT_TRUE(window->cmdDownload->isEnabled());
    EXPECT_TRUE(window->cmdPV2RecipeConfig->isHidden());
    EXPECT_EQ(note(), "T525");
    // The upload fills the live record and the memory values too, not just the controls.
    EXPECT_FLOAT_EQ(ctx->live().Loop2Settings.UpperRangeValue2, 90.0f);
    EXPECT_EQ(ctx->memoryValues().Signal2, 2);
}

// The transmitter keeps the range in Celsius while the window shows and accepts Fahrenheit: 80 is
// shown as 176.0, and a typed 212 is written as (212 - 32) / 1.8 = 100.
TEST_F(SecondLoop, ATemperatureInFahrenheitRoundTrips) {
    setLoop(4, -20.0f, 80.0f, 2.0f);
    sim.state().dynamic.svUnit = 33;
    open();
    EXPECT_EQ(window->txtURV2->text(), "176.0");
    EXPECT_EQ(window->txtLRV2->text(), "-4.0");
    EXPECT_EQ(window->txtUnit1->text(), "\u00B0F");
    window->txtURV2->setText("212");
    download();
    EXPECT_FLOAT_EQ(simFloat(546), 100.0f);
    // The untouched -4.0 is converted back as well, so rounding is allowed for.
    EXPECT_NEAR(simFloat(550), -20.0f, 1e-4);
    EXPECT_EQ(window->txtURV2->text(), "212.0");  // the upload after the download
    EXPECT_EQ(note(), "Ok...");
}

TEST_F(SecondLoop, DownloadWritesSourceRangesAndDampingInOrder) {
    open();
    choose(3);
    window->txtLRV2->setText("12,5");
    window->txtURV2->setText("19.5");
    window->txtDamping->setText("60");
    download();
    // Comparing the whole list fixes the order too: source, lower range, upper range, damping. The
    // typed "12,5" arrives as 12.5.
    EXPECT_EQ(writes(), QStringList({"w3:539=3", "w3:550=12.5", "w3:546=19.5", "w3:542=60"}));
    for (QLineEdit* box : {window->txtLRV2, window->txtURV2, window->txtDamping})
        EXPECT_EQ(BackColor(*box), FieldColour::ColorWritten) << box->objectName().toStdString();
    EXPECT_EQ(note(), "Ok...");
}

struct DampingCase {
    // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
    const char* what;
    const char* typed;
    bool written;
    const char* shown;  // by the download itself
    bool reason;        // the note says why it was not written
};

class DampingRule : public SecondLoop, public testing::WithParamInterface<DampingCase> {};

TEST_P(DampingRule, WritesOnlyAboveZeroUpTo60) {
    const DampingCase& c = GetParam();
    open();
    window->txtDamping->setText(c.typed);
    sim.clearLog();
    // Download() is called directly because the button also uploads afterwards, which would
    // replace the shown text before it can be checked. The button is pressed further down, for the
    // note.
    window->Download();
    EXPECT_EQ(writes().contains(QString("w3:542=") + c.typed), c.written);
    // Looks for a write to the address with whatever value, so a refused text cannot slip through
    // as some other number.
    EXPECT_EQ(writes().filter("3:542").isEmpty(), !c.written);
    EXPECT_EQ(window->txtDamping->text(), c.shown);
    window->txtDamping->setText(c.typed);
    testkit::Press(window->cmdDownload);
    EXPECT_EQ(note().contains("Damping not written"), c.reason);
    EXPECT_TRUE(note().startsWith("Ok..."));
}

// The cases take the upper limit itself, the excluded zero, a value just above the limit and a
// text that is no number. The last turns into a question mark and gets no reason in the note.
INSTANTIATE_TEST_SUITE_P(SecondLoop, DampingRule,
                         testing::Values(DampingCase{"Sixty", "60", true, "60", false},
                                         DampingCase{"Zero", "0", false, "0", true},
                                         DampingCase{"AboveSixty", "60.5", false, "60.5", true},
                                         DampingCase{"NotANumber", "abc", false, "?", false}),
                         [](const testing::TestParamInfo<DampingCase>& info) { return info.param.what; });

TEST_F(SecondLoop, ARangeTextThatIsNoNumberBecomesAQuestionMark) {
    open();
    window->txtLRV2->setText("-");
    sim.clearLog();
    window->Download();
    EXPECT_EQ(window->txtLRV2->text(), "?");
    EXPECT_EQ(BackColor(*window->txtLRV2), FieldColour::White);
    // The unreadable lower range is left out, and the source, upper range and damping are still
    // written.
    EXPECT_EQ(writes(), QStringList({"w3:539=2", "w3:546=90", "w3:542=1.5"}));
}

TEST_F(SecondLoop, Pv2IsRefusedBeforeFirmware20161214) {
    // One day before the date the fixture sets, so this is the nearest refused firmware.
    sim.state().setFirmwareDate(20161213);
    open();
    choose(12);
    // The expected message is announced before the press, since the box appears while the download
    // runs.
    dialogs->expectMessage("PV2 not applicable with firmware version 20161213!");
    download();
    EXPECT_EQ(dialogs->messages().back().title, "PV2 NA!");
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_NE(note(), "Ok...");
}

TEST_F(SecondLoop, Pv2WritesTheSourceAndOnlyTheDamping) {
    open();
    choose(12);
    EXPECT_TRUE(covered());
    EXPECT_FALSE(window->txtLRV2->isEnabled());
    EXPECT_TRUE(window->txtLRV2->text().isEmpty());
    EXPECT_TRUE(window->txtUnit1->text().isEmpty());
    EXPECT_FALSE(window->cmdPV2RecipeConfig->isHidden());
    EXPECT_FALSE(window->cmdPV2RecipeConfig->isEnabled());  // the transmitter's loop is not PV2 yet
    download();
    // Neither 550 nor 546 is written: PV2 has no range rows to send.
    EXPECT_EQ(writes(), QStringList({"w3:539=12", "w3:542=1.5"}));
    EXPECT_EQ(window->cmbSource->currentIndex(), 12);
    // The upload after the download now finds source 12 in the transmitter, which enables the
    // button.
    EXPECT_TRUE(window->cmdPV2RecipeConfig->isEnabled());
}

TEST_F(SecondLoop, AReportedSourceWithoutANameIsRefused) {
    setLoop(10, 0.0f, 1.0f, 1.0f);
    open();
    EXPECT_EQ(window->cmbSource->currentIndex(), 10);
    EXPECT_TRUE(window->cmdDownload->isEnabled());
    EXPECT_TRUE(covered());
    // The download button stays enabled for this source, so the refusal comes at the press, before
    // a single write.
    dialogs->expectMessage("Selected control source not applicable with firmware version 20161214!");
    download();
    EXPECT_EQ(dialogs->messages().back().title, "NA!");
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(window->cmbSource->currentIndex(), 10);
}

TEST_F(SecondLoop, FactorySourcesCoverTheRangeAndDisableTheDownload) {
    open();
    choose(6);
    EXPECT_TRUE(covered());
    // A blank white frame, with no border where the range rows were.
    const QImage cover = window->freRangeValuesCover->grab().toImage();
    // Two opposite corners touch all four edges, so a border would show up in at least one of
    // them.
    for (const QPoint corner : {QPoint(0, 0), QPoint(cover.width() - 1, cover.height() - 1)})
        EXPECT_EQ(cover.pixelColor(corner).name(), "#ffffff");
    EXPECT_EQ(window->txtUnit1->text(), "FU");
    EXPECT_FALSE(window->cmdDownload->isEnabled());
    choose(1);
    EXPECT_FALSE(covered());
    EXPECT_TRUE(window->cmdDownload->isEnabled());
    EXPECT_EQ(window->txtUnit1->text(), window->txtUnit2->text());
    EXPECT_FALSE(window->txtUnit1->text().isEmpty());
}

TEST_F(SecondLoop, WriteProtectionSkipsTheRangesAndShowsOneNote) {
    open();
    sim.state().setWriteProtected(true);
    dialogs->expectMessage("No access to transmitter. Write protect is set: 'ON' ");
    download();
    // The refused source write makes the download skip both ranges, yet the damping is still
    // tried.
    EXPECT_EQ(writes(), QStringList({"w3:539=2", "w3:542=1.5"}));
    // Two writes were refused but one message box is shown.
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages().back().title, "Note");
    EXPECT_EQ(note(), "Error no. 72");
}

// Two whole exchanges of the damping get no answer: the third try, a second later, succeeds.
TEST_F(SecondLoop, TheWriteRuleTriesThreeTimesASecondApart) {
    open();
    window->txtDamping->setText("4");
    // Each exchange sends up to three times, so six silent answers use up two exchanges and the
    // seventh send gets through.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 542).firstOnes(6));
    const std::int64_t before = clock->nowMs();
    download();
    EXPECT_EQ(writes().filter("w3:542").size(), 7);  // six unanswered, then the good one
    // Three tries have two pauses of a second between them.
    EXPECT_GE(clock->nowMs() - before, 2000);
    EXPECT_FLOAT_EQ(simFloat(542), 4.0f);
    EXPECT_EQ(BackColor(*window->txtDamping), FieldColour::ColorWritten);
    EXPECT_EQ(note(), "Ok...");
}

TEST_F(SecondLoop, ASourceWriteThatFailsSkipsTheRangesAndIsReported) {
    open();
    // Three silent answers use up a single exchange. The damping write still succeeds afterwards,
    // but the note keeps the source's error.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 539).firstOnes(3));
    download();
    EXPECT_EQ(writes().filter("3:550").size(), 0);
    EXPECT_EQ(writes().filter("w3:542").size(), 1);
    EXPECT_EQ(note(), "Error no. 1002");
}

TEST_F(SecondLoop, AFailedReadShowsAQuestionMarkNotAValue) {
    // With no count given, the fault holds for each request at this address, so the retries fail
    // too.
    sim.inject(sim::Fault::silent(), sim::Trigger::onMemory(3, 550));
    open();
    EXPECT_EQ(window->txtLRV2->text(), "?");
    EXPECT_EQ(window->txtURV2->text(), " 90");
    EXPECT_EQ(note(), "Error no. 1002");
}

// Opened while the pin-selection window shows a file: only the file's note, no transmitter; a
// download then has no source to write.
TEST_F(SecondLoop, LoadedInFileModeShowsTheNoteAndWritesNothing) {
    auto* pins = ctx->windows().show<frmIOsetting>();
    const QString path = dataFolder() + "/condata/pins.cfg";
    iotest::WriteConfigCopy(path, {});
    dialogs->expectOpenFile(path);
    testkit::Press(pins->cmdOpenFile);
    ASSERT_TRUE(frmIOsetting::IOSettingsFromFile(*ctx));
    // Drops the pin window's own requests, so that what follows shows whether opening this window
    // sends something.
    sim.clearLog();
    open();
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(note(), "Values read from saved file:  ' " + path + " ' .");
    EXPECT_EQ(BackColor(*window->LblNote), FieldColour::ColorBusy);
    // No source is selected, which is why the download below has nothing to write.
    EXPECT_EQ(window->cmbSource->currentIndex(), -1);
    EXPECT_TRUE(covered());
    EXPECT_TRUE(window->txtDamping->text().isEmpty());
    download();
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(note(), "No control source selected: nothing written");
}

TEST_F(SecondLoop, ThePv2ButtonOpensTheRecipesOfLoop2AndClosesTheIOWindows) {
    std::vector<int> loops;
    ctx->windows().registerForm("frmUserfunc",
                                [this, &loops] { return new StandInRecipeWindow(*ctx, loops); });
    setLoop(12, 0.0f, 0.0f, 1.0f);
    // Loaded only so that its closing can be checked at the end.
    ctx->windows().load<frmIOsetting>();
    open();
    ASSERT_TRUE(window->cmdPV2RecipeConfig->isEnabled());
    testkit::Press(window->cmdPV2RecipeConfig);
    // One entry means the window was opened once, and the value 2 that the loop was selected
    // before it loaded.
    EXPECT_EQ(loops, std::vector<int>{2});
    EXPECT_EQ(ctx->state().SelectedLoop, 2);
    EXPECT_TRUE(ctx->windows().isLoaded("frmUserfunc"));
    EXPECT_FALSE(ctx->windows().isLoaded("frmIout2"));
    EXPECT_FALSE(ctx->windows().isLoaded("frmIOsetting"));
}

TEST_F(SecondLoop, AFileShowsItsSourceRangeAndDamping) {
    open();
    const QString path = dataFolder() + "/condata/loop.cfg";
    // The copy changes the source to 4, a temperature, and the upper range to 80, so the
    // Fahrenheit rule applies to the file's values: 80 is shown as 176.0, and 39.2 comes from a
    // lower range of 4.
    iotest::WriteConfigCopy(path,
                            {{"Signal2=3", "Signal2=4"}, {"UpperRangeValue2=20", "UpperRangeValue2=80"}});
    sim.state().dynamic.svUnit = 33;
    dialogs->expectOpenFile(path);
    sim.clearLog();
    testkit::Press(window->cmdOpenFile);
    EXPECT_EQ(window->cmbSource->currentIndex(), 4);
    EXPECT_EQ(window->txtURV2->text(), "176.0");
    EXPECT_EQ(window->txtLRV2->text(), "39.2");
    EXPECT_EQ(window->txtDamping->text(), " 2.5");
    EXPECT_EQ(window->txtUnit1->text(), "mA");  // the file's unit text
    EXPECT_EQ(note(), "T526" + path + " ' .");
    EXPECT_EQ(BackColor(*window->LblNote), FieldColour::ColorBusy);
    EXPECT_EQ(dialogs->fileDialogs().at(0).filter, "Read Config: (*.cfg)");
    EXPECT_TRUE(writes().isEmpty());
}

}  // namespace
