#pragma once

// The transmitter's log memory and its log output: event and data frames kept in time order,
// the runtime at 11:96, the memory positions at 12:216, the log command at 13:84 (read, online,
// erase) and the output switch at 13:72 (2: stream over USB). A read sends the events from the
// requested start, then the data, then nothing; over USB the bytes go out on the line paced at
// the USB speed, otherwise they wait for command 200. The USB stream control (D2 D3 keep going,
// D2 D4 stop) arrives between the HART requests.

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

struct LogEntry {
    std::uint32_t runtime = 0;
    std::vector<std::uint8_t> bytes;  // a frame as sent, or (for faults) any bytes
};

// Frame generators: a frame with its length and check byte, in the current form (0x0B, the
// sub-second in 5 ms units) or the older one (0x0A, tenths of a second in the upper four bits).
inline constexpr std::uint8_t kCurrentForm = 0x0B;
inline constexpr std::uint8_t kOlderForm = 0x0A;
std::vector<std::uint8_t> LogFrameBytes(std::uint8_t kind, std::uint32_t runtime, std::uint8_t subSecond,
                                        std::span<const std::uint8_t> payload,
                                        std::uint8_t form = kCurrentForm);
std::vector<std::uint8_t> EventFrameBytes(std::uint32_t runtime, int eventClass, int source, int type,
                                          std::string_view text, std::uint8_t form = kCurrentForm,
                                          std::uint8_t subSecond = 0);
// Class 3 (info), source 0, type 20 with "RTC = yyyy-mm-dd hh:mm:ss".
std::vector<std::uint8_t> RtcEventBytes(std::uint32_t runtime, std::string_view dateTime);
// Class 3, source 0, type 1: the transmitter started.
std::vector<std::uint8_t> StartupEventBytes(std::uint32_t runtime);
// Class 3, source 0, type 13: one line of a lab sample ("SAMPLESTART", "FU ...", "SAMPLESTOP").
std::vector<std::uint8_t> LabSampleEventBytes(std::uint32_t runtime, std::string_view line);

// One item's value as the transmitter logs it: `raw` is the float's bits, the integer of the
// hexadecimal and signed items, or the byte of the byte items (54, 55, 168), which take one byte
// in a frame; every other value takes four, least significant first.
struct LoggedValue {
    int item = 0;
    std::uint32_t raw = 0;
};
LoggedValue FloatValue(int item, float value);
LoggedValue IntegerValue(int item, std::int32_t value);

// A data frame of items with their values.
std::vector<std::uint8_t> DataFrameBytes(std::uint32_t runtime, std::span<const LoggedValue> values,
                                         std::uint8_t subSecond = 0);
// A data frame of float items.
std::vector<std::uint8_t> DataFrameBytes(std::uint32_t runtime, std::span<const std::pair<int, float>> items,
                                         std::uint8_t subSecond = 0);
// Packed samples: `samples` holds each sample's values of `items` in turn, samples `step`
// sub-second units apart from the frame's time.
std::vector<std::uint8_t> PackedFrameBytes(std::uint32_t runtime, std::span<const int> items,
                                           std::span<const std::uint32_t> samples, std::uint8_t step);
// An older-form data frame: the item mask of `bits`, then each bit's value in bit order. Which
// item a bit stands for depends on the device type; the value's item says how wide it is.
struct OlderFormValue {
    int bit = 0;
    LoggedValue value;
};
std::vector<std::uint8_t> OlderDataFrameBytes(std::uint32_t runtime, int tenths,
                                              std::span<const OlderFormValue> values);

struct LogMemory {
    static constexpr int kLogArea = 13;
    static constexpr int kCommandAddress = 84;
    static constexpr int kOutputAddress = 72;
    static constexpr std::uint8_t kStreamOverUsb = 2;
    static constexpr int kUsbBytesPerMs = 11;  // 115200 baud, 10 bits a byte

    std::vector<LogEntry> events;
    std::vector<LogEntry> data;
    // Runtime (s) when the simulator's clock reads 0.
    std::uint32_t bootRuntime = 0;
    // How long an erase keeps the log command non-zero.
    int eraseBusyMs = 1500;
    // Without a keep-alive for this long a USB stream stops (0: never).
    int keepAliveTimeoutMs = 0;
    // From the answer that starts a read to the first stream byte.
    int streamDelayMs = 200;
    // An online read makes one data frame this often.
    int onlinePeriodMs = 1000;

    // What happened, for tests.
    int keepAlives = 0;
    int stops = 0;
    std::vector<int> logCommands;  // every value written to 13:84 as one byte
    std::vector<int> outputs;      // every value written to 13:72

    // Fills the memory with `events` events from the start (a startup and an RTC event, then
    // texts) and `dataFrames` data frames one second apart, from runtime `first`.
    void fill(int eventCount, int dataFrames, std::uint32_t first = 10);
    // The same log in every form a transmitter of `deviceType` writes: every second event in the
    // older form; of the data, frame i (i from 0) is a current frame of PV = i and P = i / 2 when
    // i mod 3 is 0, an older-form frame when it is 1, and 4 packed samples 250 ms apart when it is
    // 2, the last two with byte, hexadecimal and signed items (OlderFormFrame, PackedSamplesFrame).
    void fillAllForms(int eventCount, int dataFrames, std::uint8_t deviceType, std::uint32_t first = 10);
    static std::vector<std::uint8_t> OlderFormFrame(int i, std::uint32_t runtime, std::uint8_t deviceType);
    static std::vector<std::uint8_t> PackedSamplesFrame(int i, std::uint32_t runtime);
    void appendEvent(std::vector<std::uint8_t> frame, std::uint32_t runtime) {
        events.push_back({runtime, std::move(frame)});
    }
    void appendData(std::vector<std::uint8_t> frame, std::uint32_t runtime) {
        data.push_back({runtime, std::move(frame)});
    }

    // --- run by the simulator ---
    std::uint32_t eventHead() const;
    std::uint32_t dataHead() const;
    std::uint32_t eventTail = 0;
    std::uint32_t dataTail = 0;

    // USB stream state.
    std::deque<std::uint8_t> usbPending;
    std::int64_t usbNextMs = 0;
    std::int64_t lastKeepAliveMs = 0;
    bool onlineRunning = false;
    std::int64_t nextOnlineMs = 0;
    std::int64_t eraseDoneMs = -1;
    int eraseCode = 0;
    bool controlPrefix = false;  // the last byte received was D2
};

}  // namespace sim

namespace sim {

struct TransmitterState;
struct Request;

// Hooks of the simulator's engine.
// Before a request is carried out: the runtime, the positions, a finished erase, online frames.
void LogBeforeRequest(TransmitterState& s, std::int64_t nowMs);
// After a request was carried out: the log command and output switch written, 199's event.
void LogAfterRequest(TransmitterState& s, const Request& r, std::int64_t nowMs, std::int64_t lineFreeMs);
// Bytes from the master: the USB stream control between the requests.
void LogStreamControl(TransmitterState& s, std::span<const std::uint8_t> bytes, std::int64_t nowMs);
struct StreamChunk {
    std::int64_t atMs = 0;
    std::vector<std::uint8_t> bytes;
};
// The USB stream bytes due by `untilMs` (online frames made on the way), each chunk with the
// time it goes out.
std::vector<StreamChunk> LogTakeUsbStream(TransmitterState& s, std::int64_t untilMs);
// When the USB stream has its next bytes or online frame due; none while it is quiet.
std::optional<std::int64_t> LogNextStreamMs(const TransmitterState& s);

}  // namespace sim
