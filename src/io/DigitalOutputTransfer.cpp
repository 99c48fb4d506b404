/*
 * Carries the settings of one digital output pin from the window's fields to the transmitter and
 * back, and turns a pin of a configuration file into the same display form. A download sends its
 * values through one write method that keeps the first failure and stops at write protection; an
 * upload reads value by value, stores each in the live pin and gives its display form. Temperature
 * limits are converted between °F and °C on the way, by the source and by the unit code held in
 * the live dynamic variables. The upload refreshes that unit first, while the download uses it as
 * it stands.
 */
#include "io/DigitalOutputTransfer.h"

#include <cmath>

#include "common/NumberText.h"
#include "image/DeviceExchange.h"
#include "io/DigitalOutputLayout.h"
#include "io/PinValues.h"
#include "link/clsComm.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/UnwrittenWrites.h"
#include "ui/BusySteps.h"

namespace {

constexpr int kSteps = 10;
// Two list positions share this code; the flushing flags tell timer and manual flushing apart.
constexpr int kFlushingCode = 15;
constexpr std::int16_t kFahrenheit = 33;
constexpr std::int16_t kDynamicVariablesCommand = 3;

// The unit matters for the temperature source alone; a limit on any other source passes
// unconverted even when the unit is °F.
bool LimitsInFahrenheit(ProgramContext& ctx, int source) {
    return source == OutputSource::Temperature && ctx.live().DynamicVariables.SVUnitsCode == kFahrenheit;
}

// Halves round away from zero, so 2.25 gives 2.3 and -2.25 gives -2.3.
float RoundToTenth(double v) {
    return static_cast<float>(std::round(v * 10.0) / 10.0);
}

// One download: its pin, the first failure and whether write protection ended it.
struct Download {
    ProgramContext& ctx;
    int pin;
    FirstFailure failure;
    UnwrittenWrites* unwritten = nullptr;
    const char* what = "";  // the value the step writes

    bool stopped() const { return failure.result == hart::IN_WRITE_PROTECT_MODE; }
    // The other write methods end here, so the stop check, the first failure and the report to
    // `unwritten` are handled in one place. A value skipped after the stop is not reported.
    void write(const MemoryValue& v, const QString& text) {
        if (stopped()) return;
        const HartResult r = failure.note(WriteMemoryValue(ctx, v, text));
        if (unwritten) unwritten->note(what, r);
    }
    void writeByte(const MemoryValue& v, int value) { write(v, IntegerText(value)); }
    // A list with no position chosen has nothing to write.
    void writeListPosition(const MemoryValue& v, int position, const char* name) {
        // Checked here as well as in write, so that no input-error box appears once write
        // protection has ended the download.
        if (stopped()) return;
        if (position >= 0) {
            writeByte(v, position);
        } else {
            ShowInputError(ctx, name);
        }
    }
    void writeSingle(const MemoryValue& v, float value) {
        write(v, SingleText(value, ctx.locale().decimalSeparator));
    }
    // A count typed into a box; one that is no whole number 0 to 65535 is refused with the box.
    void writeCount(const MemoryValue& v, const QString& text, const char* name) {
        if (stopped()) return;
        if (const auto count = ParseCount(text)) {
            write(v, SignedTextOfCount(*count));
        } else {
            ShowInputError(ctx, name);
        }
    }
    // The text is taken by reference because a blank box is turned into "0" in the caller's
    // fields. The source decides whether the number is converted from °F before it is written.
    void writeLimit(int offset, QString& text, int source, const char* name) {
        if (stopped()) return;
        if (const auto value = LimitToWrite(text, LimitsInFahrenheit(ctx, source))) {
            writeSingle(PinValue(pin, offset, HgsFormat::Float), *value);
        } else {
            ShowInputError(ctx, name);
        }
    }
};

// Runs before the function code is written, so the times and flags are sent ahead of code 15.
// Functions other than the two flushing ones write nothing here.
void WriteFlushing(Download& d, const DigitalOutputFields& f) {
    if (f.function == OutputFunction::TimerFlushing) {
        d.writeCount(Mem::FlushTime, f.flushTime, "FlushTime");
        d.writeCount(Mem::FlushInterval, f.flushInterval, "FlushInterval");
        d.writeByte(Mem::FlushFlags, TimerFlushFlags(f.freezeOutput));
    } else if (f.function == OutputFunction::ManualFlushing) {
        d.writeByte(Mem::FlushFlags, ManualFlushFlags(f.flushingOn, f.freezeOutput));
    }
}

// One upload: its pin, the live pin settings and the first failure.
struct Upload {
    ProgramContext& ctx;
    int pin;
    FirstFailure failure;

