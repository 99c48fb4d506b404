#pragma once

#include <QPointer>

#include "platform/WindowRegistry.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;

// The busy window: a PC and a transmitter with a send and a receive arrow between them and a
// progress gauge underneath. Long transfers drive it. It belongs to the work of the window whose
// code showed it, and goes when that window is unloaded.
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
    // A line under the gauge: that the close of the window whose work it shows waits for the
    // writes' end. Empty: no line.
    void setCloseNote(const QString& text);
    // The window whose work it shows; when it is shown, the window whose code shows it.
    void setOwner(QObject* owner);

    QFrame* Shape1;
    QLabel* Image1;
    QLineEdit* txtPCW;
    QLineEdit* txtPCR;
    QLabel* Image2;
    QProgressBar* Gauge1;
    QLabel* lblCloseNote;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double gauge_ = 0;
    // The window whose work it shows.
    QPointer<QObject> owner_;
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
