/*
 * Turns the list of places into the bytes of its file and back, and reads and writes that file in
 * a given folder. A write goes through the read path first, so a file that is there but unreadable
 * stops it before the atomic replacement.
 */
#include "configwin/PlacesFile.h"

#include "platform/Ansi.h"
#include "platform/AtomicFile.h"

QByteArray PlacesFileBytes(const QStringList& entries) {
    QByteArray bytes;
    for (const QString& entry : entries) bytes += '"' + platform::UnicodeToAnsiBytes(entry) + "\"\r\n";
    return bytes;
}

QStringList PlacesFromFile(const QByteArray& bytes) {
    QStringList entries;
    // The piece after the last line end is empty and is dropped below.
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        // A lone quote both starts and ends its line; the length test keeps it as text.
        if (line.size() >= 2 && line.startsWith('"') && line.endsWith('"'))
            entries << platform::AnsiToUnicode(line.mid(1, line.size() - 2));
        else if (!line.isEmpty())
            entries << platform::AnsiToUnicode(line);
    }
    return entries;
}

QString PlacesFilePath(const QString& folder) {
    return folder + "/" + kPlacesFileName;
}

std::optional<QStringList> ReadPlacesFile(const QString& folder, platform::FileFailure* failure) {
    const std::optional<QByteArray> bytes =
        platform::ReadFileOf(platform::FileKind::PlacesFile, PlacesFilePath(folder), failure);
    if (!bytes) return std::nullopt;
    return PlacesFromFile(*bytes);
}

bool WritePlacesFile(const QString& folder, const QStringList& entries, QString* error) {
    platform::FileFailure failure;
    if (!ReadPlacesFile(folder, &failure) && !failure.missing()) {
        if (error) *error = platform::FileMessage(PlacesFilePath(folder), failure);
        return false;
    }
    return platform::WriteFileAtomically(PlacesFilePath(folder), PlacesFileBytes(entries), error);
}
