#include "shell/StartUp.h"

#include <sys/stat.h>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <optional>

#include "program/ProgramContext.h"
#include "program/StartupFiles.h"

namespace {

// "major.minor" with the minor version as two digits, as the version line shows it.
QString VersionText(const QString& productVersion) {
    const QStringList parts = productVersion.split('.');
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    return QString("%1.%2").arg(major).arg(minor, 2, 10, QChar('0'));
}

enum class CreateOutcome { Created, AccessError, OtherError };

// The folder exists or may not be touched: an access error, which start-up passes over.
CreateOutcome CreateFolder(const QString& path) {
    if (::mkdir(path.toLocal8Bit().constData(), 0777) == 0) return CreateOutcome::Created;
    return errno == EEXIST || errno == EACCES || errno == EPERM || errno == EROFS ? CreateOutcome::AccessError
                                                                                  : CreateOutcome::OtherError;
}

void ShowCreateError(ProgramContext& ctx) {
    ctx.dialogs().message({"Kalvento", "Error in creating to directory!", platform::MsgButtons::Ok});
}

// Said once a run: a start-up file that is there but cannot be read, or a data folder that keeps
// nothing, each with what follows from it.
void ReportOnce(ProgramContext& ctx, const QString& path, const QString& text) {
    QStringList& reported = ctx.state().ReportedStartupFiles;
    if (reported.contains(path)) return;
    reported << path;
    ctx.dialogs().message({"Kalvento", text, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}

void ReportStartupFile(ProgramContext& ctx, const QString& path, const platform::FileFailure& failure,
                       const QString& outcome) {
    // A data folder that is no folder is told as such (StartupDataFolder).
    if (!failure.failed() || failure.missing() || failure.error == ENOTDIR) return;
    ReportOnce(ctx, path, platform::FileMessage(path, failure) + ".\n" + outcome);
}

}  // namespace

void StartupIdentityAndPlatform(ProgramContext& ctx) {
    ProgramState& s = ctx.state();
    s.ProgramIdentity = {"Tervik Kalvento", 145, "2017-02-02", "SP118"};
    s.OsVersionText = VersionText(QSysInfo::productVersion());
    s.OsPlatformId = 2;
    s.IsNtPlatform = 1;
    const QChar sep = ctx.locale().decimalSeparator;
    if (sep == ',')
        s.DecimalMode = "pilkku";
    else if (sep == '.')
        s.DecimalMode = "piste";
    // The program folder is fixed at the first load and kept by every later one.
    if (s.AppPaths.ProgramDir.isEmpty()) s.AppPaths.ProgramDir = ctx.services().programFolder;
    s.AppPaths.ProgramDrive = s.AppPaths.ProgramDir.left(1);
}

void Cal_aset(ProgramContext& ctx) {
    const QString data = ctx.services().dataFolder;
    platform::FileFailure failure;
    if (const auto lang = ReadSetupStp(data, &failure).langIndex) ctx.language().LangIndex = *lang;
    ReportStartupFile(ctx, SetupStpPath(data), failure,
                      "The serial port and the language keep their defaults.");
}

void StartupLanguage(ProgramContext& ctx) {
    Cal_aset(ctx);
    LanguageTable& table = ctx.language();
    QString error;
    if (!LoadLanguageFile(table, ctx.state().AppPaths.ProgramDir, &error) && !table.failureReported) {
        table.failureReported = true;
        ctx.dialogs().message({"Kalvento",
                               "The language file " + error + ".\nThe windows keep the texts they have.",
                               platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
    }
}

void StartupDataFolder(ProgramContext& ctx) {
    const QString data = ctx.services().dataFolder;
    AppPaths& paths = ctx.state().AppPaths;
    const CreateOutcome outcome = CreateFolder(data);
    if (outcome == CreateOutcome::OtherError) ShowCreateError(ctx);
    else if (const std::optional<QString> refusal = platform::FolderRefusal(data))
        ReportOnce(ctx, data,
                   *refusal +
                       ".\nThe settings (setup.stp) and the last folders of the file dialogs "
                       "(NK_defdir.txt) cannot be kept.");
    // A folder that another program made first (nk-sim makes it for ports/) is set up as a new one.
    const bool setUp = outcome == CreateOutcome::Created ||
                       (QFileInfo(data).isDir() && !QFileInfo::exists(DefaultDirsPath(data)));
    if (setUp) {
        const std::pair<const char*, QString*> subfolders[] = {
            {"recdata", &paths.RecordDir}, {"cerdata", &paths.CertificateDir}, {"condata", &paths.ConfigDir}};
        for (const auto& [name, member] : subfolders) {
            const QString path = data + "/" + name;
            switch (CreateFolder(path)) {
                case CreateOutcome::Created:
                    *member = path;
                    break;
                case CreateOutcome::AccessError:
                    if (QFileInfo(path).isDir()) *member = path;
                    break;
                case CreateOutcome::OtherError:
                    ShowCreateError(ctx);
                    break;
            }
        }
        SaveDefaultDirs(data, paths);
    }
    // A folder the file cannot keep (the data folder's name holds a double quote) serves for
    // this run; the file keeps nothing in its place.
    const AppPaths before = paths;
    platform::FileFailure failure;
    ReadDefaultDirs(data, paths, &failure);
    ReportStartupFile(
        ctx, DefaultDirsPath(data), failure,
        "The last folders of the file dialogs are neither read from it nor kept in it; the file "
        "is left as it is.");
    if (!setUp) return;
    std::optional<QString> refused;
    for (QString AppPaths::*member :
         {&AppPaths::RecordDir, &AppPaths::CertificateDir, &AppPaths::ConfigDir}) {
        if (!DefaultDirRefusal(before.*member)) continue;
        paths.*member = before.*member;
        if (!refused) refused = before.*member;
    }
    if (refused) SayDefaultDirNotKept(ctx, *refused);
}