    // Pins count from 1 and the array from 0; the pin must already have been checked against 1 to
    // kPinCount, or the index leaves the array.
    IOPinSettings& live() { return ctx.image().Values.IOChannelConfig.Pin[std::size_t(pin - 1)]; }
    std::optional<QString> read(const MemoryValue& v) {
        QString text;
        // A failed read is noted and gives no value, and later reads still go out, so one failure
        // costs one field.
        if (failure.note(ReadMemoryValue(ctx, v, text)) != hart::SUCCESS) return std::nullopt;
        return text;
    }
    std::optional<QString> read(int offset, std::int16_t format) {
        return read(PinValue(pin, offset, format));
    }
    std::optional<int> readByte(const MemoryValue& v) {
        const auto text = read(v);
        return text ? std::optional<int>(static_cast<int>(LeadingNumber(*text))) : std::nullopt;
    }
    std::optional<std::uint16_t> readCount(const MemoryValue& v) {
        const auto text = read(v);
        return text ? std::optional<std::uint16_t>(CountOfSignedText(*text)) : std::nullopt;
    }
    // Gives none also for a text that is no number; that case is not noted as a failure.
    std::optional<float> readSingle(int offset) {
        const auto text = read(offset, HgsFormat::Float);
        if (!text) return std::nullopt;
        return TextToSingle(*text);
    }
    QString shown(float v) const { return SingleText(v, ctx.locale().decimalSeparator); }
};

// A limit as the window shows it, kept in the live pin as shown.
std::optional<QString> UploadLimit(Upload& u, int offset, float IOPinSettings::*member) {
    auto value = u.readSingle(offset);
    if (!value) return std::nullopt;
    // Needs the source stored by step 3 and the unit from command 3, so both come before the
    // limits. If the source could not be read, the one already in the live pin decides. 100 read
    // in °C is kept and shown as 212.
    if (LimitsInFahrenheit(u.ctx, u.live().Source)) value = FahrenheitOfCelsius(*value);
    u.live().*member = *value;
    return u.shown(*value);
}

std::optional<QString> UploadCount(Upload& u, int offset, std::int16_t IOPinSettings::*member) {
    const auto count = u.readCount(PinValue(u.pin, offset, HgsFormat::Int16));
    if (!count) return std::nullopt;
    // The live member is a signed 16-bit number, so 40000 is kept as -25536, while the text is
    // made from the unsigned count and shows 40000.
    u.live().*member = static_cast<std::int16_t>(*count);
    return IntegerText(*count);
}

// The flushing values behind code 15: the list position and options they select.
void UploadFlushing(Upload& u, DigitalOutputShown& shown) {
    IOChannelConfig& io = u.ctx.image().Values.IOChannelConfig;
    const auto flags = u.readByte(Mem::FlushFlags);
    // Without the flags the two flushing functions cannot be told apart, so the window keeps the
    // function it shows.
    if (!flags) return;
    io.FlushFlags = static_cast<std::uint8_t>(*flags);
    const int index = FunctionIndexOfCode(kFlushingCode, *flags);
    shown.function = index;
    if (index == OutputFunction::TimerFlushing) {
        // The position is timer flushing only for flags 2 and 6, so anything but 2 here means 6,
        // output not frozen.
        shown.freezeOutput = *flags == TimerFlushFlags(true);
        if (const auto t = u.readCount(Mem::FlushTime)) {
            io.FlushTime = static_cast<std::int16_t>(*t);
            shown.flushTime = IntegerText(*t);
        }
        if (const auto t = u.readCount(Mem::FlushInterval)) {
            io.FlushInterval = static_cast<std::int16_t>(*t);
            shown.flushInterval = IntegerText(*t);
        }
    } else if (index == OutputFunction::ManualFlushing) {
        // Bit 0 is flushing on and bit 2 is output not frozen: flags 5 give on and not frozen,
        // flags 0 give off and frozen.
        shown.flushingOn = (*flags & 1) != 0;
        shown.freezeOutput = (*flags & 4) == 0;
    }
}

}  // namespace

int FunctionCodeOfIndex(int index) {
    if (index >= OutputFunction::HighLimit && index <= OutputFunction::StatusBitLast) return index;
    if (index == OutputFunction::TimerFlushing || index == OutputFunction::ManualFlushing)
        return kFlushingCode;
    return 0;
}

// Reverses FunctionCodeOfIndex, which maps positions 7 and 8 to the same code and so cannot be
// reversed from the code alone.
int FunctionIndexOfCode(int code, int flushFlags) {
    if (code >= OutputFunction::HighLimit && code <= OutputFunction::StatusBitLast) return code;
    // Codes other than 15 are settled before the flags are looked at, so a caller may pass any
    // flags with them.
    if (code != kFlushingCode) return OutputFunction::None;
    switch (flushFlags) {
        // These two are the values TimerFlushFlags gives and the next four those of
        // ManualFlushFlags; a change there must be made here too. Other flags, such as 3, select
        // no function.
        case 2:
        case 6:
            return OutputFunction::TimerFlushing;
        case 0:
        case 1:
        case 4:
        case 5:
            return OutputFunction::ManualFlushing;
        default:
            return OutputFunction::None;
    }
}

