#include "link/LinkContext.h"

#include "link/LinkEvents.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"

LinkContext::LinkContext(platform::Services services)
    : services_(std::move(services)), serial_(std::make_unique<modCOMM>(*this)) {}

LinkContext::~LinkContext() = default;

clsComm& LinkContext::comm() {
    if (!comm_) return newComm();
    return *comm_;
}

clsComm& LinkContext::newComm() {
    comm_ = std::make_unique<clsComm>(*this);
    lostLink_ = {};
    return *comm_;
}

void LinkContext::beginSequence() {
    if (sequences_++ == 0) unansweredAtSequenceStart_ = lostLink_.unanswered();
}

void LinkContext::endSequence() {
    --sequences_;
}

bool LinkContext::sequenceStopped() const {
    // A sequence that began on a lost link stops only once one of its own exchanges went
    // unanswered; a port gone during it stops it at once.
    return sequences_ > 0 && lostLink_.lost() && lostLink_.unanswered() > unansweredAtSequenceStart_;
}

void LinkContext::setLinkEvents(std::unique_ptr<LinkEvents> events) {
    linkEvents_ = std::move(events);
}
