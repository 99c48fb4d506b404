// The firmware update dialog as a user drives it: choose the HEX file, start, watch the lines and
// the gauge while the device-link thread runs the update (its passes run here, on the virtual
// clock). The STM path talks to the simulator's boot loader; the NXP path to a stand-in library
// copied into the test's own program folder.

#include "logreader/windows/TFVLFWUpdateDialog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "TestPaths.h"
#include "logreader/device/LinkThread.h"
#include "logreader/link/LinkState.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "qzflash/HexTools.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/fervelo/FerveloTest.h"

namespace {

using testing::ElementsAre;

// The port's number as the serial services know it. The link state counts ports from zero, so the
// same port is PortIndex 3 there.
constexpr int kPort = 4;
// 8192 bytes, so the generated image runs from 0x08000000 up to, but not including, 0x08002000.
constexpr std::uint32_t kFirmwareSize = 0x2000;

// Plays both sides of an update on one thread. Start leaves a command word in the shared link
// state, runLinkThread() carries it out, and OnUpdateTimer() brings the outcome to the screen. A
// test that forgets the last step sees the old texts.
class FirmwareDialogTest : public testkit::FerveloTest {
protected:
    FirmwareDialogTest() {
        link.PortIndex = kPort - 1;
        sim.setStmBootMode(sim::StmBootMode::ResetLines);
        ctx->services().serialPorts.registerPort(kPort, sim::InProcessSerial::factory(sim, *clock));
    }
    // The dialog was given a reference to link, so it goes here, before the members are destroyed.
    // If it has already been closed and deleted, the QPointer is null and the delete does nothing.
    ~FirmwareDialogTest() override { delete dialog; }

    void open(bool stm) { dialog = TFVLFWUpdateDialog::Open(*ctx, link, stm, nullptr); }
    template <class T = QWidget>
    T& control(const char* name) {
        T* found = dialog->findChild<T*>(QLatin1String(name));
        // A mistyped or missing control ends the test with its name in the message, where a null
        // pointer would crash the whole run.
        if (!found) throw std::runtime_error(std::string("no control ") + name);
        return *found;
    }
    QStringList lines() {
        QStringList l;
        for (const char* name : {"14954", "14955", "14956", "14957"}) l << control<QLabel>(name).text();
        return l;
    }
    bool enabled(const char* name) { return control(name).isEnabled(); }
    QString makeHex(const QString& name, bool startRecord = true) {
        const QString path = programFolder() + "/" + name;
        // srec_cat takes the end address as exclusive, so start plus kFirmwareSize gives exactly
        // that many bytes, filled with the repeated text.
        QStringList args{"-generate",
                         "0x08000000",
                         QString::number(0x08000000 + kFirmwareSize),
                         "-repeat-string",
                         "new firmware ",
                         "-o",
                         path,
                         "-intel"};
        // Index 5 is the place of "-o": the option lands after the generator's arguments and
        // before the output. Adding arguments ahead of it means moving this index.
        if (startRecord) args.insert(5, "-execution-start-address=0x08000000");
        EXPECT_TRUE(testkit::RunTool("srec_cat", args));
        return path;
    }
    void chooseFile(const QString& path) {
        // The answer is queued before the click, because the file dialog is asked for while the
        // click is being handled.
        dialogs->expectOpenFile(path);
        testkit::MouseClick(&control<QPushButton>("14951"), Qt::LeftButton);
        dialog->OnUpdateTimer();
    }
    // Gets the update no further than the pending word. Nothing is sent to the transmitter until
    // runLinkThread() is called, which lets a test look at the dialog in between.
    void start() {
        testkit::MouseClick(&control<QPushButton>("14952"), Qt::LeftButton);
        dialog->OnUpdateTimer();
    }
    // The link thread's pass that carries out word 245.
    void runLinkThread() {
        // The thread object is never started. Its pass runs on the test's own thread, so the
        // update is over when RunPass() returns and one tick is enough to show the result.
        LinkThread thread(*ctx, link);
        thread.RunPass();
        dialog->OnUpdateTimer();
    }
    // The first bytes of the simulated flash, counted from its start. The length must not exceed
    // the size of the flash, as it is not checked.
    std::vector<std::uint8_t> flash(std::uint32_t length) {
        const auto& f = sim.stmBoot().flash();
        return {f.begin(), f.begin() + length};
    }

