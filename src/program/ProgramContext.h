#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "common/LiveDeviceData.h"
#include "common/ProgramState.h"
#include "link/DeviceMemoryValues.h"
#include "link/HartLinkState.h"
#include "link/HartMonitorCounters.h"
#include "link/LanguageTable.h"
#include "platform/Services.h"
#include "platform/WindowRegistry.h"

class clsComm;
class modCOMM;
class LinkEvents;
struct ConfigImage;

// Everything one run of Kalvento shares between its windows: the seams and folders, the
// loaded windows, and (as they are built) the HART master, the live device data and the
// program state. Windows get it by reference; a test makes a fresh one.
class ProgramContext {
public:
    explicit ProgramContext(platform::Services services);
    ~ProgramContext();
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

    // The one HART master. The start window makes a new one at each load, so callers reach it
    // here every time and keep no pointer to it.
    clsComm& comm();
    clsComm& newComm();
    modCOMM& serial() { return *serial_; }
    HartLinkState& linkState() { return linkState_; }
    HartMonitorCounters& counters() { return counters_; }
    LiveDeviceData& live() { return live_; }
    DeviceMemoryValues& memoryValues() { return memoryValues_; }
    LinkEvents& linkEvents() { return *linkEvents_; }
    void setLinkEvents(std::unique_ptr<LinkEvents> events);
    // The configuration image: the read-out's values, the recipes, the file image.
    ConfigImage& image() { return *image_; }

    // The serial port of the HART modem that the start of communication opened.
    std::int16_t ComPort = 0;

    // Ends the program at once: the start window's Exit and the identification of a model
    // this program does not serve. Tests replace it to observe the end.
    std::function<void()> exitProgram = [] { platform::ExitProgram(); };

private:
    platform::Services services_;
    ProgramState state_;
    LanguageTable language_;
    LiveDeviceData live_;
    DeviceMemoryValues memoryValues_;
    HartLinkState linkState_;
    HartMonitorCounters counters_;
    std::unique_ptr<LinkEvents> linkEvents_;
    std::unique_ptr<modCOMM> serial_;
    std::unique_ptr<clsComm> comm_;
    std::unique_ptr<ConfigImage> image_;
    // Last, so that windows go first while what they show still exists.
    platform::WindowRegistry windows_;
};
