#pragma once

#include "common/LiveDeviceData.h"
#include "common/ProgramState.h"
#include "link/LanguageTable.h"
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
    ProgramState& state() { return state_; }
    LanguageTable& language() { return language_; }
    const QString& text(int number) const { return language_.text(number); }
    LiveDeviceData& live() { return live_; }

private:
    platform::Services services_;
    ProgramState state_;
    LanguageTable language_;
    LiveDeviceData live_;
    // Last, so that windows go before the state they refer to.
    platform::WindowRegistry windows_;
};
