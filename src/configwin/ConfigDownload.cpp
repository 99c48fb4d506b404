/*
 * Brings a configuration file into the transmitter in stages: CheckDownloadValues refuses values
 * that do not fit a byte, GetValuesForDownload copies the file into the live data and the image,
 * and WriteDownload sends from there. The commands are given by number alone and find their values
 * in that shared data, so the copy must come before the writes. A failed write does not stop the
 * sequence; it is noted in the DownloadReport, which DownloadReportText turns into the closing
 * message. Progress goes to the DownloadView, with one running step number passed through the
 * whole sequence.
 */
#include "configwin/ConfigDownload.h"

#include <algorithm>
#include <span>
#include <vector>

#include "common/ByteOrder.h"
#include "configwin/BasicConfigForms.h"
#include "configwin/WriteTries.h"
#include "link/DeviceMemoryValues.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/WindowRoutines.h"

namespace {

constexpr std::int16_t kMissing = -9999;
constexpr int kMaxPoints = 16;  // point pairs a recipe record holds for its curve

bool FitsByte(int value) {
    return value >= 0 && value <= 255;
}

// A pin whose keys the file lacks: the reader leaves -9999 in its members.
bool PinMissing(const IOPinSettings& p) {
    // One missing key is enough to count the pin as missing, so a pin is taken over and written
    // whole or not at all.
    for (const std::int16_t v : {p.Type, p.Function, p.Switch, p.Source, p.InFunction, p.InSwitch, p.OnDelay,
                                 p.OffDelay, p.OverFeedTimer})
        if (v == kMissing) return true;
    // The comparison with == is reliable here because a float holds -9999 exactly.
    return p.HiLimit == kMissing || p.LoLimit == kMissing || p.DeadBand == kMissing;
}

void Step(DownloadView& view, int& stepCount) {
    // Counts first and shows then, so a counter that starts at 0 shows 1 as its first step.
    view.step(++stepCount);
}

// The memory writes of the download: area 3, each a raw block, so that floats and 16-bit values
// reach the transmitter exactly as the live data hold them. Results are counted, not shown.
class MemoryWriter {
public:
    // Keeps references, so the context and the report must outlive the writer.
    MemoryWriter(ProgramContext& ctx, DownloadReport& report) : ctx_(ctx), report_(report) {}

