/*
 * Plays the transmitter's log: it builds event and data frames, keeps them in the two lists of
 * LogMemory and sends them out as a byte stream. LogBeforeRequest brings the state up to the
 * present before a request is carried out, and LogAfterRequest then acts on what the request wrote
 * to memory. The stream goes to the chunk queue or to usbPending, from which LogTakeUsbStream
 * releases it at its due times, while LogStreamControl takes the master's keep-alive and stop
 * codes. Nothing runs by itself: time moves on through the millisecond values the callers pass in.
 */
#include "sim/LogMemory.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <string>

#include "sim/Frame.h"
#include "sim/TransmitterState.h"

namespace sim {

namespace {

constexpr std::uint8_t kEventKind = 1;
constexpr std::uint8_t kDataKind = 2;
constexpr std::uint8_t kTextPayload = 2;
constexpr std::uint8_t kPackedFlag = 0x80;
// The largest size the one length byte of a frame can hold.
constexpr std::size_t kMaxFrame = 255;

constexpr int kRuntimeArea = 11;
constexpr int kRuntimeAddress = 96;
constexpr int kPositionsArea = 12;
constexpr int kPositionsAddress = 216;
constexpr int kReadRequestSize = 16;

constexpr std::uint8_t kReadLog = 1;
constexpr std::uint8_t kOnline = 4;
constexpr std::uint8_t kEraseEvents = 225;
constexpr std::uint8_t kEraseBoth = 227;

constexpr std::uint8_t kControlPrefix = 0xD2;
constexpr std::uint8_t kKeepStreaming = 0xD3;
constexpr std::uint8_t kStopStream = 0xD4;

constexpr int kMemoryWrite = 150;
constexpr int kIdentification = 199;
constexpr std::size_t kIdentificationTextAt = 6;
constexpr std::size_t kIdentificationTextSize = 65;

// Low byte first: 0x12345678 goes out as 78 56 34 12.
void putU32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(x >> (8 * i)));
}

// The items whose values take one byte in a frame.
bool isByteItem(int item) {
    return item == 54 || item == 55 || item == 168;
}

// Runtime counts whole seconds: with bootRuntime 1000, 2500 ms gives 1002.
std::uint32_t runtimeAt(const LogMemory& m, std::int64_t nowMs) {
    return m.bootRuntime + static_cast<std::uint32_t>(nowMs / 1000);
}

std::uint32_t bytesOf(const std::vector<LogEntry>& entries) {
    std::uint32_t n = 0;
    for (const LogEntry& e : entries) n += static_cast<std::uint32_t>(e.bytes.size());
    return n;
}

// Hands frames to the log output: the USB line when the output is switched to it, otherwise the
// chunks of command 200.
void send(TransmitterState& s, const std::vector<std::uint8_t>& bytes, std::int64_t atMs) {
    LogMemory& m = s.logger.log;
    if (s.memory.byte(LogMemory::kLogArea, LogMemory::kOutputAddress) == LogMemory::kStreamOverUsb) {
        // An idle line starts at atMs, but not before usbNextMs, so a millisecond already used is
        // not filled twice. If bytes are still waiting, the new ones simply queue behind them at
        // the running pace.
        if (m.usbPending.empty()) m.usbNextMs = std::max(m.usbNextMs, atMs);
        m.usbPending.insert(m.usbPending.end(), bytes.begin(), bytes.end());
    } else {
        s.logger.streamQueue.insert(s.logger.streamQueue.end(), bytes.begin(), bytes.end());
    }
}

