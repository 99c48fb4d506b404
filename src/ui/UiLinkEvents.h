#pragma once

#include "program/DefaultLinkEvents.h"

// The link's events as the windows show them: besides the statistics window and the read-error
// box, the busy window's send arrow goes out once a request has been sent.
class ShellLinkEvents : public DefaultLinkEvents {
public:
    using DefaultLinkEvents::DefaultLinkEvents;
    void hideSendArrow() override;
};