    // size is the width of one element, not of the block: three floats go out with size 4 and 12
    // bytes of data. A failure is not returned but noted under the start address.
    void bytes(std::int32_t address, std::int16_t size, std::span<const std::uint8_t> data) {
        const HartResult r = WriteConfigBlock(ctx_, address, size, data);
        report_.note(QString("memory 3:%1").arg(address), r);
    }
    void byte(std::int32_t address, int value) {
        // Keeps the low eight bits, so the caller must bring a value from 0 to 255; the span below
        // points at this local and is valid for the call only.
        const std::uint8_t b = std::uint8_t(value);
        bytes(address, 1, std::span(&b, 1));
    }
    void int16(std::int32_t address, std::int16_t value) {
        std::array<std::uint8_t, 2> b{};
        // The cast keeps the bit pattern, so -1 goes out as the bytes FF FF.
        bytes::PutLE(b, 2, std::uint16_t(value));
        bytes(address, 2, b);
    }
    void f32(std::int32_t address, float value) { floats(address, {value}); }
    void floats(std::int32_t address, std::initializer_list<float> values) {
        std::vector<std::uint8_t> b(values.size() * 4);
        std::size_t i = 0;
        // i moves on inside the subspan call, so the values lie one behind the other in list
        // order, four bytes apart.
        for (const float v : values) bytes::PutFloatLE(std::span(b).subspan(4 * i++, 4), v);
        bytes(address, 4, b);
    }
    void int16s(std::int32_t address, std::initializer_list<std::int16_t> values) {
        std::vector<std::uint8_t> b(values.size() * 2);
        std::size_t i = 0;
        for (const std::int16_t v : values)
            bytes::PutLE(std::span(b).subspan(2 * i++, 2), 2, std::uint16_t(v));
        bytes(address, 2, b);
    }
    // Packs 16-bit members into consecutive single bytes. 300 would go out as 44, which is why
    // CheckDownloadValues looks at the pin members sent this way.
    void lowBytes(std::int32_t address, std::initializer_list<std::int16_t> values) {
        std::vector<std::uint8_t> b;
        for (const std::int16_t v : values) b.push_back(std::uint8_t(v & 0xFF));
        bytes(address, 1, b);
    }

private:
    ProgramContext& ctx_;
    DownloadReport& report_;
};

// Runs one command through TryWrite with the given number of tries and returns its result. The
// text callback does nothing, because the callers here report the result themselves.
HartResult Command(ProgramContext& ctx, std::int16_t command, int tries = 1, bool pause = false) {
    WriteTries how;
    how.tries = tries;
    how.pauseAfterFailure = pause;
    return TryWrite(
        ctx, how, [&] { return ctx.comm().haCommand(command); }, [](const QString&) {});
}

// A command whose result the download shows nowhere: it counts into the report.
void CountedCommand(ProgramContext& ctx, std::int16_t command, DownloadReport& report, int tries = 1,
                    bool pause = false) {
    report.note(QString("HART command %1").arg(command), Command(ctx, command, tries, pause));
}

// A write whose result the download shows: "OK" with its list white, or `failure`. It counts
// only into what a lost link left unwritten.
void ShownWrite(ProgramContext& ctx, DownloadView& view, DownloadReport& report, const char* title,
                std::int16_t command, int tries, DownloadView::List list, const char* failure) {
    // The title goes out before the command, so that it stands while the tries run; "OK" or the
    // failure text follows it.
    view.response(title);
    const HartResult r = Command(ctx, command, tries);
    // In burst mode the transmitter's burst frames may garble the answer to 109.
    const bool written = r == hart::SUCCESS || (command == 109 && r == hart::TOO_MANY_CHARS);
    // An answer accepted for 109 is noted as a success, or it would be listed as not written after
    // a lost link. report.failures stays as it is, because the view shows a failure on the spot.
    report.unwritten.note(QString("HART command %1").arg(command), written ? hart::SUCCESS : r);
    if (written) {
        view.written(list);
        view.response("OK");
    } else {
        view.response(failure);
    }
}

// Pin n's phases: type, function, switch and source with the input bytes; the limits; the
// delays and the overfeed timer.
void WritePinPhase(MemoryWriter& w, const IOPinSettings& p, int pin, int phase) {
    using namespace PinOffset;
    // The phases count from 0 within a pin, and a value other than 0 or 1 writes the delays.
    // PinAddress takes the pin number from 1.
    switch (phase) {
        case 0:
            // One block from the address of Type on, so the order in the list is the order of the
            // bytes in the transmitter's memory.
            w.lowBytes(PinAddress(pin, Type), {p.Type, p.Function, p.Switch, p.Source});
            w.lowBytes(PinAddress(pin, InFunction), {p.InFunction, p.InSwitch});
            break;
        case 1:
            w.floats(PinAddress(pin, HiLimit), {p.HiLimit, p.LoLimit, p.DeadBand});
            break;
        default:
            w.int16s(PinAddress(pin, OnDelay), {p.OnDelay, p.OffDelay, p.OverFeedTimer});
            break;
    }
}

}  // namespace

void DownloadReport::note(const QString& what, HartResult r) {
    // Passed on for a success too, unlike the count below, which takes failures only.
    unwritten.note(what, r);
    if (r == hart::SUCCESS) return;
    // The count goes on with each failure, but what and result stay those of the first one, which
    // the closing message names.
    if (failures++ == 0) {
        first = what;
        firstResult = r;
    }
}

QString IOVariantText(int variant) {
    switch (variant) {
        case 0:
            return " NK transmitter without display and I/O";
        case 1:
            return " NK transmitter with integrated display and I/O";
        case 2:
            return " NK transmitter with remote display and I/O";
        default:
            return {};
    }
}

