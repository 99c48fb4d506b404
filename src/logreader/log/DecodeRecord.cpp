#include "logreader/log/DecodeRecord.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "common/ByteOrder.h"
#include "logreader/log/LogEvents.h"
#include "logreader/log/RecordClock.h"
#include "logreader/log/TimeHelpers.h"

namespace {

constexpr std::string_view kExportDatePlaceholder = "(YYYY-MM-DD  HH:MM:SS); ";
constexpr std::size_t kExportDateWidth = 22;
constexpr std::string_view kRtcMark = "RTC = 20";

enum class Mode { Value, List, Export };

// Upper-case hexadecimal of `digits` digits, leading zeros kept.
void AppendHex(std::string& out, std::uint32_t v, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char buf[8];
    for (int i = digits - 1; i >= 0; --i, v >>= 4) buf[i] = kDigits[v & 0xF];
    out.append(buf, digits);
}

template <typename T>
void AppendInt(std::string& out, T v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// A finite float as "%f" writes it. float x 10^6 is exact in a double (24 + 14 mantissa bits), so
// rounding it to an integer, ties to even, gives the six decimals that printf gives.
void AppendFixed6(std::string& out, float v) {
    const double scaled = double{v} * 1e6;
    if (!(std::fabs(scaled) < 0x1p53)) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, double{v}, std::chars_format::fixed, 6);
        out.append(buf, r.ptr);
        return;
    }
    const auto n = static_cast<std::uint64_t>(std::fabs(std::nearbyint(scaled)));
    if (std::signbit(v)) out += '-';
    AppendInt(out, n / 1'000'000);
    char decimals[7] = {'.'};
    std::uint64_t fraction = n % 1'000'000;
    for (int i = 6; i >= 1; --i, fraction /= 10) decimals[i] = static_cast<char>('0' + fraction % 10);
    out.append(decimals, 7);
}

bool IsFloatItem(int item) {
    return !IsHexItem(item) && !IsDigitalChannelItem(item) && !IsByteItem(item);
}

bool ItemExcluded(const LogDecodeState& state, int item) {
    return item >= kItemCount ||
           (item > kLastOldFirmwareItem && state.FirmwareDate <= kLastFirmwareWithoutNewItems);
}

std::uint32_t CellAt(const LogFrame& f, int position, int size) {
    return bytes::GetLE(std::span(f).subspan(position, size), size);
}

// The event's payload: bytes 14 on, as many as its 16-bit length says, but never the check byte.
std::string_view EventPayload(const LogFrame& f) {
    const int declared = PayloadByte(f, 12) | (PayloadByte(f, 13) << 8);
    const int available = std::max(0, FrameLength(f) - 1 - kEventPayloadAt);
    const int n = std::min(declared, available);
    return {reinterpret_cast<const char*>(f.data()) + kEventPayloadAt, static_cast<std::size_t>(n)};
}

bool IsSampleText(std::string_view text, int eventType, bool labSample) {
    if (labSample && eventType == kEventLabSample && text.size() > 6 && text[0] == 'S' && text[6] == ' ')
        return true;
    return text.size() > 3 && text[0] == 'L' && text[3] == ' ';
}

// The payload as text: bytes in hexadecimal, a text up to its first zero (lab-sample texts
// rewritten for the export), anything else "???".
void AppendPayloadText(std::string& out, const LogDecodeState& state, const LogFrame& f, bool labSample) {
    const std::string_view payload = EventPayload(f);
    switch (PayloadByte(f, 11)) {
        case 1:
            for (unsigned char b : payload) {
                AppendHex(out, b, 2);
                out += ' ';
            }
            return;
        case 2: {
            const std::string_view text = payload.substr(0, payload.find('\0'));
            if (state.FormatSampleText && IsSampleText(text, PayloadByte(f, 10), labSample))
                out += state.FormatSampleText(text);
            else
                out += text;
            return;
        }
        default:
            out += "???";
    }
}

