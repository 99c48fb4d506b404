#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <vector>

// The log page's list of serial ports COM1 .. COM256 (index i is port i + 1): which are present,
// and the text each shows after its name. A USB virtual port is named by the transmitter family
// a short probe finds behind it; it is probed when it appears, not again while it stays.
class PortListState {
public:
    static constexpr int kPorts = 256;

    // Probes the port of index i through the device-link thread; returns the device type found
    // (0 when none).
    using Probe = std::function<int(int portIndex)>;

    // Checks the system's ports (as platform::SerialPortNames lists them) against the last
    // check. Returns true when the list changed and was rebuilt.
    bool FillPortList(const QStringList& systemPorts, const Probe& probe);

    // The combo's entries, "COM%d" + four or two blanks + text, and their port indexes.
    const std::vector<QString>& Entries() const { return entries_; }
    const std::vector<int>& PortIndex() const { return portIndex_; }
    int PortCount() const { return static_cast<int>(portIndex_.size()); }
    // The entry of the port index, or -1.
    int EntryOf(int portIndex) const;

    std::array<bool, kPorts> PortPresent{};
    std::array<std::string, kPorts> PortText{};

private:
    std::vector<QString> entries_;
    std::vector<int> portIndex_;
};

struct LinkState;
namespace platform {
class Clock;
}

// A probe through the device-link thread: the chosen port and link are set aside, word 244 runs
// on port `portIndex` over USB while this thread waits in 100 ms steps, and the device type it
// found is returned (0: none). The thread must be running.
int ProbeThroughLink(LinkState& state, platform::Clock& clock, int portIndex);
