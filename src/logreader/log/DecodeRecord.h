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
