#pragma once

// Stand-ins for two functions of the termios serial layer, so that the link's tests link
// before that layer is in the tree. They are weak: the real ones win wherever they are linked.
// Tests only use ports registered with SerialPorts::registerPort.

#include <cerrno>
#include <sstream>

#include "platform/SerialDevice.h"

namespace platform {

namespace standin {
class MissingDevice : public SerialDevice {
  public:
    int open() override { return ENOENT; }
    int close() override { return EBADF; }
    bool isOpen() const override { return false; }
    int configure(const SerialSettings&) override { return EBADF; }
    int purge() override { return EBADF; }
    int setLine(SerialLine, bool) override { return EBADF; }
    int write(std::span<const std::uint8_t>, std::size_t& w) override { return w = 0, EBADF; }
    int read(std::span<std::uint8_t>, std::size_t& g, const ReadTimeouts&) override { return g = 0, EBADF; }
    int clearErrors(std::uint32_t&) override { return EBADF; }
};
}  // namespace standin

__attribute__((weak)) std::unique_ptr<SerialDevice> SerialPorts::create(int portNumber) const {
    const auto it = factories_.find(portNumber);
    if (it != factories_.end()) return it->second();
    return std::make_unique<standin::MissingDevice>();
}

__attribute__((weak)) bool ParseCommSettings(std::string_view text, SerialSettings& settings) {
    std::istringstream in{std::string(text)};
    std::string item;
    while (in >> item) {
        const auto eq = item.find('=');
        if (eq == std::string::npos) return false;
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        if (key == "baud")
            settings.baud = std::stoi(value);
        else if (key == "parity" && value.size() == 1)
            settings.parity = value[0];
        else if (key == "data")
            settings.dataBits = std::stoi(value);
        else if (key == "stop")
            settings.stopBits10 = value == "1.5" ? 15 : std::stoi(value) * 10;
        else
            return false;
    }
    return true;
}

}  // namespace platform
