// The recipe download into its record against the simulated transmitter, as the window's note
// line and busy window see it between the writes.

#include <gtest/gtest.h>

#include "link/DeviceMemoryValues.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeDownload.h"
#include "recipe/RecipeUpload.h"
#include "sim/Commands.h"
#include "sim/DeviceCommands.h"
#include "sim/Simulator.h"
#include "support/kalvento/KalventoTest.h"
#include "support/kalvento/SimulatedLink.h"

namespace {

// Every state of the note line, the gauge's values and the values marked written, in order.
struct RecordedView : RecipeExchangeView {
    QString line;
    QStringList notes;
    std::vector<double> gauges;
    std::vector<RecipeValue> marked;
    void note(const QString& text) override { notes << (line = text); }
    void appendNote(const QString& text) override { notes << (line += text); }
    void gauge(double percent) override { gauges.push_back(percent); }
    void written(RecipeValue value) override { marked.push_back(value); }
};

struct WithSimulator {
    sim::Simulator sim{sim::Profile::nk()};
};

class RecipeDownload : protected WithSimulator, public testkit::KalventoTest {
protected:
    RecipeDownload() {
        testkit::ConnectSimulator(*ctx, sim, *clock);
        ctx->memoryValues().FirmwareDate = 20170101;
        ctx->memoryValues().NkUnitsMask = 7903;
    }
    float f32(int offset) const { return sim.state().memory.f32(3, kBase + offset); }
    int byte(int offset) const { return sim.state().memory.byte(3, kBase + offset); }

    static constexpr int kBase = 944 + 2 * 192;  // recipe 3
};

TEST_F(RecipeDownload, ARefusedWriteIsNamedFirstWhileEveryLaterValueStillGoesIn) {
    // The transmitter refuses the offset and the Y of point 1.
    sim.setHandler(150, [](sim::TransmitterState& s, const sim::Request& r) {
        const int address = r.data[2] | (r.data[3] << 8);
        if (address == kBase + 24 || address == kBase + 36 + 8)
            return sim::Reply{sim::rc::kInvalidSelection, {}};
        return sim::writeMemory(s, r);
    });
    RecipeDownloadValues values;
    values.name = "MUD";
    values.offset = 0.5f;
    values.gain = 1.25f;
    values.curvePosition = 1;  // spline
    values.pointCount = 3;
    values.x = {0, 1, 2};
    values.y = {0, 10, 20};
    ctx->live().PrimaryOutputInfo.RangeUnitsCode = 241;
    RecordedView view;

    const RecipeDownloadResult result = DownloadRecipeToRecord(*ctx, kBase, values, view);

    EXPECT_EQ(result.failure, "Download incomplete: writing the offset (result 2) failed.");
    EXPECT_EQ(view.marked, (std::vector<RecipeValue>{RecipeValue::Gain}));
    const QString writing = " Writing User Points values...";
    EXPECT_EQ(view.notes.mid(view.notes.size() - 6),
              (QStringList{writing, writing + "Point: 0 Ok", writing, writing + "Point: 1 Error: 2", writing,
                           writing + "Point: 2 Ok"}));
    // Three points and five more steps: the gauge falls back at the refused point.
    EXPECT_EQ(view.gauges, (std::vector<double>{12.5, 25, 37.5, 0, 12.5}));
    EXPECT_EQ(f32(28), 1.25f);
    EXPECT_EQ(byte(10), 5);
    EXPECT_EQ(byte(11), 3);
    EXPECT_EQ(f32(32 + 16), 2.0f);  // point 2
    EXPECT_EQ(f32(36 + 16), 20.0f);
    EXPECT_TRUE(result.unit.sent);
    EXPECT_EQ(byte(9), 241);
}

}  // namespace
