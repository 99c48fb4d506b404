#pragma once

#include <QString>
#include <memory>

#include "platform/Services.h"
#include "support/ScriptedDialogs.h"

namespace testkit {

// The seams of a test's program run: its folders, a point locale, a virtual clock and scripted
// dialogs (handed out through `clock` and `dialogs`, so that the test drives them), the given
// launcher, the real library loader, and port numbers mapped through the ports of `portsFolder`.
platform::Services TestServices(const QString& programFolder, const QString& dataFolder,
                                const QString& portsFolder, std::unique_ptr<platform::Launcher> launcher,
                                platform::VirtualClock*& clock, ScriptedDialogs*& dialogs);

}  // namespace testkit
