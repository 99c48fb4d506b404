#pragma once

// What the pin-editor tests on a pseudo-terminal share: the simulated transmitter's program, the
// way from the start window's Start to the pin-selection window, and reading its memory back.

#include "e2e/StartedOnPseudoTerminal.h"
#include "io/frmIOsetting.h"

namespace e2etest {

class PinWindowsOnPseudoTerminal : public StartedOnPseudoTerminal {
protected:
    // Starts nk-sim on COM `port`, starts communication from the start window and opens the
    // pin-selection window with its button; the window, or null after a failed assertion.
    frmIOsetting* openPinSelection(int port) {
        frmAlku* alku = start(port);
        if (!alku) return nullptr;
        alku->findChild<QPushButton*>("cmdTestIOSettings")->click();
        return ctx->windows().find<frmIOsetting>();
    }
};

}  // namespace e2etest
