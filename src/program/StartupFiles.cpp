/*
 * Reads and writes two small start-up files in the data folder: one with the port text and
 * language index, one with the last folders of the file dialogs. Both are read as a row of fields
 * converted from ANSI, and written whole in one atomic step. Folders are matched by position, so
 * the reader, the writer and kDefaultDirs must keep one order. A newly chosen folder goes into the
 * program state first, then to the file, and the user is told if the file cannot hold it.
 */
#include "program/StartupFiles.h"

#include "common/InputFields.h"
#include "common/NumberText.h"
#include "platform/Ansi.h"
#include "platform/AtomicFile.h"
#include "program/ProgramContext.h"

namespace {

// Empty when the file could not be read, with the reason in failure; an empty file still gives
// fields, already at their end.
std::optional<InputFields> ReadFields(platform::FileKind kind, const QString& path,
                                      platform::FileFailure* failure) {
    const std::optional<QByteArray> bytes = platform::ReadFileOf(kind, path, failure);
    if (!bytes) return std::nullopt;
    return InputFields(platform::AnsiToUnicode(*bytes));
}

QByteArray Ansi(const QString& text) { return platform::UnicodeToAnsiBytes(text); }

constexpr QString AppPaths::*kDefaultDirs[] = {&AppPaths::RecordDir, &AppPaths::CertificateDir,
                                               &AppPaths::ConfigDir};

// A file that ends early leaves the remaining folders as the caller had them.
void ReadDefaultDirFields(InputFields& fields, AppPaths& paths) {
    for (QString AppPaths::*member : kDefaultDirs) {
        // The names are not checked: the reader goes by position.
        if (fields.atEnd()) return;
        fields.next();
        if (fields.exhausted()) return;
        paths.*member = fields.next();
    }
}

}  // namespace

QString SetupStpPath(const QString& dataFolder) { return dataFolder + "/setup.stp"; }

SetupStp ReadSetupStp(const QString& dataFolder, platform::FileFailure* failure) {
    SetupStp result;
    auto fields = ReadFields(platform::FileKind::SetupStp, SetupStpPath(dataFolder), failure);
    if (!fields || fields->atEnd()) return result;
    result.portText = fields->next();
    // Without a language field the port text already read is still returned.
    if (fields->atEnd()) return result;
    // A field that is no 16-bit number leaves the language as it was.
    try {
        result.langIndex = RoundToInteger<std::int16_t>(LeadingNumber(fields->next()));
    } catch (const RuntimeError&) {
    }
    return result;
}

bool WriteSetupStp(const QString& dataFolder, const QString& portText, std::int16_t langIndex) {
    return platform::WriteFileAtomically(SetupStpPath(dataFolder),
                                         Ansi(portText + "," + QString::number(langIndex) + "\r\n"));
}

QString DefaultDirsPath(const QString& dataFolder) { return dataFolder + "/NK_defdir.txt"; }

// Returns the words that complete the message in SayDefaultDirNotKept, or nothing when the folder
// can be stored.
std::optional<QString> DefaultDirRefusal(const QString& folder) {
    if (folder.contains(u'"')) return QStringLiteral("a double quote");
    if (folder.contains(u'\r') || folder.contains(u'\n')) return QStringLiteral("a line break");
    for (const QChar c : folder) {
        // The conversion answers '?' for a character it lacks, so a real question mark is let
        // through first.
        if (c != u'?' && platform::UnicodeCharToAnsi(c.unicode()) == '?')
            return QStringLiteral("the character '%1', which Windows-1252 lacks").arg(c);
    }
    return std::nullopt;
}

QByteArray DefaultDirsBytes(const AppPaths& paths) {
    const auto quoted = [](const QString& s) { return "\"" + s + "\""; };
    QString text;
    text += quoted("RecFrmDir") + "," + quoted(paths.RecordDir) + "\r\n";
    text += quoted("CerFrmDir") + "," + quoted(paths.CertificateDir) + "\r\n";
    text += quoted("ConfFrmDir") + "," + quoted(paths.ConfigDir) + "\r\n";
    // The reader stops after three pairs and never reaches these lines.
    for (int i = 1; i <= 5; ++i) text += quoted(QString("Vara%1").arg(i)) + ",\r\n";
    return Ansi(text);
}

bool SaveDefaultDirs(const QString& dataFolder, const AppPaths& paths) {
    const QString path = DefaultDirsPath(dataFolder);
    platform::FileFailure failure;
    std::optional<InputFields> old = ReadFields(platform::FileKind::DefaultDirs, path, &failure);
    // Only a missing file may be created afresh; after any other read failure the old entries are
    // unknown, and writing would lose them.
    if (!old && !failure.missing()) return false;
    AppPaths kept;
    if (old) ReadDefaultDirFields(*old, kept);
    AppPaths written = paths;
    for (QString AppPaths::*member : kDefaultDirs) {
        if (!DefaultDirRefusal(written.*member)) continue;
        // A folder the file cannot hold gives way to the entry already there: if the new RecordDir
        // contains a quote and the file says C:\Rec, C:\Rec is written again.
        written.*member = DefaultDirRefusal(kept.*member) ? QString() : kept.*member;
    }
    return platform::WriteFileAtomically(path, DefaultDirsBytes(written));
}

void ReadDefaultDirs(const QString& dataFolder, AppPaths& paths, platform::FileFailure* failure) {
    auto fields = ReadFields(platform::FileKind::DefaultDirs, DefaultDirsPath(dataFolder), failure);
    if (fields) ReadDefaultDirFields(*fields, paths);
}

void KeepDefaultDir(ProgramContext& ctx, QString AppPaths::*member, const QString& folder) {
    AppPaths& paths = ctx.state().AppPaths;
    // Compared before the assignment, so choosing the same folder again saves but does not repeat
    // the message.
    const bool changed = paths.*member != folder;
    paths.*member = folder;
    SaveDefaultDirs(ctx.services().dataFolder, paths);
    if (changed) SayDefaultDirNotKept(ctx, folder);
}

void SayDefaultDirNotKept(ProgramContext& ctx, const QString& folder) {
    const std::optional<QString> refusal = DefaultDirRefusal(folder);
    if (!refusal) return;
    // One arg call fills all three places, so a %2 within the folder's name stays as it is.
    ctx.dialogs().message({"Kalvento",
                           QStringLiteral("The folder '%1' is not kept for the next start: %2 cannot keep a "
                                          "folder whose name holds %3.")
                               .arg(folder, DefaultDirsPath(ctx.services().dataFolder), *refusal),
                           platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}
