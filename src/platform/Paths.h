#pragma once

#include <QString>
#include <string>

namespace platform {

// The folder of the running executable: language files, the companion and its documents.
QString ExecutableFolder();
// The main program's data folder: $NKAPPDATA, else $HOME/NkAppData.
QString NkAppDataFolder();
// The companion's data folder: $FERVELOAPPDATA, else $HOME/FerveloAppData.
QString FerveloAppDataFolder();

// The device path of serial port number n: a link "COMn" in the folder "ports" of the data
// folder wins; otherwise 1-32 are /dev/ttyS0-31, 33-64 /dev/ttyUSB0-31, 65-96 /dev/ttyACM0-31.
// Empty for a number that maps to nothing.
std::string SerialPortPath(int portNumber, const QString& dataFolder);

}  // namespace platform
