#pragma once

// A serial device double for the link's tests: it records every call and the bytes written,
// answers each request with the next queued reply, and spends the read time-outs on the
// virtual clock.

#include <cerrno>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SerialDevice.h"

namespace linktest {

using Bytes = std::vector<std::uint8_t>;

struct Reply {
    Bytes bytes;        // what the read returns (empty: nobody answers)
    int readError = 0;  // a failing read instead
};

struct SerialScript {
    explicit SerialScript(platform::VirtualClock& c) : clock(c) {}
    platform::VirtualClock& clock;
    int openError = 0;
    int configureError = 0;
    std::deque<Reply> replies;             // one per request written
    std::optional<Reply> always;           // used when the queue is empty
    std::vector<Bytes> writes;             // each write's bytes
    std::vector<std::int64_t> writeTimes;  // the clock at each write
    std::vector<std::string> calls;        // "open", "purge", "dtr1", "rts0", "write", "read", ...
    std::vector<platform::SerialSettings> configured;
    std::optional<Reply> pending;  // the reply to the last request

    void queue(Bytes b) { replies.push_back(Reply{std::move(b), 0}); }
};

class ScriptedSerial : public platform::SerialDevice {
  public:
    explicit ScriptedSerial(std::shared_ptr<SerialScript> s) : s_(std::move(s)) {}
    int open() override {
        s_->calls.push_back("open");
        if (s_->openError) return s_->openError;
        open_ = true;
        return 0;
    }
    int close() override {
        s_->calls.push_back("close");
        if (!open_) return EBADF;
        open_ = false;
        return 0;
    }
    bool isOpen() const override { return open_; }
    int configure(const platform::SerialSettings& settings) override {
        if (!open_) return EBADF;
        s_->configured.push_back(settings);
        return s_->configureError;
    }
    int purge() override { return record("purge"); }
    int setLine(platform::SerialLine line, bool on) override {
        const char* name = line == platform::SerialLine::Rts   ? "rts"
                           : line == platform::SerialLine::Dtr ? "dtr"
                                                               : "brk";
        return record(std::string(name) + (on ? "1" : "0"));
    }
    int write(std::span<const std::uint8_t> data, std::size_t& written) override {
        written = 0;
        if (int err = record("write")) return err;
        s_->writes.emplace_back(data.begin(), data.end());
        s_->writeTimes.push_back(s_->clock.nowMs());
        if (!s_->replies.empty()) {
            s_->pending = s_->replies.front();
            s_->replies.pop_front();
        } else {
            s_->pending = s_->always;
        }
        written = data.size();
        return 0;
    }
    int read(std::span<std::uint8_t> data, std::size_t& got, const platform::ReadTimeouts& t) override {
        got = 0;
        if (int err = record("read")) return err;
        const Reply reply = s_->pending.value_or(Reply{});
        s_->pending.reset();
        if (reply.readError) return reply.readError;
        got = std::min(reply.bytes.size(), data.size());
        std::copy_n(reply.bytes.begin(), got, data.begin());
        // A read ends one interval after the last byte, or at the total time-out when none came.
        s_->clock.advance(got ? t.intervalMs : t.totalMs);
        return 0;
    }
    int clearErrors(std::uint32_t& flags) override {
        flags = 0;
        return open_ ? 0 : EBADF;
    }

  private:
    int record(std::string call) {
        s_->calls.push_back(std::move(call));
        return open_ ? 0 : EBADF;
    }
    std::shared_ptr<SerialScript> s_;
    bool open_ = false;
};

// Answer frames as a transmitter sends them: preambles, delimiter, address, command, byte
// count, the two status bytes, data, check byte.
inline Bytes Frame(std::uint8_t delimiter, Bytes address, int command, int status, int deviceStatus,
                   const Bytes& data) {
    Bytes f(5, 0xFF);
    f.push_back(delimiter);
    f.insert(f.end(), address.begin(), address.end());
    f.push_back(static_cast<std::uint8_t>(command));
    f.push_back(static_cast<std::uint8_t>(data.size() + 2));
    f.push_back(static_cast<std::uint8_t>(status));
    f.push_back(static_cast<std::uint8_t>(deviceStatus));
    f.insert(f.end(), data.begin(), data.end());
    std::uint8_t x = 0;
    for (std::size_t i = 5; i < f.size(); ++i) x ^= f[i];
    f.push_back(x);
    return f;
}

inline const Bytes kAddress{0xB1, 0x7E, 0x12, 0x34, 0x56};

inline Bytes LongAnswer(int command, int status = 0, int deviceStatus = 0, const Bytes& data = {}) {
    return Frame(0x86, kAddress, command, status, deviceStatus, data);
}
inline Bytes BurstFrame(int command, const Bytes& data) {
    return Frame(0x81, kAddress, command, 0, 0, data);
}
inline Bytes ShortAnswer(std::uint8_t address, int status = 0, int deviceStatus = 0, const Bytes& data = {}) {
    return Frame(0x06, {address}, 0, status, deviceStatus, data);
}

}  // namespace linktest
