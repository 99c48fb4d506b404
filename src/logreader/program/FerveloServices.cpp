/*
 * Builds the production services on one data folder, then points the serial ports alone at
 * another.
 */
#include "logreader/program/FerveloServices.h"

#include "platform/Paths.h"

platform::Services FerveloProductionServices() {
    platform::Services services = platform::Services::production(platform::FerveloAppDataFolder());
    services.serialPorts.setDataFolder(platform::NkAppDataFolder().toStdString());
    return services;
}
