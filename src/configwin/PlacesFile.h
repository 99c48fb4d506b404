#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The places list of the basic configuration window, kept in the program folder: each entry in
// double quotes on a line of its own, CR LF, in the 8-bit code page.
inline const QString kPlacesFileName = QStringLiteral("LOCATION.PLE");

QByteArray PlacesFileBytes(const QStringList& entries);
// The entries of a places file; a line without its quotes is taken whole, empty lines skipped.
QStringList PlacesFromFile(const QByteArray& bytes);
// The entries of the file in `folder`; none when it cannot be read.
std::optional<QStringList> ReadPlacesFile(const QString& folder);
// Writes the file whole (a failed write keeps the old one); false with `error` on failure.
bool WritePlacesFile(const QString& folder, const QStringList& entries, QString* error);
