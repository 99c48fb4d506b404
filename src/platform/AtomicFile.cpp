/*
 * Replaces a file so that readers see either the old content or the complete new one.
 * AtomicFileWriter is used in the order Open, Write any number of times, Commit: the bytes go to a
 * temporary file in the target's folder, which is then renamed over the target. The temporary has
 * to be in the same folder because a rename cannot cross file systems. A step that fails removes
 * the temporary, and so does the destructor if Commit was not reached.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

bool Fail(QString* error, const QString& step, const QString& file, int errorNumber) {
    // The caller may pass null when it does not need the text; the result is false either way, so
    // callers can return it directly.
    if (error)
        *error = QStringLiteral("%1 \"%2\": %3")
                     .arg(step, file, QString::fromLocal8Bit(std::strerror(errorNumber)));
    return false;
}

bool WriteAll(int fd, const char* data, qsizetype left) {
    while (left > 0) {
        // A write may take only part of the data, so the loop goes on from where it ended; a
        // signal before the first byte merely repeats the call.
        const ssize_t n = ::write(fd, data, std::size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// Opens a new, uniquely named file beside the target. Mode 0666 lets the umask decide, as for
// any file the program creates.
int CreateTemporary(const QString& folder, const QString& name, QByteArray* tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate(), 16);
        *tempPath = QFile::encodeName(folder + "/." + name + "." + suffix + ".tmp");
        // O_EXCL refuses an existing name, and only that error leads to another random suffix.
        const int fd = ::open(tempPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

void SyncFolder(const QString& folder) {
    // Makes the rename itself durable; the file is already complete, so a failure here is not one.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
    AtomicFileWriter writer(path);
    return writer.Open(error) && writer.Write(bytes, error) && writer.Commit(error);
}

AtomicFileWriter::AtomicFileWriter(const QString& path) {
    QFileInfo info(path);
    // Renaming over a link would replace the link itself, so the file it points to becomes the
    // target.
    if (info.isSymLink()) info = QFileInfo(info.symLinkTarget());
    target_ = info.absoluteFilePath();
    folder_ = info.absolutePath();
}

AtomicFileWriter::~AtomicFileWriter() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(tempPath_.constData());
}

bool AtomicFileWriter::Abandon(const QString& step, QString* error) {
    // Saved first, since close and unlink may overwrite errno before the message is built.
    const int errorNumber = errno;
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(tempPath_.constData());
        fd_ = -1;
    }
    return Fail(error, step, target_, errorNumber);
}

bool AtomicFileWriter::Open(QString* error) {
    // Only a regular file is replaced: a FIFO, a device or a folder under the name is the
    // user's, and stays.
    struct stat old {};
    const bool exists = ::stat(QFile::encodeName(target_).constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        if (error) *error = QStringLiteral("Cannot replace \"%1\": it is not a regular file").arg(target_);
        return false;
    }
    fd_ = CreateTemporary(folder_, QFileInfo(target_).fileName(), &tempPath_);
    if (fd_ < 0) return Fail(error, "Cannot create a temporary file in", folder_, errno);
    // An existing file's mode bits carry over to its replacement; a new file keeps what the umask
    // gave it.
    if (exists && ::fchmod(fd_, old.st_mode & 07777) != 0)
        return Abandon("Cannot keep the permissions of", error);
    return true;
}

bool AtomicFileWriter::Write(const char* data, qsizetype size, QString* error) {
    if (fd_ < 0) {
        errno = EBADF;
        return Fail(error, "Cannot write", target_, errno);
    }
    return WriteAll(fd_, data, size) || Abandon("Cannot write", error);
}

bool AtomicFileWriter::Commit(QString* error) {
    if (fd_ < 0) {
        errno = EBADF;
        return Fail(error, "Cannot write", target_, errno);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (::fsync(fd_) != 0) return Abandon("Cannot flush", error);
    const int fd = fd_;
    // Cleared before closing, so neither Abandon nor the destructor closes the descriptor again.
    fd_ = -1;
    if (::close(fd) != 0) {
        const int errorNumber = errno;
        ::unlink(tempPath_.constData());
        return Fail(error, "Cannot write", target_, errorNumber);
    }
    if (::rename(tempPath_.constData(), QFile::encodeName(target_).constData()) != 0) {
        const int errorNumber = errno;
        ::unlink(tempPath_.constData());
        return Fail(error, "Cannot replace", target_, errorNumber);
    }
    SyncFolder(folder_);
    return true;
}

}  // namespace platform
