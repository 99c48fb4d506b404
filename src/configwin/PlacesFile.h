#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/RegularFile.h"

// The places list of the basic configuration window, kept in the program folder: each entry in
// double quotes on a line of its own, CR LF, in the 8-bit code page.
inline const QString kPlacesFileName = QStringLiteral("LOCATION.PLE");

QByteArray PlacesFileBytes(const QStringList& entries);
// The entries of a places file; a line without its quotes is taken whole, empty lines skipped.
QStringList PlacesFromFile(const QByteArray& bytes);
QString PlacesFilePath(const QString& folder);
// The entries of the file in `folder`; none when it is missing or cannot be read (*failure says
// which).
std::optional<QStringList> ReadPlacesFile(const QString& folder, platform::FileFailure* failure = nullptr);
// Writes the file whole (a failed write keeps the old one); false with `error` on failure. A file
// that is there but cannot be read is not written over: the places it keeps are not lost.
bool WritePlacesFile(const QString& folder, const QStringList& entries, QString* error);
