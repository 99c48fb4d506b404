// The basic configuration window's measurement, places list, configuration files and ways to the
// other windows, as a user works them against the simulated transmitter.

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "TestPaths.h"
#include "configwin/frmUniConfig.h"
#include "link/SimLinkFixture.h"
#include "platform/RegularFile.h"
#include "program/ConfigImage.h"
#include "sim/Commands.h"
#include "support/CaptureLinePrinter.h"
#include "support/UserInput.h"

namespace {

// A window that only notes what the program showed when it opened.
class Probe : public platform::Form {
public:
    explicit Probe(std::function<void()> onLoad) : onLoad_(std::move(onLoad)) {}
    // The callback runs inside the opening of the window, so it sees the program's state in the
    // middle of the caller's click.
    void Form_Load() override { onLoad_(); }

private:
    std::function<void()> onLoad_;
};

class BasicConfigExtras : public linktest::SimLink {
protected:
    // Set before the window opens, because opening reads the transmitter. The range 50 to 100
    // decides how many decimals the measured value gets, and unit 7 is shown as bar.
    BasicConfigExtras() {
        sim.state().output.upperRange = 100.0f;
        sim.state().output.lowerRange = 50.0f;
        sim.state().dynamic.pv = 12.3456f;
        sim.state().dynamic.pvUnit = 7;
    }
    frmUniConfig* open() {
        w = ctx->windows().show<frmUniConfig>();
        // Cleared after the opening, so the request counts in these tests start at zero and leave
        // out the opening's own upload.
        sim.clearLog();
        return w;
    }
    void press(const char* name) {
        auto* b = w->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        testkit::Press(b);
    }
    // The box must exist, as the lookup's result is used unchecked.
    QString text(const char* name) const { return w->findChild<QLineEdit*>(name)->text(); }
    // Lets the measure loop run its rounds until it has ended (or `rounds` pass).
    void runMeasureLoop(int rounds = 200) {
        // The enabled state of cmdSetLowerR serves as the sign that the loop runs. A test that
        // disables this button by a click has to drive the clock itself.
        for (int i = 0; i < rounds && w->cmdSetLowerR->isEnabled(); ++i) clock->runTimersFor(1);
    }
    QString placesPath() const { return programFolder() + "/LOCATION.PLE"; }
    QByteArray placesFile() const {
        QFile f(placesPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    // Opening a configuration file can replace the window, so tests fetch this pointer again after
    // it.
    frmUniConfig* w = nullptr;
};

// ---- measurement --------------------------------------------------------------------------------

TEST_F(BasicConfigExtras, APassShowsTheValueInTheRangeSpansFormatAndKeepsAKnownUnit) {
    open();
    struct Case {
        float lower, upper, pv;
        std::uint8_t unit;
        const char* value;
        const char* shownUnit;
    } const cases[] = {
        {50, 100, 12.3456f, 7, "  12.346", "bar"},
        {0, 0.05f, 0.0123456f, 7, "0.012346", "bar"},
        {0, 0.05f, 12.3456f, 57, "12.34560", "bar"},  // 57 is not in the table: "bar" stays
        {0, 20000, 12.3456f, 237, "    12.3", "MPa"},
    };
    for (const Case& c : cases) {
        // The range is put into the live data while the simulator keeps its 50 to 100, so the
        // format follows the live data. The size of the span decides, not the value: 12.3456 is
        // shown as 12.346 for a span of 50, 12.34560 for 0.05 and 12.3 for 20000, each padded to
        // eight characters.
        ctx->live().PrimaryOutputInfo.LowerRangeValue = c.lower;
        ctx->live().PrimaryOutputInfo.UpperRangeValue = c.upper;
        sim.state().dynamic.pv = c.pv;
        sim.state().dynamic.pvUnit = c.unit;
        w->MittaaP();
        EXPECT_EQ(text("txtPresentPre"), c.value) << c.value;
        EXPECT_EQ(text("txtPreUnit"), c.shownUnit) << c.value;
    }
    // A pass ends after three failed tries, each a step of its own, and keeps the values of the
    // last good answer.
    sim.clearLog();
    sim.inject(sim::Fault::silent());
    // A value unlike the one on show, so that a display taken from a failed try would be noticed.
    sim.state().dynamic.pv = 99.0f;
    EXPECT_FALSE(w->MittaaP());
    EXPECT_FALSE(w->MittaaP());
    // True tells that the pass is over; the two false results before it mean that tries are left.
    EXPECT_TRUE(w->MittaaP());
    // Nine is three tries of three attempts each, because the link repeats an unanswered request
    // by itself.
    EXPECT_EQ(sim.requestsFor(3), 9);
    EXPECT_EQ(text("txtPresentPre"), "    12.3");
}

TEST_F(BasicConfigExtras, ANonLinearTransferFunctionRefusesTheMeasurement) {
    // Set before the window opens, so that the upload brings it into the program's data.
    sim.state().output.transferFunction = 4;
    open();
    dialogs->expectMessage("Transmitter transfer function must be set as 'Linear' when you use this function !!!");
    press("cmdMeasure");
    // The loop starts from the event queue and not inside the click. Without this call the count
    // of zero would hold even for a loop that was about to start.
    QCoreApplication::processEvents();
    EXPECT_EQ(sim.requestsFor(3), 0);
    EXPECT_FALSE(w->cmdSetLowerR->isEnabled());
    EXPECT_EQ(dialogs->messages().back().title, "Note");
    EXPECT_EQ(ctx->state().MsgAnswer.trimmed(), "1");
}

TEST_F(BasicConfigExtras, TheLoopMeasuresUntilAHandlerStopsIt) {
    open();
    EXPECT_FALSE(w->cmdSetLowerR->isEnabled());
    int passes = 0;
    QString shownBeforeThird;
    bool enabledMeanwhile = false;
    // Wraps the simulator's own answer to command 3: the standard handler is copied into the
    // lambda and still gives the reply, so the passes succeed while the test counts them.
    sim.setHandler(3, [&, base = sim::CommandTable().at(3)](sim::TransmitterState& s, const sim::Request& r) {
        if (++passes == 3) {
            // Read before the third answer is given, so it shows what the second pass left on the
            // display.
            shownBeforeThird = w->txtPresentPre->text();
            enabledMeanwhile = w->cmdSetLowerR->isEnabled() && w->cmdSetUpperR->isEnabled();
            // The user's click arrives while the pass runs: it is handled between two passes.
            QMetaObject::invokeMethod(w->cmdTervikControls, "click", Qt::QueuedConnection);
        }
        return base(s, r);
    });
    press("cmdMeasure");
    EXPECT_EQ(passes, 0);  // the window's events run before the first pass
    runMeasureLoop();
    // Exactly three: the queued click lets the running pass finish and prevents a fourth.
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(shownBeforeThird, "  12.346");
    EXPECT_TRUE(enabledMeanwhile);
    EXPECT_FALSE(w->cmdSetLowerR->isEnabled());
    EXPECT_FALSE(w->cmdSetUpperR->isEnabled());
    EXPECT_TRUE(w->cmdTervikControls->isHidden());
    EXPECT_EQ(text("txtPresentPre"), "-");
    EXPECT_EQ(text("txtPreUnit"), "-");
}

TEST_F(BasicConfigExtras, ClosingTheWindowEndsTheLoop) {
    open();
    press("cmdMeasure");
    clock->runTimersFor(1);
    // Makes sure that the loop is really running; otherwise the equal counts at the end would
    // prove nothing.
    ASSERT_GT(sim.requestsFor(3), 0);
    // The set-range buttons only take their click; the loop goes on.
    press("cmdSetLowerR");
    EXPECT_FALSE(w->cmdSetLowerR->isEnabled());
    EXPECT_TRUE(w->cmdSetUpperR->isEnabled());
    testkit::CloseByFrame(w);
    // A closed window is deleted later, through a posted event. Delivering that event here
    // destroys it before the clock goes on, so a timer that outlived its window would show up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Taken after the window is gone. The long run of the clock that follows must not add a single
    // request.
    const int sent = sim.requestsFor(3);
    clock->runTimersFor(5000);
    EXPECT_EQ(sim.requestsFor(3), sent);
    EXPECT_FALSE(ctx->windows().isLoaded<frmUniConfig>());
}

// ---- places -------------------------------------------------------------------------------------

TEST_F(BasicConfigExtras, ThePlacesListIsKeptInItsFileAndReadBackOnOpening) {
    open();
    w->cmbCustomer->setEditText("Mill 1");
    press("cmdAddA");
    // The second press adds the same text again: duplicates are kept, both in the list and in the
    // file.
    press("cmdAddA");
    EXPECT_EQ(placesFile(), QByteArray("\"Mill 1\"\r\n\"Mill 1\"\r\n"));
    EXPECT_EQ(w->cmbCustomer->count(), 2);

    // "-" with no entry selected removes nothing and writes the same file.
    w->cmbCustomer->setCurrentIndex(-1);
    // Typed again because taking the selection away also empties the edit field. Typing does not
    // select the entry of the same name, so nothing is selected when "-" is pressed.
    w->cmbCustomer->setEditText("Mill 1");
    press("cmdPoiA");
    EXPECT_EQ(placesFile(), QByteArray("\"Mill 1\"\r\n\"Mill 1\"\r\n"));

    // Reopened, the window keeps its places; the list is sorted and the file in the 8-bit code page.
    ctx->windows().unload<frmUniConfig>();
    open();
    EXPECT_EQ(w->cmbCustomer->count(), 2);
    w->cmbCustomer->setEditText(u8"Ähtäri");
    press("cmdAddA");
    w->cmbCustomer->setEditText("Kemi");
    press("cmdAddA");
    // Kemi was added last but stands first, so the file follows the sorted list and not the order
    // of entry. Ä and ä take one byte each, C4 and E4, where UTF-8 would need two.
    EXPECT_EQ(placesFile(), QByteArray("\"Kemi\"\r\n\"Mill 1\"\r\n\"Mill 1\"\r\n\"\xC4ht\xE4ri\"\r\n"));

    // "-" with an entry selected removes that one.
    w->cmbCustomer->setCurrentIndex(w->cmbCustomer->findText("Kemi"));
    press("cmdPoiA");
    EXPECT_EQ(placesFile(), QByteArray("\"Mill 1\"\r\n\"Mill 1\"\r\n\"\xC4ht\xE4ri\"\r\n"));
}

TEST_F(BasicConfigExtras, APlacesFileThatCannotBeWrittenIsTold) {
    open();
    // Made only after the window has opened, so that opening raises no message of its own and the
    // one expected below belongs to the save.
    QDir().mkpath(placesPath() + "/blocked");  // a folder where the file should be
    dialogs->expectMessage("The places list could not be saved");
    w->cmbCustomer->setEditText("Mill 1");
    press("cmdAddA");
    // The failed save does not take the place out of the list again.
    EXPECT_EQ(w->cmbCustomer->count(), 1);
}

// A places file that is there but cannot be read is told when the window opens, and an added
// place does not write over the places it keeps.
TEST_F(BasicConfigExtras, APlacesFileThatCannotBeReadIsToldAndKept) {
    {
        // The inner block closes the file before the window opens, so its whole content is on the
        // disk by then.
        QFile f(placesPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\"Mill 1\"\r\n");
        // One byte above the limit, the smallest size that is refused. The valid first line stays
        // in front and later shows whether the file was overwritten.
        ASSERT_TRUE(f.resize(platform::kMiB + 1));
    }
    // Expected before the opening, since the window reads the places while it loads.
    dialogs->expectMessage("'" + placesPath() + "' is larger than 1 MiB.");
    open();
    EXPECT_EQ(w->cmbCustomer->count(), 0);
    // Saving is refused for the same reason as reading. Without that, the list left empty by the
    // failed read would replace the stored places with Kemi alone.
    dialogs->expectMessage("The places list could not be saved: '" + placesPath() + "' is larger than 1 MiB");
    w->cmbCustomer->setEditText("Kemi");
    press("cmdAddA");
    EXPECT_EQ(QFileInfo(placesPath()).size(), platform::kMiB + 1);
    EXPECT_TRUE(placesFile().startsWith("\"Mill 1\"\r\n"));
}

// ---- configuration files -----------------------------------------------------------------------

TEST_F(BasicConfigExtras, EscapeSavesTheConfigurationUnderTheDateAndTag) {
    open();
    // Moves the virtual clock by the distance to the wanted moment, which gives the date part
    // 20270305 of the suggested name.
    clock->advance(clock->wallClock().msecsTo(QDateTime(QDate(2027, 3, 5), QTime(9, 0))));
    ctx->state().AppPaths.ConfigDir = dataFolder() + "/condata";
    // The blanks around the tag must not reach the suggested file name, which ends in plain TANK1.
    w->txtTag->setText(" TANK1  ");
    const QString file = dataFolder() + "/condata/tank1.cfg";
    dialogs->expectSaveFile(file);
    // The key needs an active window to go to, as it would have for a user.
    QApplication::setActiveWindow(w);
    testkit::KeyClick(w, Qt::Key_Escape);
    ASSERT_FALSE(dialogs->fileDialogs().empty());
    EXPECT_EQ(dialogs->fileDialogs().back().fileName, "20270305-TANK1");
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The saved tag is the transmitter's, padded to eight characters. The text typed above was
    // never written there and serves only for the file name.
    EXPECT_TRUE(saved.readAll().contains("Tag=NK-SIM  \r\n"));
    EXPECT_EQ(text("txtResponse"), "");

    // A cancelled dialog ends without a box.
    dialogs->expectSaveFile(std::nullopt);
    press("cmdSave");
}

TEST_F(BasicConfigExtras, ASaveThatLostTheLinkSaysSoAndWritesNothing) {
    open();
    const QString file = dataFolder() + "/silent.cfg";
    // Silenced after the opening, so only the reading done for the save fails. The chosen file
    // must then not be created at all, not even empty.
    sim.inject(sim::Fault::silent());
    dialogs->expectSaveFile(file);
    press("cmdSave");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(text("txtResponse").isEmpty());
}

TEST_F(BasicConfigExtras, OpeningAFileShowsItInFileModeAndACancelChangesNothing) {
    open();
    const QString tag = text("txtTag");
    dialogs->expectOpenFile(std::nullopt);
    press("cmdLuelevy");
    // The same pointer shows that a cancel does not reload the window.
    EXPECT_EQ(ctx->windows().find<frmUniConfig>(), w);
    EXPECT_EQ(ctx->state().ConfigFromFile, 0);
    EXPECT_EQ(text("txtTag"), tag);
    EXPECT_EQ(dialogs->fileDialogs().back().filter, "Read Config: (*.cfg)");

    const QString path = dataFolder() + "/line3.cfg";
    QDir().mkpath(dataFolder());
    // Copied under the name line3, which is what the tag box is expected to show afterwards.
    ASSERT_TRUE(QFile::copy(QString(TEST_FIXTURES_DIR) + "/config/variant0_2points.cfg", path));
    dialogs->expectOpenFile(path);
    press("cmdLuelevy");
    // Lets a window that the opening replaced be deleted before the new one is looked up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = ctx->windows().find<frmUniConfig>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(ctx->state().ConfigFromFile, 1);
    // The log has been empty since open(), so this covers the whole reload: values from a file are
    // shown without asking the transmitter.
    EXPECT_TRUE(sim.requestLines().empty());
    EXPECT_EQ(text("txtTag"), "line3");
    EXPECT_TRUE(text("txtResponse").endsWith(path + " ' .")) << text("txtResponse").toStdString();
}

TEST_F(BasicConfigExtras, OfflineAnOpenedFileHidesTheWriteProtection) {
    // Has to be set before open(), because the window chooses between upload and offline view
    // while it loads.
    ctx->state().OfflineMode = 1;
    open();
    const QString path = dataFolder() + "/line3.cfg";
    QDir().mkpath(dataFolder());
    ASSERT_TRUE(QFile::copy(QString(TEST_FIXTURES_DIR) + "/config/variant0_2points.cfg", path));
    dialogs->expectOpenFile(path);
    press("cmdLuelevy");
    w = ctx->windows().find<frmUniConfig>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->cmbWriteProtect->isHidden());
    EXPECT_TRUE(w->lblCap[20]->isHidden());
    EXPECT_TRUE(w->fraOff_Line->isVisible());
}

// ---- the other windows --------------------------------------------------------------------------

TEST_F(BasicConfigExtras, RecipeAndInformationWindowsOpenFromTheWindow) {
    // Needed for the T607 expected below, as the window takes that text from the language table.
    ASSERT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    std::vector<std::pair<QString, int>> opened;
    QString responseWhileInfoLoads;
    // The factories refer to local variables of this test, so these have to stay alive for as long
    // as windows can be opened.
    ctx->windows().registerForm("frmUserfunc", [&] {
        return new Probe([&] { opened.push_back({"frmUserfunc", ctx->state().SelectedLoop}); });
    });
    ctx->windows().registerForm("frmInfo", [&] {
        return new Probe([&] { responseWhileInfoLoads = text("txtResponse"); });
    });
    open();
    ctx->state().SelectedLoop = 2;
    press("cmdUserFunc");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].second, 2);
    // Still 2: this button opens the recipe window for the loop already selected and sets none
    // itself, unlike the buttons of the configuration menu.
    EXPECT_EQ(ctx->state().SelectedLoop, 2);

