/*
 * Turns the page's log rows into one text file, written in pieces through an atomic writer so that
 * a failure leaves no half-made export. WriteExport passes over the rows in store order, and those
 * the mode selects become lines at once. In sample mode each row also goes to TakeSampleEvent,
 * which fills the last entry of Samples until the sample is complete, cut short or given its
 * laboratory value. The table can follow only after that pass, because its headings depend on
 * which extra columns got a value in some sample.
 */
#include "logreader/log/TextExport.h"

#include <bit>
#include <charconv>
#include <cstdio>

#include "logreader/log/DecodeRecord.h"
#include "logreader/log/LogEvents.h"
#include "logreader/log/LogFileFormat.h"
#include "logreader/log/RecordClock.h"
#include "logreader/log/TimeHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/Services.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kWriteChunk = 1 << 20;

// "%05d-%02d:%02d:%02d" of a runtime in seconds.
void AppendRuntime(std::string& out, std::uint32_t runtime) {
    // 90061 seconds come out as "00001-01:01:01". The largest 32-bit runtime has 49710 days, so
    // five digits and the buffer suffice.
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%05u-%02u:%02u:%02u", runtime / 86400,
                                runtime % 86400 / 3600, runtime % 3600 / 60, runtime % 60);
    out.append(buf, static_cast<std::size_t>(n));
}

// "%f ; " with a point, whatever the locale.
void AppendCell(std::string& out, float v) {
    // The largest float needs 39 digits before the point, so with sign, point and six decimals it
    // fits. The separator passed to WriteExport does not reach these cells.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, double{v}, std::chars_format::fixed, 6);
    out.append(buf, r.ptr);
    out += " ; ";
}

// The event's text: from byte 14, as long as its length says, within the frame, up to a zero.
std::string_view EventText(const LogFrame& f) {
    const int declared = PayloadByte(f, 12) | (PayloadByte(f, 13) << 8);
    // The length is stored low byte first: 0x20, 0x01 means 288. The inner max matters for very
    // short frames, since clamp is undefined when its upper bound lies below its lower one. The
    // view returned points into the frame and owns nothing.
    const int n = std::clamp(declared, 0, std::max(0, FrameLength(f) - 1 - kEventPayloadAt));
    const std::string_view text(reinterpret_cast<const char*>(f.data()) + kEventPayloadAt,
                                static_cast<std::size_t>(n));
    return text.substr(0, text.find('\0'));
}

bool IsSampleEvent(const LogFrame& f) {
    return f[1] == kFrameKindEvent && PayloadByte(f, 10) == kEventLabSample;
}

bool Selected(const LogFrame& f, int mode) {
    // Sample mode has to be tested first: its value 4 shares no bit with the event and data flags
    // 1 and 2, so the masks below would select nothing.
    if (mode == kExportSamples) return IsSampleEvent(f);
    return (f[1] == kFrameKindEvent && (mode & kExportEvents)) ||
           (f[1] == kFrameKindData && (mode & kExportData));
}

}  // namespace

TextExport::TextExport(LogFileHost& page, platform::Services& services) : page_(page), services_(services) {}

