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
    return *comm_;
}

void LinkContext::setLinkEvents(std::unique_ptr<LinkEvents> events) {
    linkEvents_ = std::move(events);
}