    sim::Simulator sim;
    LinkState link;
    QPointer<TFVLFWUpdateDialog> dialog;
};

// --- the STM path ---

TEST_F(FirmwareDialogTest, StmUpdateProgramsTheImageAndEndsOk) {
    ctx->settings.STMFWUpdateEnabled = true;
    const QString hex = makeHex("K1234567.HEX");
    open(true);
    EXPECT_EQ(dialog->windowTitle(), "Firmware update (STM)");
    EXPECT_EQ(lines(), QStringList({"Select firmware file  (Kxxxxxxx.HEX)", "", "", ""}));
    EXPECT_TRUE(enabled("14951"));
    EXPECT_FALSE(enabled("14952"));

    chooseFile(hex);
    EXPECT_EQ(dialogs->fileDialogs().back().filter, "HEX format (*.hex *.HEX)");
    EXPECT_EQ(dialog->windowTitle(), "Firmware update (STM) - K1234567.HEX");
    EXPECT_EQ(lines(), QStringList({"Set the switch to 'ON' position and connect transmitter to PC using USB",
                                    "(see 'Fervelo - Quick Guide.pdf' for detailed instructions)", "",
                                    "Click 'Start updating...' button"}));
    // Once a file is chosen the two buttons change places: Start becomes available and the file
    // can no longer be exchanged.
    EXPECT_FALSE(enabled("14951"));
    EXPECT_TRUE(enabled("14952"));

    start();
    EXPECT_EQ(link.CommandWord, word::kFirmwareUpdate);
    // No pass of the link thread has run yet, so these 500 ms went by on the virtual clock before
    // the update itself began.
    EXPECT_EQ(clock->nowMs(), 500);
    EXPECT_EQ(lines(), QStringList({"Do not disconnect the cable or turn off the power supply", "",
                                    "Firmware update is in progress", ""}));
    EXPECT_TRUE(control("Gauge").isVisible());
    EXPECT_EQ(control<QProgressBar>("Gauge").value(), 0);
    // No way out while the update runs: the button, Escape, the close box.
    EXPECT_FALSE(enabled("2"));
    testkit::KeyClick(dialog, Qt::Key_Escape);
    testkit::CloseByFrame(dialog);
    EXPECT_TRUE(dialog->isVisible());

    // The gauge at the first block written and at the first block read back.
    std::vector<int> gauge;
    // The hook is called from inside the pass below, in the middle of the update. That is the one
    // chance to tick the dialog and see the gauge between its start and its end.
    sim.stmBoot().onLog = [&](const std::string& entry) {
        if (entry == "write 08000000" || entry == "read 08000000") {
            dialog->OnUpdateTimer();
            gauge.push_back(control<QProgressBar>("Gauge").value());
        }
    };
    runLinkThread();
    // Writing fills the first half of the gauge and reading back the second: 0 when the first
    // block is written, 50 when the first block is read.
    EXPECT_THAT(gauge, ElementsAre(0, 50));
    EXPECT_EQ(lines(), QStringList({"Firmware update OK", "",
                                    "Turn the power off and set the switch back to 'OFF' position", ""}));
    EXPECT_FALSE(control("Gauge").isVisible());
    const std::vector<std::uint8_t> image = testkit::SrecImage(hex, programFolder() + "/srec.bin");
    // The converted image spans 0x80000 bytes, far more than the 0x2000 the file fills, so the
    // comparison below is cut to kFirmwareSize.
    ASSERT_EQ(image.size(), 0x80000u);
    EXPECT_EQ(flash(kFirmwareSize), std::vector<std::uint8_t>(image.begin(), image.begin() + kFirmwareSize));
    // With blocks of 0x100 bytes, the one at 08001F00 ends at 08002000, the end of the image. The
    // read-back therefore reached the last block, and nothing was logged after it.
    EXPECT_EQ(sim.stmBoot().log.back(), "read 08001F00");
    EXPECT_FALSE(sim.inStmBoot());  // reset out of the boot loader
    EXPECT_EQ(link.CommandWord, 0);
    EXPECT_TRUE(link.RefreshRequest);
    EXPECT_TRUE(enabled("2"));
    EXPECT_FALSE(enabled("14951"));

    testkit::MouseClick(&control<QPushButton>("2"), Qt::LeftButton);
    // The closed dialog is deleted through a deferred event. No event loop runs here to deliver
    // it, so it is sent by hand; without this the QPointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // The link state must not keep a pointer to a dialog that is gone, since the link thread
    // outlives it in the program.
    EXPECT_EQ(link.FirmwareDialog, nullptr);
}

TEST_F(FirmwareDialogTest, AByteThatDoesNotVerifyLeavesTheTransmitterErased) {
    const QString hex = makeHex("K1234567.HEX");
    // The fault lies 0x100 bytes into the image, so there is good data before it and the message
    // has to name the faulty address, not the start of the flash.
    sim.stmBoot().faults.corruptAddress = 0x08000100;
    open(true);
    chooseFile(hex);
    start();
    runLinkThread();
    EXPECT_EQ(lines(),
              QStringList({"Firmware update FAILED", "(Verify failed at address 08000100)", "", ""}));
    // A failed verify is followed by another erase, so no partly wrong firmware remains. The check
    // below covers 0x40000 bytes, well past the image, and 0xFF is what erased flash reads as.
    EXPECT_EQ(sim.stmBoot().log.back(), "erase bank1");
    EXPECT_EQ(flash(0x40000), std::vector<std::uint8_t>(0x40000, 0xFF));
    EXPECT_FALSE(sim.inStmBoot());
    // From the failed state Start may be pressed again; a new file may not be chosen.
    EXPECT_TRUE(enabled("14952"));
    EXPECT_FALSE(enabled("14951"));
    EXPECT_TRUE(enabled("2"));
}

TEST_F(FirmwareDialogTest, AFileWithoutStartRecordIsRefusedBeforeAnythingIsErased) {
    const QString hex = makeHex("K1234567.HEX", false);
    // A filling that is neither the erased value 0xFF nor the new text, so that an erase or a
    // write anywhere in the compared range would show.
    std::fill(sim.stmBoot().flash().begin(), sim.stmBoot().flash().end(), 0x5A);  // the old firmware
    open(true);
    chooseFile(hex);
    start();
    runLinkThread();
    EXPECT_EQ(lines(), QStringList({"Firmware update FAILED", "(File open failed (" + hex + "))", "", ""}));
    // The file is examined before the port is opened. This order is what keeps the old firmware
    // whole when the file is no good.
    EXPECT_EQ(sim.portLog().count("open"), 0);
    EXPECT_EQ(flash(0x40000), std::vector<std::uint8_t>(0x40000, 0x5A));
}

// A firmware file that opens but cannot be read ends the update as failed, with the reason;
// one that cannot even be opened is refused at Start. Neither ends the program.
TEST_F(FirmwareDialogTest, AFileThatCannotBeReadEndsTheUpdateAsFailed) {
    open(true);
    // On Linux this file opens, but reading from its beginning fails because nothing is mapped at
    // address 0. Start accepts it and the failure comes up in the link thread's pass.
    chooseFile(QStringLiteral("/proc/self/mem"));
    start();
    runLinkThread();
    EXPECT_EQ(lines(),
              QStringList({"Firmware update FAILED", "(File open failed (/proc/self/mem))", "", ""}));
    EXPECT_EQ(sim.portLog().count("open"), 0);

    // A folder bearing the name of a firmware file: it exists, yet cannot be opened as a file.
    const QString folder = programFolder() + "/K1234567.HEX";
    ASSERT_TRUE(QDir().mkpath(folder));
    // After a failed update the file button stays off, so another file needs a new dialog.
    delete dialog;
    open(true);
    chooseFile(folder);
    dialogs->expectMessage("\nCannot open file " + folder);
    start();
    EXPECT_EQ(link.CommandWord.load(), word::kNone) << "nothing started";
}

TEST_F(FirmwareDialogTest, ARetryAfterAFailedConnectOpensThePortAgain) {
    const QString hex = makeHex("K1234567.HEX");
    sim.stmBoot().faults.sync = sim::StmBootFaults::Sync::Silent;
    open(true);
    chooseFile(hex);
    start();
    runLinkThread();
    EXPECT_EQ(lines().at(1), "(Connect failed)");
    // The port has to be closed after a failed connect, or the next attempt could not open it
    // afresh.
    EXPECT_EQ(sim.portLog().count("close"), 1);

    sim.stmBoot().faults = {};
    start();
    runLinkThread();
    EXPECT_EQ(lines().at(0), "Firmware update OK");
    // One open for each attempt: the retry does not go on with the port of the first.
    EXPECT_EQ(sim.portLog().count("open"), 2);
}

// --- the NXP path ---

class NxpDialogTest : public FirmwareDialogTest {
protected:
    void install(const char* standIn) {
        // QFile::copy does not overwrite, so an earlier library is removed first. This lets a test
        // exchange the library between two starts.
        QFile::remove(library());
        ASSERT_TRUE(QFile::copy(standIn, library()));
    }
    QString library() const { return programFolder() + "/libFlashMagicARM.so"; }
    // The library reads this file to learn which step to refuse. It stays in force for later
    // updates until it is overwritten.
    void failStep(const char* step) { writeFile(programFolder() + "/flashmagic-fail.txt", step); }
    QStringList calls() const {
        QString text = QString::fromLatin1(readFile(programFolder() + "/flashmagic-calls.txt"));
        // The record is deleted once read, so each call returns what was logged since the previous
        // one. Call it once per update and keep the result.
        QFile::remove(programFolder() + "/flashmagic-calls.txt");
        return text.split('\n', Qt::SkipEmptyParts);
    }
    QString hex;
    // Needs no library in place: that is looked for at Start, which the test of the missing
    // library relies on.
    void ready() {
        hex = makeHex("K7654321.HEX");
        open(false);
        chooseFile(hex);
    }
};

TEST_F(NxpDialogTest, TheLibraryIsCalledInOrderWithItsArguments) {
    install(TEST_STANDIN_FLASHMAGIC);
    ready();
    EXPECT_EQ(dialog->windowTitle(), "Firmware update - K7654321.HEX");  // no " (NXP)" without the STM switch
    start();
    runLinkThread();
    EXPECT_EQ(lines().at(0), "Firmware update OK");
    EXPECT_EQ(calls(), QStringList({"connect 3.6864 4 57600 1024 0 0 0 1 200 200 0 115200 handles 0,0",
                                    "erase -3 0 0 0 0 ''", "blank_check 0 4095",
                                    "program " + hex + " 000000000 progress 0", "disconnect"}));
    EXPECT_EQ(dialog->Update.ProgressRemaining, 750);
    // On this path the library does the talking to the transmitter, and Fervelo's own serial port
    // must stay closed.
    EXPECT_EQ(sim.portLog().count("open"), 0);
}

TEST_F(NxpDialogTest, EachFailingStepEndsWithTheLibrarysText) {
    install(TEST_STANDIN_FLASHMAGIC);
    struct Case {
        const char* step;
        QStringList calls;
    };
    // A refused step ends the sequence there, but once the connection stands it is still released.
    // A refused erase thus gives connect, erase, disconnect, with no blank check or programming.
    const Case cases[] = {
        {"connect", {"connect"}},  // no disconnect after a failed connect
        {"erase", {"connect", "erase", "disconnect"}},
        {"blank_check", {"connect", "erase", "blank_check", "disconnect"}},
        {"program", {"connect", "erase", "blank_check", "program", "disconnect"}},
    };
    ready();
    // All cases run in the same dialog, which works because Start is available again after a
    // failure.
    for (const Case& c : cases) {
        failStep(c.step);
        start();
        runLinkThread();
        EXPECT_EQ(lines(), QStringList({"Firmware update FAILED",
                                        QString("(%1 refused by the stand-in)").arg(c.step), "", ""}));
        QStringList names;
        // Keeps the text up to the first space, so "blank_check 0 4095" counts as "blank_check".
        // The arguments are checked in the test of the call order.
        for (const QString& call : calls()) names << call.section(' ', 0, 0);
        EXPECT_EQ(names, c.calls) << c.step;
    }
}

// A library that says nothing of its failure: the step and its code stand in the brackets.
TEST_F(NxpDialogTest, AFailureWithoutTextNamesTheStep) {
    install(TEST_STANDIN_FLASHMAGIC);
    ready();
    for (const auto& [step, shown] : {std::pair{"connect", "(Connect failed, code 0)"},
                                      std::pair{"blank_check", "(Blank check failed, code 0)"}}) {
        // The added word "quiet" makes the library refuse the step without giving a text, so the
        // dialog has to make up its own.
        failStep((std::string(step) + " quiet").c_str());
        start();
        runLinkThread();
        EXPECT_EQ(lines(), QStringList({"Firmware update FAILED", shown, "", ""}));
    }
}

TEST_F(NxpDialogTest, AMissingLibraryIsNamedWithTheFolderSearchedAndKeepsTheDialogReadyToStart) {
    ready();
    dialogs->expectMessage("\nFile libFlashMagicARM.so not found in " +
                           QDir::toNativeSeparators(programFolder()) + " or the system's library folders");
    start();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages().back().title, "Error");
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Exclamation);
    // The state has not moved and no word is pending, so the user can put the library in place and
    // press Start again.
    EXPECT_EQ(dialog->Update.UpdateState, FirmwareUpdate::ReadyToStart);
    EXPECT_EQ(link.CommandWord, 0);
}

