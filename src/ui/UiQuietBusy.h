#pragma once

#include "platform/WindowRegistry.h"

// The busy window of a short read: shown with both arrows hidden while its owner moves the
// gauge; hidden again, gauge 0, on every way out.
class QuietBusy {
public:
    explicit QuietBusy(platform::WindowRegistry& windows);
    ~QuietBusy() { end(); }
    QuietBusy(const QuietBusy&) = delete;
    QuietBusy& operator=(const QuietBusy&) = delete;

    void gauge(double percent);
    // Hides the window early; the destructor then does nothing more.
    void end();

private:
    platform::WindowRegistry& windows_;
    bool shown_ = true;
};
