#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "logreader/log/ItemNames.h"
#include "logreader/log/SampleText.h"
#include "logreader/log/TimeHelpers.h"

// Items a log can show on the diagram page: the first distinct ones met get a row.
inline constexpr int kDiagramRows = 24;

// A clock anchor: from this runtime on, PC time = runtime + offset (seconds).
struct ClockAnchor {
    std::uint32_t Runtime = 0;
    std::int64_t Offset = 0;
};

// What the log page keeps while it decodes records: which items the log holds, the event
// categories met, the clock anchors of RTC and Boot events, the last and the current values, and
// the transmitter's facts that decoding depends on.
struct LogDecodeState {
    std::array<bool, kItemCount> ItemLogged{};
    std::array<bool, kItemCount> ItemShownOnDiagram{};
    std::array<bool, kItemCount> ItemChecked{};
    int LoggedItemCount = 0;

    // Bit c set when an event of category c was decoded.
    std::uint32_t PresentEventCategories = 0;

    // Clock anchors in the order their events were listed. The list grows with the log; past
    // kMaxClockAnchors (one per record of a full store) further anchors are not added.
    static constexpr std::size_t kMaxClockAnchors = 2'097'152;

    // Value cells of 4 bytes (float bits, integer, or a byte item's value in the lowest byte).
    // Last values feed the export; current values the online display.
    std::array<std::uint32_t, kItemCount> LastValue{};
    std::array<bool, kItemCount> HasLastValue{};
    std::array<std::uint32_t, kItemCount> CurrentValue{};
    std::array<bool, kItemCount> HasCurrentValue{};

    // The transmitter's firmware date (yyyymmdd), PC time minus runtime at the start of the read,
    // this computer's UTC offset when the log was read (-1 unknown), and whether an online read runs.
    std::uint32_t FirmwareDate = 0;
    std::int64_t TimeOffset = 0;
    std::int32_t LogZoneOffset = -1;
    bool Online = false;
    // This computer's UTC offset, taken once for a run of records (a log's rows, an export)
    // rather than from the zone settings for each record.
    std::int32_t ZoneOffsetNow = CurrentUtcOffset();

    // Rewrites a lab-sample text into the export's cells; without it the text is kept as it is.
    std::function<std::string(std::string_view)> FormatSampleText = ::FormatSampleText;

    // The items of the running export's header: a data line writes one cell for each of them.
    std::array<bool, kItemCount> ExportColumns{};

    const std::vector<ClockAnchor>& ClockAnchors() const { return anchors_; }
    void AddClockAnchor(std::uint32_t runtime, std::int64_t offset);
    void ClearClockAnchors();
    // The offset of the last anchor whose runtime is not above `runtime`; 0 when there is none
    // (so always for a runtime before the transmitter's start, which the diagram's edges can show).
    std::int64_t RtcOffsetAt(std::int64_t runtime) const;
    // runtime + RtcOffsetAt(runtime), or runtime + TimeOffset when that offset is 0.
    std::int64_t PcTimeOfRuntime(std::int64_t runtime) const;

    // Marks the item as logged (counting it when new); the first kDiagramRows items get a row.
    void MarkLogged(int item);

private:
    std::vector<ClockAnchor> anchors_;
    bool anchorsInOrder_ = true;  // runtimes never fall, so a binary search finds the last one
};

// True when the float's exponent bits are all ones (NaN or infinity).
inline bool IsInvalidFloat(std::uint32_t bits) {
    return (bits & 0x7F800000u) == 0x7F800000u;
}