TEST_F(NxpDialogTest, ALibraryLackingAFunctionIsTriedAgainAtTheNextStart) {
    install(TEST_STANDIN_FLASHMAGIC_PARTIAL);
    ready();
    dialogs->expectMessage("\nFile 'libFlashMagicARM.so' invalid");
    start();
    EXPECT_EQ(dialog->Update.UpdateState, FirmwareUpdate::ReadyToStart);
    // The complete library replaces the partial one under the same name. The second start succeeds
    // only if the first, failed load was not remembered.
    install(TEST_STANDIN_FLASHMAGIC);
    start();
    // The link thread's pass is not run, so this shows that Start was accepted, not that an update
    // took place.
    EXPECT_EQ(dialog->Update.UpdateState, FirmwareUpdate::Updating);
}

TEST_F(NxpDialogTest, ADeletedFileCannotBeStarted) {
    install(TEST_STANDIN_FLASHMAGIC);
    ready();
    // The file was there when chosen and is gone at Start, so Start has to look for it again.
    QFile::remove(hex);
    dialogs->expectMessage("\nCannot open file " + hex);
    start();
    EXPECT_EQ(dialog->Update.UpdateState, FirmwareUpdate::ReadyToStart);
}

TEST_F(NxpDialogTest, ReopeningStartsAgainWithEmptyTexts) {
    install(TEST_STANDIN_FLASHMAGIC);
    // With this setting on, the window title names the path, here "(NXP)"; with it off the title
    // has no such addition.
    ctx->settings.STMFWUpdateEnabled = true;
    ready();
    EXPECT_EQ(dialog->windowTitle(), "Firmware update (NXP) - K7654321.HEX");
    start();
    runLinkThread();
    // Closing by the frame works again now that the update has ended; while one is running it is
    // ignored.
    testkit::CloseByFrame(dialog);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(dialog.isNull());

    open(false);
    EXPECT_EQ(dialog->windowTitle(), "Firmware update (NXP)");
    EXPECT_EQ(dialog->Update.UpdateState, FirmwareUpdate::SelectFile);
    EXPECT_EQ(dialog->Update.FirmwarePath, "");
    EXPECT_EQ(lines().at(0), "Select firmware file  (Kxxxxxxx.HEX)");
}

