#include "ui/UiLinkEvents.h"

#include <QLineEdit>

#include "program/ProgramContext.h"
#include "ui/frmWait.h"

void ShellLinkEvents::hideSendArrow() {
    // Touching the busy window creates it, hidden, when it does not exist yet.
    frmWait* w = context().windows().load<frmWait>();
    w->setSendArrow(false);
    w->txtPCW->repaint();
}
