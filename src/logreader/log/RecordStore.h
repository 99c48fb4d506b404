#pragma once

#include <cstddef>
#include <cstdint>

#include "logreader/log/FrameSlots.h"
#include "logreader/log/LogFrame.h"

// The log page's records: frame slots in time order, read by the list, the diagram, the log
// file and the export. Used on the user-interface thread only.
class RecordStore {
public:
    static constexpr std::size_t kDefaultCapacity = 2'097'152;

    explicit RecordStore(std::size_t capacity = kDefaultCapacity);

    std::size_t Capacity() const { return slots_.size(); }
    long RecordCount() const { return count_; }

    // Appends a record after the last one; false when the store is full.
    bool Append(const LogFrame& f);
    void Clear() {
        count_ = 0;
        ++generation_;
    }
    // Moves on each Clear: what was read from the store before belongs to an earlier generation.
    std::uint64_t Generation() const { return generation_; }

    // A copy of record `index`, when 0 <= index < RecordCount.
    bool GetRecord(long index, LogFrame& out) const;
    // Record `index` in place; the index must lie within the store.
    const LogFrame& Record(long index) const { return slots_[static_cast<std::size_t>(index)]; }
    // Changed in place (its time must stay as it was, so the order holds).
    LogFrame& Record(long index) { return slots_[static_cast<std::size_t>(index)]; }

    // The records from the first whose time key is at least `startKey` up to (not including) the
    // first from there whose key is at least startKey + span, or the end. False, with both
    // indexes -1, when no record lies at or after the start.
    bool FindRecordRange(std::int64_t startKey, std::int64_t span, long& first, long& end) const;

private:
    long FirstAtOrAfter(long from, std::int64_t key) const;

    FrameSlots slots_;
    long count_ = 0;
    std::uint64_t generation_ = 0;
};
