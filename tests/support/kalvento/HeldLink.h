#pragma once

// Another window's exchange that holds the link while the event loop serves the timers, as the
// read-error box opened inside an exchange does: the polling loops' steps that fall due meanwhile
// find the link busy and are refused (1003, nothing sent).

#include <cstdint>
#include <memory>
#include <utility>

#include "link/clsComm.h"
#include "platform/Clock.h"
#include "program/ProgramContext.h"
#include "ui/UiLinkEvents.h"

namespace testkit {

// The windows' link events; armed, the next pass of events inside an exchange runs the timers
// for a while first.
class HoldingLinkEvents : public ShellLinkEvents {
public:
    HoldingLinkEvents(ProgramContext& ctx, platform::VirtualClock& clock)
        : ShellLinkEvents(ctx), clock_(clock) {}
    void holdNextPass(std::int64_t ms) { holdMs_ = ms; }
    void runPendingEvents() override {
        if (const std::int64_t ms = std::exchange(holdMs_, 0)) clock_.runTimersFor(ms);
        ShellLinkEvents::runPendingEvents();
    }

private:
    platform::VirtualClock& clock_;
    std::int64_t holdMs_ = 0;
};

// Command 3 of another window, during which `ms` of timers run.
inline HartResult ExchangeHoldingTheLink(ProgramContext& ctx, platform::VirtualClock& clock,
                                         std::int64_t ms) {
    auto events = std::make_unique<HoldingLinkEvents>(ctx, clock);
    events->holdNextPass(ms);
    ctx.setLinkEvents(std::move(events));
    return ctx.comm().haCommand(3);
}

}  // namespace testkit
