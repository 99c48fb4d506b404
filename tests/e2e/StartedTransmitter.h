#pragma once

// A Kalvento program context that started communication with the simulated transmitter, as a user
// does with the start window's Start: in process on the virtual clock (StartedInProcess), or the
// simulator's program on a pseudo-terminal, through real termios and in real time
// (StartedOnPseudoTerminal).

#include <gtest/gtest.h>
#include <QDir>
#include <QPushButton>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "io/frmIOsetting.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "program/StartupFiles.h"
#include "shell/frmAlku.h"
#include "sim/InProcessSerial.h"
#include "sim/NkSimProcess.h"
#include "sim/Simulator.h"
#include "support/UserInput.h"
#include "support/kalvento/KalventoTest.h"

namespace e2etest {

class StartedTransmitter : public testkit::KalventoTest {
protected:
    // Chooses `port` in setup.stp and presses Start: the start window once the transmitter was
    // identified, or null.
    frmAlku* pressStart(int port) {
        EXPECT_TRUE(WriteSetupStp(dataFolder(), QString::number(port), 0));
        auto* alku = ctx->windows().show<frmAlku>();
        testkit::Press(alku->findChild<QPushButton*>("cmdLe_Smart"));
        if (alku->startStatus().IdentStatus != "ok") {
            ADD_FAILURE() << "not identified: " << alku->startStatus().IdentStatus.toStdString();
            return nullptr;
        }
        return alku;
    }

    // Opens the pin-selection window with the start window's button: the window, or null.
    frmIOsetting* openPinSelection(frmAlku* alku) {
        if (!alku) return nullptr;
        testkit::Press(alku->findChild<QPushButton*>("cmdTestIOSettings"));
        return ctx->windows().find<frmIOsetting>();
    }

    // A value of memory `area` (3 unless given), as the master's value text.
    QString read(int address, std::int16_t format, std::int16_t area = 3) {
        std::int32_t at = address;
        QString value;
        EXPECT_EQ(ctx->comm().haHGSData(0, area, at, value, format), 0);
        return value;
    }
};

// The simulated transmitter answers in process; its state is `sim`'s, set before start().
class StartedInProcess : public StartedTransmitter {
protected:
    // The windows and the port go while the simulated transmitter the port refers to exists.
    ~StartedInProcess() override {
        ctx->windows().unloadAll();
        if (port_ > 0) ctx->serial().CommClose(port_);
    }

    frmAlku* start(int port) {
        QDir().mkpath(dataFolder());
        port_ = port;
        ctx->services().serialPorts.registerPort(port, sim::InProcessSerial::factory(sim, *clock));
        return pressStart(port);
    }

    sim::Simulator sim;

private:
    int port_ = 0;
};

// nk-sim on a pseudo-terminal of its own, linked as the port in this test's own data folder.
class StartedOnPseudoTerminal : public StartedTransmitter {
protected:
    // Starts nk-sim on `port` with its further `options`, then presses Start.
    frmAlku* start(int port, const std::vector<std::string>& options = {}) {
        QDir().mkpath(dataFolder());
        std::vector<std::string> arguments{"--data-folder", dataFolder().toStdString(), "--port",
                                           std::to_string(port)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        if (!nkSim.start(arguments)) {
            ADD_FAILURE() << nkSim.error();
            return nullptr;
        }
        return pressStart(port);
    }

    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
};

}  // namespace e2etest
