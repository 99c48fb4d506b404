/*
 * Builds the Services of a real run from the system's implementations; sysfsRoot keeps its
 * default.
 */
#include "platform/Services.h"

#include "platform/Paths.h"

namespace platform {

Services Services::production(const QString& dataFolder) {
    Services s;
    s.programFolder = ExecutableFolder();
    s.dataFolder = dataFolder;
    s.locale = Locale::system();
    s.clock = std::make_unique<SystemClock>();
    s.dialogs = std::make_unique<QtDialogs>();
    s.launcher = std::make_unique<QtLauncher>();
    s.libraries = std::make_unique<DlopenLoader>();
    // The ports take the folder as a std::string, in UTF-8.
    s.serialPorts.setDataFolder(dataFolder.toStdString());
    return s;
}

}  // namespace platform
