#pragma once

// A simulated transmitter behind the in-process serial device on a virtual clock, and request
// frames written by hand from the frame format (not by our master).

#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"
#include "sim/InProcessSerial.h"
#include "sim/Simulator.h"

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

inline std::uint8_t xorOf(const Bytes& b, std::size_t from) {
    std::uint8_t x = 0;
    for (std::size_t i = from; i < b.size(); ++i) x ^= b[i];
    return x;
}

// FF FF FF FF FF 02 <poll> 00 00 <chk>, then the byte the master sends after the frame.
inline Bytes shortPoll(std::uint8_t pollAddress = 0) {
    Bytes b{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, pollAddress, 0x00, 0x00};
    b.push_back(xorOf(b, 5));
    b.push_back(0x00);
    return b;
}

// FF x5 82 a0..a4 cmd n data chk, then the trailing byte.
inline Bytes longRequest(const sim::Identity& id, std::uint8_t command, const Bytes& data = {}) {
    Bytes b{0xFF,
            0xFF,
            0xFF,
            0xFF,
            0xFF,
            0x82,
            id.manufacturer,
            id.deviceType,
            static_cast<std::uint8_t>(id.deviceId >> 16),
            static_cast<std::uint8_t>(id.deviceId >> 8),
            static_cast<std::uint8_t>(id.deviceId),
            command,
            static_cast<std::uint8_t>(data.size())};
    // Byte by byte: GCC 12 at -O3 takes a range insert into this vector for an overflow.
    for (const std::uint8_t v : data) b.push_back(v);
    b.push_back(xorOf(b, 5));
    b.push_back(0x00);
    return b;
}

// The request data of commands 150 and 151.
inline Bytes memoryHeader(int area, int address, int size, int count, const Bytes& values = {}) {
    Bytes b{static_cast<std::uint8_t>(area),
            0,
            static_cast<std::uint8_t>(address & 0xFF),
            static_cast<std::uint8_t>(address >> 8),
            0,
            0,
            static_cast<std::uint8_t>(size),
            static_cast<std::uint8_t>(count)};
    for (const std::uint8_t v : values) b.push_back(v);  // as in longRequest
    return b;
}

// The answer as the master would find it: delimiter index, data bytes and status bytes.
struct Answer {
    bool found = false;
    bool checksumOk = false;
    std::uint8_t delimiter = 0;
    std::uint8_t command = 0;
    std::uint8_t address0 = 0;
    std::uint8_t responseCode = 0;
    std::uint8_t deviceStatus = 0;
    Bytes data;
};

// Decodes the first frame after two or more preambles.
inline Answer decode(const Bytes& b, std::size_t from = 0) {
    Answer a;
    std::size_t i = from;
    while (i + 1 < b.size() && !(b[i] == 0xFF && b[i + 1] == 0xFF)) ++i;
    while (i < b.size() && b[i] == 0xFF) ++i;
    if (i >= b.size()) return a;
    a.delimiter = b[i];
    const bool isLong = (a.delimiter & 0x80) != 0;
    const std::size_t cmd = i + (isLong ? 6 : 2);
    if (cmd + 3 >= b.size()) return a;
    a.found = true;
    a.address0 = b[i + 1];
    a.command = b[cmd];
    const std::size_t count = b[cmd + 1];
    const std::size_t check = cmd + 2 + count;
    if (check >= b.size()) return a;
    a.responseCode = b[cmd + 2];
    a.deviceStatus = b[cmd + 3];
    a.data.assign(b.begin() + static_cast<std::ptrdiff_t>(cmd + 4),
                  b.begin() + static_cast<std::ptrdiff_t>(check));
    std::uint8_t x = 0;
    for (std::size_t k = i; k < check; ++k) x ^= b[k];
    a.checksumOk = x == b[check];
    return a;
}

class SimFixture : public testing::Test {
  protected:
    SimFixture() { EXPECT_EQ(port.open(), 0); }

    // Writes the request and reads as the master does: up to 255 bytes, 300 ms / 800 ms.
    Bytes exchange(const Bytes& request) {
        std::size_t n = 0;
        EXPECT_EQ(port.write(request, n), 0);
        return readAnswer();
    }
    Bytes readAnswer() {
        Bytes buf(255);
        std::size_t got = 0;
        EXPECT_EQ(port.read(buf, got, {}), 0);
        buf.resize(got);
        return buf;
    }
    Bytes ask(std::uint8_t command, const Bytes& data = {}) {
        return exchange(longRequest(sim.state().identity, command, data));
    }

    platform::VirtualClock clock;
    sim::Simulator sim;
    sim::InProcessSerial port{sim, clock};
};

}  // namespace simtest
