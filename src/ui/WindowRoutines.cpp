/*
 * Shared routines for windows that talk to the transmitter: asking about windows that still poll,
 * waiting while events run, and reporting errors. They work through the program context, reading
 * the running flags and the delay from its state and using its dialogs, clock and window registry.
 */
#include "ui/WindowRoutines.h"

#include <QGuiApplication>

#include "platform/Application.h"
#include "program/ProgramContext.h"

namespace {

// Ties a running flag to its window and question. The flag is a pointer to a member of the state,
// so one loop can test them all; -1 means running.
struct PollingWindow {
    std::int16_t RunningWindows::*flag;
    const char* form;
    int question;  // language text of the question
};

// In the order the user is asked.
constexpr PollingWindow kPollingWindows[] = {
    {&RunningWindows::DevMonitorRunning, "frmDevMonitor", 1081},
    {&RunningWindows::RecorderRunning, "frmRecorder", 1082},
    {&RunningWindows::TempTrimRunning, "frmTempSensorTrim", 1085},
    {&RunningWindows::DigIOMonitorRunning, "frmDigIOmonitor", 1086},
    {&RunningWindows::CurrentRunning, "frmCurrent", 1089},
};

constexpr std::int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

}  // namespace

bool AskStopRunningWindows(ProgramContext& ctx) {
    RunningWindows& running = ctx.state().RunningWindows;
    bool result = false;
    for (const PollingWindow& w : kPollingWindows)
        if (running.*w.flag == -1) result = true;
    for (const PollingWindow& w : kPollingWindows) {
        if (running.*w.flag != -1) continue;
        const platform::MsgResult answer =
            ctx.dialogs().message({"Kalvento, Stop HART communication?", ctx.text(w.question),
                                   platform::MsgButtons::YesNo, platform::MsgIcon::Exclamation});
        if (answer == platform::MsgResult::Yes) {
            // The window's unload step clears its flag and ends what it was doing.
            ctx.windows().unload(w.form);
            result = false;
        }
    }
    return result;
}

void WaitSeconds(ProgramContext& ctx) {
    // A handler whose window was closed during an earlier wait does not wait again.
    if (ctx.ending() || ctx.lostLink().actionLostIt() || platform::RunningWindowClosed()) return;
    platform::Clock& clock = ctx.clock();
    const std::int64_t start = clock.wallClock().time().msecsSinceStartOfDay();
    // Widened to 64 bits before the multiplication, so that the milliseconds are computed in the
    // wide type.
    const std::int64_t delay = std::int64_t(ctx.state().DelaySecs) * 1000;
    // A wait that reaches past midnight restarts its count there.
    const std::int64_t wait = start + delay < kMsPerDay ? delay : kMsPerDay - start + delay;
    clock.runEventsFor(wait);
}

QString LostLinkText() {
    return QStringLiteral("The transmitter stopped answering: the link was lost.");
}

void ShowRuntimeError(ProgramContext& ctx, int number, const QString& description) {
    // The busy window stays on top of others, so it goes before the box appears. Override cursors
    // are stacked, hence the loop below, which takes them off until none is left.
    ctx.windows().unload("frmWait");
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    ctx.dialogs().message({"Kalvento, Runtime Error",
                           QString("Kalvento, Oops... Error: %1 %2. Check that the transmitter is powered and "
                                   "running. If the problem persists, please close all Kalvento application "
                                   "windows and start again.")
                               .arg(number)
                               .arg(description),
                           platform::MsgButtons::Ok, platform::MsgIcon::Critical});
}
