#include "logreader/link/PortWatch.h"

#include <QDir>
#include <QFileInfo>

#include "platform/Paths.h"

PortWatch::PortWatch(const QString& sysfsRoot, const QString& dataFolder, QObject* parent) : QObject(parent) {
    // The folders of the default port paths (the built-in, USB and ACM ports), the tty class the
    // list walks, the links' folder, and the data folder, where that folder may yet be made.
    for (const int port : {1, 33, 65})
        folders_ << QFileInfo(QString::fromStdString(platform::SerialPortPath(port, {}))).absolutePath();
    folders_ << sysfsRoot + "/class/tty";
    if (!dataFolder.isEmpty()) folders_ << dataFolder + "/ports" << dataFolder;
    folders_.removeDuplicates();
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &PortWatch::SomethingMoved);
    Watch();
}

void PortWatch::Watch() {
    const QStringList watched = watcher_.directories();
    for (const QString& folder : folders_) {
        if (watched.contains(folder) || !QFileInfo(folder).isDir()) continue;
        if (!watcher_.addPath(folder)) watching_ = false;
    }
}

void PortWatch::SomethingMoved() {
    // A folder made or remade since (the links' folder, say) is watched from now on.
    Watch();
    changed_ = true;
    emit Changed();
}

bool PortWatch::TakeChange() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
}
