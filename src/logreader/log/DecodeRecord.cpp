#include "logreader/log/DecodeRecord.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "logreader/log/LogEvents.h"
#include "logreader/log/RecordClock.h"
#include "logreader/log/TimeHelpers.h"

namespace {

constexpr std::string_view kExportDatePlaceholder = "(YYYY-MM-DD  HH:MM:SS); ";
constexpr std::size_t kExportDateWidth = 22;
constexpr std::string_view kRtcMark = "RTC = 20";

enum class Mode { Value, List, Export };

// Upper-case hexadecimal of `digits` digits, leading zeros kept; the end of the digits.
char* PutHex(char* at, std::uint32_t v, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i, v >>= 4) at[i] = kDigits[v & 0xF];
    return at + digits;
}

void AppendHex(std::string& out, std::uint32_t v, int digits) {
    char buf[8];
    out.append(buf, PutHex(buf, v, digits));
}

// Room for any value's text: "%f" of the largest float has 39 digits before the point.
constexpr std::size_t kValueTextRoom = 64;

// A finite float as "%f" writes it. float x 10^6 is exact in a double (24 + 14 mantissa bits), so
// rounding it to an integer, ties to even, gives the six decimals that printf gives.
char* PutFixed6(char* at, float v) {
    const double scaled = double{v} * 1e6;
    if (!(std::fabs(scaled) < 0x1p53))
        return std::to_chars(at, at + kValueTextRoom, double{v}, std::chars_format::fixed, 6).ptr;
    // Rounded to an integer, ties to even: below 2^52 adding and taking away 2^52 leaves the
    // nearest integer (what nearbyint gives, without its call); from 2^52 on it is one already.
    const double magnitude = std::fabs(scaled);
    const auto n = static_cast<std::uint64_t>(magnitude < 0x1p52 ? (magnitude + 0x1p52) - 0x1p52 : magnitude);
    if (std::signbit(v)) *at++ = '-';
    at = std::to_chars(at, at + 24, n / 1'000'000).ptr;
    *at = '.';
    // The six decimals as three pairs of digits.
    const auto fraction = static_cast<std::uint32_t>(n % 1'000'000);
    const std::uint32_t pairs[] = {fraction / 10'000, fraction / 100 % 100, fraction % 100};
    for (int i = 0; i < 3; ++i) {
        at[1 + 2 * i] = static_cast<char>('0' + pairs[i] / 10);
        at[2 + 2 * i] = static_cast<char>('0' + pairs[i] % 10);
    }
    return at + 7;
}

// A value cell as its item's class shows it; the end of the text (at most kValueTextRoom).
char* PutItemValue(char* at, int item, std::uint32_t cell) {
    if (IsHexItem(item)) return PutHex(at, cell, 8);
    if (IsDigitalChannelItem(item)) return std::to_chars(at, at + 24, static_cast<std::int32_t>(cell)).ptr;
    if (IsByteItem(item)) return std::to_chars(at, at + 24, cell & 0xFF).ptr;
    if (IsInvalidFloat(cell)) return std::copy_n("NaN", 3, at);
    return PutFixed6(at, std::bit_cast<float>(cell));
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
            offset = LocalTimeToRuntime(recordclock::PcTimeOf(d), state.LogZoneOffset, state.ZoneOffsetNow) -
                     runtime;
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

void DecodeDataValues(LogDecodeState& state, const LogFrame& f, DecodedRecord& out) {
    ForEachDataValue(state.FirmwareDate, f, [&](int item, std::uint32_t cell) {
        state.MarkLogged(item);
        out.Present[item] = 1;
        out.Value[item] = cell;
    });
}

void DecodeDataList(LogDecodeState& state, const LogFrame& f, std::string& text) {
    WalkDataItems(state.FirmwareDate, f, false, [&](int item, int position, int size) {
        const std::uint32_t cell = DataValueCell(f, position, size);
        state.MarkLogged(item);
        // ", NAME=value" in one buffer, appended once.
        char pair[2 + 10 + 1 + kValueTextRoom];
        char* p = pair;
        if (!text.empty()) p = std::copy_n(", ", 2, p);
        const std::string_view name = ItemNames(item).ShortName;
        p = std::copy(name.begin(), name.end(), p);
        *p++ = '=';
        text.append(pair, PutItemValue(p, item, cell));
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
    WalkDataItems(state.FirmwareDate, f, true, [&](int item, int position, int) {
        if (positionOf[item] < 0) positionOf[item] = static_cast<std::int16_t>(position);
    });
    for (int item = 0; item < kItemCount; ++item) {
        const bool inFrame = positionOf[item] >= 0;
        if (inFrame) {
            state.LastValue[item] = DataValueCell(f, positionOf[item], ItemValueSize(item));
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
                              state.LogZoneOffset, state.ZoneOffsetNow);
}

void AppendItemValue(std::string& out, int item, std::uint32_t cell) {
    char text[kValueTextRoom];
    out.append(text, PutItemValue(text, item, cell));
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
    // The kind's text is set only when it changes: most rows follow one of their own kind.
    const auto kind = [&out](std::string_view text) {
        if (out.Kind != text) out.Kind = text;
    };
    if (f[1] == kFrameKindEvent) {
        kind("Event");
        DecodeEvent(state, f, Mode::List, out.Text, labSample);
    } else if (f[1] == kFrameKindData) {
        kind("Data");
        DecodeDataList(state, f, out.Text);
    } else {
        kind("Unknown");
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
