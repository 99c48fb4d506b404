/*
 * Passes the link's events on to the program context: window calls go to the registry, the read
 * error to a message box, and pending work to the clock.
 */
#include "program/DefaultLinkEvents.h"

#include "program/ProgramContext.h"

namespace {
const QString kStatisticsWindow = QStringLiteral("frmErrors");
}

void DefaultLinkEvents::statisticsCounting() {
    auto& windows = ctx_.windows();
    // Once the window is loaded, further calls leave it as it is.
    if (windows.isRegistered(kStatisticsWindow) && !windows.isLoaded(kStatisticsWindow))
        windows.load(kStatisticsWindow);
}

void DefaultLinkEvents::repaintStatistics() {
    if (QWidget* w = ctx_.windows().find(kStatisticsWindow)) w->repaint();
}

void DefaultLinkEvents::showReadError() {
    platform::MessageBox box;
    box.title = QStringLiteral("Kalvento");
    box.text = QStringLiteral("Error reading from com-port");
    ctx_.dialogs().message(box);
}

void DefaultLinkEvents::runPendingEvents() {
    ctx_.clock().runPendingEvents();
}

void DefaultLinkEvents::runPendingInput() {
    ctx_.clock().runPendingInput();
}
