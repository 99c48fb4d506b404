#pragma once

#include <QString>

class ProgramContext;

// The busy check before any HART action: asks, for each running polling window, whether to
// stop it (Yes unloads it). True when a window is still running because the user kept it:
// the caller then gives up its action.
bool AskStopRunningWindows(ProgramContext& ctx);

// Waits DelaySecs seconds while window events run, user input included, so that the windows
// stay alive (the caller has disabled what must not start meanwhile). Across midnight the wait
// lasts the part before midnight plus DelaySecs. Returns at once when the program is ending;
// callers test ctx.ending() after it before they go on. A sequence that lost the link does not
// wait: nothing more is sent.
void WaitSeconds(ProgramContext& ctx);

// What a sequence that stopped at a lost link says, before what it left undone.
QString LostLinkText();

// The common box of an unexpected run-time error: the busy window goes, the mouse pointer
// returns to normal, and the error's number and description are shown with advice.
void ShowRuntimeError(ProgramContext& ctx, int number, const QString& description);