// f is the I/O variant of the file and l that of the connected transmitter. A pair that no case
// below covers, such as f 3 with l 0, gives an empty text.
QString TypeCheckText(int f, int l) {
    const QString files = IOVariantText(f) + ". You have connection to the " + IOVariantText(l) + ". ";
    const QString note = "Note! Read configuration file is for a " + files;
    const QString now = "Download now: click 'Ok' or cancel download: click 'Cancel'";
    const QString matches =
        "Read configuration file matches with the connected device (type: " + IOVariantText(f) +
        "). Download configuration to device now: click 'Ok' or cancel download: click 'Cancel'";
    // The cases overlap and the last match wins, so their order matters. With f 1 and l 2 the
    // first case sets the text because l is 2, and the later case for exactly this pair replaces
    // it. With f 2 and l 2 both broad cases match before the last one puts in the matching text.
    QString text;
    if ((f == 0 && l == 1) || l == 2)
        text = note +
               "If you want to use I/O properties with connected device, give I/O configuration values "
               "after downloading. " +
               now;
    if ((l == 0 && f == 1) || f == 2)
        text = note + "You can not apply/download external I/O properties for this device.";
    if (f == 1 && l == 2) text = note + "Check I/O configuration after downloading. " + now;
    if (f == 2 && l == 1)
        text = "Note! Readed configuration file is for a " + files +
               "Check I/O configuration after downloading. " + now;
    if (f == 0 && l == 0) text = matches;
    if (f == 1 && l == 1)
        text = "Read configuration file matches with  the connected device (type: " + IOVariantText(f) +
               "). Download configuration to device now: click 'Ok' or cancel download: click 'Cancel'";
    if (f == 2 && l == 2) text = matches;
    return text;
}

std::optional<DownloadRefusal> CheckDownloadValues(const CfgFileValues& f) {
    // The values are held as int, so that -1 or 300 is tested and reported as it stands in the
    // file. GetValuesForDownload later narrows FlushFlags to a byte and would turn 256 into 0.
    std::vector<std::pair<QString, int>> values{
        {"SVUnitsCode", f.SVUnitsCode}, {"AlarmSelectCode", f.AlarmSelectCode},
        {"Polling_Add", f.Polling_Add}, {"Signal2", f.Signal2},
        {"NkFlushFlags", f.FlushFlags}, {"RecipeControlMode", f.RecipeControlMode},
    };
    for (int n = 1; n <= kPinCount; ++n) {
        const IOPinSettings& p = f.Pin[std::size_t(n - 1)];
        // A missing pin is not written, so its -9999 must not refuse the whole file.
        if (PinMissing(p)) continue;
        const QString k = QString("NkIO%1").arg(n);
        // The members sent as single bytes are tested; the delays go out as 16-bit values and the
        // limits as floats, so they need no byte range.
        values.insert(values.end(), {{k + "Type", p.Type},
                                     {k + "Function", p.Function},
                                     {k + "Switch", p.Switch},
                                     {k + "Source", p.Source},
                                     {k + "InFunction", p.InFunction},
                                     {k + "InSwitch", p.InSwitch}});
    }
    for (int r = 1; r <= kPvRecipes; ++r) {
        // Recipes are indexed by their number from 1, while pin n stands at index n - 1.
        const UserFunctionRecipe& recipe = f.Recipe[std::size_t(r)];
        // The refusal names the value with its recipe number, for example "CalibCurvePoints_2".
        const auto key = [r](const char* name) { return QString("%1_%2").arg(name).arg(r); };
        values.insert(values.end(), {{key("ReadPvUnitsCode"), recipe.ReadPvUnitsCode},
                                     {key("TransferFunctionCode"), recipe.TransferFunctionCode},
                                     {key("CalibCurvePoints"), recipe.CalibCurvePoints},
                                     {key("RecipePActive"), recipe.RecipePActive}});
    }
    // The first value out of range in list order ends the test, so one refusal names one value
    // even when several are wrong.
    for (const auto& [key, value] : values)
        if (!FitsByte(value)) return DownloadRefusal{key, value};
    return std::nullopt;
}

