#pragma once

// The serial device seam bound to a simulator in the same process: a write hands the bytes to
// the transmitter, a read takes its answer under the interval and total time-outs, measured
// on the given clock (a read moves a virtual clock by the time it would have taken).

#include <memory>

#include "platform/Clock.h"
#include "platform/serial/SerialDevice.h"
#include "sim/Simulator.h"

namespace sim {

class InProcessSerial : public platform::SerialDevice {
  public:
    InProcessSerial(Simulator& simulator, platform::Clock& clock)
        : sim_(simulator), simAlive_(simulator.lifetime()), clock_(clock) {}
    ~InProcessSerial() override;

    // For platform::SerialPorts::registerPort.
    static platform::SerialPorts::Factory factory(Simulator& simulator, platform::Clock& clock);

    int open() override;
    int close() override;
    bool isOpen() const override { return open_; }
    int configure(const platform::SerialSettings& settings) override;
    int purge() override;
    int setLine(platform::SerialLine line, bool on) override;
    int write(std::span<const std::uint8_t> data, std::size_t& written) override;
    int read(std::span<std::uint8_t> data, std::size_t& got, const platform::ReadTimeouts& timeouts) override;
    int clearErrors(std::uint32_t& flags) override;

  private:
    // A port closed after its simulator is gone only marks itself closed; other calls fail.
    bool simGone() const { return simAlive_.expired(); }

    Simulator& sim_;
    std::weak_ptr<const bool> simAlive_;
    platform::Clock& clock_;
    bool open_ = false;
};

}  // namespace sim
