#pragma once

#include "platform/Services.h"
#include "platform/WindowRegistry.h"

// Everything one run of Kalvento shares between its windows: the seams and folders, the
// loaded windows, and (as they are built) the HART master, the live device data and the
// program state. Windows get it by reference; a test makes a fresh one.
class ProgramContext {
public:
    explicit ProgramContext(platform::Services services) : services_(std::move(services)) {}
    ProgramContext(const ProgramContext&) = delete;
    ProgramContext& operator=(const ProgramContext&) = delete;

    platform::Services& services() { return services_; }
    platform::Clock& clock() { return *services_.clock; }
    platform::Dialogs& dialogs() { return *services_.dialogs; }
    platform::Launcher& launcher() { return *services_.launcher; }
    const platform::Locale& locale() const { return services_.locale; }
    platform::WindowRegistry& windows() { return windows_; }

private:
    platform::Services services_;
    platform::WindowRegistry windows_;
};
