#include "program/ProgramContext.h"

#include "program/ConfigImage.h"
#include "program/DefaultLinkEvents.h"

ProgramContext::ProgramContext(platform::Services services)
    : LinkContext(std::move(services)), image_(std::make_unique<ConfigImage>()) {
    setLinkEvents(std::make_unique<DefaultLinkEvents>(*this));
}

ProgramContext::~ProgramContext() = default;