    press("cmdInfo");
    // The notice stands on the response line only while the information window loads; the same
    // click then replaces it with Ok.
    EXPECT_EQ(responseWhileInfoLoads, "T607");
    EXPECT_TRUE(ctx->windows().isLoaded("frmInfo"));
    EXPECT_EQ(text("txtResponse"), "Ok");
}

TEST_F(BasicConfigExtras, CloseReturnsToAnEmptiedStartWindow) {
    ctx->state().OfflineMode = 1;
    platform::Form* start = ctx->windows().show("frmAlku");
    // Both boxes are filled first, so that finding them empty afterwards proves that the return
    // cleared them. The start window itself is kept, and its pointer stays usable.
    start->findChild<QLineEdit*>("txtState")->setText("Connected");
    start->findChild<QPlainTextEdit*>("txtResponse")->setPlainText("Ready");
    open();
    press("cmdGoStartW");
    EXPECT_FALSE(ctx->windows().isLoaded<frmUniConfig>());
    EXPECT_TRUE(start->isVisible());
    EXPECT_EQ(start->findChild<QLineEdit*>("txtState")->text(), "");
    EXPECT_EQ(start->findChild<QPlainTextEdit*>("txtResponse")->toPlainText(), "");
}

TEST_F(BasicConfigExtras, TheHiddenPrintButtonPrintsTheConfigurationReport) {
    // Eight characters, as the transmitter stores a tag. It is set before the opening so that the
    // upload carries it into the report.
    sim.state().tag = "LINE-3  ";
    open();
    EXPECT_TRUE(w->cmdPrint->isHidden());
    // Declared before the printer that forwards to it, and read after printing, so it has to
    // outlive that printer.
    testkit::CaptureLinePrinter capture;
    dialogs->expectPrinter(std::make_unique<testkit::ForwardingPrinter>(capture));
    testkit::Press(w->cmdPrint);
    ASSERT_EQ(capture.documents().size(), 1);
    EXPECT_EQ(capture.documents()[0].state, testkit::CaptureLinePrinter::DocState::Ended);
    EXPECT_TRUE(capture.text().contains("LINE-3"));
    dialogs->expectPrinter(nullptr);  // cancelled: nothing printed
    testkit::Press(w->cmdPrint);
    // Still the one document of the first press, so the cancelled dialog did not even start a new
    // one.
    EXPECT_EQ(capture.documents().size(), 1);
}

}  // namespace