int TimerFlushFlags(bool freezeOutput) {
    return freezeOutput ? 2 : 6;
}

int ManualFlushFlags(bool flushingOn, bool freezeOutput) {
    return (flushingOn ? 1 : 0) + (freezeOutput ? 0 : 4);
}

std::optional<float> LimitToWrite(QString& boxText, bool fahrenheit) {
    QString text = boxText;
    // Works on a copy, so "12,5" is read as 12.5 while the box keeps its comma.
    text.replace(u',', u'.');
    text = text.trimmed();
    // The "0" is then treated like a typed number: with °F shown, a blank box writes (0 - 32) /
    // 1.8, rounded to -17.8.
    if (text.isEmpty()) {
        text = "0";
        boxText = text;
    }
    const auto value = TextToSingle(text);
    if (!value || !fahrenheit) return value;
    // 100 °F gives 37.777..., written as 37.8.
    return RoundToTenth((double(*value) - 32.0) / 1.8);
}

// The rounding brings a typed value back after a round trip: 100 °F is written as 37.8, which
// gives 100.04 and shows as 100.
float FahrenheitOfCelsius(float celsius) {
    return RoundToTenth(double(celsius) * 1.8 + 32.0);
}

HartResult DownloadDigitalOutput(ProgramContext& ctx, BusySteps& busy, DigitalOutputFields& f,
                                 UnwrittenWrites* unwritten) {
    busy.begin(kSteps);
    // Done before the pin is checked, so the boxes change even when no pin is selected. Steps 4 to
    // 9 then write these zeros like typed values.
    if (f.function == OutputFunction::TimerFlushing || f.function == OutputFunction::ManualFlushing) {
        for (QString* box : {&f.hiLimit, &f.loLimit, &f.deadBand2, &f.deadBand, &f.offDelay2, &f.offDelay,
                             &f.onDelay2, &f.onDelay, &f.overfeed})
            *box = "0";
    }
    const int pin = ctx.state().SelectedPin;
    if (pin < 1 || pin > kPinCount) {
        busy.end();
        return hart::SUCCESS;
    }
    Download d{ctx, pin, {}, unwritten};
    // Indexed by step number less one, so the order must follow the cases of the switch below.
    static const char* const kStepValues[] = {"the function",   "the switch mode", "the source",
                                              "the high limit", "the low limit",   "the dead band",
                                              "the off delay",  "the on delay",    "the overfeed timer"};
    // The low-limit function keeps its dead band and delays in the boxes of its own diagram.
    const bool low = f.function == OutputFunction::LowLimit;
    // References into the fields, chosen once, so steps 6 to 8 need not know which diagram is in
    // use.
    const QString& deadBand = low ? f.deadBand2 : f.deadBand;
    const QString& offDelay = low ? f.offDelay2 : f.offDelay;
    const QString& onDelay = low ? f.onDelay2 : f.onDelay;
    const auto byte = [pin](int offset) { return PinValue(pin, offset, HgsFormat::Byte); };
    const auto count = [pin](int offset) { return PinValue(pin, offset, HgsFormat::Int16); };
    // The stop is tested before each step, so after write protection the busy display does not
    // advance to steps that send nothing.
    for (int k = 1; k <= 9 && !d.stopped(); ++k) {
        busy.stepWrite(k);
        d.what = kStepValues[k - 1];
        switch (k) {
            case 1:
                // Step 1 sends two kinds of values, so the label changes between them and
                // `unwritten` names the right one.
                d.what = "the flushing settings";
                WriteFlushing(d, f);
                d.what = kStepValues[0];
                // With no function chosen (-1) this still writes, as code 0, unlike the lists of
                // steps 2 and 3, which show the input-error box.
                d.writeByte(byte(PinOffset::Function), FunctionCodeOfIndex(f.function));
                break;
            case 2:
                d.writeListPosition(byte(PinOffset::Switch), f.switchMode, "Switch");
                break;
            case 3:
                d.writeListPosition(byte(PinOffset::Source), f.source, "Source");
                break;
            case 4:
                d.writeLimit(PinOffset::HiLimit, f.hiLimit, f.source, "HiLimit");
                break;
            case 5:
                d.writeLimit(PinOffset::LoLimit, f.loLimit, f.source, "LoLimit");
                break;
            case 6:
                // The dead band is sent in the unit it was typed in; the upload likewise shows it
                // without conversion.
                if (const auto v = TextToSingle(deadBand)) {
                    d.writeSingle(PinValue(pin, PinOffset::DeadBand, HgsFormat::Float), *v);
                } else {
                    ShowInputError(ctx, "DeadBand");
                }
                break;
            case 7:
                d.writeCount(count(PinOffset::OffDelay), offDelay, "OffDelay");
                break;
            case 8:
                d.writeCount(count(PinOffset::OnDelay), onDelay, "OnDelay");
                break;
            case 9:
                d.writeCount(count(PinOffset::OverFeedTimer), f.overfeed, "OverFeedTimer");
                break;
        }
    }
    busy.end();
    return d.failure.result;
}

