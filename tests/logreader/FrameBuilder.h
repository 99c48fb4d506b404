/*
 * Data and Event turn typed arguments into payload bytes, and Frame wraps those into a finished
 * frame. Multi-byte payload numbers go low byte first. Sizes are not checked, so the caller keeps
 * the payload small enough for the frame and its one-byte length.
 */
#pragma once

// Builds log frames for tests: header, payload, length and check byte.

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "logreader/log/ItemNames.h"
#include "logreader/log/LogFrame.h"

namespace testframes {

inline LogFrame Frame(std::uint8_t type, std::uint8_t kind, std::uint32_t runtime, std::uint8_t subSecond,
                      const std::vector<std::uint8_t>& payload) {
    LogFrame f{};
    f[0] = type;
    f[1] = kind;
    // The length counts the header, the payload and the check byte, which is the 1.
    f[2] = static_cast<std::uint8_t>(kFrameHeaderSize + payload.size() + 1);
    f[3] = subSecond;
    SetFrameRuntime(f, runtime);
    for (std::size_t i = 0; i < payload.size(); ++i) f[kFrameHeaderSize + i] = payload[i];
    // Comes last, once the length, runtime and payload are in place.
    SetFrameChecksum(f);
    return f;
}

// One item's value: a float, or the integer cell of a hex, digital or byte item.
struct Value {
    int item;
    std::uint32_t cell;
    // The float's bit pattern is kept, so 1.0f becomes 0x3F800000. A double such as 1.0 is
    // ambiguous among the three constructors; write the f suffix.
    Value(int i, float v) : item(i), cell(std::bit_cast<std::uint32_t>(v)) {}
    Value(int i, int v) : item(i), cell(static_cast<std::uint32_t>(v)) {}
    Value(int i, std::uint32_t v) : item(i), cell(v) {}
};

// The count comes first, then all item numbers, then all values in the same order. Each value
// takes ItemValueSize bytes: a two-byte item holding 0x1234 adds 34 12, and higher bytes of the
// cell are dropped.
inline std::vector<std::uint8_t> DataPayload(std::initializer_list<Value> values) {
    std::vector<std::uint8_t> p{static_cast<std::uint8_t>(values.size())};
    for (const Value& v : values) p.push_back(static_cast<std::uint8_t>(v.item));
    for (const Value& v : values)
        for (int b = 0; b < ItemValueSize(v.item); ++b)
            p.push_back(static_cast<std::uint8_t>(v.cell >> (8 * b)));
    return p;
}

inline LogFrame Data(std::uint32_t runtime, std::initializer_list<Value> values, std::uint8_t subSecond = 0) {
    return Frame(kFrameTypeCurrent, kFrameKindData, runtime, subSecond, DataPayload(values));
}

inline std::vector<std::uint8_t> EventPayload(int eventClass, int source, int type, int kind,
                                              const std::vector<std::uint8_t>& bytes) {
    // The byte count takes two bytes, so a text of 5 characters gives 05 00.
    std::vector<std::uint8_t> p{
        static_cast<std::uint8_t>(eventClass),   static_cast<std::uint8_t>(source),
        static_cast<std::uint8_t>(type),         static_cast<std::uint8_t>(kind),
        static_cast<std::uint8_t>(bytes.size()), static_cast<std::uint8_t>(bytes.size() >> 8)};
    for (const std::uint8_t b : bytes) p.push_back(b);  // GCC 12 at -O3 warns falsely on a range insert
    return p;
}

inline LogFrame Event(std::uint32_t runtime, int eventClass, int source, int type, std::string_view text) {
    return Frame(
        kFrameTypeCurrent, kFrameKindEvent, runtime, 0,
        EventPayload(eventClass, source, type, 2, std::vector<std::uint8_t>(text.begin(), text.end())));
}

}  // namespace testframes
