#pragma once

// A Kalvento context whose setup.stp names port 5, where the simulated transmitter answers in
// process on the virtual clock. The program's end is recorded instead of happening.

#include <gtest/gtest.h>
#include <QDir>
#include <string>
#include <vector>

#include "link/modCOMM.h"
#include "program/StartupFiles.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"
#include "support/kalvento/KalventoTest.h"

namespace starttest {

inline constexpr std::int16_t kPort = 5;

// The accepted requests: the command, and for memory requests "151 area:address".
inline std::vector<std::string> RequestLog(const sim::Simulator& sim) {
    return sim.requestLines();
}

class StartFixture : public testkit::KalventoTest {
protected:
    StartFixture() {
        QDir().mkpath(dataFolder());
        WriteSetupStp(dataFolder(), QString::number(kPort), 0);
        ctx->services().serialPorts.registerPort(kPort, sim::InProcessSerial::factory(sim, *clock));
        ctx->exitProgram = [this] { ++exits; };
    }
    // The windows and the port go while the simulated transmitter the port refers to exists.
    ~StartFixture() override {
        ctx->windows().unloadAll();
        ctx->serial().CommClose(kPort);
    }

    std::vector<std::string> requestLog() const { return RequestLog(sim); }
    int memoryRequests() const {
        int n = 0;
        for (const sim::LoggedRequest& r : sim.requests()) n += r.command() == 150 || r.command() == 151;
        return n;
    }
    bool portOpen() const { return ctx->serial().IsMarkedOpen(kPort); }
    int configures() const { return sim.portLog().count("configure baud=1200 parity=O data=8 stop=1"); }

    sim::Simulator sim;
    int exits = 0;
};

}  // namespace starttest