// "RTC = 20yy-mm-dd hh:mm:ss" in an RTC or Boot event gives the offset from runtime to PC time
// from this record on; an event without it gives offset 0 (dates fall back to TimeOffset).
void AddClockAnchor(LogDecodeState& state, const LogFrame& f) {
    const std::string_view payload = EventPayload(f);
    const std::string_view text = payload.substr(0, payload.find('\0'));
    const std::uint32_t runtime = FrameRuntime(f);
    std::int64_t offset = 0;
    if (const auto at = text.find(kRtcMark); at != std::string_view::npos) {
        char date[20] = {};
        text.substr(at + 6, 19).copy(date, 19);
        recordclock::DateTime d{};
        if (std::sscanf(date, "%d-%d-%d %d:%d:%d", &d.Year, &d.Month, &d.Day, &d.Hour, &d.Minute,
                        &d.Second) == 6)
            offset = LocalTimeToRuntime(recordclock::PcTimeOf(d), state.LogZoneOffset) - runtime;
    }
    state.AddClockAnchor(runtime, offset);
}

void DecodeEvent(LogDecodeState& state, const LogFrame& f, Mode mode, std::string& text, bool labSample) {
    const int category = EventCategory(f);
    state.PresentEventCategories |= 1u << category;
    if (mode != Mode::Value) {
        text += EventClassName(PayloadByte(f, 8));
        text += '/';
        text += ChangeSourceName(PayloadByte(f, 9) & 0x0F);
        text += '/';
        AppendEventTypeName(text, PayloadByte(f, 10));
        text += ": ";
    }
    AppendPayloadText(text, state, f, labSample);
    const int type = PayloadByte(f, 10);
    if (mode == Mode::List && (type == kEventRtc || type == kEventBoot)) AddClockAnchor(state, f);
}

// Walks the data items in frame order, calling visit(item, position, size) for each value. The
// values follow the item numbers; the walk ends at the check byte. Items outside the table (or
// too new for the firmware) are not visited; `excludedHoldValues` says whether they still take
// the room of a value.
template <typename Visit>
void WalkDataItems(const LogDecodeState& state, const LogFrame& f, bool excludedHoldValues, Visit visit) {
    const int end = FrameLength(f) - 1;
    const int n = PayloadByte(f, kFrameHeaderSize);
    constexpr int kItemsAt = kFrameHeaderSize + 1;
    int position = kItemsAt + n;
    for (int k = 0; k < n && kItemsAt + k < end; ++k) {
        const int item = f[kItemsAt + k];
        const bool excluded = ItemExcluded(state, item);
        if (excluded && !excludedHoldValues) continue;
        const int size = ItemValueSize(item);
        if (position + size > end) return;
        if (!excluded) visit(item, position, size);
        position += size;
    }
}

void DecodeDataValues(LogDecodeState& state, const LogFrame& f, DecodedRecord& out) {
    WalkDataItems(state, f, false, [&](int item, int position, int size) {
        const std::uint32_t cell = CellAt(f, position, size);
        state.MarkLogged(item);
        out.Present[item] = 1;
        out.Value[item] = IsFloatItem(item) && IsInvalidFloat(cell) ? 0 : cell;
    });
}

void DecodeDataList(LogDecodeState& state, const LogFrame& f, std::string& text) {
    WalkDataItems(state, f, false, [&](int item, int position, int size) {
        const std::uint32_t cell = CellAt(f, position, size);
        state.MarkLogged(item);
        if (!text.empty()) text += ", ";
        text += ItemNames(item).ShortName;
        text += '=';
        AppendItemValue(text, item, cell);
        if (state.Online) {
            if (!(IsFloatItem(item) && IsInvalidFloat(cell))) state.CurrentValue[item] = cell;
            state.HasCurrentValue[item] = true;
        }
    });
}

