#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Writes a whole file so that a reader never finds it half written: the bytes go to a temporary
// file in the target's folder, which is flushed to disk and then renamed over the target. A
// replaced file keeps its permissions; a link is followed, so the file it names is replaced. Only
// a regular file is replaced: a folder, FIFO or device under the name is left and the write fails.
// On failure the old file is untouched, no temporary file is left behind, the result is false
// and *error (when given) says which step failed and why.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for a file written piece by piece: Open, Write as often as needed, then Commit. A
// writer destroyed before its Commit succeeded leaves the old file as it was and removes its
// temporary file. Each call returns false, with *error set, on failure; further calls then fail.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const QString& path);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool Open(QString* error = nullptr);
    bool Write(const char* data, qsizetype size, QString* error = nullptr);
    bool Write(const QByteArray& bytes, QString* error = nullptr) {
        return Write(bytes.constData(), bytes.size(), error);
    }
    bool Commit(QString* error = nullptr);

private:
    bool Abandon(const QString& step, QString* error);

    QString target_;
    QString folder_;
    QByteArray tempPath_;
    int fd_ = -1;
};

}  // namespace platform
