/*
 * Both functions share the per-loop held marks in the program state: sending a current other than
 * 0 sets a mark, and the way out sends 0 to the marked loops and clears each mark, answered or
 * not.
 */
#include "diag/FixedLoops.h"

#include "diag/StatusReads.h"
#include "link/clsComm.h"
#include "program/ProgramContext.h"

namespace {
constexpr std::int16_t kFixedCommand[] = {40, 171};
constexpr int kErrorTitle = 1010;
}  // namespace

HartResult SendLoopFixedCurrent(ProgramContext& ctx, int loop, float ma) {
    (loop == 0 ? ctx.live().TrimRequest.FixedCurrentMa : ctx.live().TrimRequest.FixedCurrent2Ma) = ma;
    // `loop` indexes the command table unchecked, so it must be 0 or 1.
    const HartResult result = ctx.comm().haCommand(kFixedCommand[loop]);
    bool& held = ctx.state().LoopsHeldFixed[std::size_t(loop)];
    if (ma != 0)
        held = true;
    else if (result == hart::SUCCESS)
        held = false;
    return result;
}

void ReturnHeldLoops(ProgramContext& ctx) {
    for (int loop = 0; loop < 2; ++loop) {
        bool& held = ctx.state().LoopsHeldFixed[std::size_t(loop)];
        if (!held) continue;
        if (const HartResult result = SendLoopFixedCurrent(ctx, loop, 0); result != hart::SUCCESS) {
            // The failed 0 left the mark set, so it is cleared by hand here.
            held = false;
            ctx.dialogs().message({ctx.text(kErrorTitle), StillFixedText(loop + 1, result),
                                   platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
        }
    }
}
