// The log file's choice: a file log is made here and handed to the window with setLog().

#include <QPushButton>

#include "monitor/frmDevMonitor.h"

void frmDevMonitor::cmdSave_Click() {
    cmdSave->setEnabled(true);
}
