/*
 * Lets the user pick a configuration file, remembers its name and folder, and reads it into the
 * image. The read is given no path, so the name has to be set before it. A failed read gives false
 * and leaves the new name and folder in place.
 */
#include "io/IOConfigFile.h"

#include <QDir>
#include <QFileInfo>

#include "common/RuntimeError.h"
#include "image/ConfigFile.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"

bool OpenIOConfigFile(ProgramContext& ctx, const QString& filter) {
    ctx.state().ConfigFromFile = 1;
    ConfigImage& image = ctx.image();
    AppPaths& paths = ctx.state().AppPaths;
    platform::FileDialog dialog;
    dialog.fileName = image.ConfigFileName;
    dialog.filter = filter;
    // Before a folder has been remembered, the dialog starts in the home folder.
    dialog.folder = paths.ConfigDir.isEmpty() ? QDir::homePath() : paths.ConfigDir;
    const std::optional<QString> chosen = ctx.dialogs().openFile(dialog);
    if (!chosen || chosen->trimmed().isEmpty()) return false;

    image.ConfigFileName = chosen->trimmed();
    KeepDefaultDir(ctx, &AppPaths::ConfigDir, QFileInfo(image.ConfigFileName).absolutePath());
    try {
        ReadConfigFile(ctx);
    } catch (const RuntimeError& e) {
        // The action ends without a message (the file image keeps what it held), unless the file
        // could not be read at all.
        if (IsConfigFileUnreadable(e.number()))
            ctx.dialogs().message({"Kalvento", e.description() + ".", platform::MsgButtons::Ok,
                                   platform::MsgIcon::Exclamation});
        return false;
    }
    return true;
}