// One cell per column of the export's header, in item order: the frame's value, else the item's
// last value, else empty. Every line of one export thus has the same cells, whatever items its
// frame carries.
void DecodeDataExport(LogDecodeState& state, const LogFrame& f, std::string& line, char decimalSeparator) {
    // Each value's position is the sum of the sizes of all items before it in the frame.
    std::array<std::int16_t, kItemCount> positionOf;
    positionOf.fill(-1);
    WalkDataItems(state, f, true, [&](int item, int position, int) {
        if (positionOf[item] < 0) positionOf[item] = static_cast<std::int16_t>(position);
    });
    for (int item = 0; item < kItemCount; ++item) {
        const bool inFrame = positionOf[item] >= 0;
        if (inFrame) {
            state.LastValue[item] = CellAt(f, positionOf[item], ItemValueSize(item));
            state.HasLastValue[item] = true;
            state.MarkLogged(item);
        }
        if (!state.ExportColumns[item]) continue;
        const std::size_t cellStart = line.size();
        if (state.HasLastValue[item]) AppendItemValue(line, item, state.LastValue[item]);
        if (const auto point = line.find('.', cellStart); point != std::string::npos)
            line[point] = decimalSeparator;
        line += "; ";
    }
}

}  // namespace

std::int64_t RecordPcTime(const LogDecodeState& state, const LogFrame& f, bool& anchored) {
    const std::uint32_t runtime = FrameRuntime(f);
    const std::int64_t offset = state.RtcOffsetAt(runtime);
    anchored = offset != 0;
    return RuntimeToLocalTime(std::int64_t{runtime} + (anchored ? offset : state.TimeOffset),
                                           state.LogZoneOffset);
}

void AppendItemValue(std::string& out, int item, std::uint32_t cell) {
    if (IsHexItem(item)) {
        AppendHex(out, cell, 8);
    } else if (IsDigitalChannelItem(item)) {
        AppendInt(out, static_cast<std::int32_t>(cell));
    } else if (IsByteItem(item)) {
        AppendInt(out, cell & 0xFF);
    } else if (IsInvalidFloat(cell)) {
        out += "NaN";
    } else {
        AppendFixed6(out, std::bit_cast<float>(cell));
    }
}

void DecodeRecord(LogDecodeState& state, const LogFrame& f, DecodedRecord& out) {
    out.Present.fill(0);
    out.EventText.clear();
    out.Category = -1;
    if (f[1] == kFrameKindEvent) {
        out.Category = EventCategory(f);
        DecodeEvent(state, f, Mode::Value, out.EventText, false);
    } else if (f[1] == kFrameKindData) {
        DecodeDataValues(state, f, out);
    }
}

void DecodeRecord(LogDecodeState& state, const LogFrame& f, ListRowText& out, bool labSample) {
    out.Date.clear();
    out.Text.clear();
    if (f[1] == kFrameKindEvent) {
        out.Kind = "Event";
        DecodeEvent(state, f, Mode::List, out.Text, labSample);
    } else if (f[1] == kFrameKindData) {
        out.Kind = "Data";
        DecodeDataList(state, f, out.Text);
    } else {
        out.Kind = "Unknown";
    }
    bool anchored = false;
    const std::int64_t pcTime = RecordPcTime(state, f, anchored);
    recordclock::AppendDate(out.Date, pcTime, anchored ? ' ' : '(', anchored ? ' ' : ')');
}

void DecodeRecord(LogDecodeState& state, const LogFrame& f, std::string& line, char decimalSeparator,
                  bool labSample) {
    line.assign(kExportDatePlaceholder);
    if (f[1] == kFrameKindEvent) {
        line += "Event; ";
        DecodeEvent(state, f, Mode::Export, line, labSample);
        line += ", ";
    } else if (f[1] == kFrameKindData) {
        line += "Data;  ";
        DecodeDataExport(state, f, line, decimalSeparator);
    } else {
        line += "????,  ";
    }
    bool anchored = false;
    std::string date;
    recordclock::AppendDate(date, RecordPcTime(state, f, anchored), '(', ')');
    line.replace(0, kExportDateWidth, date);
}
