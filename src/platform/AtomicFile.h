#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes a whole file so that a reader never finds it half written: the bytes go to a temporary
// file in the target's folder, which is flushed to disk and then renamed over the target. A
// replaced file keeps its permissions; a link is followed, so the file it names is replaced.
// On failure the old file is untouched, no temporary file is left behind, the result is false
// and *error (when given) says which step failed and why.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

}  // namespace platform
