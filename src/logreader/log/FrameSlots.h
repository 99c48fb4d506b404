#pragma once

#include <cstddef>

#include "logreader/log/LogFrame.h"

// A block of frame slots reserved at once without touching its pages, so a store sized for the
// longest log costs memory only as frames arrive. Throws std::bad_alloc when the block cannot be
// reserved.
class FrameSlots {
public:
    explicit FrameSlots(std::size_t count);
    ~FrameSlots();
    FrameSlots(const FrameSlots&) = delete;
    FrameSlots& operator=(const FrameSlots&) = delete;

    std::size_t size() const { return count_; }
    LogFrame& operator[](std::size_t i) { return slots_[i]; }
    const LogFrame& operator[](std::size_t i) const { return slots_[i]; }

private:
    LogFrame* slots_ = nullptr;
    std::size_t count_ = 0;
};
