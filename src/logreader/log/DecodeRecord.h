#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "logreader/log/ItemNames.h"
#include "logreader/log/LogDecodeState.h"
#include "logreader/log/LogFrame.h"

// A record turned into item values, for the diagram.
struct DecodedRecord {
    std::array<std::uint8_t, kItemCount> Present{};
    // Value cells as LogDecodeState keeps them; an invalid float is stored as 0.
    std::array<std::uint32_t, kItemCount> Value{};
    std::string EventText;  // the event's payload text only
    int Category = -1;      // EventCategory of an event, -1 for other records
};

// A record turned into the texts of a list row: columns 1 (date), 2 (kind) and 3 (text).
struct ListRowText {
    std::string Date;
    std::string Kind;
    std::string Text;
};

// Value mode.
void DecodeRecord(LogDecodeState& state, const LogFrame& f, DecodedRecord& out);
// List mode; also adds the clock anchor of an RTC or Boot event.
void DecodeRecord(LogDecodeState& state, const LogFrame& f, ListRowText& out, bool labSample);
// Export mode: the line without its end, numbers with `decimalSeparator`; a data line has one cell
// for each of the state's ExportColumns.
void DecodeRecord(LogDecodeState& state, const LogFrame& f, std::string& line, char decimalSeparator,
                  bool labSample);

// The record's local time (PC time): from its clock anchor when one applies (`anchored`), else
// from the read's TimeOffset, corrected for the zone the log was read in.
std::int64_t RecordPcTime(const LogDecodeState& state, const LogFrame& f, bool& anchored);

// A value cell as its item's class shows it: "%08X", "%ld", "%d", or "%f" with a point ("NaN"
// for an invalid float).
void AppendItemValue(std::string& out, int item, std::uint32_t cell);

// Firmware up to this date logs no items above kLastOldFirmwareItem.
inline constexpr std::uint32_t kLastFirmwareWithoutNewItems = 20150506;
inline constexpr int kLastOldFirmwareItem = 114;

// Items whose values are floats (not hexadecimal, signed or byte items).
inline bool IsFloatItem(int item) {
    return !IsHexItem(item) && !IsDigitalChannelItem(item) && !IsByteItem(item);
}

// Walks a data frame's items in frame order, calling visit(item, position, size) for each value.
// The values follow the item numbers; the walk ends at the check byte. Items outside the table,
// or too new for the firmware of `firmwareDate`, are not visited; `excludedHoldValues` says
// whether they still take the room of a value.
template <typename Visit>
void WalkDataItems(std::uint32_t firmwareDate, const LogFrame& f, bool excludedHoldValues, Visit visit) {
    const bool newItems = firmwareDate > kLastFirmwareWithoutNewItems;
    const int end = FrameLength(f) - 1;
    const int n = PayloadByte(f, kFrameHeaderSize);
    constexpr int kItemsAt = kFrameHeaderSize + 1;
    int position = kItemsAt + n;
    for (int k = 0; k < n && kItemsAt + k < end; ++k) {
        const int item = f[kItemsAt + k];
        const bool excluded = item >= kItemCount || (item > kLastOldFirmwareItem && !newItems);
        if (excluded && !excludedHoldValues) continue;
        const int size = ItemValueSize(item);
        if (position + size > end) return;
        if (!excluded) visit(item, position, size);
        position += size;
    }
}

// The value cell at `position` (1 or 4 bytes, least significant first).
inline std::uint32_t DataValueCell(const LogFrame& f, int position, int size) {
    std::uint32_t v = f[static_cast<std::size_t>(position)];
    for (int i = 1; i < size; ++i) v |= std::uint32_t{f[static_cast<std::size_t>(position + i)]} << (8 * i);
    return v;
}

// A data frame's values as value mode stores them, an invalid float as 0: visit(item, cell).
template <typename Visit>
void ForEachDataValue(std::uint32_t firmwareDate, const LogFrame& f, Visit visit) {
    WalkDataItems(firmwareDate, f, false, [&](int item, int position, int size) {
        const std::uint32_t cell = DataValueCell(f, position, size);
        visit(item, IsFloatItem(item) && IsInvalidFloat(cell) ? 0 : cell);
    });
}
