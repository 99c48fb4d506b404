#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>

#include "TestPaths.h"
#include "link/LanguageTable.h"
#include "shell/frmAlku.h"
#include "shell/frmFirmwareUpdate.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"
#include "ui/frmWait.h"

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

QString Fixture(const QString& name) {
    return QString(TEST_FIXTURES_DIR) + "/firmware/" + name;
}

// A file that cannot be opened gives an empty list, so a library that was not called and one that
// wrote nothing look the same. Empty parts are skipped, so the newline at the end of the file adds
// no extra entry.
QStringList Lines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The first word of each call: which functions ran, in order.
QStringList Names(const QStringList& calls) {
    // Cuts the arguments off: "BlankCheck 0 4095" becomes "BlankCheck", for tests that care about
    // the order of the steps and not about their parameters.
    QStringList names;
    for (const QString& call : calls) names << call.section(' ', 0, 0);
    return names;
}

// The window against the stand-in flash library, which sits in the test's own program folder.
class FirmwareUpdateTest : public testkit::KalventoTest {
protected:
    // EXPECT is used here because the ASSERT macros return from the function, which a constructor
    // does not allow. The language file has to be loaded before a window opens, as the expected
    // titles such as T413 are its texts.
    FirmwareUpdateTest() {
        EXPECT_TRUE(QDir().mkpath(filesDir()));
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));
    }
    // The windows go while what the test records from them still exists.
    ~FirmwareUpdateTest() override { ctx->windows().unloadAll(); }

    // Kept out of the constructor so that a test can run without the library. QFile::copy does not
    // overwrite, so a second call in the same test fails. A failed ASSERT leaves only this helper,
    // and the test itself goes on.
    void installLibrary() {
        ASSERT_TRUE(QFile::copy(TEST_STANDIN_FMA, programFolder() + "/libTervikFMA.so"));
    }
    // Takes whole lines of the form key=value with their newlines, and is called before the window
    // opens. Tests that skip it get a library whose steps succeed.
    void control(const QByteArray& lines) { writeProgramFile("fma-control.txt", lines); }
    QStringList calls() const { return Lines(programFolder() + "/fma-calls.txt"); }
    // Empty both when the file is absent and when it holds nothing, which is how the tests tell
    // that no programming took place.
    QByteArray flash() const {
        QFile f(programFolder() + "/fma-flash.bin");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString filesDir() const { return dataDir_.path() + "/files"; }

    // A copy of a fixture under the name `name` in the test's files folder.
    QString firmwareFile(const QString& fixture, const QString& name) {
        // The target name may differ from the fixture's, so good contents can be tried under a bad
        // name. Since QFile::copy refuses an existing target, a test can use each name only once.
        const QString path = filesDir() + "/" + name;
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        EXPECT_TRUE(QFile::copy(Fixture(fixture), path)) << path.toStdString();
        return path;
    }

    // The signal is connected after the window is shown, so texts set while it loads are not in
    // the list. QLineEdit reports only real changes: the same text set twice in a row is recorded
    // once.
    frmFirmwareUpdate* open() {
        w = ctx->windows().show<frmFirmwareUpdate>();
        QObject::connect(w->Text1, &QLineEdit::textChanged, [this](const QString& t) { statuses << t; });
        return w;
    }
    // The answer is queued before the button is pressed, because the press asks for the file right
    // away. An empty optional plays the user cancelling the dialog.
    void choose(std::optional<QString> path) {
        dialogs->expectOpenFile(path);
        testkit::Press(w->cmdOpenNew);
    }
    // Adds the entry by hand, so the test needs no such port on the machine. The window takes the
    // port number from the text: "USB Serial Port (COM5)" leads to a Connect call with port 5.
    void selectPort(const QString& entry) {
        w->cmbUsbCom->addItem(entry);
        w->cmbUsbCom->setCurrentRow(w->cmbUsbCom->count() - 1);
    }
    // Runs the update and records the busy gauge as it moves.
    void update() {
        // The busy window is loaded before the update starts so that its gauge exists to be
        // connected. The status list is emptied here but the gauge list is not, so gauge values
        // should be checked after the first update of a test only.
        frmWait* busy = ctx->windows().load<frmWait>();
        QObject::connect(busy->Gauge1, &QProgressBar::valueChanged, [this](int v) { gauge.push_back(v); });
        statuses.clear();
        testkit::Press(w->cmdDownloadPrg);
    }
    // The busy window is hidden after an update but stays loaded, so it has to be found and also
    // be back in its resting state, ready for the next run.
    void expectBusyWindowGone() {
        frmWait* busy = ctx->windows().find<frmWait>();
        ASSERT_TRUE(busy);
        EXPECT_FALSE(busy->isVisible());
        EXPECT_EQ(busy->gauge(), 0);
        EXPECT_FALSE(busy->txtPCW->isVisible());
    }

    // Null until open() sets it, or until a test that opens the window another way assigns it. It
    // must not be used after the window has closed.
    frmFirmwareUpdate* w = nullptr;
    QStringList statuses;
    // Whole percents as the progress bar reports them: the step to 12.5 arrives as 13, 37.5 as 38
    // and 87.5 as 88. A value equal to the one before it sends no signal and leaves no entry.
    std::vector<int> gauge;
};