// --- from the start of Fervelo ---

class UpdateFromTheLogPage : public FirmwareDialogTest {
protected:
    // The profile, the port file and the settings must all be in place before the application is
    // created, since it starts from them.
    UpdateFromTheLogPage() {
        sim.useProfile(sim::Profile::logging(126, 2, 20161214));  // a transmitter with a log, on USB
        // A folder that does not exist, so that the USB devices of the machine running the test
        // play no part.
        ctx->services().sysfsRoot = root_.path() + "/no-sys";
        writeFile(kalventoDataFolder() + "/ports/COM4", {});
        writeFile(dataFolder() + "/Fervelo.ini",
                  "[Settings]\nPort=COM4\nConnection=USB\nSTMFWUpdateEnabled=yes\n");
        app = std::make_unique<TFVLApp>(*ctx);
        app->InitMainWindow();
        // The link thread is not started here: the port probe's word is carried out by hand.
        page().ProbePort = [this](int index) {
            // This is the page's own link state and hides the fixture's member of the same name.
            // Tests of this class must look at page().Link, as the application does not use the
            // other.
            LinkState& link = page().Link;
            link.PortIndex = index;
            link.CommandWord = word::kProbe;
            // At most 200 passes, so a probe that never finishes gives a failing test and not an
            // endless loop.
            for (int i = 0; i < 200 && link.CommandWord != word::kNone; ++i) page().Thread().RunPass();
            return static_cast<int>(link.DeviceType);
        };
    }
    ~UpdateFromTheLogPage() override {
        // The dialog belongs to the page and works on its link state, so it goes before the
        // application. The base destructor then finds a null pointer and does nothing.
        delete dialog;
        app.reset();
    }
    TFVLLogDialog& page() { return *app->MainWindow()->Client().LogDialog; }
    // 200 ms of the link thread's passes, then a tick of the page's timer and of the dialog's.
    void tick() {
        // The loop ends because the passes themselves move the virtual clock on; a pass that took
        // no time would keep it here.
        const std::int64_t until = clock->nowMs() + 200;
        while (clock->nowMs() < until) page().Thread().RunPass();
        page().LogPageTimer();
        // There is no dialog until the firmware button has been used, and the first tick comes
        // before that.
        if (dialog) dialog->OnUpdateTimer();
    }

