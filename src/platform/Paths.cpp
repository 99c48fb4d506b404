/*
 * Finds the program's folders: each data folder comes from one helper that prefers an environment
 * variable over the home folder.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>

namespace platform {

namespace {
QString FolderFromEnvironment(const char* variable, const char* folderName) {
    const QString named = qEnvironmentVariable(variable);
    // A variable set to nothing counts as not set.
    if (!named.isEmpty()) return QDir::cleanPath(named);
    return QDir::cleanPath(QDir::homePath() + "/" + folderName);
}
}  // namespace

QString ExecutableFolder() {
    // Qt knows the executable's path only once an application object exists.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString NkAppDataFolder() { return FolderFromEnvironment("NKAPPDATA", "NkAppData"); }

QString FerveloAppDataFolder() { return FolderFromEnvironment("FERVELOAPPDATA", "FerveloAppData"); }

}  // namespace platform
