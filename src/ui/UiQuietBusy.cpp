#include "ui/UiQuietBusy.h"

#include "ui/frmWait.h"

QuietBusy::QuietBusy(platform::WindowRegistry& windows) : windows_(windows) {
    if (auto* wait = windows_.show<frmWait>()) {
        wait->setSendArrow(false);
        wait->setReceiveArrow(false);
    }
}

void QuietBusy::gauge(double percent) {
    if (auto* wait = windows_.find<frmWait>()) {
        wait->setGauge(percent);
        wait->refresh();
    }
}

void QuietBusy::end() {
    if (!shown_) return;
    shown_ = false;
    if (auto* wait = windows_.find<frmWait>()) {
        wait->hide();
        wait->setGauge(0);
    }
}
