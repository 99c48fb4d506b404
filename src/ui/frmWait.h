#pragma once

#include "platform/WindowRegistry.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;

// The busy window: a PC and a transmitter with a send and a receive arrow between them and a
// progress gauge underneath. It has no behaviour of its own; long transfers drive it.
class frmWait : public platform::Form {
    Q_OBJECT
public:
    frmWait();

    void setGauge(double percent);
    double gauge() const { return gauge_; }
    void setSendArrow(bool visible);
    void setReceiveArrow(bool visible);
    // Repaints at once, without returning to the event loop.
    void refresh();

    QFrame* Shape1;
    QLabel* Image1;
    QLineEdit* txtPCW;
    QLineEdit* txtPCR;
    QLabel* Image2;
    QProgressBar* Gauge1;

private:
    double gauge_ = 0;
};

// The busy-window protocol of a transfer of n steps: the window shows with both arrows hidden;
// each step sets the gauge to k / n x 100 and blinks its arrow (visible on odd steps); at the
// end, also when the caller gives up, the window hides and the gauge returns to 0.
class BusyTransfer {
public:
    enum class Direction { Read, Write };

    BusyTransfer(platform::WindowRegistry& windows, int steps);
    ~BusyTransfer();
    BusyTransfer(const BusyTransfer&) = delete;
    BusyTransfer& operator=(const BusyTransfer&) = delete;

    void step(int k, Direction direction);

private:
    frmWait* window();

    platform::WindowRegistry& windows_;
    int steps_;
};