// Takes the read request from memory, not from the write that set it off, so the mask and the
// start runtime must be in place before the command byte is written.
void startRead(TransmitterState& s, std::int64_t atMs) {
    const LogMemory& m = s.logger.log;
    const std::vector<std::uint8_t> request =
        s.memory.bytes(LogMemory::kLogArea, LogMemory::kCommandAddress, kReadRequestSize);
    const std::uint8_t mask = request[1];
    // The top byte is made unsigned before its shift, as a value from 0x80 up would otherwise
    // reach the sign bit of an int.
    const std::uint32_t start =
        request[4] | (request[5] << 8) | (request[6] << 16) | (static_cast<std::uint32_t>(request[7]) << 24);
    std::vector<std::uint8_t> stream;
    const auto take = [&](const std::vector<LogEntry>& entries) {
        for (const LogEntry& e : entries)
            if (e.runtime >= start) stream.insert(stream.end(), e.bytes.begin(), e.bytes.end());
    };
    // Mask 3 sends the events first and the data after them, not merged by runtime. Within a list
    // the stored order is kept.
    if (mask & 1) take(m.events);
    if (mask & 2) take(m.data);
    send(s, stream, atMs);
}

void makeOnlineFrames(TransmitterState& s, std::int64_t untilMs) {
    LogMemory& m = s.logger.log;
    if (!m.onlineRunning) return;
    // Catches up on each period that has passed: with a period of 1000, the next frame due at 1000
    // and untilMs 3500, it makes frames for 1000, 2000 and 3000 and leaves 4000 as next. The lower
    // bound of 1 ms keeps a period of zero from looping forever.
    for (; m.nextOnlineMs <= untilMs; m.nextOnlineMs += std::max(m.onlinePeriodMs, 1)) {
        const std::uint32_t rt = runtimeAt(m, m.nextOnlineMs);
        const std::pair<int, float> item{11, static_cast<float>(rt % 100)};
        std::vector<std::uint8_t> frame = DataFrameBytes(rt, std::span(&item, 1));
        // The frame is logged as well as sent, so a later read of the log finds it again.
        m.appendData(frame, rt);
        send(s, frame, m.nextOnlineMs);
    }
}

// Drops what waits for USB and ends online mode; bytes already in streamQueue stay for command
// 200.
void stopOutput(LogMemory& m) {
    m.usbPending.clear();
    m.onlineRunning = false;
}

}  // namespace

// Layout: form, kind, length, sub-second, four bytes of runtime, payload, sum. That is nine bytes
// around the payload, which is cut at 246 so that the length fits its byte.
std::vector<std::uint8_t> LogFrameBytes(std::uint8_t kind, std::uint32_t runtime, std::uint8_t subSecond,
                                        std::span<const std::uint8_t> payload, std::uint8_t form) {
    std::vector<std::uint8_t> f{form, kind, 0, subSecond};
    putU32(f, runtime);
    f.insert(f.end(), payload.begin(), payload.begin() + std::min(payload.size(), kMaxFrame - 9));
    // The length counts the whole frame with the sum byte still to come: "Startup" has a payload
    // of 6 + 7 bytes, f holds 21 and the length is 22. It must be set before the summing, because
    // the sum covers it.
    f[2] = static_cast<std::uint8_t>(f.size() + 1);
    std::uint8_t sum = 0;
    for (std::uint8_t b : f) sum = static_cast<std::uint8_t>(sum + b);
    f.push_back(sum);
    return f;
}

// The payload is class, source, type, payload kind and a two-byte text length, low byte first,
// then the text. With these six bytes in front, a text of up to 240 characters fits whole.
std::vector<std::uint8_t> EventFrameBytes(std::uint32_t runtime, int eventClass, int source, int type,
                                          std::string_view text, std::uint8_t form, std::uint8_t subSecond) {
    std::vector<std::uint8_t> p{
        static_cast<std::uint8_t>(eventClass),  static_cast<std::uint8_t>(source),
        static_cast<std::uint8_t>(type),        kTextPayload,
        static_cast<std::uint8_t>(text.size()), static_cast<std::uint8_t>(text.size() >> 8)};
    p.insert(p.end(), text.begin(), text.end());
    return LogFrameBytes(kEventKind, runtime, subSecond, p, form);
}

