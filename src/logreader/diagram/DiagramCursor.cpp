/*
 * Finds what the log holds at a cursor time and turns it into text. A binary search over the
 * record times gives the pair of records around the cursor; from there a walk in both directions
 * finds the nearest records that hold an item and weighs them by their distance in time. The text
 * functions then format the mixed value, or supply sample texts for sizing its box. The event
 * lines take their own path, from a time range straight to the decoded events.
 */
#include "logreader/diagram/DiagramCursor.h"

#include <bit>
#include <cmath>

#include "logreader/diagram/DiagramRules.h"
#include "logreader/log/LogDecodeState.h"
#include "logreader/log/LogEvents.h"
#include "logreader/log/RecordStore.h"
#include "logreader/log/TimeHelpers.h"

namespace {

bool IsStartupRecord(const LogFrame& f) {
    return f[1] == kFrameKindEvent && PayloadByte(f, 10) == kEventStartup;
}

// Decoding gets a state of its own, so that whatever DecodeRecord changes in it never reaches the
// log's state.
LogDecodeState ScratchState(std::uint32_t firmwareDate) {
    LogDecodeState s;
    s.FirmwareDate = firmwareDate;
    s.FormatSampleText = nullptr;
    return s;
}

constexpr int kMaxEventLines = 6;
constexpr int kMoreAt = 92;

}  // namespace

// Needs records in ascending time order. As `mid` is below `hi` while the two differ, `lo` never
// reaches the last of several records: keys 10, 20, 30 give index 1 for t = 20 and also for t =
// 30.
long FindRecordAtOrBefore(const RecordStore& store, std::int64_t t) {
    const long n = store.RecordCount();
    if (n == 0) return -1;
    const auto key = [&](long i) { return RecordTimeKey(store.Record(i)); };
    long lo = 0, hi = n - 1;
    do {
        const long mid = (lo + hi) / 2;
        if (key(mid) > t)
            hi = mid;
        else
            lo = mid;
    } while (hi - lo > 1);
    if (lo == 0 && key(0) > t) return -1;
    // `hi` still at the end means no later key was found, so only a last key below t puts the
    // cursor past the log; an equal one still belongs to the final pair.
    if (hi == n - 1 && key(n - 1) < t) return -1;
    return lo;
}

// A k of -1 fails at once. `out` is used as the decoding buffer, so its contents mean something
// only when the result is true.
bool FindNeighbourValues(const RecordStore& store, std::uint32_t firmwareDate, std::int64_t t, long k, int item,
                         NeighbourValues& out) {
    LogDecodeState scratch = ScratchState(firmwareDate);
    long j = k;
    for (;; --j) {
        if (j < 0) return false;
        const LogFrame& f = store.Record(j);
        DecodeRecord(scratch, f, out.Previous);
        if (out.Previous.Present[item]) break;
        // A start-up event separates two runs of the device, and values must not be joined across
        // it.
        if (IsStartupRecord(f)) return false;
    }
    const long n = store.RecordCount();
    long m = k + 1;
    // With k the last record the loop below does not run, and Next would keep the presence flags
    // of an earlier call.
    out.Next.Present.fill(0);
    for (; m < n; ++m) {
        const LogFrame& f = store.Record(m);
        DecodeRecord(scratch, f, out.Next);
        if (out.Next.Present[item]) break;
        if (IsStartupRecord(f)) return false;
    }
    const std::int64_t keyJ = RecordTimeKey(store.Record(j));
    const std::int64_t keyM = m < n ? RecordTimeKey(store.Record(m)) : keyJ;
    // Interpolation needs a later right-hand record that is not the store's last; otherwise the
    // left value is held. Keys 1000 and 1400 with t = 1100 give the weights 0.75 and 0.25.
    if (m < n && out.Next.Present[item] && keyM > keyJ && m < n - 1) {
        const auto d = double(keyM - keyJ);
        out.WeightPrevious = double(keyM - t) / d;
        out.WeightNext = double(t - keyJ) / d;
    } else {
        out.WeightPrevious = 1;
        out.WeightNext = 0;
    }
    return true;
}

QStringList ValueTextBounds(int item, double low, double high) {
    if (IsHexItem(item)) return {QStringLiteral("00000000"), QStringLiteral("DDDDDDDD")};
    if (IsByteItem(item)) return {QStringLiteral("255")};
    QStringList texts;
    for (const double end : {low, high}) {
        // The same rounding and formats as in CursorValueText, so that the measured width fits the
        // text shown later.
        if (IsDigitalChannelItem(item))
            texts << QString::number(static_cast<long long>(std::trunc(end + 0.001)));
        else
            texts << QString::asprintf("%f", double(static_cast<float>(end)));
    }
    return texts;
}

QString CursorValueText(int item, std::uint32_t previous, std::uint32_t next, double wPrevious, double wNext) {
    // Flag bits cannot be averaged, so the left record's are shown as they are.
    if (IsHexItem(item)) return QString::asprintf("%08X", previous);
    if (IsDigitalChannelItem(item) || IsByteItem(item)) {
        // The 0.001 keeps a sum that falls just short of a whole number from being cut to the one
        // below. 10 and 20 weighted 0.75 and 0.25 give 12.501, shown as 12.
        const double mixed = double(previous) * wPrevious + double(next) * wNext + 0.001;
        auto whole = static_cast<long long>(std::trunc(mixed));
        if (IsByteItem(item)) whole %= 256;
        return QString::asprintf("%lld", whole);
    }
    const float p = std::bit_cast<float>(previous);
    // With no weight on the right its cell is not used, as it may belong to no record.
    const float v = wNext > 0 ? static_cast<float>(p * wPrevious + std::bit_cast<float>(next) * wNext) : p;
    return QString::asprintf("%f", double(v));
}

QString CursorEventLines(const RecordStore& store, const LogDecodeState& decode, std::int64_t t, std::int64_t slot,
                         std::uint32_t shownCategories, int* lines) {
    QString text;
    int count = 0;
    long first = -1, end = -1;
    if (store.FindRecordRange(t, slot, first, end)) {
        LogDecodeState scratch = ScratchState(decode.FirmwareDate);
        DecodedRecord values;
        for (long r = first; r < end && count < kMaxEventLines; ++r) {
            const LogFrame& f = store.Record(r);
            if (f[1] != kFrameKindEvent) continue;
            DecodeRecord(scratch, f, values);
            if (!(shownCategories & (1u << values.Category))) continue;
            ++count;
            if (!text.isEmpty()) text += QStringLiteral("\r\n");
            const qsizetype lineStart = text.size();
            const std::uint32_t runtime = FrameRuntime(f);
            text += FormatRuntime(RecordTimeKey(f), 2) + ' ';
            const std::int64_t local = RuntimeToLocalTime(decode.PcTimeOfRuntime(runtime),
                                                          decode.LogZoneOffset, decode.ZoneOffsetNow);
            text += FormatDateTime(local, decode.RtcOffsetAt(runtime) == 0, true) + ' ';
            text += QString::asprintf("%-11s  ", QString::fromLatin1(EventCategoryCaptions[values.Category])
                                                     .toUpper()
                                                     .toLatin1()
                                                     .constData());
            text += QString::fromLatin1(values.EventText.data(), qsizetype(values.EventText.size()));
            if (count == kMaxEventLines) {
                // Only the line just added is padded, or cut when it is longer, so that the mark
                // stands at a fixed column.
                QString line = text.mid(lineStart).leftJustified(kMoreAt, ' ', true);
                text = text.left(lineStart) + line + QStringLiteral("   ..more..");
            }
        }
    }
    if (lines) *lines = count;
    return text;
}