// Copies within the program and sends nothing. The file's values stay unchanged in the image,
// where WriteSequence looks again for missing pins.
void GetValuesForDownload(ProgramContext& ctx) {
    const CfgFileValues& f = ctx.image().CfgFileValues;
    LiveDeviceData& live = ctx.live();
    ReadOutValues& values = ctx.image().Values;
    PrimaryOutputInfo& out = live.PrimaryOutputInfo;
    out.LowerRangeValue = f.LowerRangeValue;
    out.UpperRangeValue = f.UpperRangeValue;
    out.TransferFunctionCode = f.TransferFunctionCode;
    out.RangeUnitsCode = f.RangeUnitsCode;
    out.DampingValue = f.DampingValue;
    out.AlarmSelectCode = f.AlarmSelectCode;
    values.MeasCycles = f.MeasCycles;
    live.DynamicVariables.SVUnitsCode = f.SVUnitsCode;
    HartTextInfo& text = live.HartTextInfo;
    // The live data hold these texts in ANSI; their upper case and default values are put in
    // later, just before commands 18 and 17.
    text.Tag = platform::UnicodeToAnsi(f.Tag);
    text.Message = platform::UnicodeToAnsi(f.Message);
    text.Descriptor = platform::UnicodeToAnsi(f.Descriptor);
    text.Hadate = f.Hadate;
    live.Loop2Settings.LowerRangeValue2 = f.LowerRangeValue2;
    live.Loop2Settings.UpperRangeValue2 = f.UpperRangeValue2;
    values.Mode2 = f.Mode2;
    values.Units2Text = f.Units2;
    ctx.memoryValues().Signal2 = f.Signal2;
    live.Loop2Settings.DampingValue2 = f.DampingValue2;
    IOChannelConfig& io = values.IOChannelConfig;
    // A pin the file lacks keeps the settings the image already had, so no -9999 gets into them.
    for (std::size_t i = 0; i < std::size_t(kPinCount); ++i)
        if (!PinMissing(f.Pin[i])) io.Pin[i] = f.Pin[i];
    ctx.state().IOVariant = f.NK_IO_Type;
    io.FlushFlags = std::uint8_t(f.FlushFlags);
    io.FlushTime = f.FlushTime;
    io.FlushInterval = f.FlushInterval;
    values.LedCurrent = f.LedCurrent;
    values.WriteProtectValue = f.WriteProtectValue;
    live.HartIdentity.BurstModeOn = f.BurstModeOn;
    live.HartIdentity.Polling_Add = f.Polling_Add;
    UserFunctionRecipes& recipes = ctx.image().UserFunctionRecipes;
    recipes.RecipeControlMode = f.RecipeControlMode;
    recipes.ActiveRecipeIndex = f.ActiveRecipeIndex;
    // Starts at 1 and leaves the recipe at index 0 as it was.
    for (std::size_t r = 1; r <= std::size_t(kPvRecipes); ++r) recipes.Recipe[r] = f.Recipe[r];
}