std::vector<std::uint8_t> RtcEventBytes(std::uint32_t runtime, std::string_view dateTime) {
    return EventFrameBytes(runtime, 3, 0, 10, "RTC = " + std::string(dateTime));
}

std::vector<std::uint8_t> StartupEventBytes(std::uint32_t runtime) {
    return EventFrameBytes(runtime, 3, 0, 1, "Startup");
}

std::vector<std::uint8_t> LabSampleEventBytes(std::uint32_t runtime, std::string_view line) {
    return EventFrameBytes(runtime, 3, 0, 13, line);
}

// Keeps the bit pattern of the float, not a rounded number: 1.0 is 0x3F800000.
LoggedValue FloatValue(int item, float value) {
    return {item, std::bit_cast<std::uint32_t>(value)};
}

// A negative value keeps its two's complement bits, so -1 is 0xFFFFFFFF.
LoggedValue IntegerValue(int item, std::int32_t value) {
    return {item, static_cast<std::uint32_t>(value)};
}

namespace {

// A byte item keeps the low eight bits of its value: 300 is written as 44.
void putValue(std::vector<std::uint8_t>& v, const LoggedValue& value) {
    if (isByteItem(value.item))
        v.push_back(static_cast<std::uint8_t>(value.raw));
    else
        putU32(v, value.raw);
}

}  // namespace

// The payload is the count, then the item numbers, then the values in the same order. Two float
// items take 1 + 2 + 8 bytes, which makes a frame of 20.
std::vector<std::uint8_t> DataFrameBytes(std::uint32_t runtime, std::span<const LoggedValue> values,
                                         std::uint8_t subSecond) {
    std::vector<std::uint8_t> p{static_cast<std::uint8_t>(values.size())};
    for (const LoggedValue& v : values) p.push_back(static_cast<std::uint8_t>(v.item));
    for (const LoggedValue& v : values) putValue(p, v);
    return LogFrameBytes(kDataKind, runtime, subSecond, p);
}

// Meant for four-byte items: a byte item given here would keep just the low byte of a float's
// pattern.
std::vector<std::uint8_t> DataFrameBytes(std::uint32_t runtime, std::span<const std::pair<int, float>> items,
                                         std::uint8_t subSecond) {
    std::vector<LoggedValue> values;
    for (const auto& [item, value] : items) values.push_back(FloatValue(item, value));
    return DataFrameBytes(runtime, values, subSecond);
}

// Samples come row by row, one value for each item in the order of items; an incomplete last row
// is left out. Items 11, 54, 33 and 45 make a row of 4 + 1 + 4 + 4 = 13 bytes, and 16 samples make
// a count of 4.
std::vector<std::uint8_t> PackedFrameBytes(std::uint32_t runtime, std::span<const int> items,
                                           std::span<const std::uint32_t> samples, std::uint8_t step) {
    std::uint8_t size = 0;
    for (int item : items) size = static_cast<std::uint8_t>(size + (isByteItem(item) ? 1 : 4));
    // Without items there are no rows, and no division by zero.
    const std::size_t count = items.empty() ? 0 : samples.size() / items.size();
    // The top bit marks the packed layout, which leaves seven bits for the number of items.
    std::vector<std::uint8_t> p{static_cast<std::uint8_t>(kPackedFlag | items.size())};
    for (int item : items) p.push_back(static_cast<std::uint8_t>(item));
    p.insert(p.end(), {step, size, static_cast<std::uint8_t>(count)});
    for (std::size_t k = 0; k < count * items.size(); ++k) putValue(p, {items[k % items.size()], samples[k]});
    return LogFrameBytes(kDataKind, runtime, 0, p);
}

