#pragma once

#include "platform/Services.h"

// Everything one run of Fervelo shares: its seams and folders, and (as they are built) the
// settings, the device link and the record store.
class FerveloContext {
public:
    explicit FerveloContext(platform::Services services) : services_(std::move(services)) {}
    FerveloContext(const FerveloContext&) = delete;
    FerveloContext& operator=(const FerveloContext&) = delete;

    platform::Services& services() { return services_; }

private:
    platform::Services services_;
};