TEST_F(FirmwareUpdateTest, LoadsEmptyWithTheUpdateDisabledAndItsTexts) {
    open();
    EXPECT_EQ(w->cmbUsbCom->count(), 0);
    EXPECT_FALSE(w->cmdDownloadPrg->isEnabled());
    EXPECT_EQ(w->windowTitle(), "T413");
    EXPECT_EQ(w->lblFormHeader->text(), "T413");
    EXPECT_EQ(w->cmdDisconnect->text(), "T432");
    EXPECT_TRUE(platform::ApplyTextBlock(*w, frmFirmwareUpdate::TextBlock(), [](int) {
                    return QString();
                }).isEmpty());
    EXPECT_FALSE(w->cmdConnect->isVisible());
    EXPECT_EQ(clock->nowMs(), 1000);  // the load's one-second wait
}

// The user's road: the start window's menu entry opens the window, and the update runs to its end.
TEST_F(FirmwareUpdateTest, RunsFromTheStartWindowsMenuToTheFinalStatus) {
    installLibrary();
    auto* alku = ctx->windows().show<frmAlku>();
    ASSERT_NE(alku, nullptr);
    testkit::Choose(alku->mnuFirmwareUpdate);
    // The menu opened the window, not open(), so the pointer is set by hand for the helpers. The
    // status signal is not connected on this road, which is why only the final text is checked.
    w = ctx->windows().find<frmFirmwareUpdate>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    const QString path = firmwareFile("good.HEX", "good.HEX");
    choose(path);
    selectPort("USB Serial Port (COM5)");
    update();
    EXPECT_EQ(w->Text1->text(), " good.HEX firmware download is ready. ");
    EXPECT_FALSE(flash().isEmpty());
}

