#pragma once

#include <sys/types.h>

namespace platform {

// How an opening of a regular file went: its descriptor, or why there is none.
struct RegularFileOpen {
    int fd = -1;
    int error = 0;            // errno of a failed system call
    bool notRegular = false;  // a folder, FIFO, device or socket stands under the name
};

// Opens `path` with `flags` (and `mode` when they create it) only when it is a regular file: a
// folder, FIFO or device is refused at once, before and after the opening (the name may be
// replaced in between), and a FIFO without its other end does not hold the opening for ever.
// The descriptor comes back in blocking mode.
RegularFileOpen OpenRegularFile(const char* path, int flags, mode_t mode = 0666);

}  // namespace platform
