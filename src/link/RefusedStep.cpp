#include "link/RefusedStep.h"

#include "link/LinkContext.h"

bool IsRefused(HartResult r) {
    return r == hart::NO_ANSWER;
}

RefusedStep::RefusedStep(LinkContext& ctx) : ctx_(ctx), refusalsAtStart_(ctx.refusedExchanges()) {}

bool RefusedStep::refused() const {
    return ctx_.refusedExchanges() != refusalsAtStart_;
}

bool RefusedStep::retry(QObject* owner, std::function<void()> again) {
    if (!refused()) return false;
    ctx_.whenLinkFree(owner, std::move(again));
    return true;
}
