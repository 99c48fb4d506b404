/*
 * Opens files by path, takes only regular ones and reads them up to a byte cap, turning a refusal
 * into a FileFailure that can be worded for the user. ReadRegularFile and OpensAsFileOf both open
 * through OpenRegularFile and close the descriptor before they return; ReadFileOf looks up the cap
 * of a kind and hands on to ReadRegularFile. A direct caller of OpenRegularFile owns the
 * descriptor it gets and must close it.
 */
#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace platform {

RegularFileOpen OpenRegularFile(const char* path, int flags, mode_t mode) {
    struct stat info {};
    // A failed stat is not reported: `flags` may be about to create the file, and open gives the
    // errno that counts. The check comes first because merely opening a device can act on it.
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode))
        return {.notRegular = true, .type = mode_t(info.st_mode & S_IFMT)};
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) return {.error = errno};
    // The argument captures errno before close runs, which could overwrite it.
    const auto fail = [fd](RegularFileOpen why) {
        ::close(fd);
        return why;
    };
    if (::fstat(fd, &info) != 0) return fail({.error = errno});
    if (!S_ISREG(info.st_mode)) return fail({.notRegular = true, .type = mode_t(info.st_mode & S_IFMT)});
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) return fail({.error = errno});
    return {.fd = fd};
}

