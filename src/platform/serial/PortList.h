#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// The serial ports the system knows, named as the Windows device list named them, each with
// its port number from SerialPortPath: "Communications Port (COMn)" for the ttyS ports that
// exist, "USB Serial Port (COMn)" for ttyUSB and ttyACM, then "Linked Port (COMn)" for the
// COMn links in the folder "ports" of the data folder. Each group in port-number order.
// A device whose number a link has taken is not listed: that number now opens the link.
QStringList SerialPortNames(const QString& sysfsRoot, const QString& dataFolder);

// The `product` text of the index-th FTDI device (USB vendor 0403) among the tty devices, in
// sysfs path order; nullopt when there is no such device.
std::optional<QString> FT_ListDevices(int index, const QString& sysfsRoot);

}  // namespace platform
