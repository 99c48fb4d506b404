/*
 * Fills text boxes and lists and picks their entries, and shows or hides the busy window that the
 * window registry holds.
 */
#include "ui/UiControls.h"

#include "ui/frmWait.h"

void SetChangedText(QLineEdit& box, const QString& text) {
    if (box.text() != text) box.setText(text);
}

void FillList(QComboBox& list, const QStringList& entries) {
    const QSignalBlocker quiet(list);
    list.clear();
    list.addItems(entries);
    // Qt makes the first entry current when an empty list is filled, so the selection is taken
    // away again.
    list.setCurrentIndex(-1);
}

void SelectEntry(QComboBox& list, int index) {
    list.setCurrentIndex(index >= 0 && index < list.count() ? index : -1);
}

void ShowBusyWindow(platform::WindowRegistry& windows) {
    frmWait* wait = windows.load<frmWait>();
    wait->setSendArrow(false);
    wait->setReceiveArrow(false);
    wait->show();
    wait->refresh();
}

void HideBusyWindow(platform::WindowRegistry& windows) {
    if (frmWait* wait = windows.find<frmWait>()) {
        wait->setSendArrow(false);
        wait->setReceiveArrow(false);
        wait->hide();
        wait->setGauge(0);
    }
}
