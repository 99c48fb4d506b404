#pragma once

// What the pin-editor tests on a pseudo-terminal share: the simulated transmitter's program, the
// way from the start window's Start to the pin-selection window, and reading its memory back.

#include <gtest/gtest.h>
#include <QDir>
#include <QPushButton>
#include <string>

#include "TestPaths.h"
#include "io/frmIOsetting.h"
#include "link/clsComm.h"
#include "program/StartupFiles.h"
#include "shell/frmAlku.h"
#include "sim/NkSimProcess.h"
#include "support/kalvento/KalventoTest.h"

namespace e2etest {

class PinWindowsOnPseudoTerminal : public testkit::KalventoTest {
protected:
    // Starts nk-sim on COM `port`, starts communication from the start window and opens the
    // pin-selection window with its button; the window, or null after a failed assertion.
    frmIOsetting* openPinSelection(int port) {
        frmAlku* alku = startCommunication(port);
        if (!alku) return nullptr;
        alku->findChild<QPushButton*>("cmdTestIOSettings")->click();
        return ctx->windows().find<frmIOsetting>();
    }

    // Starts nk-sim on COM `port` and communication from the start window; the start window, or
    // null when the simulator did not start.
    frmAlku* startCommunication(int port) {
        QDir().mkpath(dataFolder());
        const bool started =
            nkSim.start({"--data-folder", dataFolder().toStdString(), "--port", std::to_string(port)});
        EXPECT_TRUE(started) << nkSim.error();
        EXPECT_TRUE(WriteSetupStp(dataFolder(), QString::number(port), 0));
        if (!started) return nullptr;
        auto* alku = ctx->windows().show<frmAlku>();
        alku->findChild<QPushButton*>("cmdLe_Smart")->click();
        EXPECT_EQ(alku->startStatus().IdentStatus, "ok");
        return alku;
    }

    // A value of memory area 3 as the link's value text.
    QString read(int address, std::int16_t format) {
        std::int32_t at = address;
        QString value;
        EXPECT_EQ(ctx->comm().haHGSData(0, 3, at, value, format), 0);
        return value;
    }

    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
};

}  // namespace e2etest
