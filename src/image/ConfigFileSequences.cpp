/*
 * Runs the open and save of a configuration file, from the file dialog to a result struct that the
 * calling window can turn into messages. Both sequences open the dialog in the same start folder,
 * turn away a cancelled or blank choice, and then record the chosen path in the shared image,
 * which the reader and the writer reach through the context. Opening reads the file at once;
 * saving first reads the device out and goes on to the writer only if the link held. Run-time
 * errors from these steps become outcomes with a number and a text.
 */
#include "image/ConfigFileSequences.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "common/RuntimeError.h"
#include "image/ConfigFile.h"
#include "image/ReadOut.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"
#include "ui/BusySteps.h"

namespace {

constexpr int kPathFileAccessError = RuntimeError::PathFileAccessError;

QString StartFolder(const AppPaths& paths) {
    return paths.ConfigDir.isEmpty() ? QDir::homePath() : paths.ConfigDir;
}

// The chosen file becomes ConfigFileName, its folder ConfigDir, and the default folders are
// saved.
void TakeChosenFile(ProgramContext& ctx, const QString& chosen) {
    ctx.image().ConfigFileName = chosen;
    KeepDefaultDir(ctx, &AppPaths::ConfigDir, QFileInfo(chosen).absolutePath());
}

ConfigOpenResult Opened(ConfigOpenResult::Outcome outcome, int errorNumber = 0,
                        const QString& description = {}) {
    ConfigOpenResult r;
    r.outcome = outcome;
    r.errorNumber = errorNumber;
    r.errorDescription = description;
    return r;
}

ConfigSaveResult Saved(ConfigSaveResult::Outcome outcome, int errorNumber = 0, const QString& error = {}) {
    ConfigSaveResult r;
    r.outcome = outcome;
    r.errorNumber = errorNumber;
    r.error = error;
    return r;
}

}  // namespace

ConfigOpenResult OpenConfigFile(ProgramContext& ctx, const QString& filter) {
    platform::FileDialog dialog;
    dialog.fileName = ctx.image().ConfigFileName;
    dialog.filter = filter;
    dialog.folder = StartFolder(ctx.state().AppPaths);
    const std::optional<QString> chosen = ctx.dialogs().openFile(dialog);
    if (!chosen) return Opened(ConfigOpenResult::Outcome::Cancelled);
    if (chosen->trimmed().isEmpty()) return Opened(ConfigOpenResult::Outcome::NoName);

    // The name has to be in the image before the read, since ReadConfigFile is handed only the
    // context. A failed read therefore still leaves the new name and folder in place.
    TakeChosenFile(ctx, chosen->trimmed());
    try {
        ReadConfigFile(ctx);
    } catch (const RuntimeError& e) {
        return Opened(ConfigOpenResult::Outcome::ReadFailed, e.number(), e.description());
    }
    ctx.state().ConfigFromFile = 1;
    return Opened(ConfigOpenResult::Outcome::Read);
}

QString ProposedConfigFileName(const QDate& date, const QString& suffix) {
    // With an empty or blank suffix the name still ends in the hyphen.
    return date.toString("yyyyMMdd") + "-" + suffix.trimmed();
}

ConfigSaveResult SaveConfigFile(ProgramContext& ctx, BusySteps& busy, const ConfigSaveOptions& options) {
    using Outcome = ConfigSaveResult::Outcome;
    AppPaths& paths = ctx.state().AppPaths;
    if (!paths.ConfigDir.isEmpty() && !QDir().mkpath(paths.ConfigDir))
        ctx.dialogs().message({"Kalvento", options.folderErrorText});

    ConfigImage& image = ctx.image();
    // The proposal replaces the earlier name before the dialog opens, so after a cancelled or
    // blank choice the image holds the proposal and not the name it had.
    image.ConfigFileName = ProposedConfigFileName(ctx.clock().wallClock().date(), options.nameSuffix);
    platform::FileDialog dialog;
    dialog.fileName = image.ConfigFileName;
    dialog.folder = StartFolder(paths);
    dialog.filter = "Save Config: (*.cfg)";
    const std::optional<QString> chosen = ctx.dialogs().saveFile(dialog);
    if (!chosen) return Saved(Outcome::Cancelled);
    if (chosen->trimmed().isEmpty()) return Saved(Outcome::NoName);
    TakeChosenFile(ctx, chosen->trimmed());

    const auto tell = [&](ConfigSavePhase phase) {
        // Calling an empty std::function throws std::bad_function_call, so a caller that set no
        // callback is passed over here.
        if (options.phase) options.phase(phase);
    };
    try {
        tell(ConfigSavePhase::ReadOut);
        // Values the read-out could not read are the previous transmitter's or marks: such a
        // file would pass for this transmitter's configuration, so none is written and an
        // older one stays.
        if (ReadAllFromDevice(ctx, busy).linkFailed) {
            // WriteConfigFile hides the busy window itself, but this path returns before reaching
            // it.
            busy.hideAfterWrite();
            return Saved(Outcome::ReadOutLostLink);
        }
        tell(ConfigSavePhase::Write);
        QString error;
        if (!WriteConfigFile(ctx, busy, &error))
            return Saved(Outcome::WriteFailed, kPathFileAccessError, error);
    } catch (const RuntimeError& e) {
        // The error may come from the read-out as well as from the write; both are reported as
        // WriteFailed with the error's own number. The busy window may still be showing here.
        busy.hideAfterWrite();
        return Saved(Outcome::WriteFailed, e.number(), e.description());
    }
    return Saved(Outcome::Saved);
}

QString ConfigSaveFailureText(const ConfigSaveResult& result) {
    switch (result.outcome) {
        case ConfigSaveResult::Outcome::ReadOutLostLink:
            return "The transmitter did not answer: the configuration was not saved.";
        case ConfigSaveResult::Outcome::WriteFailed:
            return "The configuration file could not be written: " + result.error;
        default:
            return {};
    }
}
