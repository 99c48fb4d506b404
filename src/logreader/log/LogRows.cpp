/*
 * Merges arriving frames into time-ordered rows and remakes their texts on demand. AppendRow moves
 * the events already stored into held_ when the first data frame of a read arrives, then feeds
 * them back between the data frames; Append stores each frame, decodes it into Decode and records
 * its date. RowText later decodes the stored frame into scratch state and puts in the recorded
 * date, so showing a row does not disturb the bookkeeping.
 */
#include "logreader/log/LogRows.h"

#include "logreader/link/LinkState.h"
#include "logreader/log/RecordClock.h"
#include "logreader/log/TimeHelpers.h"
#include "platform/Clock.h"

namespace {

constexpr std::int64_t kUsbFrameTimeoutMs = 3000;
constexpr std::int64_t kHartFrameTimeoutMs = 5000;

// A held event goes before the data frame unless it is later: an earlier runtime, or the same
// runtime with a sub-second not greater.
bool NotLater(const LogFrame& e, const LogFrame& p) {
    // The raw sub-second bytes are compared, so both frames must count in the same units.
    const std::uint32_t re = FrameRuntime(e), rp = FrameRuntime(p);
    return re < rp || (re == rp && e[3] <= p[3]);
}

}  // namespace

LogRows::LogRows(RecordStore& store, LinkState& link, platform::Clock& clock)
    : store_(store), link_(link), clock_(clock) {}

void LogRows::NoteRuntime(const LogFrame& f) {
    const std::uint32_t runtime = FrameRuntime(f);
    LastRuntime = runtime;
    // CurrentKind still holds the previous frame's kind here, because AppendRow updates it only
    // after this call. A first runtime of 0 counts as not yet set.
    if (f[1] != CurrentKind || FirstRuntime == 0) FirstRuntime = runtime;
}

void LogRows::AppendRow(LogFrame& frame, bool fromFile, bool flush) {
    Decode.TimeOffset = link_.TimeOffset;
    Decode.FirmwareDate = link_.FirmwareDate;
    Decode.LogZoneOffset = link_.LogZoneOffset;
    Decode.Online = link_.Online;

    // Keeps the new frame, since `frame` is reused below for each held event.
    LogFrame p{};
    if (!flush) {
        NoteRuntime(frame);
        if (frame[1] == kFrameKindData && CurrentKind == kFrameKindEvent && !fromFile) {
            // The events of this read wait for the data and come back in time order.
            held_.resize(static_cast<std::size_t>(store_.RecordCount()));
            for (std::size_t i = 0; i < held_.size(); ++i) held_[i] = store_.Record(static_cast<long>(i));
            heldNext_ = 0;
            store_.Clear();
            dates_.clear();
            // The held events will be decoded again when they return, so the clock anchors start
            // afresh with them.
            Decode.ClearClockAnchors();
            ++generation_;
        }
        CurrentKind = frame[1];
        LastFrameTimeMs = clock_.nowMs();
        FrameTimeoutMs = link_.UseUsb ? kUsbFrameTimeoutMs : kHartFrameTimeoutMs;
        p = frame;
    }
    // With events held at 10, 20 and 30 s, a data frame at 20 s brings out 10 and 20, then itself;
    // 30 waits for later data or the flush.
    for (;;) {
        bool last = false;
        if (fromFile) {
            last = true;
        } else if (heldNext_ < held_.size() && (flush || NotLater(held_[heldNext_], p))) {
            frame = held_[heldNext_++];
            if (flush) NoteRuntime(frame);
        } else if (flush) {
            return;
        } else {
            frame = p;
            last = true;
        }
        if (FrameRuntime(frame) >= link_.RequestedStart) Append(frame);
        if (last) return;
    }
}

void LogRows::Append(const LogFrame& f) {
    // A full store ends the append here, which keeps dates_ at one entry per record.
    if (!store_.Append(f)) return;
    ListRowText text;
    // Decoded for its effect on Decode; the text is thrown away.
    DecodeRecord(Decode, f, text, false);
    RowDate date;
    date.PcTime = RecordPcTime(Decode, f, date.Anchored);
    dates_.push_back(date);
}

void LogRows::ClearRows() {
    store_.Clear();
    dates_.clear();
    held_.clear();
    heldNext_ = 0;
    LastFrameTimeMs = clock_.nowMs();
    // The new rows are dated in the zone the computer is in now.
    Decode.ZoneOffsetNow = CurrentUtcOffset();
    Decode.ClearClockAnchors();
    Decode.ItemLogged.fill(false);
    Decode.ItemShownOnDiagram.fill(false);
    Decode.LoggedItemCount = 0;
    Decode.PresentEventCategories = 0;
    ++generation_;
}

std::string LogRows::RuntimeText(const LogFrame& f) {
    std::string text = FormatRuntime(std::int64_t{FrameRuntime(f)} * 1000, 0).toStdString();
    // Units of 5 ms halve to hundredths: 150 gives ".75", 7 gives ".03", and 0 or 1 gives no
    // fraction.
    if (const int hundredths = f[3] / 2; hundredths != 0) {
        text += '.';
        if (hundredths < 10) text += '0';
        text += std::to_string(hundredths);
    }
    return text;
}

ListRowText LogRows::RowText(long row) const {
    ListRowText text;
    if (row < 0 || row >= store_.RecordCount()) return text;
    // The texts as the append made them: the same firmware's items, the row's own date.
    scratch_.FirmwareDate = Decode.FirmwareDate;
    scratch_.ZoneOffsetNow = Decode.ZoneOffsetNow;
    scratch_.ClearClockAnchors();
    DecodeRecord(scratch_, store_.Record(row), text, false);
    const RowDate& date = dates_[static_cast<std::size_t>(row)];
    text.Date.clear();
    // A date without an anchor stands in parentheses; spaces keep an anchored one equally wide.
    recordclock::AppendDate(text.Date, date.PcTime, date.Anchored ? ' ' : '(', date.Anchored ? ' ' : ')');
    return text;
}
