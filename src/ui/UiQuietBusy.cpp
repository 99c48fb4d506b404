/*
 * Shows the busy window on construction and looks it up again for each gauge change, so an
 * unloaded one is left alone.
 */
#include "ui/UiQuietBusy.h"

#include "ui/UiControls.h"
#include "ui/frmWait.h"

QuietBusy::QuietBusy(platform::WindowRegistry& windows) : windows_(windows) { ShowBusyWindow(windows_); }

void QuietBusy::gauge(double percent) {
    if (auto* wait = windows_.find<frmWait>()) {
        wait->setGauge(percent);
        wait->refresh();
    }
}

void QuietBusy::end() {
    if (!shown_) return;
    shown_ = false;
    HideBusyWindow(windows_);
}
