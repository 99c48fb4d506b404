#pragma once

// A Kalvento program context that started communication with the simulated transmitter's
// program on a pseudo-terminal, as a user does with the start window's Start.

#include <gtest/gtest.h>
#include <QDir>
#include <QPushButton>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "link/clsComm.h"
#include "program/StartupFiles.h"
#include "shell/frmAlku.h"
#include "sim/NkSimProcess.h"
#include "support/kalvento/KalventoTest.h"

namespace e2etest {

class StartedOnPseudoTerminal : public testkit::KalventoTest {
protected:
    // Starts the simulated transmitter on `port` (with further `options` of its program), chooses
    // that port and presses Start: the start window once the transmitter was identified, or null.
    frmAlku* start(int port, const std::vector<std::string>& options = {}) {
        QDir().mkpath(dataFolder());
        std::vector<std::string> arguments{"--data-folder", dataFolder().toStdString(), "--port", std::to_string(port)};
        arguments.insert(arguments.end(), options.begin(), options.end());
        if (!nkSim.start(arguments)) {
            ADD_FAILURE() << nkSim.error();
            return nullptr;
        }
        EXPECT_TRUE(WriteSetupStp(dataFolder(), QString::number(port), 0));
        auto* alku = ctx->windows().show<frmAlku>();
        alku->findChild<QPushButton*>("cmdLe_Smart")->click();
        if (alku->startStatus().IdentStatus != "ok") {
            ADD_FAILURE() << "not identified: " << alku->startStatus().IdentStatus.toStdString();
            return nullptr;
        }
        return alku;
    }

    // A value of memory area 3, as the master's value text.
    QString read(int address, std::int16_t format) {
        std::int32_t at = address;
        QString value;
        EXPECT_EQ(ctx->comm().haHGSData(0, 3, at, value, format), 0);
        return value;
    }

    sim::NkSimProcess nkSim{TEST_BINARY_DIR "/bin/nk-sim"};
};

}  // namespace e2etest
