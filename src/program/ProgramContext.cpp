#include "program/ProgramContext.h"

#include "program/ConfigImage.h"
#include "program/DefaultLinkEvents.h"

ProgramContext::ProgramContext(platform::Services services)
    : LinkContext(std::move(services)), image_(std::make_unique<ConfigImage>()) {
    setLinkEvents(std::make_unique<DefaultLinkEvents>(*this));
    // Until a language file is read, and should none ever be, the windows speak English.
    UseBuiltInEnglish(language_);
}

ProgramContext::~ProgramContext() = default;
