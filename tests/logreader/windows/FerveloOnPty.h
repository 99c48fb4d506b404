#pragma once

// Fervelo running in real time against the nk-sim program: its services, with the ports nk-sim
// links in its data folder, and a wait that lets the program run.

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"
#include "platform/Services.h"
#include "sim/NkSimProcess.h"
#include "support/ScriptedDialogs.h"
#include "support/UserInput.h"

namespace ptyrun {

// Lets the program run, window events and all, until the condition holds or `seconds` pass.
template <class Condition>
bool RunUntil(Condition done, int seconds) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > seconds * 1000) return false;
        QTest::qWait(20);
    }
    return true;
}

// Folders below `root`, the system clock, the given dialogs, nk-sim's ports in `simData`.
inline platform::Services Services(const QTemporaryDir& root, const QString& simData,
                                   std::unique_ptr<testkit::ScriptedDialogs> dialogs) {
    platform::Services s;
    s.programFolder = root.filePath("program");
    s.dataFolder = root.filePath("FerveloAppData");
    s.sysfsRoot = root.filePath("no-sys");
    s.locale = platform::Locale::point();
    s.clock = std::make_unique<platform::SystemClock>();
    s.dialogs = std::move(dialogs);
    s.libraries = std::make_unique<platform::DlopenLoader>();
    s.serialPorts.setDataFolder(simData.toStdString());
    return s;
}

// nk-sim on a port of its own (its further arguments given), and Fervelo started against it
// with the log stores' capacity `records`.
struct FerveloRun {
    bool Start(int port, std::vector<std::string> simArguments, std::size_t records) {
        const QString simData = root.filePath("NkAppData");
        std::vector<std::string> args = {"--profile", "type126", "--data-folder", simData.toStdString(), "--port",
                                         std::to_string(port)};
        args.insert(args.end(), simArguments.begin(), simArguments.end());
        if (!root.isValid() || !nkSim.start(args)) return false;
        auto dialogs = std::make_unique<testkit::ScriptedDialogs>();
        boxes = dialogs.get();
        ctx = std::make_unique<FerveloContext>(Services(root, simData, std::move(dialogs)),
                                               LogStoreCapacity{records, records});
        ctx->workingFolder = root.path();
        app = std::make_unique<TFVLApp>(*ctx);
        main = &app->InitMainWindow().Client();
        page = main->LogDialog;
        return true;
    }
    // As a user: the first listed port, the link, All, Connect and Read, until the read is over.
    // False when a step did not come within its time.
    bool ConnectAndReadAll(bool usb) {
        auto* combo = main->findChild<QComboBox*>("12319");
        if (!RunUntil([&] { return combo->count() > 0; }, 10)) return false;
        combo->setCurrentIndex(0);
        emit combo->activated(0);
        testkit::MouseClick(main->findChild<QAbstractButton*>(usb ? "12321" : "12320"), Qt::LeftButton);
        testkit::MouseClick(main->findChild<QAbstractButton*>("12323"), Qt::LeftButton);
        if (!RunUntil([&] { return page->Link.Connected && page->Link.CommandWord == 0; }, 20)) return false;
        testkit::MouseClick(main->findChild<QAbstractButton*>("12315"), Qt::LeftButton);  // All
        auto* read = main->findChild<QAbstractButton*>("12318");
        if (!RunUntil([&] { return read->isEnabled(); }, 5)) return false;
        testkit::MouseClick(read, Qt::LeftButton);
        return RunUntil([&] { return page->Link.Reading.load(); }, 20) &&
               RunUntil([&] { return !page->Link.Reading && read->text() == "Read"; }, 60);
    }
    // Ends Fervelo, then nk-sim; false when nk-sim did not end well.
    bool Stop() {
        testkit::CloseByFrame(app->MainWindow());
        return nkSim.stop();
    }

    QTemporaryDir root;
    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
    testkit::ScriptedDialogs* boxes = nullptr;
    std::unique_ptr<FerveloContext> ctx;
    std::unique_ptr<TFVLApp> app;
    TFVLMainDialog* main = nullptr;
    TFVLLogDialog* page = nullptr;
};

}  // namespace ptyrun
