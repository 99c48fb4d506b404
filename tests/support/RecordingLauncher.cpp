/*
 * Appends each start or open request to its list in call order, even when the preset answer is
 * false, and starts nothing.
 */
#include "support/RecordingLauncher.h"

namespace testkit {

bool RecordingLauncher::startProgram(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder) {
    programs_.push_back(Program{program, arguments, workingFolder});
    return result_;
}

bool RecordingLauncher::openDocument(const QString& path) {
    documents_ << path;
    return result_;
}

}  // namespace testkit
