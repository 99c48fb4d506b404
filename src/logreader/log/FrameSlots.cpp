/*
 * Maps one anonymous block for a whole array of frames and unmaps the same byte length at the end,
 * so count_ has to stay as constructed.
 */
#include "logreader/log/FrameSlots.h"

#include <sys/mman.h>

#include <limits>
#include <new>

FrameSlots::FrameSlots(std::size_t count) : count_(count) {
    // Dividing keeps the size test itself from overflowing; zero is refused here because mmap
    // fails on an empty length.
    if (count == 0 || count > std::numeric_limits<std::size_t>::max() / sizeof(LogFrame))
        throw std::bad_alloc();
    // Anonymous pages read as zero and are backed only once written.
    void* block = mmap(nullptr, count * sizeof(LogFrame), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    slots_ = static_cast<LogFrame*>(block);
}

FrameSlots::~FrameSlots() {
    munmap(slots_, count_ * sizeof(LogFrame));
}
