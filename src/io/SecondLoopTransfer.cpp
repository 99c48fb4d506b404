/*
 * Sends the second loop's source, range values and damping to the transmitter and reports what
 * became of each box. DownloadSecondLoop first settles whether the source may be written at all,
 * and only then opens the busy gauge and starts writing. A local Download object travels through
 * the sequence, gathering the first failure, the list of writes and the flag that stops further
 * values. The text helpers convert between what a box shows and the number that is stored, so the
 * Fahrenheit decision must be the same for showing and for writing.
 */
#include "io/SecondLoopTransfer.h"

#include "common/NumberText.h"
#include "common/RuntimeError.h"
#include "configwin/WriteTries.h"
#include "image/InfoFormats.h"
#include "io/PinValues.h"
#include "link/DeviceMemoryValues.h"
#include "link/MemoryMap.h"
#include "program/ProgramContext.h"
#include "ui/BusySteps.h"

namespace {

constexpr std::int16_t kFahrenheit = 33;
constexpr float kMaxDamping = 60.0f;
constexpr int kDownloadSteps = 4;
const char* const kWriteProtectText = "No access to transmitter. Write protect is set: 'ON' ";

// ParseSingle reports text it cannot read by throwing; here that becomes an empty result, so a bad
// box is an ordinary outcome and not an aborted download.
std::optional<float> NumberOf(const QString& text, QStringView separators) {
    try {
        return ParseSingle(text.trimmed(), separators);
    } catch (const RuntimeError&) {
        return std::nullopt;
    }
}

void Refuse(ProgramContext& ctx, const QString& title, const QString& text) {
    ctx.dialogs().message({title, text, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}

// One download: the first failure, and whether write protection ended it.
struct Download {
    ProgramContext& ctx;
    SecondLoopDownload out;
    bool ended = false;  // write protection ended it

    // Asked between values: either a protected write or the ending program keeps the next value
    // from being sent.
    bool stopped() const { return ended || ctx.ending(); }
    // Only the first failure is kept, so later ones don't hide where the trouble began.
    void fail(HartResult r) {
        if (out.result == hart::SUCCESS) out.result = r;
    }
    // The write rule: three tries a second apart; 72 shows its box and ends the download.
    Loop2Box write(const MemoryValue& v, float value, const char* what) {
        const QString text = SingleText(value, ctx.locale().decimalSeparator);
        WriteTries how;
        how.protectNote = QString(kWriteProtectText);
        const HartResult r = TryWrite(
            ctx, how, [&] { return WriteMemoryValue(ctx, v, text); }, [](const QString&) {});
        out.unwritten.note(what, r);
        if (r == hart::SUCCESS) return Loop2Box::Written;
        // Write protection replaces even an earlier failure as the result, and the fail call below
        // then changes nothing because the result is already set.
        if (r == hart::IN_WRITE_PROTECT_MODE) {
            ended = true;
            out.result = r;
        }
        fail(r);
        return Loop2Box::Failed;
    }
    // Text that is no number returns before anything is touched. Otherwise the live setting takes
    // the converted value ahead of the write and keeps it whatever the write returns.
    Loop2Box writeRange(const MemoryValue& v, float Loop2Settings::*member, const QString& text,
                        bool fahrenheit, const char* what) {
        const auto value = Loop2RangeToWrite(text, fahrenheit);
        if (!value) return Loop2Box::NotANumber;
        ctx.live().Loop2Settings.*member = *value;
        return write(v, *value, what);
    }
};

}  // namespace

bool Loop2Fahrenheit(int source, std::int16_t svUnitsCode) {
    return (source == Loop2Source::TemperatureSV || source == Loop2Source::TemperatureQV) &&
           svUnitsCode == kFahrenheit;
}

QString Loop2RangeText(float value, bool fahrenheit, QChar decimalSeparator) {
    if (!fahrenheit) return PlainNumberText(value);
    // The conversion runs in double and narrows once at the end: 20 °C becomes 20 * 1.8 + 32 = 68,
    // shown with one decimal.
    return TemperatureText(static_cast<float>(double(value) * 1.8 + 32.0), decimalSeparator);
}

std::optional<float> Loop2RangeToWrite(const QString& text, bool fahrenheit) {
    QString t = text;
    // A comma is a decimal mark here, never a thousands mark: "20,5" reads as 20.5 and "1,234" as
    // 1.234. With Fahrenheit on, "68" is written as (68 - 32) / 1.8 = 20.
    t.replace(u',', u'.');
    const auto value = NumberOf(t, u".");
    if (!value || !fahrenheit) return value;
    return static_cast<float>((double(*value) - 32.0) / 1.8);
}

std::optional<float> Loop2DampingNumber(const QString& text) {
    return NumberOf(text, u".,");
}

bool Loop2DampingWritable(float seconds) {
    return seconds > 0.0f && seconds <= kMaxDamping;
}

SecondLoopDownload DownloadSecondLoop(ProgramContext& ctx, BusySteps& busy, const SecondLoopFields& f) {
    Download d{ctx, {}};
    DeviceMemoryValues& m = ctx.memoryValues();
    const QString date = QString::number(m.FirmwareDate);
    // This gate uses the firmware date already held, so an old transmitter is refused without an
    // exchange.
    if (f.source == Loop2Source::PV2 && m.FirmwareDate < kPv2SourceFrom) {
        Refuse(ctx, "PV2 NA!", "PV2 not applicable with firmware version " + date + "!");
        d.out.refused = true;
        return d.out;
    }
    // These two list positions are refused whatever the firmware date; the date only fills the
    // message.
    if (f.source == Loop2Source::NoSourceA || f.source == Loop2Source::NoSourceB) {
        Refuse(ctx, "NA!", "Selected control source not applicable with firmware version " + date + "!");
        d.out.refused = true;
        return d.out;
    }
    // No source selected (a window that shows a file's note only): there is nothing to write.
    if (f.source < 0 || f.source >= Loop2Source::Count) {
        d.out.noSource = true;
        return d.out;
    }
    if (f.source == Loop2Source::PV2) {
        // The date is read again before PV2 is trusted to it. The text built above may hold the
        // earlier date, so this message formats the number afresh.
        GetFirmwareDate(ctx);
        if (m.FirmwareDate < kPv2SourceFrom) {
            Refuse(ctx, "NA!",
                   "Selected control source not applicable with this transmitter firmware (" +
                       QString::number(m.FirmwareDate) + ")!");
            d.out.refused = true;
            return d.out;
        }
    }

    // The gauge opens after the last early return, so each path from here on reaches the end call
    // below.
    busy.begin(kDownloadSteps);
    busy.step(1);
    m.Signal2 = static_cast<std::int16_t>(f.source);
    const HartResult source = WriteMemoryValue(ctx, Mem::Signal2, IntegerText(f.source));
    d.out.unwritten.note("the source", source);
    // A single try, and no box: a refused source only skips the range values.
    d.fail(source);
    if (source == hart::SUCCESS && f.source != Loop2Source::None && f.source != Loop2Source::PV2) {
        const bool fahrenheit = Loop2Fahrenheit(f.source, ctx.live().DynamicVariables.SVUnitsCode);
        busy.step(2);
        d.out.lrv = d.writeRange(Mem::LowerRangeValue2, &Loop2Settings::LowerRangeValue2, f.lrv, fahrenheit,
                                 "the lower range value");
        // A lower value that is no number or fails its tries doesn't hold back the upper one; only
        // a stopped download does.
        if (!d.stopped()) {
            busy.step(3);
            d.out.urv = d.writeRange(Mem::UpperRangeValue2, &Loop2Settings::UpperRangeValue2, f.urv,
                                     fahrenheit, "the upper range value");
        }
        busy.step(4);
    }
    // The damping doesn't depend on the source write, so it is tried even when the range values
    // were skipped. After a stop its box stays Untouched.
    if (!d.stopped()) {
        if (const auto seconds = Loop2DampingNumber(f.damping)) {
            if (Loop2DampingWritable(*seconds)) {
                ctx.live().Loop2Settings.DampingValue2 = *seconds;
                d.out.damping = d.write(Mem::DampingValue2, *seconds, "the damping");
            } else {
                d.out.damping = Loop2Box::OutOfRange;
            }
        } else {
            d.out.damping = Loop2Box::NotANumber;
        }
    }
    busy.end();
    return d.out;
}