TEST_F(FirmwareUpdateTest, UpdatesTheFlashFromTheChosenFileStepByStep) {
    installLibrary();
    open();
    const QString path = firmwareFile("good.HEX", "good.HEX");
    choose(path);
    selectPort("USB Serial Port (COM5)");
    ASSERT_TRUE(w->cmdDownloadPrg->isEnabled());
    update();

    // The second number of Connect is the port taken from the list entry. Program gets the full
    // path of the file, and the closing Disconnect belongs to a successful update too.
    EXPECT_THAT(calls(), ElementsAre("Connect 3.6864 5 57600 1024 0 0 0 1 200 200 0 115200 record 0,0",
                                     "Erase -3 0 0 0 0 name ", "BlankCheck 0 4095",
                                     "Program " + path + " args 0 0 0 0 0 0 0 0 0 0 0", "Disconnect"));
    EXPECT_THAT(statuses,
                ElementsAre(" Connect to device, used Com-port for updating: 5", "  Erase...   ",
                            "  Erase...     ok", "Blank check...   ", "Blank check...     ok",
                            "Wait, firmware update is running in the background, DO NOT TURN THE POWER OFF! "
                            "(This phase takes about 2-3 minutes...)",
                            "  Firmware updating is ready.", " Disconnecting ...   ",
                            " good.HEX firmware download is ready. "));
    EXPECT_EQ(w->Text1->palette().color(QPalette::Base), QColor(Qt::white));
    // Eight steps of 12.5 %, two of them the timer's, then back to 0.
    EXPECT_THAT(gauge, ElementsAre(13, 25, 38, 50, 63, 75, 88, 100, 0));
    expectBusyWindowGone();

    // Builds the expected image: the 23-character text three times is 69 bytes, cut to 64, then
    // filled with FF up to 0x10000, then four times four bytes. FF stands where the file has no
    // data, and the whole is 0x10010 bytes long.
    QByteArray want = QByteArray("Kalvento test firmware ").repeated(3).left(0x40);
    want.resize(0x10000, char(0xFF));
    for (int i = 0; i < 4; ++i) want += QByteArray::fromHex("DEADBEEF");
    EXPECT_EQ(flash(), want);
}

// The update's waits keep the window alive, but nothing of it acts until the update ends: a
// second start and Close are held back, and the frame's close is taken once the update ended.
TEST_F(FirmwareUpdateTest, DuringTheUpdateTheWindowHoldsStillAndClosesOnlyAtItsEnd) {
    installLibrary();
    open();
    choose(firmwareFile("good.HEX", "good.HEX"));
    selectPort("USB Serial Port (COM5)");
    int waits = 0;
    // Runs inside the update's own waits and acts once, in the second one. The clicks are queued,
    // so they are delivered while the update still runs; click() on a button of a disabled window
    // does nothing.
    clock->duringWait = [&] {
        if (++waits != 2) return;
        EXPECT_FALSE(w->isEnabled());
        QMetaObject::invokeMethod(w->cmdDisconnect, &QPushButton::click, Qt::QueuedConnection);
        QMetaObject::invokeMethod(w->cmdDownloadPrg, &QPushButton::click, Qt::QueuedConnection);
        testkit::CloseByFrame(w);
    };
    update();
    // Taken away at once, since the lambda refers to a local variable of this test and later waits
    // would still call it.
    clock->duringWait = {};
    // More waits than two show that the update went on after the clicks and the close had been
    // sent.
    EXPECT_GT(waits, 2);
    // The whole update, then the window's own disconnect as it closes.
    EXPECT_THAT(Names(calls()),
                ElementsAre("Connect", "Erase", "BlankCheck", "Program", "Disconnect", "Disconnect"));
    EXPECT_FALSE(ctx->windows().isLoaded<frmFirmwareUpdate>());
}

// One way for the update to end early: the control lines, the final status text, the names of the
// calls made up to and including the failing one, and whether the flash was written by then.
struct FailingStep {
    const char* control;
    const char* status;
    std::vector<QString> calls;
    bool programmed = false;
};

class FirmwareUpdateFailure : public FirmwareUpdateTest, public testing::WithParamInterface<FailingStep> {};

// The status joins the step's name, its return code and the library's text. The update button has
// to be enabled again afterwards, so that the user can retry without choosing the file anew.
TEST_P(FirmwareUpdateFailure, StopsAtTheFailedStepWithTheLibrarysTextAndCode) {
    const FailingStep& c = GetParam();
    installLibrary();
    control(c.control);
    open();
    choose(firmwareFile("good.HEX", "good.HEX"));
    selectPort("Communications Port (COM2)");
    update();

    EXPECT_EQ(w->Text1->text(), c.status);
    EXPECT_THAT(Names(calls()), ElementsAreArray(c.calls));
    EXPECT_EQ(!flash().isEmpty(), c.programmed);
    expectBusyWindowGone();
    EXPECT_TRUE(w->cmdDownloadPrg->isEnabled());
}