    std::unique_ptr<TFVLApp> app;
};

TEST_F(UpdateFromTheLogPage, TheFirmwareButtonsStmChoiceUpdatesTheTransmitter) {
    const QString hex = makeHex("K1234567.HEX");
    // One round of passes and timer, so the page has seen the transmitter before the button is
    // expected to be enabled.
    tick();
    QPushButton& button = *page().findChild<QPushButton*>("12335");
    ASSERT_TRUE(button.isEnabled());
    dialogs->expectMenu(logcmd::kFirmwareStm);
    testkit::MouseClick(&button, Qt::LeftButton);
    // The page creates the dialog here, not open(). Storing it in the fixture's pointer makes
    // chooseFile(), start() and lines() work on it.
    dialog = page().findChild<TFVLFWUpdateDialog*>();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), "Firmware update (STM)");

    chooseFile(hex);
    start();
    // Stops as soon as the update leaves the Updating state. The limit of 20 ticks, at least 4 s
    // of virtual time, turns an update that hangs into a failed check below.
    for (int i = 0; i < 20 && dialog->Update.UpdateState == FirmwareUpdate::Updating; ++i) tick();
    EXPECT_EQ(lines().at(0), "Firmware update OK");
    const std::vector<std::uint8_t> image = testkit::SrecImage(hex, programFolder() + "/srec.bin");
    ASSERT_EQ(image.size(), 0x80000u);
    EXPECT_EQ(flash(kFirmwareSize), std::vector<std::uint8_t>(image.begin(), image.begin() + kFirmwareSize));
    EXPECT_FALSE(page().Link.Connected);
}

}  // namespace
