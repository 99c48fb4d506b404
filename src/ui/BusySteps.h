#pragma once

// The busy window as the read-out and the configuration writer drive it, without knowing the
// window: the window kit's busy window implements it (UiBusySteps), tests record it. Every step of
// these transfers reads from the transmitter, so the receive arrow blinks.
class BusySteps {
public:
    virtual ~BusySteps() = default;
    // Shows the window for a transfer of `steps` steps, both arrows hidden.
    virtual void begin(int steps) = 0;
    // Step k: the gauge at k / steps x 100, the receive arrow visible on odd k.
    virtual void step(int k) = 0;
    // The same for a step that writes: the send arrow blinks instead.
    virtual void stepWrite(int k) { step(k); }
    // The gauge back to 0 and the window hidden.
    virtual void end() = 0;
    // What the writer does after a read-out: the gauge to 0, the receive arrow and the window
    // hidden.
    virtual void hideAfterWrite() = 0;
};
