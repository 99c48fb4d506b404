#pragma once

// The simulated NK transmitter in process, set up as a transmitter whose second loop follows a
// PV2 recipe: firmware 20121115, a consistency transmitter, PV2 recipe 6 a curve of five points
// in NTU, PV recipe 3 linear and active.

#include <map>
#include <string>
#include <vector>

#include "link/SimLinkFixture.h"
#include "monitor/RecorderSettings.h"
#include "shell/StartFixture.h"
#include "sim/MemoryRecords.h"
#include "ui/BusySteps.h"

namespace recordertest {

inline constexpr int kNtu = 241;
inline constexpr int kCustom = 247;

class RecorderSim : public linktest::SimLink {
protected:
    RecorderSim() {
        sim::MemoryImage& m = sim.state().memory;
        sim.state().setFirmwareDate(20121115);
        m.setByte(3, 524, 28);  // consistency
        m.setByte(3, 539, 12);  // the second loop follows PV2
        m.setByte(3, 914, 6);   // PV2 recipe 6 active
        m.setByte(12, 182, 3);  // PV recipe 3 active
        m.setByte(3, 730, 1);
        putRecipe(6, curve(5, kNtu, 40, 2, 900, 100));
        putRecipe(3, linear(75, 5));
        sim.state().tag = "LINE-7";
        sim.state().descriptor = "PULP";
        sim.state().message = "AFTER THE SCREEN";
        ctx->state().DeviceIdentity.SerialNoText = "123456";
    }

    static sim::RecipeBlock linear(float urv, float lrv) {
        sim::RecipeBlock r;
        r.name = "LINEAR";
        r.transferFunction = 0;
        r.upperRange = urv;
        r.lowerRange = lrv;
        return r;
    }
    // A curve whose first point's Y is `firstY` and the Y of point `points` is `lastY`; its
    // record range is `urv` to `lrv`.
    static sim::RecipeBlock curve(int points, int unit, float urv, float lrv, float lastY, float firstY) {
        sim::RecipeBlock r;
        r.name = "CURVE";
        r.unit = std::uint8_t(unit);
        r.transferFunction = 4;
        r.points = std::uint8_t(points);
        r.upperRange = urv;
        r.lowerRange = lrv;
        for (std::size_t i = 0; i < r.curve.size(); ++i) r.curve[i][1] = 1000 + float(i);  // the Y beyond
        r.curve[0][1] = firstY;
        if (points >= 1 && points <= 17) r.curve[std::size_t(points - 1)][1] = lastY;
        return r;
    }
    void putRecipe(int r, const sim::RecipeBlock& b) { sim::PutRecipe(sim.state().memory, r, b); }

    std::vector<std::string> requestLog() const { return starttest::RequestLog(sim); }
};

// The recorder window's boxes as the read-outs fill them.
class PanelRecord : public RecorderPanel {
public:
    void setText(const char* control, const QString& text) override { texts[control] = text; }
    bool allDataShown() const override { return showAll; }
    void uncoverLoop2() override { loop2Uncovered = true; }
    void uncoverDigital() override { digitalUncovered = true; }
    void showOnline() override {}
    void disableRecording() override { recordingDisabled = true; }
    void setIntervals(std::span<const char* const> items) override {
        intervals.assign(items.begin(), items.end());
    }
    void hideRefresh() override {}
    QString text(const char* control) const {
        const auto it = texts.find(control);
        return it == texts.end() ? QString("<unset>") : it->second;
    }

    std::map<std::string, QString> texts;
    bool showAll = false;
    bool loop2Uncovered = false;
    bool digitalUncovered = false;
    bool recordingDisabled = false;
    std::vector<std::string> intervals;
};

class NoBusySteps : public BusySteps {
public:
    void begin(int) override {}
    void step(int) override {}
    void end() override {}
    void hideAfterWrite() override {}
};

}  // namespace recordertest
