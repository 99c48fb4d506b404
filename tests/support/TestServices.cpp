/*
 * Builds the Services for a test and hands back raw pointers to the clock and dialogs inside it,
 * so the test can steer them while the program uses them.
 */
#include "support/TestServices.h"

namespace testkit {

platform::Services TestServices(const QString& programFolder, const QString& dataFolder,
                                const QString& portsFolder, std::unique_ptr<platform::Launcher> launcher,
                                platform::VirtualClock*& clock, ScriptedDialogs*& dialogs) {
    platform::Services s;
    s.programFolder = programFolder;
    s.dataFolder = dataFolder;
    s.locale = platform::Locale::point();
    auto virtualClock = std::make_unique<platform::VirtualClock>();
    // Taken before the move empties virtualClock. The pointer does not own the clock, so it must
    // not be used once the returned Services has let it go.
    clock = virtualClock.get();
    s.clock = std::move(virtualClock);
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    s.dialogs = std::move(scripted);
    s.launcher = std::move(launcher);
    s.libraries = std::make_unique<platform::DlopenLoader>();
    s.serialPorts.setDataFolder(portsFolder.toStdString());
    return s;
}

}  // namespace testkit