// A bit mask replaces the list of item numbers. Values are written in the order given and the mask
// does not record that order, so callers list them by rising bit, each bit once and below 32. The
// tenths go into the upper half of the sub-second byte: 7 becomes 0x70.
std::vector<std::uint8_t> OlderDataFrameBytes(std::uint32_t runtime, int tenths,
                                              std::span<const OlderFormValue> values) {
    std::uint32_t mask = 0;
    for (const OlderFormValue& v : values) mask |= 1u << v.bit;
    std::vector<std::uint8_t> p;
    putU32(p, mask);
    for (const OlderFormValue& v : values) putValue(p, v.value);
    return LogFrameBytes(kDataKind, runtime, static_cast<std::uint8_t>(tenths << 4), p, kOlderForm);
}

// Events and data frames both count up from first, one a second, so the two lists cover the same
// runtimes: fill(3, 2, 100) gives events at 100, 101 and 102 and data at 100 and 101.
void LogMemory::fill(int eventCount, int dataFrames, std::uint32_t first) {
    for (int i = 0; i < eventCount; ++i) {
        const std::uint32_t rt = first + static_cast<std::uint32_t>(i);
        if (i == 0)
            appendEvent(StartupEventBytes(rt), rt);
        else if (i == 1)
            appendEvent(RtcEventBytes(rt, "2016-11-23 11:31:46"), rt);
        else
            appendEvent(EventFrameBytes(rt, 3, 0, 3, "Event " + std::to_string(i)), rt);
    }
    for (int i = 0; i < dataFrames; ++i) {
        const std::uint32_t rt = first + static_cast<std::uint32_t>(i);
        const std::pair<int, float> items[] = {{11, static_cast<float>(i)},
                                               {12, 0.5f * static_cast<float>(i)}};
        appendData(DataFrameBytes(rt, items), rt);
    }
}

std::vector<std::uint8_t> LogMemory::OlderFormFrame(int i, std::uint32_t runtime, std::uint8_t deviceType) {
    const float pv = static_cast<float>(i);
    // Bits as the device type's item map places PV, a signed channel (D1i), DI/DO and the flags.
    if (deviceType == 126) {
        const OlderFormValue values[] = {{0, IntegerValue(44, -i)},
                                         {10, FloatValue(11, pv)},
                                         {15, IntegerValue(54, i % 256)},
                                         {22, IntegerValue(32, 0x10000 + i)}};
        return OlderDataFrameBytes(runtime, i % 10, values);
    }
    const OlderFormValue values[] = {{7, FloatValue(12, pv / 2)},
                                     {10, FloatValue(11, pv)},
                                     {21, IntegerValue(33, 0x20000 + i)},
                                     {22, IntegerValue(32, 0x10000 + i)}};
    return OlderDataFrameBytes(runtime, i % 10, values);
}

std::vector<std::uint8_t> LogMemory::PackedSamplesFrame(int i, std::uint32_t runtime) {
    // PV, DI/DO (a byte), AFlags (hexadecimal) and D1Ri (signed), four samples 250 ms apart.
    const int items[] = {11, 54, 33, 45};
    std::vector<std::uint32_t> samples;
    for (int k = 0; k < 4; ++k) {
        // The four pushes must follow the order of items, since PackedFrameBytes pairs samples
        // with items by position alone.
        samples.push_back(FloatValue(11, static_cast<float>(i) + 0.25f * static_cast<float>(k)).raw);
        samples.push_back(static_cast<std::uint32_t>(k));
        samples.push_back(static_cast<std::uint32_t>(0xA000 + k));
        samples.push_back(static_cast<std::uint32_t>(-(i * 10 + k)));
    }
    return PackedFrameBytes(runtime, items, samples, 50);
}

