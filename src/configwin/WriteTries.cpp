/*
 * Repeats a send until it succeeds or a reason to stop comes up, telling failures and pausing in
 * between as the caller's WriteTries asks.
 */
#include "configwin/WriteTries.h"

#include "program/ProgramContext.h"
#include "ui/WindowRoutines.h"

void ShowProtectNote(ProgramContext& ctx, const QString& text) {
    const platform::MsgResult answer =
        ctx.dialogs().message({"Note", text, platform::MsgButtons::Ok, platform::MsgIcon::None});
    KeepMsgAnswer(ctx.state(), int(answer));
}

HartResult TryWrite(ProgramContext& ctx, const WriteTries& how, const std::function<HartResult()>& send,
                    const std::function<void(const QString&)>& tell) {
    HartResult r = hart::SUCCESS;
    for (int attempt = 1; attempt <= how.tries; ++attempt) {
        r = send();
        // A lost link ends the tries before a failure text or a pause; its result is still
        // returned.
        if (r == hart::SUCCESS || ctx.lostLink().actionLostIt()) break;
        if (r == hart::IN_WRITE_PROTECT_MODE && how.protectNote) {
            ShowProtectNote(ctx, *how.protectNote);
            break;
        }
        if (how.failureText) tell(*how.failureText + (how.failureCode ? QString::number(r) : QString()));
        // The pause follows the last failed try too, so three failures take three pauses.
        if (how.pauseAfterFailure) {
            ctx.state().DelaySecs = 1;
            WaitSeconds(ctx);
            if (ctx.ending()) break;  // the program is ending: nothing more is sent
        }
    }
    return r;
}
