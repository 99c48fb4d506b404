#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "logreader/log/DecodeRecord.h"
#include "logreader/log/LogDecodeState.h"
#include "logreader/log/LogFrame.h"
#include "logreader/log/RecordStore.h"

struct LinkState;
namespace platform {
class Clock;
}

// The log as the log page lists it: the frames of a read, an online reading or a log file in
// time order in the record store. A read delivers its events before its data; the rows merge
// them, holding the events back while the data arrives. Each appended row is decoded once for
// the item and clock bookkeeping; its texts are made again when the list shows it, from the
// frame and the date the row got at its append. Used on the user-interface thread only, except
// for the read-progress members the device-link thread resets at the start of a read.
class LogRows {
public:
    LogRows(RecordStore& store, LinkState& link, platform::Clock& clock);

    // Appends a frame as a row, after the held events that are not later than it; with `flush`
    // appends the held events left instead (the frame is not looked at). A frame from a file is
    // appended as it comes. Rows earlier than the link's RequestedStart, and rows beyond the
    // store's capacity, are dropped. `frame` may be overwritten.
    void AppendRow(LogFrame& frame, bool fromFile, bool flush);
    // Empties the rows, the held events, the clock anchors and the item bookkeeping.
    void ClearRows();

    long RecordCount() const { return store_.RecordCount(); }
    RecordStore& Store() { return store_; }
    const RecordStore& Store() const { return store_; }
    // Counts every time the rows were replaced rather than appended to (cleared, or moved to
    // the held events); the list resets its view when it sees the count change.
    std::uint64_t Generation() const { return generation_; }
    long HeldEventCount() const { return static_cast<long>(held_.size()); }

    // The texts of row `row`: column 0 (runtime), then date, kind and text.
    static std::string RuntimeText(const LogFrame& f);
    ListRowText RowText(long row) const;

    // What decoding the rows found: items, event categories, clock anchors, values.
    LogDecodeState Decode;

    // Read progress: the clock's milliseconds of the last frame, the pause that ends a read, the
    // kind of the frames now arriving (0 none, 1 events, 2 data), and the runtimes of the first
    // frame of that kind and of the last frame.
    std::int64_t LastFrameTimeMs = 0;
    std::int64_t FrameTimeoutMs = 0;
    std::atomic<int> CurrentKind{0};
    std::atomic<std::uint32_t> FirstRuntime{0};
    std::atomic<std::uint32_t> LastRuntime{0};

private:
    struct RowDate {
        std::int64_t PcTime = 0;
        bool Anchored = false;
    };
    void Append(const LogFrame& f);
    void NoteRuntime(const LogFrame& f);

    RecordStore& store_;
    LinkState& link_;
    platform::Clock& clock_;
    std::vector<RowDate> dates_;  // one per row
    std::vector<LogFrame> held_;  // sized to the rows it takes
    std::size_t heldNext_ = 0;
    std::uint64_t generation_ = 0;
    mutable LogDecodeState scratch_;  // decodes a row's texts without touching Decode
};
