#pragma once

// A serial device that passes everything to another one and keeps what the simulated
// transmitter cannot show or do: the bytes and settings exactly as the port got them (its
// request log keeps whole frames, not the bytes around them), and a system call that fails.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/serial/SerialDevice.h"

namespace testkit {

struct PortTap {
    std::vector<std::vector<std::uint8_t>> writes;
    std::vector<platform::SerialSettings> configured;
    int configureError = 0;       // every configure fails with this
    int readError = 0;            // the next read fails with this
    bool readErrorStays = false;  // ... and every read after it, as on a vanished device
    std::function<void()> beforeClose;
    std::function<void()> onWrite;  // as each write begins
};

class TappedPort : public platform::SerialDevice {
public:
    TappedPort(std::unique_ptr<platform::SerialDevice> port, std::shared_ptr<PortTap> tap)
        : port_(std::move(port)), tap_(std::move(tap)) {}
    int open() override { return port_->open(); }
    int close() override {
        if (tap_->beforeClose) tap_->beforeClose();
        return port_->close();
    }
    bool isOpen() const override { return port_->isOpen(); }
    int configure(const platform::SerialSettings& s) override {
        tap_->configured.push_back(s);
        return tap_->configureError ? tap_->configureError : port_->configure(s);
    }
    int purge() override { return port_->purge(); }
    int setLine(platform::SerialLine line, bool on) override { return port_->setLine(line, on); }
    int write(std::span<const std::uint8_t> data, std::size_t& written) override {
        tap_->writes.emplace_back(data.begin(), data.end());
        if (tap_->onWrite) tap_->onWrite();
        return port_->write(data, written);
    }
    int read(std::span<std::uint8_t> data, std::size_t& got, const platform::ReadTimeouts& t) override {
        if (const int err = tap_->readErrorStays ? tap_->readError : std::exchange(tap_->readError, 0)) {
            got = 0;
            return err;
        }
        return port_->read(data, got, t);
    }
    int clearErrors(std::uint32_t& flags) override { return port_->clearErrors(flags); }

private:
    std::unique_ptr<platform::SerialDevice> port_;
    std::shared_ptr<PortTap> tap_;
};

}  // namespace testkit
