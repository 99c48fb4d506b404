#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/serial/SerialDevice.h"

struct termios;

namespace platform {

// A serial port on a POSIX terminal device. The port is held exclusively while open, in raw
// mode with blocking I/O. A read waits for its first byte with poll() and then lets the driver
// gather the bytes that follow (VMIN/VTIME), so an answer costs a few wake-ups, not one a byte;
// both time-outs keep their meaning. A line that hangs up mid-answer hands back what came, and
// the next read reports the hang-up.
//
// A pseudo-terminal has no modem lines: there the DTR and RTS changes are not asked of the driver
// and, like a break it refuses, only counted, so tests can see when a line would have moved. On a
// real port the changes are counted as well, and a line already in the state asked for is not set
// again. An exchange asks the driver only what it needs: a read's run length changes the driver's
// settings only when the one set no longer fits, and a driver without error counters is asked
// for them once.
class TermiosSerialDevice : public SerialDevice {
  public:
    // How often each line was switched since the device object was made.
    struct LineCounts {
        int dtrRaised = 0;
        int dtrDropped = 0;
        int rtsRaised = 0;
        int rtsDropped = 0;
        int breakSet = 0;
        int breakCleared = 0;
    };

    explicit TermiosSerialDevice(std::string path);
    ~TermiosSerialDevice() override;
    TermiosSerialDevice(const TermiosSerialDevice&) = delete;
    TermiosSerialDevice& operator=(const TermiosSerialDevice&) = delete;

    int open() override;
    int close() override;
    bool isOpen() const override { return fd_ >= 0; }
    int configure(const SerialSettings& settings) override;
    int purge() override;
    int setLine(SerialLine line, bool on) override;
    int write(std::span<const std::uint8_t> data, std::size_t& written) override;
    int read(std::span<std::uint8_t> data, std::size_t& got, const ReadTimeouts& timeouts) override;
    int clearErrors(std::uint32_t& flags) override;

    const std::string& path() const { return path_; }
    bool isPseudoTerminal() const { return pseudoTerminal_; }
    const LineCounts& lineCounts() const { return counts_; }
    // How often reads woke up: polls and reads since the device object was made.
    struct WaitCounts {
        int polls = 0;
        int reads = 0;
        int runChanges = 0;  // changes of the driver's read run (VMIN, VTIME)
    };
    const WaitCounts& waitCounts() const { return waitCounts_; }

  private:
    int switchLine(SerialLine line, bool on);
    int writeAll(std::span<const std::uint8_t> data, std::size_t& written);
    // The driver's VMIN and VTIME for the next read, set only when they change.
    int setReadRun(int minBytes, int tenths);
    int readWaiting(std::span<std::uint8_t> data, std::size_t& got);

    std::string path_;
    int fd_ = -1;
    bool pseudoTerminal_ = false;
    SerialSettings settings_;
    LineCounts counts_;
    WaitCounts waitCounts_;
    // The driver's settings as this device last set them: a read's VMIN and VTIME change with one
    // call, without reading them back first.
    std::unique_ptr<termios> settingsSet_;
    int readMin_ = 0;
    int readTenths_ = 0;
    // DTR and RTS as this device last set them; unknown after an open or a change of settings,
    // when the driver may have moved them.
    std::optional<bool> dtr_, rts_;
    // The driver keeps no error counters: clearErrors does not ask again.
    bool noErrorCounters_ = false;
    int pendingError_ = 0;
    // Driver error counters at the last clearErrors, to report only what is new.
    struct ErrorCounts {
        int frame = 0, overrun = 0, parity = 0, brk = 0, bufOverrun = 0;
    } errorCounts_;
};

}  // namespace platform
