#pragma once

#include <vector>

#include "ui/PortList.h"

class ProgramContext;
class QLineEdit;
class QListWidget;

// Fills a window's port list `cmbUsbCom` from the serial ports the system knows, with the
// preparation, colours and selection of the window's variant; `status` is the firmware
// window's status line. Returns the port number of each entry (at most 257), which only the
// settings window's load step uses.
std::vector<int> ListSerialPorts(ProgramContext& ctx, PortListVariant variant, QListWidget& cmbUsbCom,
                                 QLineEdit* status = nullptr);

// PortFromListItem of the list's selected entry; nullopt when no entry is selected.
std::optional<double> SelectedPort(const QListWidget& cmbUsbCom);
