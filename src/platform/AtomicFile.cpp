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
    if (error)
        *error = QStringLiteral("%1 \"%2\": %3")
                     .arg(step, file, QString::fromLocal8Bit(std::strerror(errorNumber)));
    return false;
}

bool WriteAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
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
    QFileInfo info(path);
    if (info.isSymLink()) info = QFileInfo(info.symLinkTarget());
    const QString target = info.absoluteFilePath();
    const QString folder = info.absolutePath();

    QByteArray tempPath;
    const int fd = CreateTemporary(folder, info.fileName(), &tempPath);
    if (fd < 0) return Fail(error, "Cannot create a temporary file in", folder, errno);

    const auto abandon = [&](const QString& step) {
        const int errorNumber = errno;
        ::close(fd);
        ::unlink(tempPath.constData());
        return Fail(error, step, target, errorNumber);
    };

    struct stat old {};
    if (::stat(QFile::encodeName(target).constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon("Cannot keep the permissions of");
    }
    if (!WriteAll(fd, bytes)) return abandon("Cannot write");
    if (::fsync(fd) != 0) return abandon("Cannot flush");
    if (::close(fd) != 0) {
        const int errorNumber = errno;
        ::unlink(tempPath.constData());
        return Fail(error, "Cannot write", target, errorNumber);
    }
    if (::rename(tempPath.constData(), QFile::encodeName(target).constData()) != 0) {
        const int errorNumber = errno;
        ::unlink(tempPath.constData());
        return Fail(error, "Cannot replace", target, errorNumber);
    }
    SyncFolder(folder);
    return true;
}

}  // namespace platform
