#pragma once

// Faults on demand: what goes wrong with an answer, and which requests it hits.

#include <cstdint>
#include <vector>

namespace sim {

struct Fault {
    enum class Kind {
        Silent,        // no answer at all
        TooShort,      // only the first `value` bytes (4 or fewer) go out
        Truncated,     // the last `value` bytes are left off
        BadChecksum,   // the check byte is wrong
        Garbage,       // `bytes` go out before the preambles
        LateStart,     // the answer starts `value` ms late
        Gap,           // a pause of `value` ms after byte `at` of the answer
        ResponseCode,  // first status byte `value`, no data
        CommError,     // communication-error first status byte (0x82, 0x88, 0x90), no data
        DeviceStatus,  // device status byte `value`
        OtherCommand,  // the answer carries command `value`
        AddressByte,   // the first address byte of the answer is `value`
        BurstBefore,   // a burst frame goes out right before the answer
        Raw,           // `bytes` go out instead of the answer
        BusyFirst,     // an answer with response code 32 first, the real one `value` ms later
        Chatter,       // no answer; from then on the line carries noise, a byte every `value` ms
    };
    Kind kind = Kind::Silent;
    int value = 0;
    int at = -1;  // Gap: bytes before the pause; -1 = half the answer
    std::vector<std::uint8_t> bytes;

    static Fault silent() { return of(Kind::Silent); }
    static Fault tooShort(int n = 4) { return of(Kind::TooShort, n); }
    static Fault truncated(int dropBytes = 3) { return of(Kind::Truncated, dropBytes); }
    static Fault badChecksum() { return of(Kind::BadChecksum); }
    static Fault garbage(std::vector<std::uint8_t> b = {0x00, 0x86, 0x13, 0x06}) {
        return of(Kind::Garbage, 0, -1, std::move(b));
    }
    static Fault lateStart(int ms = 900) { return of(Kind::LateStart, ms); }
    static Fault gap(int ms = 400, int afterBytes = -1) { return of(Kind::Gap, ms, afterBytes); }
    static Fault responseCode(std::uint8_t code) { return of(Kind::ResponseCode, code); }
    static Fault commError(std::uint8_t status = 0x88) { return of(Kind::CommError, status); }
    static Fault deviceStatus(std::uint8_t bits) { return of(Kind::DeviceStatus, bits); }
    static Fault otherCommand(std::uint8_t command) { return of(Kind::OtherCommand, command); }
    static Fault addressByte(std::uint8_t b) { return of(Kind::AddressByte, b); }
    static Fault burstBefore() { return of(Kind::BurstBefore); }
    static Fault raw(std::vector<std::uint8_t> b) { return of(Kind::Raw, 0, -1, std::move(b)); }
    static Fault busyFirst(int ms = 300) { return of(Kind::BusyFirst, ms); }
    static Fault chatter(int everyMs = 5) { return of(Kind::Chatter, everyMs); }

  private:
    static Fault of(Kind k, int v = 0, int at = -1, std::vector<std::uint8_t> b = {}) {
        Fault f;
        f.kind = k;
        f.value = v;
        f.at = at;
        f.bytes = std::move(b);
        return f;
    }
};

// Which requests a fault hits: those of a command (any when -1), those whose memory range
// (commands 150 and 151) covers an address, and among the matching requests the n-th ones.
struct Trigger {
    int command = -1;
    int area = -1;
    int address = -1;
    int first = 1;  // the first matching request hit, counted from 1 since the injection
    int count = 0;  // how many are hit from there; 0: all

    static Trigger always() { return {}; }
    static Trigger onCommand(int c) {
        Trigger t;
        t.command = c;
        return t;
    }
    static Trigger onMemory(int area, int address) {
        Trigger t;
        t.area = area;
        t.address = address;
        return t;
    }
    Trigger nth(int n) const { return with(n, 1); }
    Trigger firstOnes(int k) const { return with(1, k); }
    Trigger from(int n) const { return with(n, 0); }

  private:
    Trigger with(int f, int c) const {
        Trigger t = *this;
        t.first = f;
        t.count = c;
        return t;
    }
};

}  // namespace sim
