#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Starts another program or opens a document with the desktop's viewer.
class Launcher {
public:
    virtual ~Launcher() = default;
    // False when the program could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) = 0;
    virtual bool openDocument(const QString& path) = 0;
};

class QtLauncher : public Launcher {
public:
    bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder) override;
    bool openDocument(const QString& path) override;
};

}  // namespace platform