void LogMemory::fillAllForms(int eventCount, int dataFrames, std::uint8_t deviceType, std::uint32_t first) {
    fill(eventCount, 0, first);
    for (std::size_t e = 1; e < events.size(); e += 2) {
        // The same event in the older form, a tenth of a second into its second.
        std::vector<std::uint8_t>& f = events[e].bytes;
        // The frame keeps its size, so the length byte and the log positions still hold; the sum
        // has to be made anew because two bytes under it change.
        f[0] = kOlderForm;
        f[3] = 1 << 4;
        f.back() = 0;
        for (std::size_t b = 0; b + 1 < f.size(); ++b) f.back() = static_cast<std::uint8_t>(f.back() + f[b]);
    }
    for (int i = 0; i < dataFrames; ++i) {
        const std::uint32_t rt = first + static_cast<std::uint32_t>(i);
        // The forms take turns: current, older, packed, then current again, so three data frames
        // are enough to have one of each.
        if (i % 3 == 0) {
            const std::pair<int, float> items[] = {{11, static_cast<float>(i)},
                                                   {12, 0.5f * static_cast<float>(i)}};
            appendData(DataFrameBytes(rt, items), rt);
        } else if (i % 3 == 1) {
            appendData(OlderFormFrame(i, rt, deviceType), rt);
        } else {
            appendData(PackedSamplesFrame(i, rt), rt);
        }
    }
}

// Derived from the tail and the bytes held, so adding a frame moves the head without a counter to
// keep in step.
std::uint32_t LogMemory::eventHead() const {
    return eventTail + bytesOf(events);
}

std::uint32_t LogMemory::dataHead() const {
    return dataTail + bytesOf(data);
}

// Must run before the request is carried out, so that a memory read in it sees the present
// runtime, log positions and erase state.
void LogBeforeRequest(TransmitterState& s, std::int64_t nowMs) {
    LogMemory& m = s.logger.log;
    makeOnlineFrames(s, nowMs);
    // An eraseDoneMs of -1 means no erase is under way. Until the time is reached the command byte
    // is left alone here; its return to 0 shows the master that the erase is done.
    if (m.eraseDoneMs >= 0 && nowMs >= m.eraseDoneMs) {
        // Code 225 clears the events, 226 the data and 227 both: a list is spared just by the code
        // meant for the other one.
        if (m.eraseCode != kEraseEvents + 1) m.events.clear(), m.eventTail = m.eventHead();
        if (m.eraseCode != kEraseEvents) m.data.clear(), m.dataTail = m.dataHead();
        m.eraseDoneMs = -1;
        s.memory.setByte(LogMemory::kLogArea, LogMemory::kCommandAddress, 0);
    }
    s.memory.setI32(kRuntimeArea, kRuntimeAddress, static_cast<std::int32_t>(runtimeAt(m, nowMs)));
    // The order is fixed by the addresses: event head at 216, event tail at 220, data head at 224,
    // data tail at 228.
    const std::uint32_t positions[] = {m.eventHead(), m.eventTail, m.dataHead(), m.dataTail};
    for (int i = 0; i < 4; ++i)
        s.memory.setI32(kPositionsArea, kPositionsAddress + 4 * i, static_cast<std::int32_t>(positions[i]));
}

// Must run after the request has changed the memory, because startRead and send look up the
// request block and the output switch there.
void LogAfterRequest(TransmitterState& s, const Request& r, std::int64_t nowMs, std::int64_t lineFreeMs) {
    LogMemory& m = s.logger.log;
    if (r.command == kIdentification && r.data.size() >= kIdentificationTextAt + kIdentificationTextSize) {
        // The text field is always 65 bytes long; bytes 4 and 5 tell how much of it is used, and a
        // larger length is held to the field.
        const std::size_t length =
            std::min<std::size_t>(r.data[4] | (r.data[5] << 8), kIdentificationTextSize);
        const std::string text(r.data.begin() + kIdentificationTextAt,
                               r.data.begin() + static_cast<std::ptrdiff_t>(kIdentificationTextAt + length));
        const std::uint32_t rt = runtimeAt(m, nowMs);
        m.appendEvent(EventFrameBytes(rt, r.data[0], r.data[1], r.data[2], text), rt);
        return;
    }
    // The writes that matter here carry nine data bytes: area first, address in bytes 2 and 3 with
    // the low byte first, value in the last one.
    if (r.command != kMemoryWrite || r.data.size() != 9) return;
    const int area = r.data[0];
    const int address = r.data[2] | (r.data[3] << 8);
    const std::uint8_t value = r.data[8];
    if (area != LogMemory::kLogArea) return;
    if (address == LogMemory::kOutputAddress) {
        m.outputs.push_back(value);
        if (value != LogMemory::kStreamOverUsb) stopOutput(m);
    } else if (address == LogMemory::kCommandAddress) {
        m.logCommands.push_back(value);
        if (value == kReadLog) {
            // The keep-alive time starts afresh with the command; an old mark could end the stream
            // before its first chunk.
            m.lastKeepAliveMs = nowMs;
            // On USB the stream waits until the line is free and the set delay has passed.
            startRead(s, lineFreeMs + m.streamDelayMs);
        } else if (value == kOnline) {
            m.lastKeepAliveMs = nowMs;
            m.onlineRunning = true;
            // The first online frame comes one full period after the command: at 5000 with a
            // period of 1000 it is due at 6000.
            m.nextOnlineMs = nowMs + m.onlinePeriodMs;
        } else if (value >= kEraseEvents && value <= kEraseBoth) {
            m.eraseCode = value;
            // This sets the time; the lists are cleared by the first LogBeforeRequest at or after
            // it.
            m.eraseDoneMs = nowMs + m.eraseBusyMs;
        }
    }
}

