#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/Launcher.h"

namespace testkit {

// The Launcher for tests: records what would have been started or opened and answers with
// a set result (true unless told otherwise).
class RecordingLauncher : public platform::Launcher {
  public:
    struct Program {
        QString program;
        QStringList arguments;
        QString workingFolder;
        bool operator==(const Program&) const = default;
    };

    void setResult(bool result) { result_ = result; }

    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingFolder) override;
    bool openDocument(const QString& path) override;

    const std::vector<Program>& programs() const { return programs_; }
    const QStringList& documents() const { return documents_; }

  private:
    bool result_ = true;
    std::vector<Program> programs_;
    QStringList documents_;
};

}  // namespace testkit