DigitalOutputShown UploadDigitalOutput(ProgramContext& ctx, BusySteps& busy, HartResult& result) {
    busy.begin(kSteps);
    DigitalOutputShown shown;
    FirstFailure failure;
    // Has to come first, because the limits are converted by the unit this command refreshes. Its
    // failure is noted but does not end the upload.
    failure.note(ctx.comm().haCommand(kDynamicVariablesCommand));
    const int pin = ctx.state().SelectedPin;
    if (pin < 1 || pin > kPinCount) {
        result = failure.result;
        return shown;
    }
    // Takes a copy of the failure noted so far, so a failed command 3 stays the first one; from
    // here on the result is kept in `u`.
    Upload u{ctx, pin, failure};
    IOPinSettings& live = u.live();
    busy.step(1);
    const auto code = u.readByte(PinValue(pin, PinOffset::Function, HgsFormat::Byte));
    if (code) live.Function = static_cast<std::int16_t>(*code);
    busy.step(2);
    if (const auto v = u.readByte(PinValue(pin, PinOffset::Switch, HgsFormat::Byte))) {
        live.Switch = static_cast<std::int16_t>(*v);
        // The live pin keeps the number as read, while a switch mode above 1 shows as the first
        // entry.
        shown.switchMode = *v <= 1 ? *v : 0;
    }
    busy.step(3);
    if (const auto v = u.readByte(PinValue(pin, PinOffset::Source, HgsFormat::Byte))) {
        live.Source = static_cast<std::int16_t>(*v);
        // Numbers above 3 all show as the fifth entry; the live pin still holds the real one.
        shown.source = *v <= OutputSource::PercentOfRange ? *v : OutputSource::Fifth;
    }
    busy.step(4);
    shown.hiLimit = UploadLimit(u, PinOffset::HiLimit, &IOPinSettings::HiLimit);
    busy.step(5);
    shown.loLimit = UploadLimit(u, PinOffset::LoLimit, &IOPinSettings::LoLimit);
    busy.step(6);
    if (const auto v = u.readSingle(PinOffset::DeadBand)) {
        live.DeadBand = *v;
        shown.deadBand = u.shown(*v);
    }
    busy.step(7);
    shown.offDelay = UploadCount(u, PinOffset::OffDelay, &IOPinSettings::OffDelay);
    busy.step(8);
    shown.onDelay = UploadCount(u, PinOffset::OnDelay, &IOPinSettings::OnDelay);
    busy.step(9);
    shown.overfeed = UploadCount(u, PinOffset::OverFeedTimer, &IOPinSettings::OverFeedTimer);
    // The function comes last because code 15 needs further reads. When the code could not be
    // read, no function is given.
    if (code) {
        if (*code == kFlushingCode) {
            UploadFlushing(u, shown);
        } else {
            shown.function = FunctionIndexOfCode(*code, 0);
        }
    }
    result = u.failure.result;
    return shown;
}

DigitalOutputShown FileDigitalOutput(const IOPinSettings& pin, QChar decimalSeparator) {
    DigitalOutputShown shown;
    if (pin.Function >= OutputFunction::None && pin.Function <= OutputFunction::StatusBitLast) {
        shown.function = pin.Function;
    } else {
        // The flushing flags are not part of the pin settings, so code 15 cannot be resolved
        // further here.
        shown.function = pin.Function == kFlushingCode ? OutputFunction::TimerFlushing : OutputFunction::None;
    }
    shown.switchMode = pin.Switch == 0 || pin.Switch == 1 ? pin.Switch : 0;
    // A source above 3 falls to the first entry here, whereas the upload shows it as the fifth.
    shown.source =
        pin.Source >= OutputSource::PV && pin.Source <= OutputSource::PercentOfRange ? pin.Source : 0;
    shown.hiLimit = SingleText(pin.HiLimit, decimalSeparator);
    shown.loLimit = SingleText(pin.LoLimit, decimalSeparator);
    shown.deadBand = SingleText(pin.DeadBand, decimalSeparator);
    shown.onDelay = IntegerText(pin.OnDelay);
    shown.offDelay = IntegerText(pin.OffDelay);
    shown.overfeed = IntegerText(pin.OverFeedTimer);
    return shown;
}
