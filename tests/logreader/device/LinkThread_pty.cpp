// The device-link thread running on its own, over real termios and real time, against the
// nk-sim program on its pseudo-terminal: it connects, reads the whole log over USB into the
// frame queue, stops and ends when closed.

#include <gmock/gmock.h>

#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "TestPaths.h"
#include "logreader/device/LinkThread.h"
#include "logreader/link/PortListState.h"
#include "sim/NkSimProcess.h"

namespace {

constexpr int kPortNumber = 44;
constexpr int kEvents = 30;
constexpr int kData = 400;

// Waits up to `seconds` for the condition, in 20 ms steps.
template <class Condition>
bool WaitFor(Condition done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

TEST(LinkThreadOnPty, ConnectsReadsTheWholeLogAndStops) {
    QTemporaryDir dataFolder;
    QTemporaryDir workFolder;
    ASSERT_TRUE(dataFolder.isValid() && workFolder.isValid());
    sim::NkSimProcess nkSim(TEST_BINARY_DIR "/bin/nk-sim");
    ASSERT_TRUE(nkSim.start({"--profile", "type126", "--data-folder", dataFolder.path().toStdString(),
                             "--port", std::to_string(kPortNumber), "--log-events", std::to_string(kEvents),
                             "--log-data", std::to_string(kData), "--keepalive-timeout", "3000"}))
        << nkSim.error();

    platform::SerialPorts ports(dataFolder.path().toStdString());
    platform::SystemClock clock;
    LinkState state;
    FrameQueue queue(8192);
    LinkThread link(state, queue, ports, clock, ByteTrace(workFolder.path(), false), workFolder.path(),
                    "17.01.09");
    state.PortIndex = kPortNumber - 1;
    state.UseUsb = true;
    ASSERT_TRUE(link.Start());

    // The port list's probe, as the window thread runs it while the link thread works.
    state.UseUsb = false;
    EXPECT_EQ(ProbeThroughLink(state, clock, kPortNumber - 1), 126);
    EXPECT_FALSE(state.UseUsb) << "the chosen link is put back";
    state.UseUsb = true;

    ASSERT_TRUE(state.SetCommand(word::kConnect));
    ASSERT_TRUE(WaitFor([&] { return state.CommandWord == word::kNone; }, 20));
    ASSERT_TRUE(state.Connected) << state.TakeMessage();
    EXPECT_EQ(state.DeviceType, 126);

    state.RangeMode = range::kAll;
    state.ReadMask = 3;
    ASSERT_TRUE(state.SetCommand(word::kReadLog));
    ASSERT_TRUE(WaitFor([&] { return state.CommandWord == word::kNone; }, 20));
    ASSERT_TRUE(state.Reading) << state.TakeMessage();

    // The log page's part: take frames until none came for a while.
    std::vector<LogFrame> frames;
    auto lastFrame = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - lastFrame < std::chrono::seconds(3)) {
        LogFrame f;
        while (queue.TakeFrame(f)) {
            frames.push_back(f);
            lastFrame = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(frames.size(), std::size_t{kEvents + 1 + kData})
        << "the events, the connect's own event, the data";
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i][1], i <= kEvents ? kFrameKindEvent : kFrameKindData) << i;
    EXPECT_EQ(FrameRuntime(frames.back()), std::uint32_t{10 + kData - 1});

    ASSERT_TRUE(state.SetCommand(word::kStop));
    ASSERT_TRUE(WaitFor([&] { return state.CommandWord == word::kNone; }, 20));
    EXPECT_FALSE(state.Reading);
    EXPECT_TRUE(state.Connected);

    link.Close();
    EXPECT_TRUE(nkSim.stop());
}

}  // namespace