namespace {

// Sends the values in a fixed order: commands first, then the pins, the flushing, the second loop
// and the recipes. It goes on after a failure and returns what was noted.
DownloadReport WriteSequence(ProgramContext& ctx, DownloadView& view) {
    DownloadReport report;
    LiveDeviceData& live = ctx.live();
    int steps = 0;
    Step(view, steps);
    CountedCommand(ctx, 133, report);

    view.response("Downloading damping value to the transmitter ...");
    Step(view, steps);
    // A damping of 0 or above 30 seconds is skipped without an entry in the report; its step has
    // been counted already.
    if (DampingSendable(live.PrimaryOutputInfo.DampingValue, kDampingLimitAll))
        CountedCommand(ctx, 34, report, 3);

    view.response("Downloading tag, description and date to the transmitter ...");
    Step(view, steps);
    HartTextInfo& text = live.HartTextInfo;
    // The texts are brought into their sending form in the live data itself, because command 18 is
    // given no values. Afterwards the live data hold what was sent, for example "SMART" for an
    // empty tag.
    text.Tag = TagForWrite(platform::AnsiToUnicode(text.Tag.view()));
    text.Descriptor = DescriptorForWrite(platform::AnsiToUnicode(text.Descriptor.view()));
    CountedCommand(ctx, 18, report, 3, true);

    view.response("Downloading message to the transmitter ...");
    Step(view, steps);
    text.Message = MessageForWrite(platform::AnsiToUnicode(text.Message.view()));
    CountedCommand(ctx, 17, report, 3);
    Step(view, steps);

    using List = DownloadView::List;
    ShownWrite(ctx, view, report, "Download burstmode...", 108, 3, List::BurstOption, "Error n:o 108 ");
    Step(view, steps);
    ShownWrite(ctx, view, report, "Download burst control...", 109, 1, List::Burst, "Error n:o 109 ");
    Step(view, steps);
    ShownWrite(ctx, view, report, "Download PollAdress...", 6, 1, List::PollAddress,
               "Error on writing Polling address");
    Step(view, steps);
    ShownWrite(ctx, view, report, "Download WriteProtect...", 149, 1, List::WriteProtect,
               "Error on writing Write Protect code...");
    view.readWriteProtect();
    Step(view, steps);
    view.readLedCurrent();

    MemoryWriter w(ctx, report);
    const ReadOutValues& values = ctx.image().Values;
    const IOChannelConfig& io = values.IOChannelConfig;
    for (int phase = 1; phase <= 9; ++phase) {
        // Three phases to a pin: phases 1 to 3 belong to pin 1, and phase 5 gives pin 2 with part
        // 1, its limits.
        const int pin = (phase - 1) / 3 + 1;
        view.response(QString("Download I/O settings, phase %1 ...").arg(phase));
        Step(view, steps);
        // The file's pin is tested, not the one in io, which for a missing pin holds older
        // settings and no -9999. Title and step come before the test, so a skipped pin does not
        // change the numbering.
        if (!PinMissing(ctx.image().CfgFileValues.Pin[std::size_t(pin - 1)]))
            WritePinPhase(w, io.Pin[std::size_t(pin - 1)], pin, (phase - 1) % 3);
    }
    // The flush values are written only when HasFlushing accepts the firmware date in the memory
    // values, which must therefore be there before the download.
    if (HasFlushing(ctx.memoryValues().FirmwareDate)) {
        w.byte(Mem::FlushFlags.address, io.FlushFlags);
        w.int16(Mem::FlushTime.address, io.FlushTime);
        w.int16(Mem::FlushInterval.address, io.FlushInterval);
    }
    view.response("Download I/O settings, phase 10 ...");
    Step(view, steps);
    w.byte(Mem::Signal2.address, ctx.memoryValues().Signal2);
    const Loop2Settings& loop2 = live.Loop2Settings;
    w.f32(Mem::DampingValue2.address, loop2.DampingValue2);
    w.f32(Mem::UpperRangeValue2.address, loop2.UpperRangeValue2);
    w.f32(Mem::LowerRangeValue2.address, loop2.LowerRangeValue2);
    // steps goes in by reference, so the recipes carry on the numbering.
    WriteUserPValues(ctx, view, steps, report);
    return report;
}

}  // namespace

DownloadReport WriteDownload(ProgramContext& ctx, DownloadView& view) {
    // Must exist before the first write and until stopped() is asked, since it tells whether the
    // link was lost in between.
    const LinkSequence sequence(ctx);
    DownloadReport report = WriteSequence(ctx, view);
    report.linkLost = sequence.stopped();
    return report;
}

