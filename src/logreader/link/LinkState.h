#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class FirmwareUpdate;

// Work words of the device-link thread.
namespace word {
inline constexpr std::int32_t kNone = 0;
inline constexpr std::int32_t kReadLog = 1;
inline constexpr std::int32_t kReadConfig = 2;
inline constexpr std::int32_t kWriteConfig = 3;
inline constexpr std::int32_t kOnline = 4;
inline constexpr std::int32_t kEraseEvents = 225;
inline constexpr std::int32_t kEraseData = 226;
inline constexpr std::int32_t kEraseBoth = 227;
inline constexpr std::int32_t kDisconnect = 240;
inline constexpr std::int32_t kConnect = 241;
inline constexpr std::int32_t kStop = 242;
inline constexpr std::int32_t kRawDump = 243;
inline constexpr std::int32_t kProbe = 244;
inline constexpr std::int32_t kFirmwareUpdate = 245;
inline constexpr std::int32_t kWriteFunctions = 246;
inline constexpr std::int32_t kReadFunctions = 247;
}  // namespace word

// The log reader's range choices for a read.
namespace range {
inline constexpr std::int32_t kAll = 1;
inline constexpr std::int32_t kDateFrom = 2;
inline constexpr std::int32_t kRuntimeFrom = 3;
inline constexpr std::int32_t kLastMonth = 4;
inline constexpr std::int32_t kLastDay = 5;
inline constexpr std::int32_t kLastHour = 6;
inline constexpr std::int32_t kLastMinute = 7;
}  // namespace range

inline constexpr std::size_t kLoggingConfigSize = 45;

// What the pages and the device-link thread share. A page hands work over by setting
// `CommandWord` from 0 (`SetCommand`); the thread writes its results, then clears the word and
// raises `RefreshRequest`. Single values are atomics; the message and the configuration image
// are read and written under `Lock`.
struct LinkState {
    std::atomic<std::int32_t> CommandWord{0};
    std::atomic<bool> Connected{false};
    std::atomic<bool> Reading{false};
    std::atomic<bool> Online{false};
    std::atomic<bool> RefreshRequest{false};
    std::atomic<bool> MessagePending{false};
    // The thread ended a running read itself (its port is gone): the log page finishes the rows.
    std::atomic<bool> ReadCut{false};

    // The port the pages chose: 0-based index (the port number is PortIndex + 1) and the link.
    std::atomic<int> PortIndex{0};
    std::atomic<bool> UseUsb{true};

    // The connected transmitter.
    std::atomic<std::uint8_t> DeviceType{0};
    std::atomic<std::uint8_t> HardwareRevision{0};
    std::atomic<std::uint32_t> FirmwareDate{0};
    std::atomic<std::uint8_t> FirmwareLetter{0};
    std::atomic<bool> LongConfiguration{false};
    // The last configuration write was refused or failed: the edits are not on the device.
    std::atomic<bool> ConfigNotWritten{false};
    // The last configuration write was made: the device holds the edits.
    std::atomic<bool> ConfigWritten{false};
    // The last configuration read failed: the page shows what it had, not the device's.
    std::atomic<bool> ConfigNotRead{false};

    // Event head, event tail, data head, data tail of the log memory.
    std::array<std::atomic<std::uint32_t>, 4> LogMemoryPositions{};
    std::atomic<std::uint32_t> TimeOffset{0};
    std::atomic<std::int32_t> LogZoneOffset{-1};

    // A read: bit 0 events, bit 1 data; the range mode and the start the user typed.
    std::atomic<std::uint8_t> ReadMask{3};
    std::atomic<std::int32_t> RangeMode{range::kAll};
    std::atomic<std::uint32_t> RangeValue{0};
    std::atomic<std::uint32_t> RequestedStart{0};

    std::atomic<float> FixedFuValue{0.0f};
    std::atomic<bool> FixedFuPending{false};

    // The open firmware update dialog's update, which word 245 runs; null while none is open.
    std::atomic<FirmwareUpdate*> FirmwareDialog{nullptr};

    mutable std::mutex Lock;
    std::string MessageText;                                       // under Lock
    std::array<std::uint8_t, kLoggingConfigSize> LoggingConfig{};  // under Lock

    // The pages' side: called by the link thread after a pass that changed what they show (a word
    // done, a message, the connection). Set before the thread starts; the pages' timers sleep
    // between such changes.
    std::function<void()> NotifyPages;

    // The thread sleeps while it has nothing to do; whatever gives it work wakes it.
    std::mutex WakeLock;
    std::condition_variable WakeUp;
    void Wake() {
        // Taken once, so that a thread about to sleep has either seen the work or is waiting.
        { const std::lock_guard lock(WakeLock); }
        WakeUp.notify_all();
    }

    // Sets the word only while none is pending; false when another word waits.
    bool SetCommand(std::int32_t w) {
        std::int32_t none = word::kNone;
        if (!CommandWord.compare_exchange_strong(none, w)) return false;
        Wake();
        // Whichever page or dialog set it, the log page follows the word.
        if (NotifyPages) NotifyPages();
        return true;
    }
    // A value the thread writes at its next turn.
    void SetFixedFu(float value) {
        FixedFuValue = value;
        FixedFuPending = true;
        Wake();
    }
    // The pending message, taken (empty when none).
    std::string TakeMessage() {
        std::lock_guard lock(Lock);
        if (!MessagePending.exchange(false)) return {};
        return std::move(MessageText);
    }
    void PostMessage(std::string text) {
        std::lock_guard lock(Lock);
        MessageText = std::move(text);
        MessagePending = true;
    }
};
