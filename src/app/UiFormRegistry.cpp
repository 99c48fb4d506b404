/*
 * Fills the context's window registry with one entry per window, each pairing a name with a lambda
 * that builds the window, then gives the context its link event handler. The start-up code calls
 * this once the context exists and before it shows "frmAlku", since a window is asked for by the
 * text registered here. The lambdas hold a reference to the context, not a copy, so the context
 * must outlive any call made to them.
 */
#include "app/UiFormRegistry.h"

#include "configwin/frmSysConfig.h"
#include "configwin/frmTrbdConf.h"
#include "configwin/frmUniConfig.h"
#include "diag/frmDiag.h"
#include "diag/frmDiagnostics.h"
#include "diag/frmCurrent.h"
#include "diag/frmErrors.h"
#include "diag/frmLoopTrim.h"
#include "diag/frmTempSensorTrim.h"
#include "diag/frmTrbdTrim.h"
#include "image/frmInfo.h"
#include "io/frmDigInput.h"
#include "io/frmDigOutput.h"
#include "io/frmIOsetting.h"
#include "io/frmIout2.h"
#include "io/frmRemoteIO.h"
#include "monitor/frmDevMonitor.h"
#include "monitor/frmDigIOmonitor.h"
#include "monitor/frmRecorder.h"
#include "program/ProgramContext.h"
#include "recipe/frmUserfunc.h"
#include "shell/frmAlku.h"
#include "shell/frmConnCabels.h"
#include "shell/frmConnection1.h"
#include "shell/frmEx1.h"
#include "shell/frmEx2.h"
#include "shell/frmEx3.h"
#include "shell/frmEx4.h"
#include "shell/frmFerveloStart.h"
#include "shell/frmFirmwareUpdate.h"
#include "shell/frmProgInfo.h"
#include "shell/frmSetSwitch.h"
#include "shell/frmSettings.h"
#include "ui/UiLinkEvents.h"
#include "ui/frmWait.h"

// To add a window, include its header above and add a line here whose text and class agree: the
// compiler checks the class, but a misspelt text only shows at run time, when the window is asked
// for by name.
void RegisterKalventoForms(ProgramContext& ctx) {
    platform::WindowRegistry& w = ctx.windows();
    // The lambda makes a new window at each call and returns it as a plain pointer, so it keeps no
    // hold on the window itself.
    w.registerForm("frmAlku", [&ctx] { return new frmAlku(ctx); });
    // The one window built without the context, hence the empty capture.
    w.registerForm("frmWait", [] { return new frmWait(); });
    w.registerForm("frmErrors", [&ctx] { return new frmErrors(ctx); });
    w.registerForm("frmInfo", [&ctx] { return new frmInfo(ctx); });
    w.registerForm("frmUniConfig", [&ctx] { return new frmUniConfig(ctx); });
    w.registerForm("frmFirmwareUpdate", [&ctx] { return new frmFirmwareUpdate(ctx); });
    w.registerForm("frmProgInfo", [&ctx] { return new frmProgInfo(ctx); });
    w.registerForm("frmConnection1", [&ctx] { return new frmConnection1(ctx); });
    w.registerForm("frmEx1", [&ctx] { return new frmEx1(ctx); });
    w.registerForm("frmEx2", [&ctx] { return new frmEx2(ctx); });
    w.registerForm("frmEx3", [&ctx] { return new frmEx3(ctx); });
    w.registerForm("frmEx4", [&ctx] { return new frmEx4(ctx); });
    w.registerForm("frmSetSwitch", [&ctx] { return new frmSetSwitch(ctx); });
    w.registerForm("frmConnCabels", [&ctx] { return new frmConnCabels(ctx); });
    w.registerForm("frmSettings", [&ctx] { return new frmSettings(ctx); });
    w.registerForm("frmFerveloStart", [&ctx] { return new frmFerveloStart(ctx); });
    // Not the same window as frmDiagnostics on the next line: the two names differ only in their
    // ending, and each has its own class.
    w.registerForm("frmDiag", [&ctx] { return new frmDiag(ctx); });
    w.registerForm("frmDiagnostics", [&ctx] { return new frmDiagnostics(ctx); });
    w.registerForm("frmCurrent", [&ctx] { return new frmCurrent(ctx); });
    w.registerForm("frmLoopTrim", [&ctx] { return new frmLoopTrim(ctx); });
    w.registerForm("frmIOsetting", [&ctx] { return new frmIOsetting(ctx); });
    w.registerForm("frmRecorder", [&ctx] { return new frmRecorder(ctx); });
    w.registerForm("frmDigOutput", [&ctx] { return new frmDigOutput(ctx); });
    w.registerForm("frmTrbdTrim", [&ctx] { return new frmTrbdTrim(ctx); });
    w.registerForm("frmTempSensorTrim", [&ctx] { return new frmTempSensorTrim(ctx); });
    w.registerForm("frmDigInput", [&ctx] { return new frmDigInput(ctx); });
    w.registerForm("frmIout2", [&ctx] { return new frmIout2(ctx); });
    w.registerForm("frmRemoteIO", [&ctx] { return new frmRemoteIO(ctx); });
    w.registerForm("frmDigIOmonitor", [&ctx] { return new frmDigIOmonitor(ctx); });
    w.registerForm("frmDevMonitor", [&ctx] { return new frmDevMonitor(ctx); });
    w.registerForm("frmSysConfig", [&ctx] { return new frmSysConfig(ctx); });
    w.registerForm("frmTrbdConf", [&ctx] { return new frmTrbdConf(ctx); });
    w.registerForm("frmUserfunc", [&ctx] { return new frmUserfunc(ctx); });
    // The handler is built with the same context and handed over as a unique_ptr, so this function
    // keeps no pointer to it.
    ctx.setLinkEvents(std::make_unique<ShellLinkEvents>(ctx));
}
