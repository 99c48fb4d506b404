#pragma once

#include "link/LinkEvents.h"

class ProgramContext;

// Until the window kit brings its own: events run, the read error is shown, and the statistics
// window (when the registry knows one) is loaded hidden and repainted. No busy window yet.
class DefaultLinkEvents : public LinkEvents {
public:
    explicit DefaultLinkEvents(ProgramContext& ctx) : ctx_(ctx) {}
    void hideSendArrow() override {}
    void statisticsCounting() override;
    void repaintStatistics() override;
    void showReadError() override;
    void runPendingEvents() override;
    void runPendingInput() override;

protected:
    ProgramContext& context() { return ctx_; }

private:
    ProgramContext& ctx_;
};
