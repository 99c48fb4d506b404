#pragma once

#include <QDir>
#include <QString>

#include "logreader/FerveloSettings.h"
#include "logreader/StartArguments.h"
#include "platform/Services.h"

// Everything one run of Fervelo shares: its seams and folders, and (as they are built) the
// settings, the device link and the record store.
class FerveloContext {
public:
    explicit FerveloContext(platform::Services services) : services_(std::move(services)) {}
    FerveloContext(const FerveloContext&) = delete;
    FerveloContext& operator=(const FerveloContext&) = delete;

    platform::Services& services() { return services_; }

    StartArguments startArguments;
    // The folder Fervelo works in, where DU.TXT and RAW.DAT go: the process's current folder at
    // start, which the choice of the settings folder may move to the data folder.
    QString workingFolder = QDir::currentPath();
    FerveloSettings settings;
    DiagramItemSettings itemSettings;

private:
    platform::Services services_;
};