// Without a code line the failing step reports 5; "code=9" replaces it. No Disconnect follows a
// failed step, so the list of calls ends with the failure. Only a failing Disconnect comes after
// programming, hence the single true.
INSTANTIATE_TEST_SUITE_P(
    Steps, FirmwareUpdateFailure,
    testing::Values(FailingStep{"fail=Connect\n",
                                "Connect failed   Command return code: 5.  No access to Com port.",
                                {"Connect"}},
                    FailingStep{"fail=Erase\ncode=9\n",
                                "Erase failed   Command return code: 9.  Function aborted.",
                                {"Connect", "Erase"}},
                    FailingStep{"fail=BlankCheck\n",
                                "BlankCheck failed   Command return code: 5.  Function aborted.",
                                {"Connect", "Erase", "BlankCheck"}},
                    // A blank check that finds data (1, not 2) stops before anything is programmed.
                    FailingStep{"notblank=1\n",
                                "Not blank   Command return code: 1.  Function aborted.",
                                {"Connect", "Erase", "BlankCheck"}},
                    FailingStep{"fail=Program\n",
                                "Program failed   Command return code: 5.  Function aborted.",
                                {"Connect", "Erase", "BlankCheck", "Program"}},
                    FailingStep{"fail=Disconnect\n",
                                "Disconnect failed   Command return code: 5.  Function aborted.",
                                {"Connect", "Erase", "BlankCheck", "Program", "Disconnect"},
                                true}));

// The library answers on port 3 only, so ports 1 and 2 each cost one Connect and one status text.
// A port without a boot loader returns code 0 and the scan moves on; from port 3 the update runs
// as with a chosen port.
TEST_F(FirmwareUpdateTest, WithNoPortSelectedScansUntilTheBootLoaderAnswers) {
    installLibrary();
    control("port=3\n");
    open();
    choose(firmwareFile("good.HEX", "good.HEX"));
    update();

    EXPECT_THAT(
        statuses.mid(0, 4),
        ElementsAre(" Scan Com-port... ", "No boot loader on COM1   Command return code: 0.  Scanned port: 1",
                    "No boot loader on COM2   Command return code: 0.  Scanned port: 2",
                    " Connect to device, used Com-port for updating: 3"));
    // The connection record is cleared before every attempt.
    EXPECT_THAT(calls().mid(0, 3),
                ElementsAre("Connect 3.6864 1 57600 1024 0 0 0 1 200 200 0 115200 record 0,0",
                            "Connect 3.6864 2 57600 1024 0 0 0 1 200 200 0 115200 record 0,0",
                            "Connect 3.6864 3 57600 1024 0 0 0 1 200 200 0 115200 record 0,0"));
    EXPECT_EQ(w->Text1->text(), " good.HEX firmware download is ready. ");
}

// Port 300 lies beyond the last one tried. The total and the Connect count are both 256, so no
// other call is made, not even a Disconnect.
TEST_F(FirmwareUpdateTest, AScanGivesUpAfterPort256) {
    installLibrary();
    control("port=300\n");
    open();
    choose(firmwareFile("good.HEX", "good.HEX"));
    update();

    const QStringList names = Names(calls());
    EXPECT_EQ(names.size(), 256);
    EXPECT_EQ(names.count("Connect"), 256);
    EXPECT_TRUE(calls().last().startsWith("Connect 3.6864 256 "));
    EXPECT_EQ(w->Text1->text(), "No boot loader on COM256   Command return code: 0.  No access to Com port.");
}

TEST_F(FirmwareUpdateTest, ClosingDisconnectsEvenWithoutAConnection) {
    installLibrary();
    // A QPointer turns null when its object is deleted, so the test can tell a window that is
    // unloaded but still in memory from one that is gone.
    QPointer<frmFirmwareUpdate> window = open();
    testkit::CloseByFrame(window);
    EXPECT_FALSE(ctx->windows().isLoaded<frmFirmwareUpdate>());
    EXPECT_THAT(calls(), ElementsAre("Disconnect"));
    ASSERT_TRUE(window);  // deleted only when the event loop next runs
    EXPECT_EQ(window->Text1->text(), "Not connected   Disconnect, return code: 1");
}

