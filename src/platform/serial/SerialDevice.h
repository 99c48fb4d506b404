#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Line settings as a settings text in the form "baud=1200 parity=O data=8 stop=1" gives them,
// plus the two modem-line modes the callers choose.
struct SerialSettings {
    int baud = 9600;
    char parity = 'N';       // N, O, E, M, S
    int dataBits = 8;        // 5 to 8
    int stopBits10 = 10;     // stop bits times ten: 10, 15, 20
    bool dtrOn = true;       // DTR raised while the port is open
    bool rtsOn = false;      // RTS raised while the port is open (otherwise only through setLine)
    bool rtsToggle = false;  // RTS raised only while a write is under way
};

// Applies the keys of a settings text to `settings`. False for a text that names an unknown
// key or a value out of range, as the Windows call refuses one.
bool ParseCommSettings(std::string_view text, SerialSettings& settings);

struct ReadTimeouts {
    int intervalMs = 300;  // the read ends this long after the last byte ...
    int totalMs = 800;     // ... or this long after it started, whichever comes first

    // A read that takes what is waiting and returns at once, as Windows reads with the
    // largest interval time-out and no totals do.
    static constexpr ReadTimeouts atOnce() { return {-1, 0}; }
    bool returnsAtOnce() const { return intervalMs < 0; }
};

enum class SerialLine { Break, Dtr, Rts };

// Whether a call's error means that the device itself is gone (unplugged, or the other end of a
// pseudo-terminal closed), rather than that one call failed.
inline bool DeviceGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

// One serial port. Every call returns 0 on success or a system error number (errno values);
// calls on a port that is not open fail with EBADF.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    virtual int open() = 0;
    virtual int close() = 0;
    virtual bool isOpen() const = 0;
    virtual int configure(const SerialSettings& settings) = 0;
    // Discards what waits in both directions.
    virtual int purge() = 0;
    virtual int setLine(SerialLine line, bool on) = 0;
    // Returns when every byte has left (drained); `written` counts what was accepted.
    virtual int write(std::span<const std::uint8_t> data, std::size_t& written) = 0;
    // Reads up to data.size() bytes, ending on the time-outs; fewer bytes, or none, is a success.
    virtual int read(std::span<std::uint8_t> data, std::size_t& got, const ReadTimeouts& timeouts) = 0;
    // Communication error flags since the last call (0 when the driver has none to tell).
    virtual int clearErrors(std::uint32_t& flags) = 0;
};

// The serial device behind a port number. Registered devices (tests, the in-process simulated
// transmitter) win; otherwise the port number maps to a device path (SerialPortPath).
class SerialPorts {
public:
    using Factory = std::function<std::unique_ptr<SerialDevice>()>;

    explicit SerialPorts(std::string dataFolder = {}) : dataFolder_(std::move(dataFolder)) {}
    void registerPort(int portNumber, Factory factory) { factories_[portNumber] = std::move(factory); }
    void unregisterPort(int portNumber) { factories_.erase(portNumber); }
    void setDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    const std::string& dataFolder() const { return dataFolder_; }
    std::unique_ptr<SerialDevice> create(int portNumber) const;

private:
    std::string dataFolder_;
    std::map<int, Factory> factories_;
};

}  // namespace platform
