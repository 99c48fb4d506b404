#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>

#include "logreader/log/FrameSlots.h"
#include "logreader/log/LogFrame.h"

// The ring through which the device-link thread hands log frames to the log page: the thread
// stores, the page's timer takes, one lock around each. One slot always stays free, so a ring of
// N slots holds N - 1 unread frames; a frame that finds it full is dropped and counted, never
// written over unread ones.
class FrameQueue {
public:
    static constexpr std::size_t kDefaultSlots = 2'097'152;

    explicit FrameQueue(std::size_t slots = kDefaultSlots);

    // Appends a frame (at least its length byte's worth of bytes), unpacking packed samples into
    // one data frame each. A frame whose declared content does not fit its length, or whose
    // unpacked frames would not fit a slot, is dropped. Returns the number of frames queued.
    int StoreFrame(std::span<const std::uint8_t> frame);

    // The oldest frame, when there is one.
    bool TakeFrame(LogFrame& out);

    // Empties the ring.
    void ClearStore();

    // Frames dropped because the ring was full, since the queue was made.
    std::uint64_t DroppedFrames() const;

private:
    // Under the lock: the slot to write next, or none (the drop counted) when the ring is full.
    LogFrame* NextSlot();
    void Advance();
    int StorePacked(const std::uint8_t* f, int length);

    mutable std::mutex lock_;
    FrameSlots slots_;
    std::size_t write_ = 0;
    std::size_t read_ = 0;
    std::uint64_t dropped_ = 0;
};
