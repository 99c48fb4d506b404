#include "link/LostLink.h"

#include <cerrno>

#include "link/LinkContext.h"

bool IsUnanswered(HartResult r) {
    return r == hart::TOO_MANY_CHARS || r == hart::TOO_FEW_CHARS || r == hart::CSUM_ERROR;
}

bool IsPortGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

namespace {

std::uint64_t NewEra() {
    // Unique across the program's links too, so that no action carries a count into another's era.
    static std::uint64_t last = 0;
    return ++last;
}

int UnansweredIn(const platform::UserAction& a, std::uint64_t era) {
    return a.era == era ? a.unanswered : 0;
}

}  // namespace

LostLink::LostLink() : era_(NewEra()) {}

void LostLink::exchangeEnded(HartResult r) {
    if (r == hart::NO_ANSWER || r == hart::FRAME_ERROR) return;  // nothing was sent
    if (IsUnanswered(r)) {
        ++unanswered_;
        for (platform::UserAction* a = platform::CurrentAction(); a; a = a->joined) {
            if (a->era != era_) {
                a->era = era_;
                a->unanswered = 0;
            }
            ++a->unanswered;
        }
        return;
    }
    unanswered_ = 0;
    gone_ = false;
    boxShown_ = false;
    era_ = NewEra();
}

bool LostLink::takeReadErrorBox() {
    if (boxShown_) return false;
    boxShown_ = true;
    return true;
}

bool LostLink::actionUnanswered() const {
    for (const platform::UserAction* a = platform::CurrentAction(); a; a = a->joined)
        if (UnansweredIn(*a, era_) > 0) return true;
    return false;
}

bool LostLink::actionLostIt() const {
    if (!lost() || !actionUnanswered()) return false;
    // A step sequence begun by an action that lost the link stays stopped in its later steps.
    for (platform::UserAction* a = platform::CurrentAction(); a; a = a->joined)
        if (UnansweredIn(*a, era_) == 0) {
            a->era = era_;
            a->unanswered = 1;
        }
    return true;
}

LinkSequence::LinkSequence(LinkContext& ctx) : ctx_(ctx) {}

bool LinkSequence::stopped() const {
    return ctx_.lostLink().actionLostIt();
}
