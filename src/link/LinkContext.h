#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "link/DeviceMemoryValues.h"
#include "link/HartLinkState.h"
#include "link/HartMonitorCounters.h"
#include "link/LiveDeviceData.h"
#include "link/LostLink.h"
#include "platform/Services.h"

class clsComm;
class modCOMM;
class LinkEvents;

// What the HART link of one program run holds: the seams, the serial port layer, the one HART
// master and the records its exchanges fill. The program's context builds on it, so the link
// needs nothing above itself.
class LinkContext {
public:
    explicit LinkContext(platform::Services services);
    ~LinkContext();
    LinkContext(const LinkContext&) = delete;
    LinkContext& operator=(const LinkContext&) = delete;

    platform::Services& services() { return services_; }
    platform::Clock& clock() { return *services_.clock; }
    platform::Dialogs& dialogs() { return *services_.dialogs; }
    platform::Launcher& launcher() { return *services_.launcher; }
    const platform::Locale& locale() const { return services_.locale; }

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

    // The serial port of the HART modem that the start of communication opened.
    std::int16_t ComPort = 0;

    // Whether the link to the transmitter is lost; a new start of communication (newComm) finds
    // it again.
    LostLink& lostLink() { return lostLink_; }
    // Runs `step` from the event loop once the exchange running now has ended; at once (from the
    // event loop) when none runs, and never once the program is ending.
    void whenLinkFree(QObject* owner, std::function<void()> step);
    // The master's exchange ended: the steps that waited for the link run next.
    void linkFreed();

    // Whether the program began to end: from then on the HART master sends nothing, so a
    // sequence that resumes after a wait ends without traffic.
    bool ending() const { return ending_; }
    void setEnding() { ending_ = true; }

    // Whether a sequence lets the user's input run between the attempts of its exchanges
    // (InputBetweenAttempts).
    bool inputBetweenAttempts() const { return inputBetweenAttempts_ > 0; }

private:
    friend class InputBetweenAttempts;
    platform::Services services_;
    bool ending_ = false;
    int inputBetweenAttempts_ = 0;
    LostLink lostLink_;
    struct WaitingStep {
        QPointer<QObject> owner;
        std::function<void()> step;
    };
    std::vector<WaitingStep> waitingSteps_;
    LiveDeviceData live_;
    DeviceMemoryValues memoryValues_;
    HartLinkState linkState_;
    HartMonitorCounters counters_;
    std::unique_ptr<LinkEvents> linkEvents_;
    std::unique_ptr<modCOMM> serial_;
    std::unique_ptr<clsComm> comm_;
};

// While it lives, the HART master gives pending user input its turn after each failed attempt
// of an exchange, not only once the exchange ended, and stops retrying when the program began to
// end. For a sequence whose window takes nothing but Exit (the start's polls of a silent port
// take seconds): Exit then acts after the attempt in flight.
class InputBetweenAttempts {
public:
    explicit InputBetweenAttempts(LinkContext& ctx) : ctx_(ctx) { ++ctx_.inputBetweenAttempts_; }
    ~InputBetweenAttempts() { --ctx_.inputBetweenAttempts_; }
    InputBetweenAttempts(const InputBetweenAttempts&) = delete;
    InputBetweenAttempts& operator=(const InputBetweenAttempts&) = delete;

private:
    LinkContext& ctx_;
};
