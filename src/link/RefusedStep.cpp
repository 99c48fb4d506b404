/*
 * Lets a step tell that its exchange was refused, by comparing its action's refusal count with the
 * count at its start, and queues it to run again when the link is free.
 */
#include "link/RefusedStep.h"

#include "link/LinkContext.h"
#include "link/clsComm.h"

bool IsRefused(HartResult r) {
    return r == hart::NO_ANSWER;
}

void NoteRefusal() {
    // Actions reached through `joined` share the refusal.
    for (platform::UserAction* a = platform::CurrentAction(); a; a = a->joined) ++a->refused;
}

RefusedStep::RefusedStep(LinkContext& ctx)
    : ctx_(ctx), action_(platform::CurrentAction()), refusalsAtStart_(action_->refused) {}

bool RefusedStep::refused() const {
    return action_->refused != refusalsAtStart_;
}

bool RefusedStep::retry(QObject* owner, std::function<void()> again) {
    if (!refused()) return false;
    ctx_.whenLinkFree(owner, std::move(again));
    return true;
}

bool WaitForLink(LinkContext& ctx, QObject* owner, std::function<void()> again) {
    if (!ctx.comm().busy()) return false;
    ctx.whenLinkFree(owner, std::move(again));
    return true;
}
