#pragma once

// What the HART master does to windows, without knowing any: the window kit implements it.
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
    // Pending window events run once, user input included: between two attempts of an exchange
    // while the sequence running lets the user end it (InputBetweenAttempts).
    virtual void runPendingInput() = 0;
};