TEST_F(FirmwareUpdateTest, TheCloseButtonDisconnectsThenUnloads) {
    installLibrary();
    open();
    testkit::Press(w->cmdDisconnect);
    EXPECT_FALSE(ctx->windows().isLoaded<frmFirmwareUpdate>());
    // Once by the button, once more by the unload step.
    EXPECT_THAT(Names(calls()), ElementsAre("Disconnect", "Disconnect"));
}

TEST_F(FirmwareUpdateTest, AMissingLibraryFailsTheFirstStepAndNothingElseRuns) {
    open();
    choose(firmwareFile("good.HEX", "good.HEX"));
    selectPort("USB Serial Port (COM5)");
    update();

    // The whole reason, with the folder looked in, and no port blamed for it.
    EXPECT_EQ(w->Text1->text(), "libTervikFMA.so not found in " + QDir::toNativeSeparators(programFolder()) +
                                    " or the system's library folders");
    // The reason contains a folder path and can be long, so it is measured in the field's own
    // font: it has to fit without being cut off.
    EXPECT_LE(w->Text1->fontMetrics().horizontalAdvance(w->Text1->text()), w->Text1->contentsRect().width());
    // A single text means that no connecting message was shown before the reason.
    EXPECT_EQ(statuses.size(), 1);
    expectBusyWindowGone();

    // Scanning every port ends at the first: no port can do better without the library.
    w->cmbUsbCom->clear();
    update();
    EXPECT_EQ(statuses.last(), w->Text1->text());
    EXPECT_FALSE(w->Text1->text().contains("Scanned port"));
    EXPECT_FALSE(w->Text1->text().contains("No access"));
}

