#include "logreader/log/FrameQueue.h"

#include <algorithm>
#include <cstring>

#include "common/ByteOrder.h"

FrameQueue::FrameQueue(std::size_t slots) : slots_(std::max<std::size_t>(slots, 2)) {}

int FrameQueue::StoreFrame(std::span<const std::uint8_t> frame) {
    if (frame.size() < 3) return 0;
    const int length = frame[2];
    if (length < kFrameMinLength || frame.size() < static_cast<std::size_t>(length)) return 0;
    const std::uint8_t* f = frame.data();
    std::lock_guard guard(lock_);
    if (f[0] == kFrameTypeCurrent && f[1] == kFrameKindData && (f[8] & kPackedSamplesFlag))
        return StorePacked(f, length);
    LogFrame* slot = NextSlot();
    if (!slot) return 0;
    std::memcpy(slot->data(), f, length);
    std::memset(slot->data() + length, 0, kFrameSlotSize - length);
    Advance();
    return 1;
}

// Packed samples: byte 8 = 0x80 + n, the n item numbers, then step (sub-second units), size and
// count of the samples, the samples, the check byte. Each sample becomes a data frame of its own
// carrying the item numbers, at the frame's time plus i x step.
int FrameQueue::StorePacked(const std::uint8_t* f, int length) {
    const int n = f[8] & ~kPackedSamplesFlag;
    const int itemsEnd = kFrameHeaderSize + 1 + n;
    const int samplesAt = itemsEnd + 3;
    if (samplesAt > length - 1) return 0;
    const int step = f[itemsEnd];
    const int size = f[itemsEnd + 1];
    const int count = f[itemsEnd + 2];
    if (samplesAt + count * size > length - 1) return 0;
    const int sampleLength = itemsEnd + size + 1;
    if (sampleLength > 255) return 0;

    const std::uint32_t runtime = bytes::GetU32LE(std::span(f + 4, 4));
    int stored = 0;
    for (int i = 0; i < count; ++i) {
        LogFrame* slot = NextSlot();
        if (!slot) continue;
        LogFrame& s = *slot;
        std::memcpy(s.data(), f, itemsEnd);
        std::memcpy(s.data() + itemsEnd, f + samplesAt + i * size, size);
        std::memset(s.data() + sampleLength, 0, kFrameSlotSize - sampleLength);
        // The sub-second stays within a second; whole seconds carry into the runtime.
        const int units = f[3] + i * step;
        s[3] = static_cast<std::uint8_t>(units % kSubSecondUnits);
        SetFrameRuntime(s, runtime + static_cast<std::uint32_t>(units / kSubSecondUnits));
        s[2] = static_cast<std::uint8_t>(sampleLength);
        s[8] &= ~kPackedSamplesFlag;
        SetFrameChecksum(s);
        Advance();
        ++stored;
    }
    return stored;
}

LogFrame* FrameQueue::NextSlot() {
    if ((write_ + 1) % slots_.size() == read_) {
        ++dropped_;
        return nullptr;
    }
    return &slots_[write_];
}

void FrameQueue::Advance() {
    write_ = (write_ + 1) % slots_.size();
}

bool FrameQueue::TakeFrame(LogFrame& out) {
    std::lock_guard guard(lock_);
    if (read_ == write_) return false;
    out = slots_[read_];
    read_ = (read_ + 1) % slots_.size();
    return true;
}

void FrameQueue::ClearStore() {
    std::lock_guard guard(lock_);
    read_ = write_ = 0;
}

std::uint64_t FrameQueue::DroppedFrames() const {
    std::lock_guard guard(lock_);
    return dropped_;
}
