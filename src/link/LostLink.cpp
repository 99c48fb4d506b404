#include "link/LostLink.h"

#include <cerrno>

#include "link/LinkContext.h"

bool IsUnanswered(HartResult r) {
    return r == hart::TOO_MANY_CHARS || r == hart::TOO_FEW_CHARS || r == hart::CSUM_ERROR;
}

bool IsPortGone(int error) {
    return error == EIO || error == ENXIO || error == ENODEV;
}

void LostLink::exchangeEnded(HartResult r) {
    if (r == hart::NO_ANSWER || r == hart::FRAME_ERROR) return;  // nothing was sent
    if (IsUnanswered(r)) {
        ++unanswered_;
        return;
    }
    *this = {};
}

bool LostLink::takeReadErrorBox() {
    if (boxShown_) return false;
    boxShown_ = true;
    return true;
}

LinkSequence::LinkSequence(LinkContext& ctx) : ctx_(ctx) {
    ctx_.beginSequence();
}

LinkSequence::~LinkSequence() {
    ctx_.endSequence();
}

bool LinkSequence::stopped() const {
    return ctx_.sequenceStopped();
}
