#include "common/ProgramContext.h"

#include "image/ConfigImage.h"
#include "link/LinkEvents.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"

ProgramContext::ProgramContext(platform::Services services)
    : services_(std::move(services)),
      linkEvents_(std::make_unique<DefaultLinkEvents>(*this)),
      serial_(std::make_unique<modCOMM>(*this)),
      image_(std::make_unique<ConfigImage>()) {}

ProgramContext::~ProgramContext() = default;

clsComm& ProgramContext::comm() {
    if (!comm_) return newComm();
    return *comm_;
}

clsComm& ProgramContext::newComm() {
    comm_ = std::make_unique<clsComm>(*this);
    return *comm_;
}

void ProgramContext::setLinkEvents(std::unique_ptr<LinkEvents> events) {
    linkEvents_ = std::move(events);
}
