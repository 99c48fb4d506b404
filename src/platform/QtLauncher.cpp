#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "platform/Launcher.h"

namespace platform {

bool QtLauncher::startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingFolder) {
    // An argument list, never a command line: no shell sees the arguments.
    return QProcess::startDetached(program, arguments, workingFolder);
}

bool QtLauncher::openDocument(const QString& path) {
    // The desktop's opener reports success for a file that is not there; say it here.
    if (!QFileInfo(path).isFile()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

}  // namespace platform
