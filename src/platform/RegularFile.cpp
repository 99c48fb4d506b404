#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

RegularFileOpen OpenRegularFile(const char* path, int flags, mode_t mode) {
    struct stat info {};
    if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode)) return {.notRegular = true};
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) return {.error = errno};
    const auto fail = [fd](RegularFileOpen why) {
        ::close(fd);
        return why;
    };
    if (::fstat(fd, &info) != 0) return fail({.error = errno});
    if (!S_ISREG(info.st_mode)) return fail({.notRegular = true});
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) return fail({.error = errno});
    return {.fd = fd};
}

}  // namespace platform
