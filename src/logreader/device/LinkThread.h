#pragma once

#include <pthread.h>
#include <QString>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "logreader/link/ByteTrace.h"
#include "logreader/link/CompanionHart.h"
#include "logreader/link/CompanionPort.h"
#include "logreader/link/LinkState.h"
#include "logreader/log/FrameQueue.h"
#include "platform/Clock.h"
#include "platform/serial/SerialDevice.h"

class FerveloContext;

// Calls from the thread into the pages, each optional.
struct LinkHooks {
    // A log or online read starts: the log page forgets its first runtime and frame kind.
    std::function<void()> ReadStarted;
    // A log read starts: the diagram fits its time scale (to be posted to the window thread).
    std::function<void()> FitTimeScale;
    // After a configuration read, and before a write (under LinkState::Lock).
    std::function<void()> ConfigToItemRates;
    std::function<void()> ItemRatesToConfig;
    // The firmware update, run on this thread; returns when it is over.
    std::function<void()> RunFirmwareUpdate;
    // Words 246 and 247, the special-function parameters.
    std::function<void(std::int32_t word, CompanionHart& hart, int portNumber)> SpecialFunctions;
};

// The device-link thread: the only user of the companion's port. It carries out the pages'
// command words (connect, probe, read the configuration, read the log, stop, erase, dump) and
// cuts the incoming log stream into frames for the frame queue.
class LinkThread {
public:
    static constexpr std::size_t kStreamBufferSize = 4 * 1024 * 1024;
    static constexpr std::size_t kStackSize = 16 * 1024 * 1024;

    LinkThread(LinkState& state, FrameQueue& queue, const platform::SerialPorts& ports,
               platform::Clock& clock, ByteTrace trace, QString workingFolder, QString productVersion,
               std::size_t streamBufferSize = kStreamBufferSize);
    // The thread of a running Fervelo: its ports, clock, trace switch and working folder.
    LinkThread(FerveloContext& ctx, LinkState& state);
    ~LinkThread();
    LinkThread(const LinkThread&) = delete;
    LinkThread& operator=(const LinkThread&) = delete;

    // Starts the thread on a 16 MiB stack.
    bool Start();
    // Asks the thread to end and waits for it; every wait of the thread looks at the request.
    void Close();
    bool Closing() const { return closing_; }

    // One pass of the thread's loop; tests run passes on their own clock.
    void RunPass();
    // Whether a pass has something to do: a word, a running read, a value to write. Without, the
    // thread sleeps until the pages give it work (LinkState::Wake).
    bool HasWork() const;
    // Passes run by the thread itself since it started.
    long PassCount() const { return passes_; }

    LinkHooks Hooks;
    CompanionPort& Port() { return port_; }
    CompanionHart& Hart() { return hart_; }
    std::size_t StreamFill() const { return fill_; }

private:
    static void* Main(void* self);
    void WaitForWork();
    void Pause(std::int64_t ms);
    int PortNumber() const { return state_.PortIndex + 1; }

    void ConnectOrProbe(std::int32_t w);
    void FailConnect();
    void ConnectedPass();
    bool ReadConfiguration();
    bool WriteConfiguration();
    void Erase(std::int32_t w);
    void StartRead(std::int32_t w);
    void StopRead();
    void RawDump();
    void FirmwareUpdate();
    void Finish(bool refresh = true);
    void RefuseOldFirmware(const char* what, const char* forType126, const char* forOthers);
    void StopUsbStream();
    // Closes the port that went and ends the connection; `tell` posts the message that says so.
    void LosePort(bool tell = true);
    // `what` failed, and why (no answer, or the response code): unless its port is gone.
    void PostFailure(const char* what);
    void TakeStream();
    void CutFrames();

    bool ReadMemory(std::uint16_t area, std::uint32_t address, std::uint8_t size, std::uint8_t count);
    bool WriteMemory(std::uint16_t area, std::uint32_t address, std::uint8_t size, std::uint8_t count);
    bool WriteByte(std::uint16_t area, std::uint32_t address, std::uint8_t value);
    bool ReadPositions();
    std::string DeviceTextNow() const;

    LinkState& state_;
    FrameQueue& queue_;
    platform::Clock& clock_;
    QString workingFolder_;
    QString productVersion_;
    CompanionPort port_;
    CompanionHart hart_;

    std::vector<std::uint8_t> stream_;
    std::size_t fill_ = 0;
    std::uint8_t sequence_ = 8;
    std::int64_t lastKeepAliveMs_ = 0;
    std::int64_t lastDataMs_ = 0;
    // The last command-200 request of a HART read went unanswered.
    bool chunkUnanswered_ = false;

    std::atomic<bool> closing_{false};
    std::atomic<long> passes_{0};
    pthread_t thread_{};
    bool started_ = false;
};
