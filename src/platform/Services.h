#pragma once

#include <QString>
#include <memory>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/DynamicLibrary.h"
#include "platform/Launcher.h"
#include "platform/Locale.h"
#include "platform/serial/SerialDevice.h"

namespace platform {

// The seams and folders one program run works with. Each program's context owns one;
// production fills it from the system, a test from its doubles.
struct Services {
    QString programFolder;  // language files, companion, documents
    QString dataFolder;     // NkAppData or FerveloAppData
    QString sysfsRoot = QStringLiteral("/sys");  // where the serial port list looks for devices
    Locale locale;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Dialogs> dialogs;
    std::unique_ptr<Launcher> launcher;
    std::unique_ptr<LibraryLoader> libraries;
    SerialPorts serialPorts;

    // The system's own: the executable's folder, the system locale and clock, Qt's dialogs.
    static Services production(const QString& dataFolder);
};

}  // namespace platform
