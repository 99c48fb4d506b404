#pragma once

class ProgramContext;

// What the HART master does to windows, without knowing any: the shell implements it.
class LinkEvents {
public:
    virtual ~LinkEvents() = default;
    // After each request sent: the busy window's send arrow goes invisible.
    virtual void hideSendArrow() = 0;
    // Before a statistics counter moves: the statistics window is loaded (hidden) if it is not.
    virtual void statisticsCounting() = 0;
    // After each exchange: the statistics window repaints.
    virtual void repaintStatistics() = 0;
    // A read of the serial port failed: the box "Error reading from com-port".
    virtual void showReadError() = 0;
    // Pending window events run once, without user input.
    virtual void runPendingEvents() = 0;
};

// Until the shell brings its own: events run, the read error is shown, and the statistics
// window (when the registry knows one) is loaded hidden and repainted. No busy window yet.
class DefaultLinkEvents : public LinkEvents {
public:
    explicit DefaultLinkEvents(ProgramContext& ctx) : ctx_(ctx) {}
    void hideSendArrow() override {}
    void statisticsCounting() override;
    void repaintStatistics() override;
    void showReadError() override;
    void runPendingEvents() override;

protected:
    ProgramContext& context() { return ctx_; }

private:
    ProgramContext& ctx_;
};
