#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "logreader/link/ByteTrace.h"
#include "platform/Clock.h"
#include "platform/serial/SerialDevice.h"

// The companion's serial port: a HART modem (1200 baud, odd parity, RTS keyed while sending) or
// the transmitter's USB virtual port (115200 baud, no parity). Reads poll every 10 ms and end a
// little after the bytes stop; a HART read first waits for the request to leave the wire. Only
// the device-link thread uses it.
class CompanionPort {
public:
    CompanionPort(const platform::SerialPorts& ports, platform::Clock& clock, ByteTrace trace = {});
    ~CompanionPort();
    CompanionPort(const CompanionPort&) = delete;
    CompanionPort& operator=(const CompanionPort&) = delete;

    // 0-based; the port number is PortIndex + 1.
    int PortIndex = 0;
    // Set by OpenPort: USB (true) or HART.
    bool UseUsb = true;

    bool OpenPort(bool useUsb);
    void ClosePort();
    // Drains what is waiting, then writes the request.
    void PortWrite(std::span<const std::uint8_t> bytes);
    // Reads up to buffer.size() bytes; `count` is what came, 0 when the last read call failed.
    bool PortRead(std::span<std::uint8_t> buffer, std::size_t& count);
    // The USB log stream's control: keep it running (true) or stop it.
    void SendKeepAlive(bool start);

    bool isOpen() const { return device_ && device_->isOpen(); }
    // A read or write found the device gone since the port was opened.
    bool Lost() const { return lost_; }
    const ByteTrace& trace() const { return trace_; }
    void setTrace(ByteTrace trace) { trace_ = std::move(trace); }

private:
    const platform::SerialPorts& ports_;
    platform::Clock& clock_;
    ByteTrace trace_;
    std::unique_ptr<platform::SerialDevice> device_;
    std::uint32_t handle_;
    std::size_t lastRequestLength_ = 0;
    bool lost_ = false;
};
