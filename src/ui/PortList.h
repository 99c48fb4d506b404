#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The windows that list serial ports, each preparing and filling its list its own way.
enum class PortListVariant { SettingsLoad, SettingsRefresh, CompanionStart, FirmwareUpdate };

struct PortListEntry {
    QString text;
    int portNumber = 0;  // the digits after the name's first "COM" (at most three; 0 for none)
};

// The description of the FTDI device with a given index, nullopt when there is none.
using FtdiDescription = std::function<std::optional<QString>(int index)>;

// The list entries of the devices named `deviceNames`, in their order: a name without "(COM"
// or with "COM " is left out; a USB device gets the FTDI description after " : " (device 0
// in the settings and firmware lists, the next index for each USB device in the companion's);
// without one the firmware list leaves the device out, the others list its name alone.
std::vector<PortListEntry> PortListEntries(PortListVariant variant, std::span<const QString> deviceNames,
                                           const FtdiDescription& ftdiDescription);

// The port number of a list entry: the leading number of the text from just after its first
// "COM" up to, but not including, its last character (0 when there is none).
double PortFromListItem(const QString& entry);

namespace platform {
struct Services;
}
// The entries of `variant` for the serial ports this machine has now (sysfs and the ports/
// links of the data folder).
std::vector<PortListEntry> SystemPortList(const platform::Services& services, PortListVariant variant);

// A port number in its shortest decimal form, as the companion's command line carries it.
QString PortNumberText(double port);