QString FileFailure::reason() const {
    switch (why) {
        case Why::None:
            return {};
        case Why::Missing:
            return QStringLiteral("does not exist");
        case Why::NotRegular:
            switch (type) {
                case S_IFDIR:
                    return QStringLiteral("is a folder");
                case S_IFIFO:
                    return QStringLiteral("is a named pipe (FIFO)");
                case S_IFCHR:
                case S_IFBLK:
                    return QStringLiteral("is a device");
                case S_IFSOCK:
                    return QStringLiteral("is a socket");
                default:
                    return QStringLiteral("is not a regular file");
            }
        case Why::TooLarge:
            // A cap of 4194304 reads "4 MiB"; one of 1000 is no whole number of MiB and reads
            // "1000 bytes".
            return cap % kMiB == 0 ? QStringLiteral("is larger than %1 MiB").arg(cap / kMiB)
                                   : QStringLiteral("is larger than %1 bytes").arg(cap);
        case Why::System:
            return QStringLiteral("cannot be read: %1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    return {};
}

QString FileMessage(const QString& path, const FileFailure& failure) {
    // Both values go in with one arg call, so a "%2" inside the path stays as it is.
    return QStringLiteral("'%1' %2").arg(path, failure.reason());
}

std::optional<QString> FolderRefusal(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder);
    // Reads errno when called, so it must directly follow the system call that failed.
    const auto system = [] { return QString::fromLocal8Bit(std::strerror(errno)); };
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return QStringLiteral("'%1' cannot be created: %2").arg(folder, system());
    if (!S_ISDIR(info.st_mode)) return QStringLiteral("'%1' is not a folder").arg(folder);
    // Adding a file to a folder takes search permission as well as write permission.
    if (::access(name.constData(), W_OK | X_OK) != 0)
        return QStringLiteral("'%1' cannot be written: %2").arg(folder, system());
    return std::nullopt;
}

std::optional<QByteArray> ReadRegularFile(const char* path, qint64 cap, FileFailure* failure,
                                          bool* beyondCap) {
    using Why = FileFailure::Why;
    if (beyondCap) *beyondCap = false;
    const auto refuse = [failure](FileFailure why) -> std::optional<QByteArray> {
        if (failure) *failure = why;
        return std::nullopt;
    };
    const RegularFileOpen opened = OpenRegularFile(path, O_RDONLY);
    // Tested before the descriptor: a file that is not regular also comes back with fd -1, but
    // with error 0, which would read as a system error without a cause.
    if (opened.notRegular) return refuse({.why = Why::NotRegular, .type = opened.type});
    if (opened.fd < 0)
        return refuse({.why = opened.error == ENOENT ? Why::Missing : Why::System, .error = opened.error});
    const int fd = opened.fd;
    const auto close = [fd](std::optional<QByteArray> result) {
        ::close(fd);
        return result;
    };
    const auto fail = [&](FileFailure why) { return close(refuse(why)); };
    const FileFailure tooLarge{.why = Why::TooLarge, .cap = cap};

    // The size the system gives is only a hint (/proc files give 0 and have no end): the read
    // itself stops as soon as it has more than the cap. It reads whole chunks, which some of
    // those files require (/proc/self/pagemap takes reads of 8 bytes only).
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail({.why = Why::System, .error = errno});
    // Spares reading a file already known to be too long; with `beyondCap` its first bytes are
    // still wanted.
    if (!beyondCap && info.st_size > cap) return fail(tooLarge);
    QByteArray bytes;
    try {
        bytes.reserve(qsizetype(std::min<qint64>(info.st_size, cap) + 1));
        constexpr qint64 kChunk = 64 * 1024;
        // At exactly the cap one more read decides. With a cap of 1 MiB, sixteen full chunks give
        // 1048576 bytes and the loop goes on: a read of 0 means the file fits, more bytes mean it
        // is too long. The buffer thus passes the cap by at most one chunk.
        while (bytes.size() <= cap) {
            const qint64 want = kChunk;
            const qsizetype at = bytes.size();
            bytes.resize(at + qsizetype(want));
            const ssize_t got = ::read(fd, bytes.data() + at, std::size_t(want));
            if (got < 0) {
                bytes.resize(at);
                if (errno == EINTR) continue;
                return fail({.why = Why::System, .error = errno});
            }
            // Cuts off the part of the chunk that was not filled. A short read does not end the
            // file, only a read of 0 does.
            bytes.resize(at + qsizetype(got));
            if (got == 0) break;
        }
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an ordinary failure, and the descriptor is still closed.
        return fail({.why = Why::System, .error = ENOMEM});
    }
    if (bytes.size() > cap) {
        if (!beyondCap) return fail(tooLarge);
        bytes.truncate(qsizetype(cap));
        *beyondCap = true;
    }
    if (failure) *failure = {};
    return close(std::move(bytes));
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 cap, FileFailure* failure,
                                          bool* beyondCap) {
    // The encoded name is a temporary that lives until the call returns, so its pointer holds
    // throughout the read.
    return ReadRegularFile(QFile::encodeName(path).constData(), cap, failure, beyondCap);
}

// Judges by the reported size alone: a /proc file that gives 0 passes here, yet ReadFileOf may
// still refuse it as too large.
bool OpensAsFileOf(FileKind kind, const QString& path, FileFailure* failure) {
    using Why = FileFailure::Why;
    const FileKindInfo& info = InfoOf(kind);
    const RegularFileOpen opened = OpenRegularFile(QFile::encodeName(path).constData(), O_RDONLY);
    FileFailure why;
    if (opened.notRegular) {
        why = {.why = Why::NotRegular, .type = opened.type};
    } else if (opened.fd < 0) {
        why = {.why = opened.error == ENOENT ? Why::Missing : Why::System, .error = opened.error};
    } else {
        struct stat stats {};
        if (::fstat(opened.fd, &stats) != 0)
            why = {.why = Why::System, .error = errno};
        else if (!info.cutAtCap && stats.st_size > info.cap)
            why = {.why = Why::TooLarge, .cap = info.cap};
        ::close(opened.fd);
    }
    if (failure) *failure = why;
    return !why.failed();
}

std::optional<QByteArray> ReadFileOf(FileKind kind, const QString& path, FileFailure* failure,
                                     bool* beyondCap) {
    const FileKindInfo& info = InfoOf(kind);
    // For a kind that is refused at its cap the caller's flag is not written at all, not even to
    // false.
    if (!info.cutAtCap) beyondCap = nullptr;
    return ReadRegularFile(path, info.cap, failure, beyondCap);
}

}  // namespace platform