// A control code counts when it directly follows the prefix; other bytes are passed over. The
// prefix is remembered in the state, so a pair split over two calls is still understood.
void LogStreamControl(TransmitterState& s, std::span<const std::uint8_t> bytes, std::int64_t nowMs) {
    LogMemory& m = s.logger.log;
    for (std::uint8_t b : bytes) {
        if (m.controlPrefix && b == kKeepStreaming) {
            ++m.keepAlives;
            m.lastKeepAliveMs = nowMs;
        } else if (m.controlPrefix && b == kStopStream) {
            ++m.stops;
            stopOutput(m);
        }
        // Set after the test, so that a code needs a prefix of its own: D2 D3 D3 is one
        // keep-alive, not two.
        m.controlPrefix = b == kControlPrefix;
    }
}

std::vector<StreamChunk> LogTakeUsbStream(TransmitterState& s, std::int64_t untilMs) {
    LogMemory& m = s.logger.log;
    // Online frames due by untilMs have to be queued first, or their bytes would miss this call.
    makeOnlineFrames(s, untilMs);
    std::vector<StreamChunk> chunks;
    while (!m.usbPending.empty() && m.usbNextMs <= untilMs) {
        // Judged at the chunk's own time, not at untilMs, so a late call still hands out what was
        // due before the time-out. With a time-out of 3000 and the last keep-alive at 1000, the
        // chunk at 4000 goes out and the one at 4001 ends the output. Zero switches the check off.
        if (m.keepAliveTimeoutMs > 0 && m.usbNextMs - m.lastKeepAliveMs > m.keepAliveTimeoutMs) {
            stopOutput(m);
            break;
        }
        // One chunk for each millisecond sets the speed of the line; the last one may be shorter.
        const std::size_t n = std::min<std::size_t>(m.usbPending.size(), LogMemory::kUsbBytesPerMs);
        StreamChunk c{m.usbNextMs,
                      {m.usbPending.begin(), m.usbPending.begin() + static_cast<std::ptrdiff_t>(n)}};
        m.usbPending.erase(m.usbPending.begin(), m.usbPending.begin() + static_cast<std::ptrdiff_t>(n));
        chunks.push_back(std::move(c));
        ++m.usbNextMs;
    }
    return chunks;
}

// Waiting bytes come before the next online frame. Bytes in streamQueue do not count, as the
// master fetches those itself.
std::optional<std::int64_t> LogNextStreamMs(const TransmitterState& s) {
    const LogMemory& m = s.logger.log;
    if (!m.usbPending.empty()) return m.usbNextMs;
    if (m.onlineRunning) return m.nextOnlineMs;
    return std::nullopt;
}

}  // namespace sim