// Writes the recipes one after the other from the image and then the control mode. A recipe takes
// two steps and one more for each curve point, so the total depends on the file.
void WriteUserPValues(ProgramContext& ctx, DownloadView& view, int& stepCount, DownloadReport& report) {
    MemoryWriter w(ctx, report);
    LiveDeviceData& live = ctx.live();
    UserFunctionRecipes& recipes = ctx.image().UserFunctionRecipes;
    using namespace RecipeOffset;
    for (int r = 1; r <= kPvRecipes; ++r) {
        const UserFunctionRecipe& recipe = recipes.Recipe[std::size_t(r)];
        view.response(QString("Download User calibration, Recipe No. %1  Recipe name: %2")
                          .arg(r)
                          .arg(recipe.RecipeName));
        // The blanks fill up a short name, so that nothing of a longer older name stays behind it.
        // The cut comes after the conversion and so counts the bytes that are sent.
        const std::string name =
            platform::UnicodeToAnsi(recipe.RecipeName + QString(9, ' ')).substr(0, kRecipeNameSize);
        w.bytes(RecipeAddress(r, RecipeName), 1,
                std::span(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
        // The unit code passes through the live data, which after the loop hold the code of the
        // last recipe.
        live.PrimaryOutputInfo.RangeUnitsCode = recipe.ReadPvUnitsCode;
        w.byte(RecipeAddress(r, ReadPvUnitsCode), live.PrimaryOutputInfo.RangeUnitsCode);
        w.byte(RecipeAddress(r, TransferFunctionCode), recipe.TransferFunctionCode);
        Step(view, stepCount);
        // One write for each float, so a failure is noted with the address of the value it
        // concerns.
        w.floats(RecipeAddress(r, UpperRangeValue), {recipe.UpperRangeValue});
        w.floats(RecipeAddress(r, LowerRangeValue), {recipe.LowerRangeValue});
        w.floats(RecipeAddress(r, OffsetValue), {recipe.OffsetValue});
        w.floats(RecipeAddress(r, GainValue), {recipe.GainValue});
        Step(view, stepCount);
        // The record holds 16 point pairs: a larger count writes those and says 16.
        const std::int16_t points = std::min<std::int16_t>(recipe.CalibCurvePoints, kMaxPoints);
        live.UserCalibration.CalibCurvePoints = points;
        w.byte(RecipeAddress(r, CalibCurvePoints), points);
        w.byte(RecipeAddress(r, RecipePActive), recipe.RecipePActive);
        // Shows the present number again without counting on.
        view.step(stepCount);
        for (int j = 0; j < points; ++j) {
            // The point index in the live data counts from 1, while j and the curve addresses
            // count from 0. With a count of 0 the loop writes no points and the recipe ends with
            // its flags.
            live.UserCalibration.UserPointIndex[1] = std::int16_t(j + 1);
            live.UserCalibration.UserPointX = recipe.CalibCurve[std::size_t(j)].X;
            live.UserCalibration.UserPointY = recipe.CalibCurve[std::size_t(j)].Y;
            w.f32(RecipeAddress(r, CurveX(j)), live.UserCalibration.UserPointX);
            w.f32(RecipeAddress(r, CurveY(j)), live.UserCalibration.UserPointY);
            Step(view, stepCount);
        }
    }
    // The control mode comes after the last recipe, so the recipes have been sent before it
    // changes.
    w.byte(Mem::RecipeControlMode.address, recipes.RecipeControlMode);
}

QString DownloadReportText(const DownloadReport& report) {
    // Asked first, because after a lost link the list of what was not written tells more than the
    // count; that list also holds the writes the view has shown.
    if (report.linkLost)
        return LostLinkText() +
               " The download stopped before its end. Not written: " + report.unwritten.text() + ".";
    if (report.failures == 0) return "Values downloaded to the connected transmitter...";
    return QString(
               "Download incomplete: %1 write(s) failed, the first: %2 (result %3). Check the transmitter "
               "and download again.")
        .arg(report.failures)
        .arg(report.first)
        .arg(report.firstResult);
}
