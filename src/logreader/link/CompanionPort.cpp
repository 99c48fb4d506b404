/*
 * Carries requests and answers over one serial port, either a USB link or a slow HART modem line.
 * OpenPort fixes the link, and that choice sets the line settings and how long a read stays
 * patient. PortWrite notes the length of its request, and the next PortRead uses it to judge when
 * a HART answer can begin. A device found gone by a read or write sets a flag that stays up until
 * the next OpenPort.
 */
#include "logreader/link/CompanionPort.h"

#include <array>
#include <atomic>

namespace {

// Written for a port that is not open, as the Windows invalid-handle value reads.
constexpr std::uint32_t kInvalidHandle = 0xFFFFFFFF;

constexpr int kHartBaud = 1200;
constexpr int kUsbBaud = 115200;
// With these 11 bits a 24-byte request takes 24 x 11 x 1000 / 1200 = 220 ms on the HART line.
constexpr int kBitsPerByte = 11;  // start, 8 data, parity, stop
// Of the wait for a request to leave the wire, this much is left to the empty polls.
constexpr int kPollCoveredMs = 1000;
constexpr int kPollMs = 10;
// Once data has come, the third empty poll in a row ends a USB read, after about 30 ms of silence.
// HART bytes come far more slowly, so that link is given twenty polls, about 200 ms.
constexpr int kIdlePollsAfterDataUsb = 3;
constexpr int kIdlePollsAfterDataHart = 20;
constexpr int kIdlePollsBeforeData = 100;
constexpr std::size_t kDrainBytes = 256;

constexpr std::uint8_t kStreamControl = 0xD2;
constexpr std::uint8_t kStreamKeep = 0xD3;
constexpr std::uint8_t kStreamStop = 0xD4;
constexpr int kStreamControlPauseMs = 50;

// Opaque handles, told apart in the trace as Windows handles are.
std::uint32_t NextHandle() {
    static std::atomic<std::uint32_t> next{0x100};
    return next.fetch_add(4);
}

}  // namespace

CompanionPort::CompanionPort(const platform::SerialPorts& ports, platform::Clock& clock, ByteTrace trace)
    : ports_(ports), clock_(clock), trace_(std::move(trace)), handle_(kInvalidHandle) {}

CompanionPort::~CompanionPort() {
    if (device_) device_->close();
}

bool CompanionPort::OpenPort(bool useUsb) {
    UseUsb = useUsb;
    lost_ = false;
    // The old device is closed before the new one is opened, so that reopening the same port does
    // not find it still held.
    if (device_) device_->close();
    device_ = ports_.create(PortIndex + 1);
    const bool opened = device_->open() == 0;
    handle_ = opened ? NextHandle() : kInvalidHandle;
    trace_.handle("INIT: ", handle_);
    if (!opened) {
        device_.reset();
        return false;
    }
    platform::SerialSettings s;
    s.baud = useUsb ? kUsbBaud : kHartBaud;
    s.parity = useUsb ? 'N' : 'O';
    s.dataBits = 8;
    s.stopBits10 = 10;
    s.dtrOn = !useUsb;
    s.rtsOn = false;
    s.rtsToggle = !useUsb;
    // A port that takes no settings still counts as open, as the Windows layer did not check.
    device_->configure(s);
    lastRequestLength_ = 0;
    return true;
}

void CompanionPort::ClosePort() {
    trace_.handle("RESTORE: ", handle_);
    if (device_) device_->close();
    device_.reset();
    handle_ = kInvalidHandle;
}

void CompanionPort::PortWrite(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, kDrainBytes> stray{};
    std::size_t strayCount = 0;
    // Bytes left over from an earlier exchange would otherwise be read as the start of this
    // request's answer.
    const int drained = device_ ? device_->read(stray, strayCount, platform::ReadTimeouts::atOnce()) : EBADF;
    if (platform::DeviceGone(drained))
        lost_ = true;
    else if (drained == 0 && strayCount > 0)
        trace_.bytes("DX: ", std::span(stray).first(strayCount));
    trace_.bytes("TX: ", bytes);
    lastRequestLength_ = bytes.size();
    std::size_t written = 0;
    if (device_ && platform::DeviceGone(device_->write(bytes, written))) lost_ = true;
}

bool CompanionPort::PortRead(std::span<std::uint8_t> buffer, std::size_t& count) {
    if (!UseUsb) {
        // The answer cannot start before the request has left the wire.
        const auto wait = static_cast<int>(lastRequestLength_ * kBitsPerByte * 1000 / kHartBaud);
        // A 120-byte request needs 1100 ms: 100 ms are slept here and the empty polls before data
        // cover the other 1000. Up to 109 bytes (999 ms) nothing is slept. The trace gets the
        // whole wait, not the part slept.
        if (wait > kPollCoveredMs) {
            clock_.sleepMs(wait - kPollCoveredMs);
            trace_.sleep(wait);
        }
    }
    // Cleared so that a further read for the same request does not wait for the wire again.
    lastRequestLength_ = 0;

    const int idleAfterData = UseUsb ? kIdlePollsAfterDataUsb : kIdlePollsAfterDataHart;
    std::size_t received = 0;
    bool dataCame = false;
    bool lastOk = false;
    for (int idle = 0;; ++idle) {
        std::size_t got = 0;
        const int error =
            device_ ? device_->read(buffer.subspan(received), got, platform::ReadTimeouts::atOnce()) : EBADF;
        lastOk = error == 0;
        if (platform::DeviceGone(error)) {
            lost_ = true;
            break;  // nothing more will come
        }
        if (lastOk && got > 0) {
            received += got;
            dataCame = true;
            idle = 0;
        } else if (dataCame ? idle >= idleAfterData : idle >= kIdlePollsBeforeData) {
            break;
        }
        clock_.sleepMs(kPollMs);
    }
    // The last poll decides: if it failed, even bytes already received are dropped, while an
    // earlier failure followed by a good poll is forgotten.
    count = lastOk ? received : 0;
    trace_.bytes("RX: ", buffer.first(count));
    return lastOk;
}

void CompanionPort::SendKeepAlive(bool start) {
    clock_.sleepMs(kStreamControlPauseMs);
    const std::array<std::uint8_t, 2> control{kStreamControl, start ? kStreamKeep : kStreamStop};
    std::size_t written = 0;
    if (device_ && platform::DeviceGone(device_->write(control, written))) lost_ = true;
    clock_.sleepMs(kStreamControlPauseMs);
}
