#include "configwin/PlacesFile.h"

#include <QFile>

#include "platform/Ansi.h"
#include "platform/AtomicFile.h"

QByteArray PlacesFileBytes(const QStringList& entries) {
    QByteArray bytes;
    for (const QString& entry : entries) bytes += '"' + platform::UnicodeToAnsiBytes(entry) + "\"\r\n";
    return bytes;
}

QStringList PlacesFromFile(const QByteArray& bytes) {
    QStringList entries;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.size() >= 2 && line.startsWith('"') && line.endsWith('"'))
            entries << platform::AnsiToUnicode(line.mid(1, line.size() - 2));
        else if (!line.isEmpty())
            entries << platform::AnsiToUnicode(line);
    }
    return entries;
}

std::optional<QStringList> ReadPlacesFile(const QString& folder) {
    QFile file(folder + "/" + kPlacesFileName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return PlacesFromFile(file.readAll());
}

bool WritePlacesFile(const QString& folder, const QStringList& entries, QString* error) {
    return platform::WriteFileAtomically(folder + "/" + kPlacesFileName, PlacesFileBytes(entries), error);
}
