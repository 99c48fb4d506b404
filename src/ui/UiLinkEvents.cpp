#include "shell/UiLinkEvents.h"

#include <QLineEdit>

#include "common/ProgramContext.h"
#include "shell/frmWait.h"

void ShellLinkEvents::hideSendArrow() {
    // Touching the busy window creates it, hidden, when it does not exist yet.
    frmWait* w = context().windows().load<frmWait>();
    w->setSendArrow(false);
    w->txtPCW->repaint();
}
