#pragma once

// A typical log for the benchmarks: data frames of 8 float items, two a second, with an event
// every 100 frames (every tenth of them a clock event).

#include <bit>
#include <cstring>
#include <string>

#include "logreader/log/LogEvents.h"
#include "logreader/log/LogFrame.h"
#include "logreader/log/RecordStore.h"

namespace typicallog {

inline constexpr int kItems[] = {11, 12, 13, 14, 19, 48, 49, 50};

inline LogFrame MakeFrame(std::uint8_t kind, std::uint32_t runtime, std::uint8_t subSecond,
                          const std::string& payload) {
    LogFrame f{};
    f[0] = kFrameTypeCurrent;
    f[1] = kind;
    f[2] = static_cast<std::uint8_t>(kFrameHeaderSize + payload.size() + 1);
    f[3] = subSecond;
    SetFrameRuntime(f, runtime);
    std::memcpy(f.data() + kFrameHeaderSize, payload.data(), payload.size());
    SetFrameChecksum(f);
    return f;
}

inline LogFrame DataFrame(long i) {
    std::string p(1, static_cast<char>(std::size(kItems)));
    for (int item : kItems) p += static_cast<char>(item);
    for (int k = 0; k < static_cast<int>(std::size(kItems)); ++k) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(i % 1000) * 0.37f + k);
        for (int b = 0; b < 4; ++b) p += static_cast<char>(bits >> (8 * b));
    }
    return MakeFrame(kFrameKindData, static_cast<std::uint32_t>(1'000'000 + i / 2), (i % 2) * 100, p);
}

inline LogFrame EventFrame(long i) {
    const bool clock = (i / 100) % 10 == 0;
    const std::string text =
        clock ? "RTC = 2016-11-23 11:31:46" : "Fervelo 17.01.09 N170109A COM3, Time=2016-11-23";
    std::string p = {
        static_cast<char>(kClassInfo),  6, static_cast<char>(clock ? kEventRtc : kEventHartMsg), 2,
        static_cast<char>(text.size()), 0};
    p += text;
    return MakeFrame(kFrameKindEvent, static_cast<std::uint32_t>(1'000'000 + i / 2), (i % 2) * 100, p);
}

// Frame i of the log.
inline LogFrame Frame(long i) {
    return i % 100 == 99 ? EventFrame(i) : DataFrame(i);
}

// Appends frames 0 to n - 1 to an empty store.
inline void Fill(RecordStore& store, long n) {
    for (long i = store.RecordCount(); i < n; ++i) store.Append(Frame(i));
}

}  // namespace typicallog