void TextExport::ExportText(int mode) {
    const auto chosen = services_.dialogs->saveFile({{}, {}, {}, kTextFileFilter});
    // A cancelled dialog or an empty name ends the command without a file or a message.
    if (!chosen || chosen->isEmpty()) return;
    const QString name = WithDefaultExtension(*chosen, QStringLiteral("txt"));
    page_.ShowWaitCursor(true);
    QString error;
    const bool written = WriteExport(name, mode, services_.locale.decimalSeparator.toLatin1(), &error);
    // The wait cursor goes before the message box opens, so the user does not answer it under a
    // busy pointer.
    page_.ShowWaitCursor(false);
    if (!written)
        services_.dialogs->message({QStringLiteral("Error"),
                                    QStringLiteral("Cannot write file '%1'\n%2").arg(name, error),
                                    platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}

bool TextExport::WriteExport(const QString& path, int mode, char decimalSeparator, QString* error) {
    platform::AtomicFileWriter writer(path);
    if (!writer.Open(error)) return false;
    const RecordStore& rows = page_.Records();
    LogDecodeState& decoding = page_.Decoding();

    // Both arrays belong to the page's shared decoding state, so what earlier decoding left there
    // is cleared first. ExportColumns stays empty for events and samples.
    decoding.HasLastValue.fill(false);
    decoding.ExportColumns.fill(false);
    std::string out;
    if (mode == kExportData || mode == kExportDataAndEvents) {
        // Two empty cells above the runtime and the date, then one per logged item.
        decoding.ExportColumns = decoding.ItemLogged;
        out += ";;";
        for (int item = 0; item < kItemCount; ++item) {
            if (!decoding.ItemLogged[item]) continue;
            out += ';';
            out += ItemNames(item).DisplayName;
        }
        out += kLineEnd;
    }

    // From here on Samples holds one entry more than ExportSampleCount: the closed samples, then
    // the one being filled at the back. CloseSample keeps this up until the store is full.
    Samples.assign(1, ExportSample{});
    ExportSampleCount = 0;
    int state = 0;
    std::array<bool, kSampleExtraColumns> used{};
    std::string line;
    for (long r = 0; r < rows.RecordCount(); ++r) {
        const LogFrame& f = rows.Record(r);
        if (!Selected(f, mode)) continue;
        const std::uint32_t runtime = FrameRuntime(f);
        AppendRuntime(out, runtime);
        char hundredths[8];
        // The byte counts half hundredths: 150 is written as ".75; ". Even 255 gives ".127; ",
        // which fits the eight bytes with its terminator.
        std::snprintf(hundredths, sizeof hundredths, ".%02d; ", f[3] / 2);
        out += hundredths;
        DecodeRecord(decoding, f, line, decimalSeparator, mode == kExportSamples);
        out += line;
        out += kLineEnd;
        // Text goes out in pieces of about a mebibyte, so a long log is never held whole in
        // memory. Returning early skips Commit.
        if (out.size() >= kWriteChunk) {
            if (!writer.Write(out.data(), static_cast<qsizetype>(out.size()), error)) return false;
            out.clear();
        }
        // A full store is no failure: the row's own line is already in the text, and the table of
        // closed samples still follows.
        if (mode == kExportSamples && !TakeSampleEvent(r, state, used)) break;
    }

    if (mode == kExportSamples) AppendSampleTable(out, used);
    return writer.Write(out.data(), static_cast<qsizetype>(out.size()), error) && writer.Commit(error);
}

// The count rises before the limit is tested, so the 1000th sample is closed and exported too, but
// no new entry follows it. After false, Samples.back() is a closed sample and must not be filled
// further.
bool TextExport::CloseSample() {
    ++ExportSampleCount;
    if (ExportSampleCount >= kMaxSamples) return false;
    Samples.emplace_back();
    return true;
}

// `state` gathers the codes of the lines seen: 1, 2, 4 and 8 make 15, which completes the sample.
// Start and stop lines record their runtimes without touching it.
bool TextExport::TakeSampleEvent(long row, int& state, std::array<bool, kSampleExtraColumns>& used) {
    const LogFrame& f = page_.Records().Record(row);
    const std::uint32_t runtime = FrameRuntime(f);
    // The span is made anew for each event because adding a sample may move the vector's storage.
    // It leaves out the entry being filled, which the parser writes to.
    const std::span<const ExportSample> closed(Samples.data(), static_cast<std::size_t>(ExportSampleCount));
    const int code = ParseSampleEvent(EventText(f), closed, Samples.back());
    switch (code) {
        case kSampleFu:
            if (state != 0) {
                // The lines of the sample being filled stopped coming: it is closed as missing, and
                // the new one keeps what its "FU" line gave, its names too, so that its "LAB"
                // line finds it.
                ExportSample& cut = Samples.back();
                cut.Missing = true;
                // This has to be a copy: CloseSample may reallocate Samples, after which `cut`
                // would refer to freed memory.
                const ExportSample fu = cut;
                if (!CloseSample()) return false;
                Samples.back().PV = fu.PV;
                Samples.back().Lab = fu.Lab;
                Samples.back().Name1 = fu.Name1;
                Samples.back().Name2 = fu.Name2;
            }
            // Assigned, not added, so a sample begins with its "FU" line; the other three may
            // follow in any order.
            state = kSampleFu;
            break;
        case kSamplePv:
        case kSampleFuA:
        case kSampleRawA:
            state |= code;
            break;
        case kSampleLab:
            // The sample being filled is now a copy of the earlier one, with its laboratory value.
            state = 0;
            return CloseSample();
        case kSampleStart:
            Samples.back().Start = runtime;
            break;
        case kSampleStop:
            Samples.back().Stop = runtime;
            break;
        default:
            break;
    }
    if (state != kSampleComplete) return true;
    ExportSample& sample = Samples.back();
    sample.Runtime = runtime;
    sample.Time = page_.Decoding().PcTimeOfRuntime(runtime);
    // Zero means not seen, so without both ends there is no window and the extra columns stay
    // absent.
    if (sample.Start != 0 && sample.Stop != 0) Average(row, sample, used);
    state = 0;
    return CloseSample();
}

// The extra columns averaged over the data rows strictly between the sample's start and stop,
// walking back from the sample's last event to the first data row at or before the start.
void TextExport::Average(long row, ExportSample& sample, std::array<bool, kSampleExtraColumns>& used) {
    const RecordStore& rows = page_.Records();
    std::array<float, kSampleExtraColumns> sum{};
    std::array<int, kSampleExtraColumns> count{};
    DecodedRecord values;
    for (long r = row - 1; r >= 1; --r) {
        const LogFrame& f = rows.Record(r);
        if (f[1] != kFrameKindData) continue;
        const std::uint32_t runtime = FrameRuntime(f);
        // Leaving here relies on the store's time order. Rows at or after the stop are merely
        // skipped, as earlier ones may still lie inside: with start 100 and stop 160, of rows at
        // 100, 110 and 160 only 110 counts.
        if (runtime <= sample.Start) break;
        if (runtime >= sample.Stop) continue;
        DecodeRecord(page_.Decoding(), f, values);
        for (int m = 0; m < kSampleExtraColumns; ++m) {
            const int item = kSampleExtraItems[static_cast<std::size_t>(m)];
            if (!values.Present[item]) continue;
            sum[m] += std::bit_cast<float>(values.Value[item]);
            ++count[m];
            // The mean is renewed with each value, so no final pass is needed: 2 and then 4 give
            // 2, then 3. Items missing from a row do not lower it.
            sample.Average[m] = sum[m] / static_cast<float>(count[m]);
            sample.Present[m] = true;
            used[m] = true;
        }
    }
}

void TextExport::AppendSampleTable(std::string& out,
                                   const std::array<bool, kSampleExtraColumns>& used) const {
    out += kLineEnd;
    out += "Runtime;RTC;PV;PV2;Lab;Lab2;PV1_0;PV2_0;FTV;FTV2;FuA;FuB;FuC;FuD;RawA;RawB;RawC;RawD";
    for (int m = 0; m < kSampleExtraColumns; ++m) {
        if (!used[m]) continue;
        out += ';';
        out += ItemNames(kSampleExtraItems[static_cast<std::size_t>(m)]).ShortName;
    }
    out += kLineEnd;

    const std::int32_t zone = page_.Decoding().LogZoneOffset;
    // The bound is the count, not the vector's size, which leaves out a sample still being filled
    // when the rows ended.
    for (int i = 0; i < ExportSampleCount; ++i) {
        const ExportSample& s = Samples[static_cast<std::size_t>(i)];
        if (s.Missing) {
            out += "SAMPLEINFO log item(s) missing";
            out += kLineEnd;
            continue;
        }
        AppendRuntime(out, s.Runtime);
        out += " ; ";
        recordclock::AppendDate(out, RuntimeToLocalTime(s.Time, zone, page_.Decoding().ZoneOffsetNow), '(',
                                ')');
        out += " ; ";
        AppendCell(out, s.PV);
        // The marker is 1.1e9, so comparing with 1e9 recognises it without an exact float
        // comparison. Lab, PV1_0 and PV2_0 use the negative counterpart.
        if (s.PV2 > 1e9f)
            out += "    ; ";
        else
            AppendCell(out, s.PV2);
        if (s.Lab < -1e9f)
            out += "--- ; ";
        else
            AppendCell(out, s.Lab);
        out += "    ; ";
        for (const float v : {s.PV1_0, s.PV2_0}) {
            if (v < -1e9f)
                out += "    ; ";
            else
                AppendCell(out, v);
        }
        for (const float v : {s.FTV, s.FTV2, s.FuA, s.FuB, s.FuC, s.FuD, s.RawA, s.RawB, s.RawC, s.RawD})
            AppendCell(out, v);
        // Average sets Present and `used` together, so a present value has a heading. A blank cell
        // stands in where only other samples have the value, which keeps the columns aligned.
        for (int m = 0; m < kSampleExtraColumns; ++m) {
            if (s.Present[m])
                AppendCell(out, s.Average[m]);
            else if (used[m])
                out += "     ; ";
        }
        out += kLineEnd;
    }
}
