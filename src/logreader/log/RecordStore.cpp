/*
 * Keeps records in a fixed number of slots, of which the first count_ are in use, and finds time
 * ranges by binary search on RecordTimeKey.
 */
#include "logreader/log/RecordStore.h"

RecordStore::RecordStore(std::size_t capacity) : slots_(capacity) {}

bool RecordStore::Append(const LogFrame& f) {
    if (static_cast<std::size_t>(count_) >= slots_.size()) return false;
    slots_[static_cast<std::size_t>(count_++)] = f;
    return true;
}

bool RecordStore::GetRecord(long index, LogFrame& out) const {
    if (index < 0 || index >= count_) return false;
    out = Record(index);
    return true;
}

// Binary search: the records are in time order.
long RecordStore::FirstAtOrAfter(long from, std::int64_t key) const {
    long lo = from, hi = count_;
    while (lo < hi) {
        const long mid = lo + (hi - lo) / 2;
        if (RecordTimeKey(Record(mid)) < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Yields count_ when every key from `from` on is too small.
    return lo;
}

bool RecordStore::FindRecordRange(std::int64_t startKey, std::int64_t span, long& first, long& end) const {
    first = FirstAtOrAfter(0, startKey);
    if (first >= count_) {
        first = end = -1;
        return false;
    }
    // With keys 1000, 2000 and 3000, start 1500 and span 1000 give first 1 and end 2.
    end = FirstAtOrAfter(first, startKey + span);
    return true;
}