// The firmware window lists the ports as every window does: the shared list, its firmware form.
TEST_F(FirmwareUpdateTest, RefreshListsThePortsLikeTheOtherWindows) {
    open();
    // A link named COM7 in the data folder acts as a port, so the list has a known entry on any
    // machine. The entry is looked up by its text because the machine's own ports may be listed
    // beside it.
    QDir().mkpath(dataFolder() + "/ports");
    ASSERT_TRUE(QFile::link("/dev/null", dataFolder() + "/ports/COM7"));
    testkit::Press(w->cmdCheckComPort);
    EXPECT_EQ(w->cmbUsbCom->findItems("Linked Port (COM7)", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(w->cmbUsbCom->currentRow(), 0);
    EXPECT_EQ(w->Text1->text(), " - ");
    EXPECT_TRUE(statuses.contains(" Refreshing Com port list ... "));
}

struct ChosenFile {
    // When this name has no characters, no file is created and the test expects the box that says
    // so.
    const char* fixture;
    const char* name;  // below the files folder
};

class RefusedFirmwareFile : public FirmwareUpdateTest, public testing::WithParamInterface<ChosenFile> {};

// A good file is accepted first, so the button is known to be enabled and the refusal has to
// disable it. The second answer has blanks around the path, which the window must trim before it
// keeps the path.
TEST_P(RefusedFirmwareFile, IsRefusedWhenChosenAndDisablesTheUpdate) {
    open();
    choose(firmwareFile("good.HEX", "accepted.HEX"));
    ASSERT_TRUE(w->cmdDownloadPrg->isEnabled());
    EXPECT_EQ(w->Text1->text(), " Firmware file ok, select next step...");

    const QString path = filesDir() + "/" + GetParam().name;
    dialogs->expectOpenFile("  " + path + " ");
    // A file that is not there is named, with why it is not read.
    if (*GetParam().fixture)
        firmwareFile(GetParam().fixture, GetParam().name);
    else
        dialogs->expectMessage("'" + path + "' does not exist");
    testkit::Press(w->cmdOpenNew);
    EXPECT_FALSE(w->cmdDownloadPrg->isEnabled());
    EXPECT_EQ(w->Text1->text(), " Firmware file not accepted, find new file");
    // The choice is kept, as the name rule has it, only the update is refused.
    EXPECT_EQ(w->FilePath(), path);
    EXPECT_EQ(w->FileTitle(), QFileInfo(path).fileName());
}

// The first two cases hold good contents and fail by name alone: the extension has to be HEX in
// capitals, although the file dialog's filter also shows lower case.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFirmwareFile,
    testing::Values(ChosenFile{"good.HEX", "lower.hex"}, ChosenFile{"good.HEX", "mixed.Hex"},
                    ChosenFile{"bad-checksum.HEX", "bad-checksum.HEX"},
                    ChosenFile{"malformed.HEX", "malformed.HEX"}, ChosenFile{"no-data.HEX", "no-data.HEX"},
                    ChosenFile{"no-end.HEX", "no-end.HEX"}, ChosenFile{"", "missing.HEX"},
                    // Its bytes would not name the file for the library.
                    ChosenFile{"good.HEX", "f\u00efrmware.HEX"}));

TEST_F(FirmwareUpdateTest, APathLongerThanTheLibraryTakesIsRefusedNeverCut) {
    open();
    // Fills the path to exactly 161 characters. With a folder path of 40, "/.HEX" takes 5 and
    // leaves 116 for the name: 40 + 1 + 116 + 4 = 161. One more letter makes 162, which is
    // refused.
    const int room = 161 - int(filesDir().size()) - int(QString("/.HEX").size());
    ASSERT_GT(room, 10);
    const QString fits = firmwareFile("good.HEX", QString(room, 'a') + ".HEX");
    ASSERT_EQ(fits.size(), 161);
    choose(fits);
    EXPECT_TRUE(w->cmdDownloadPrg->isEnabled());
    choose(firmwareFile("good.HEX", QString(room + 1, 'a') + ".HEX"));
    EXPECT_FALSE(w->cmdDownloadPrg->isEnabled());
}

TEST_F(FirmwareUpdateTest, CancellingTheFileDialogKeepsTheChoice) {
    open();
    const QString path = firmwareFile("good.HEX", "good.HEX");
    choose(path);
    choose(std::nullopt);
    EXPECT_TRUE(w->cmdDownloadPrg->isEnabled());
    EXPECT_EQ(w->FilePath(), path);
    EXPECT_EQ(w->Text1->text(), " Firmware file ok, select next step...");
    const platform::FileDialog& shown = dialogs->fileDialogs().back();
    EXPECT_EQ(shown.filter, "Read Program file: (*.hex *.HEX)");
    // The dialog opens without a suggested name even though a file has been chosen before.
    EXPECT_TRUE(shown.fileName.isEmpty());
}

TEST_F(FirmwareUpdateTest, TheServiceButtonsCallTheLibraryOneStepEach) {
    installLibrary();
    open();
    const QString path = firmwareFile("good.HEX", "good.HEX");
    choose(path);
    // The order is the test: the same blank check gives "not connected" before Connect, "not
    // blank" after it and "ok" once Erase has run. Programming comes last because it needs both
    // the connection and the chosen file.
    const std::pair<QPushButton*, const char*> session[] = {
        {w->cmdReadVers, "TervikFMA stand-in 1.0  ok"},
        {w->cmdBlankCheck, "Not connected   Command return code: 0"},
        {w->cmdConnect, " Connect to device...   ok"},
        {w->cmdBlankCheck, "Not blank   Command return code: 1"},
        {w->cmdErase, "  Erase...     ok"},
        {w->cmdBlankCheck, "Blank check...     ok"},
        {w->Command4, "  Firmware updating is ready."},
    };
    for (const auto& [button, status] : session) {
        testkit::Press(button);
        EXPECT_EQ(w->Text1->text(), status) << button->objectName().toStdString();
    }
    // The third press is the Connect, so index 2 holds its call. With no port selected this button
    // uses port 10 and does not scan.
    EXPECT_EQ(calls()[2], "Connect 3.6864 10 57600 1024 0 0 0 1 200 200 0 115200 record 0,0");
    EXPECT_EQ(calls().last(), "Program " + path + " args 0 0 0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(flash().size(), 0x10010);
}

}  // namespace
