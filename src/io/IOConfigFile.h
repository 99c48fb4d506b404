#pragma once

#include <QString>

class ProgramContext;

// The open-file action of the I/O windows: ConfigFromFile becomes 1 (also when the user then
// cancels); the user chooses a configuration file (`filter`, in Qt's form), starting at
// ConfigFileName in ConfigDir; the
// choice becomes ConfigFileName and ConfigDir, the default folders are saved and the file is read
// into CfgFileValues. True when the file was read and its values are there to show; false on
// cancel or when the file could not be read (CfgFileValues then keeps what it held).
bool OpenIOConfigFile(ProgramContext& ctx, const QString& filter);
