#pragma once

// The device monitor against the simulated transmitter on the virtual clock: a transmitter with
// a distinct value in every place a cycle reads, the window, and ways to run its cycles.

#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

#include "link/SimLinkFixture.h"
#include "monitor/MemoryDevMonitorLog.h"
#include "monitor/frmDevMonitor.h"
#include "sim/MemoryRecords.h"
#include "support/UserInput.h"

namespace devmonitortest {

class DevMonitorTest : public linktest::SimLink {
protected:
    DevMonitorTest() {
        EXPECT_TRUE(LoadLanguageFile(ctx->language(), programFolder()));  // text n reads "T<n>"
        sim::TransmitterState& s = sim.state();
        s.setFirmwareDate(20121115);
        s.memory.setByte(12, 182, 1);
        sim::RecipeBlock r;
        r.name = "PULP";
        r.upperRange = 75;
        r.lowerRange = 5;
        sim::PutRecipe(s.memory, 1, r);
        s.dynamic.sv = 21.456f;
        s.dynamic.qv = 30;
        s.dynamic.loopCurrent = 12.3456f;
        s.loop2.current = 5;
        s.memory.setF32(2, 32, 1234.5f);
        const float detector[] = {0.5f, 1000, 2000.25f, 3, 4};
        const float values[] = {7, 8.5f, 9, 10, 12.3f};  // PV: a single whose digits run on
        for (int i = 0; i < 5; ++i) {
            s.memory.setF32(12, 92 + 4 * i, detector[i]);
            s.memory.setF32(12, 112 + 4 * i, values[i]);
        }
        s.memory.setF32(12, 204, 12);
    }

    frmDevMonitor* open() {
        w = ctx->windows().show<frmDevMonitor>();
        return w;
    }
    MemoryDevMonitorLog* giveLog() {
        auto log = std::make_unique<MemoryDevMonitorLog>();
        MemoryDevMonitorLog* raw = log.get();
        w->setLog(std::move(log));
        return raw;
    }
    void chooseBatch(int index) {
        w->cmbPauseInterval->setCurrentIndex(index);
        emit w->cmbPauseInterval->activated(index);
    }
    // Lets the clock's timers run until `done` holds.
    void runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) clock->runTimersFor(100);
        ASSERT_TRUE(done()) << "not reached";
    }
    // Start, and the settings read before the first cycle.
    void start() {
        testkit::Press(w->cmdStart);
        runUntil([&] { return !w->openingReads(); });
    }
    // The requests from the first cycle's command 3 on (the settings read ends with others).
    std::vector<std::string> cycleRequests() const {
        const auto log = sim.requestLines();
        for (std::size_t i = 0; i + 1 < log.size(); ++i)
            if (log[i] == "3" && log[i + 1] == "194") return {log.begin() + std::ptrdiff_t(i), log.end()};
        return {};
    }
    void cycles(int n) {
        const int target = w->cycleNumber() + n + 1;
        runUntil([&] { return w->cycleNumber() >= target || !w->cycling(); });
    }

    frmDevMonitor* w = nullptr;
};

}  // namespace devmonitortest
