/*
 * Writes recipes to the transmitter in two ways: straight into a recipe's record in configuration
 * memory, at a base address plus a field offset, or through HART commands that take their values
 * from the live data. Because the commands have no arguments, the live fields must be set before
 * the command that sends them. The downloads carry on after a failed write and collect the
 * results, so one refused field does not keep the others from being tried. Progress and written
 * values go to the view as the writes succeed, and what failed is returned as text for the caller
 * to show.
 */
#include "recipe/RecipeDownload.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <tuple>
#include <utility>

#include "common/ByteOrder.h"
#include "configwin/BasicConfigLink.h"
#include "configwin/WriteTries.h"
#include "image/DeviceExchange.h"
#include "link/DeviceMemoryValues.h"
#include "link/LostLink.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"
#include "program/UnwrittenWrites.h"
#include "recipe/RecipeUpload.h"
#include "ui/WindowRoutines.h"

namespace {

// The first bound is exclusive and the second inclusive where they are compared with the firmware
// date.
constexpr std::int32_t kRangeWrittenAfter = 20121114;
constexpr std::int32_t kWideMaskFrom = 20160616;
constexpr std::int16_t kConsistency = 28;
constexpr int kCustomUnit = 247;
constexpr int kGainZeroText = 1133, kGainZeroTitle = 1134;
constexpr int kTableRows = 16;
const char* const kProtectedText = "No access to transmitter. Write protect is set = ON";

// The first failed write of a download, for the note that ends it, and every write, for what a
// lost link left unwritten.
struct FirstFailure {
    QString what;
    UnwrittenWrites all;
    // Successes are passed on too: a write that went in after unanswered ones proves that the link
    // was not lost from there on. For the short text the first failure is kept and later ones do
    // not replace it.
    void note(const QString& field, HartResult r) {
        all.note(field, r);
        if (r != hart::SUCCESS && what.isEmpty()) what = QString("%1 (result %2)").arg(field).arg(r);
    }
    QString text() const {
        return what.isEmpty() ? QString() : "Download incomplete: writing " + what + " failed.";
    }
};

// The text of the box that tells why command 35 refused the range.
QString RangeRefusal(HartResult r) {
    switch (r) {
        case hart::IN_WRITE_PROTECT_MODE:
            return kProtectedText;
        case hart::SPAN_TOO_SMALL:
            return "Span Too Low";
        case hart::BOTH_RANGE_VALUES_OUT_OF_LIMITS:
        case hart::LOWER_RANGE_VALUE_TOO_HIGH:
        case hart::UPPER_RANGE_VALUE_TOO_HIGH:
            return "Range values out of limits";
        case hart::LOWER_RANGE_VALUE_TOO_LOW:
            return "Range Lower Value Too Low";
        default:
            // An empty text means that the result has no wording of its own here.
            return QString();
    }
}

// The length of the wait is handed over in the program state, so a call replaces whatever
// DelaySecs held.
void Pause(ProgramContext& ctx, int seconds) {
    ctx.state().DelaySecs = seconds;
    WaitSeconds(ctx);
}

}  // namespace

HartResult WriteRecordByte(ProgramContext& ctx, std::int32_t address, int value) {
    const std::uint8_t b = std::uint8_t(value);
    // The third argument follows the size of the value written: 1 for bytes and names, 2 for the
    // units mask, 4 for a float.
    return WriteConfigBlock(ctx, address, 1, std::span(&b, 1));
}

HartResult WriteRecordFloat(ProgramContext& ctx, std::int32_t address, float value) {
    std::array<std::uint8_t, 4> b{};
    bytes::PutFloatLE(b, value);
    return WriteConfigBlock(ctx, address, 4, b);
}

// Nine spaces are appended before the conversion, so even an empty text yields enough characters
// for the loop. "AB" becomes AB and six spaces, and a text longer than eight is cut.
std::array<std::uint8_t, 8> RecipeNameBytes(const QString& text) {
    // One byte per character, so the cut counts characters.
    const std::string ansi = platform::UnicodeToAnsi(text + QString(9, u' '));
    std::array<std::uint8_t, 8> name{};
    for (std::size_t i = 0; i < name.size(); ++i) name[i] = static_cast<std::uint8_t>(ansi[i]);
    return name;
}

HartResult WriteRecordName(ProgramContext& ctx, std::int32_t address, const QString& text) {
    const std::array<std::uint8_t, 8> name = RecipeNameBytes(text);
    return WriteConfigBlock(ctx, address, 1, name);
}

// The comparison is exact, so "ntu" is not "NTU" and gives -1, the code that WriteRecipeUnitCode
// takes as nothing to write.
std::int16_t HartRoadUnitCode(const QString& text) {
    static const std::pair<const char*, std::int16_t> codes[]{
        {"FTU", 240},  {"NTU", 241}, {"FNU", 242}, {"mg/l", 243}, {"g/dm3", 244},
        {"Brix", 245}, {"%", 57},    {"ppm", 139}, {"FU", 246},   {"%CS", 148}};
    for (const auto& [unit, code] : codes)
        if (text == QLatin1String(unit)) return code;
    return -1;
}

// The mask decides how many codes from the front of one common list are on offer. Position 7 is
// 148 under mask 735, but -1 under 223, which stops after seven. A negative position stands for a
// typed unit and gives 247 where the mask allows it, otherwise -1. An unknown mask gives no value
// at all, which callers can tell from -1.
std::optional<int> MaskUnitCode(std::int16_t mask, int position) {
    static const std::array<int, 11> codes{240, 241, 242, 243, 244, 57, 139, 148, 49, 247, 97};
    int offered = 0, typed = -1;
    switch (mask) {
        case 223:
            offered = 7;
            break;
        case 735:
            offered = 8;
            break;
        case 3807:
            offered = 10;
            typed = 247;
            break;
        case 7903:
            offered = 11;
            typed = 247;
            break;
        default:
            return std::nullopt;
    }
    if (position < 0) return typed;
    return position < offered ? codes[std::size_t(position)] : -1;
}

// Brings a mask above 735 down to 735 when the firmware is older than the wide masks, so 3807
// becomes 735 there. The value in memory changes before the write and whatever its result; true
// means that the mask was changed, so that unit choices made from the old one no longer hold.
bool RepairUnitsMask(ProgramContext& ctx) {
    DeviceMemoryValues& m = ctx.memoryValues();
    if (m.FirmwareDate >= kWideMaskFrom || m.NkUnitsMask <= 735) return false;
    m.NkUnitsMask = 735;
    std::array<std::uint8_t, 2> b{};
    bytes::PutLE(b, 2, std::uint16_t(735));
    WriteConfigBlock(ctx, Mem::NkUnitsMask.address, 2, b);
    return true;
}

RecipeUnitWrite WriteRecipeUnitCode(ProgramContext& ctx, std::int32_t base, std::int16_t unitCode,
                                    const QString& customText, int loop) {
    const std::int16_t mask = ctx.memoryValues().NkUnitsMask;
    const std::int32_t address = base + RecipeOffset::ReadPvUnitsCode;
    RecipeUnitWrite w;
    // From here on, a return with sent still false means that nothing was tried, which is not a
    // failure.
    if (unitCode == -1) return w;
    if (mask == 223 || mask == 735) {
        // These two codes lie beyond what the narrow masks offer in MaskUnitCode, so they are left
        // unsent.
        if (unitCode == kCustomUnit || unitCode == 49) return w;
        w.sent = true;
        w.result = WriteRecordByte(ctx, address, unitCode);
    } else if (mask == 3807 || mask == 7903) {
        w.sent = true;
        w.result = WriteRecordByte(ctx, address, unitCode);
        // The custom text follows only a code that was accepted; otherwise the text would change
        // while the record still names another unit. Loop 1 sends it from the live data with
        // command 177, any other loop through the second units text.
        if (w.result == hart::SUCCESS && unitCode == kCustomUnit) {
            if (loop == 1) {
                ctx.live().UserUnit_text = platform::UnicodeToAnsi(customText);
                ctx.comm().haCommand(177);
            } else {
                ctx.memoryValues().UnitsTxt2 = customText;
                WriteUnitsTxt2(ctx, customText);
            }
            w.customWritten = true;
        }
    } else {
        return w;
    }
    if (w.result == hart::IN_WRITE_PROTECT_MODE) {
        ctx.dialogs().message({"Note", "No access to transmitter. Write protect is set: 'ON' "});
        ctx.comm().haCommand(15);
    }
    return w;
}

QString UnitWriteFailure(const RecipeUnitWrite& unit) {
    // A unit that was not sent is no failure, so it adds nothing to the caller's list.
    if (!unit.sent || unit.result == hart::SUCCESS) return QString();
    return QString("the unit (result %1)").arg(unit.result);
}

bool DownloadWritesRange(const DeviceMemoryValues& m) {
    return m.FirmwareDate > kRangeWrittenAfter && m.MeasType == kConsistency;
}

// Writes the name first, then either the whole table recipe or, without a table, just a transfer
// function of 0 and a fixed unit. The writes are made in sequence whatever the earlier results
// were, and the texts in the result are built at the end from all that was noted.
RecipeDownloadResult DownloadRecipeToRecord(ProgramContext& ctx, std::int32_t base,
                                            const RecipeDownloadValues& values, RecipeExchangeView& view) {
    LiveDeviceData& live = ctx.live();
    FirstFailure failed;
    RecipeDownloadResult result;

    failed.note("the name", WriteRecordName(ctx, base + RecipeOffset::RecipeName, values.name));
    Pause(ctx, 2);
    if (values.table) {
        // The gauge counts the points and five further steps. With three points a step is 12.5
        // percent: the bar starts there, stands at 25 after the point count and reaches 62.5 after
        // three good points.
        const int steps = int(values.pointCount) + 5;
        for (auto [value, offset, number] :
             {std::tuple{RecipeValue::Offset, RecipeOffset::OffsetValue, values.offset},
              std::tuple{RecipeValue::Gain, RecipeOffset::GainValue, values.gain}}) {
            const HartResult r = WriteRecordFloat(ctx, base + offset, number);
            failed.note(value == RecipeValue::Offset ? "the offset" : "the gain", r);
            if (r == hart::SUCCESS) view.written(value);
        }
        view.gauge(100.0 / steps);
        view.sendArrow(true);
        if (DownloadWritesRange(ctx.memoryValues())) {
            failed.note("the upper range value",
                        WriteRecordFloat(ctx, base + RecipeOffset::UpperRangeValue, values.upperRange));
            failed.note("the lower range value",
                        WriteRecordFloat(ctx, base + RecipeOffset::LowerRangeValue, values.lowerRange));
        }
        // List positions start at 4 in the record, so position 0 is written as 4 and position 1 as
        // 5. The command path numbers the same positions from 244.
        live.PrimaryOutputInfo.TransferFunctionCode = std::int16_t(values.curvePosition + 4);
        view.note(" Writing TransferFunctionCode...");
        failed.note("the transfer function", WriteRecordByte(ctx, base + RecipeOffset::TransferFunctionCode,
                                                             live.PrimaryOutputInfo.TransferFunctionCode));
        // Clamped before it is used as a loop bound, because it indexes the value arrays and the
        // live curve.
        const int points = std::clamp(int(values.pointCount), 0, kTableRows);
        live.UserCalibration.CalibCurvePoints = std::int16_t(points);
        view.note(" Writing User Points...");
        failed.note("the point count", WriteRecordByte(ctx, base + RecipeOffset::CalibCurvePoints, points));
        int step = 2;
        view.gauge(step * 100.0 / steps);
        view.sendArrow(false);
        for (int i = 0; i < points; ++i) {
            view.note(" Writing User Points values...");
            // The transmitter's point numbers begin at 1, while the arrays and the texts shown
            // count from 0.
            live.UserCalibration.UserPointIndex[1] = std::int16_t(i + 1);
            const float x = values.x[std::size_t(i)], y = values.y[std::size_t(i)];
            live.UserCalibration.CalibCurve[std::size_t(i)] = x;
            // The live curve keeps X values from index 0 and Y values from index 17, so point 2 is
            // held in elements 2 and 19.
            live.UserCalibration.CalibCurve[std::size_t(i + 17)] = y;
            failed.note(QString("X of point %1").arg(i),
                        WriteRecordFloat(ctx, base + RecipeOffset::CurveX(i), x));
            const HartResult r = WriteRecordFloat(ctx, base + RecipeOffset::CurveY(i), y);
            failed.note(QString("Y of point %1").arg(i), r);
            if (r != hart::SUCCESS) {
                // A failed point sends the gauge back to the start, and the next good one counts
                // up from there.
                step = 0;
                view.appendNote(QString("Point: %1 Error: %2").arg(i).arg(r));
            } else {
                ++step;
                view.appendNote(QString("Point: %1 Ok").arg(i));
            }
            view.gauge(std::min(100.0, step * 100.0 / steps));
            view.sendArrow(step % 2 != 0);
        }
        // The code comes from the live data and not from the passed values, so the caller must
        // have put the chosen unit there before the download.
        result.unit = WriteRecipeUnitCode(ctx, base, live.PrimaryOutputInfo.RangeUnitsCode,
                                          values.customUnitText, values.loop);
        // A unit that was skipped has no result worth noting.
        if (result.unit.sent) failed.note("the unit", result.unit.result);
    } else {
        live.PrimaryOutputInfo.TransferFunctionCode = 0;
        failed.note("the transfer function",
                    WriteRecordByte(ctx, base + RecipeOffset::TransferFunctionCode, 0));
        // 240 is FTU in the unit table above.
        live.PrimaryOutputInfo.RangeUnitsCode = 240;
        failed.note("the unit", WriteRecordByte(ctx, base + RecipeOffset::ReadPvUnitsCode, 240));
    }
    result.failure = failed.text();
    result.unwritten = failed.all.text();
    return result;
}

// The same recipe sent by HART commands: point count, points, transfer function and then the unit.
// The unit goes out with and without a table, and whether it was accepted is returned separately
// from the failure texts.
CommandDownloadResult DownloadRecipeByCommands(ProgramContext& ctx, const RecipeDownloadValues& values,
                                               std::int16_t unitCode, RecipeExchangeView& view) {
    LiveDeviceData& live = ctx.live();
    PrimaryOutputInfo& out = live.PrimaryOutputInfo;
    UserCalibration& cal = live.UserCalibration;
    FirstFailure failed;
    const auto append = [&view](const QString& text) { view.appendNote(text); };
    WriteTries transferTries;  // three tries, each failure told on the note
    transferTries.failureText = QString("  Error no. ");
    transferTries.pauseAfterFailure = true;
    if (values.table) {
        // The clamped count is stored in the live data because command 166 sends it from there,
        // and the loop below is bounded by the same number.
        cal.CalibCurvePoints = std::int16_t(std::clamp(int(values.pointCount), 0, kTableRows));
        view.note(" Writing User Points...");
        HartResult r = ctx.comm().haCommand(166);
        append(r == hart::SUCCESS ? QString("Ok.") : QString("Error no. %1").arg(r));
        failed.note("the point count", r);
        view.gauge(0);
        int good = 0;
        for (int i = 0; i < cal.CalibCurvePoints; ++i) {
            view.note(" Writing User Points values...");
            cal.UserPointIndex[1] = std::int16_t(i + 1);
            // Command 143 sends one point, so its number, X and Y must all be in place before the
            // call; the curve arrays are filled alongside to keep the live copy in step.
            cal.UserPointX = cal.CalibCurve[std::size_t(i)] = values.x[std::size_t(i)];
            cal.UserPointY = cal.CalibCurve[std::size_t(i + 17)] = values.y[std::size_t(i)];
            r = ctx.comm().haCommand(143);
            failed.note(QString("point %1").arg(i), r);
            if (r != hart::SUCCESS) {
                append(QString("Point: %1 Error: %2").arg(i).arg(r));
                good = 0;
            } else {
                append(QString("Point: %1 Ok").arg(i));
                ++good;
            }
            // The divisor is fixed, so sixteen good points bring the gauge to about 89 percent
            // whatever the count; a failed point starts it again from 0.
            view.gauge(good * 100.0 / 18);
            view.sendArrow(i % 2 != 0);
        }
        out.TransferFunctionCode = std::int16_t(values.curvePosition + 244);
        view.note(" Writing selected transfer function...  ");
        r = TryWrite(
            ctx, transferTries, [&ctx] { return ctx.comm().haCommand(47); }, append);
        if (r == hart::SUCCESS) append("Ok");
        failed.note("the transfer function", r);
    } else {
        out.TransferFunctionCode = 0;
        failed.note("the transfer function", ctx.comm().haCommand(47));
    }
    // Set before the tries, as the command lambda has no other way to learn the code.
    out.RangeUnitsCode = unitCode;
    WriteTries units;
    units.protectNote = QString("No access to transmitter. Write protect is set: 'ON' ");
    units.failureText = QString("Wait, new reading, status: ");
    const HartResult r = TryWrite(
        ctx, units, [&ctx] { return ctx.comm().haCommand(44); },
        [&view](const QString& text) { view.note(text); });
    if (r == hart::SUCCESS) view.written(RecipeValue::Unit);
    // The live unit was changed before the refusal, so the output information is read from the
    // transmitter again.
    if (r == hart::IN_WRITE_PROTECT_MODE) ctx.comm().haCommand(15);
    failed.note("the unit", r);
    return {failed.text(), r == hart::SUCCESS, failed.all.text()};
}

HartResult WriteTransferFunctionCode(ProgramContext& ctx, std::int32_t base, std::int16_t code) {
    // The live copy takes the code whether or not the write succeeds.
    ctx.live().PrimaryOutputInfo.TransferFunctionCode = code;
    return WriteRecordByte(ctx, base + RecipeOffset::TransferFunctionCode, code);
}

// The four codes are the first two curve positions in both numberings: 4 and 5 in the record, 244
// and 245 by command.
bool RangeKeptByRecipe(const LiveDeviceData& live) {
    const int tf = live.PrimaryOutputInfo.TransferFunctionCode;
    return TakesMakersCommands(live) && (tf == 4 || tf == 5 || tf == 244 || tf == 245);
}

// Sets the transfer function to 0, then the unit, then both range values with a single command.
// Write protection at the unit step ends the sequence before the range is touched; other unit
// failures let it continue and are told in the last note.
RangeOutcome WriteRangeByCommands(ProgramContext& ctx, float lower, float upper, bool kept,
                                  RecipeExchangeView& view) {
    PrimaryOutputInfo& out = ctx.live().PrimaryOutputInfo;
    out.TransferFunctionCode = 0;
    ctx.comm().haCommand(47);
    out.RangeUnitsCode = 240;
    HartResult unit = hart::SUCCESS;
    // Up to three tries with a second between them. Success and write protection leave the loop
    // early, since repeating would change neither.
    for (int attempt = 0; attempt < 3; ++attempt) {
        unit = ctx.comm().haCommand(44);
        if (unit == hart::SUCCESS) {
            view.written(RecipeValue::Unit);
            break;
        }
        if (unit == hart::IN_WRITE_PROTECT_MODE) {
            // The caller shows the transmitter's range again.
            ShowProtectNote(ctx, "No access to transmitter. Write protect is set: 'ON' ");
            ctx.comm().haCommand(15);
            return RangeOutcome::Protected;
        }
        view.note("Wait.");
        Pause(ctx, 1);
        view.note("Wait..");
    }
    // The live range is set ahead of the command that sends it, and also when the range is kept,
    // so on that path the live data holds the new values although command 35 was not sent.
    out.LowerRangeValue = lower;
    out.UpperRangeValue = upper;
    view.note("Downloading range values to the transmitter...");
    if (kept) return RangeOutcome::Kept;
    const HartResult r = ctx.comm().haCommand(35);
    if (r != hart::SUCCESS) {
        // Unanswered, it was refused by no one: the end says what was not written.
        if (!IsUnanswered(r)) ShowProtectNote(ctx, RangeRefusal(r));
        return RangeOutcome::Refused;
    }
    view.written(RecipeValue::LowerRange);
    view.written(RecipeValue::UpperRange);
    view.note("Wait, new reading, status: 0");
    Pause(ctx, 1);
    // The range went in, the unit did not: the note says so rather than "Ok".
    view.note(unit == hart::SUCCESS ? QString("Ok") : QString("Unit not written (result %1).").arg(unit));
    return RangeOutcome::Written;
}

// Writes the values one by one into the record, so one may be refused while the others go in. The
// order is lower range, upper range, the caller's unit step if there is one, then offset and gain.
// Returns one sentence naming what was not written, or nothing.
QString WriteRangeToRecord(ProgramContext& ctx, std::int32_t base, const RangeRecordValues& values,
                           RecipeExchangeView& view, const std::function<QString()>& unitStep) {
    QStringList failed;  // the values not written
    // A failed write gets its box; a written value its colour, then the pause for the transmitter.
    const auto write = [&](RecipeValue value, float number, std::int32_t offset, const QString& what,
                           const QString& refusal) {
        const HartResult r = WriteRecordFloat(ctx, base + offset, number);
        if (r != hart::SUCCESS) {
            // A write the transmitter did not answer was refused by no one: the end names it.
            if (!IsUnanswered(r))
                ShowProtectNote(ctx, r == hart::IN_WRITE_PROTECT_MODE ? QString(kProtectedText) : refusal);
            failed << QString("%1 (result %2)").arg(what).arg(r);
            return;
        }
        view.written(value);
        view.note("Wait, new reading, status: 0");
        Pause(ctx, 1);
        view.note("Ok");
    };
    const QString rangeRefused = "Unable to set the range with given values. Please check and try again.";
    write(RecipeValue::LowerRange, values.lower, RecipeOffset::LowerRangeValue, "the lower range value",
          rangeRefused);
    write(RecipeValue::UpperRange, values.upper, RecipeOffset::UpperRangeValue, "the upper range value",
          rangeRefused);
    if (unitStep) {
        // The unit step reports its own failure as text, which joins the same list; an empty text
        // means there is nothing to add.
        if (const QString unitFailure = unitStep(); !unitFailure.isEmpty()) failed << unitFailure;
    }
    if (values.offsetGain) {
        const auto [offset, gain] = *values.offsetGain;
        // The check comes before the offset is written, so a gain of 0 leaves both old values in
        // the record instead of a new offset beside the old gain.
        if (gain == 0.0f) {
            ctx.dialogs().message({ctx.text(kGainZeroTitle), ctx.text(kGainZeroText),
                                   platform::MsgButtons::Ok, platform::MsgIcon::Critical});
            failed << "the offset and the gain (a gain of 0)";
        } else {
            write(RecipeValue::Offset, offset, RecipeOffset::OffsetValue, "the offset",
                  "Unable to set the offset. Please check and try again.");
            // The gain is the last value: a refused gain ends the action with the summary below.
            write(RecipeValue::Gain, gain, RecipeOffset::GainValue, "the gain",
                  "Unable to set the gain. Please check and try again.");
        }
    }
    return failed.isEmpty() ? QString() : "Not written: " + failed.join(", ") + ".";
}

// The gain is tried even when the offset failed, and the two results are returned apart so that
// the caller can tell which one is missing.
OffsetGainWrite WriteOffsetGain(ProgramContext& ctx, std::int32_t base, float offset, float gain,
                                RecipeExchangeView& view) {
    OffsetGainWrite w;
    w.offset = WriteRecordFloat(ctx, base + RecipeOffset::OffsetValue, offset);
    if (w.offset == hart::SUCCESS) view.written(RecipeValue::Offset);
    w.gain = WriteRecordFloat(ctx, base + RecipeOffset::GainValue, gain);
    if (w.gain == hart::SUCCESS) view.written(RecipeValue::Gain);
    return w;
}

// Writes the name, gives the transmitter a second and reads the eight bytes back, so the caller
// gets what the record really holds. No value comes back when the read fails or is short.
std::optional<std::array<std::uint8_t, 8>> WriteRecipeName(ProgramContext& ctx, std::int32_t address,
                                                           const QString& text, RecipeExchangeView& view) {
    WriteRecordName(ctx, address, text);
    Pause(ctx, 1);
    view.written(RecipeValue::Name);
    LinkWatch watch;
    const auto read = ReadMemoryBlock(ctx, MemArea::Config, address, 1, 8, watch);
    if (!read || read->size() < 8) return std::nullopt;
    std::array<std::uint8_t, 8> name{};
    std::copy_n(read->begin(), name.size(), name.begin());
    return name;
}

std::optional<int> ChooseRecipe(ProgramContext& ctx, int loop, int position, QString& memValueText,
                                RecipeExchangeView& view) {
    LiveDeviceData& live = ctx.live();
    if (loop == 1) {
        // List positions map to control values in this order, so position 0 writes 128 and
        // position 2 writes 1. A position outside the list writes nothing, but the refresh below
        // still runs.
        static const std::array<int, 6> control{128, 64, 1, 2, 3, 4};
        if (position >= 0 && position < int(control.size()))
            WriteRecordByte(ctx, Mem::RecipeControlMode.address, control[std::size_t(position)]);
        // Point 1 of the user curve read and written back unchanged, so the transmitter takes
        // up the recipe now in use.
        live.UserCalibration.UserPointIndex[0] = 1;
        // The write-back depends on the read: without it, an old point from the live data would
        // overwrite the one in the transmitter. Index 0 selects the point to read and index 1 the
        // point to write.
        if (ctx.comm().haCommand(142) == hart::SUCCESS) {
            live.UserCalibration.UserPointX = live.UserCalibration.CalibCurve[0];
            live.UserCalibration.UserPointY = live.UserCalibration.CalibCurve[17];
            live.UserCalibration.UserPointIndex[1] = 1;
            const HartResult r = ctx.comm().haCommand(143);
            view.note(r == hart::SUCCESS ? QString("Refresh-R   Ok...")
                                         : QString("Refres-W  Error: %1").arg(r));
        }
    } else if (loop == 2) {
        // Position 0 writes 5 and position 1 writes 6; other positions leave the control byte
        // alone.
        if (position == 0 || position == 1) WriteRecordByte(ctx, Mem::Pv2RecipeControl.address, position + 5);
    }
    // The answer is read from the transmitter and not derived from the position, so a choice that
    // was not taken up shows as such.
    return ReadActiveRecipeOfLoop(ctx, loop, memValueText);
}

HartResult WriteDisplayMode(ProgramContext& ctx, int mode) {
    return WriteRecordByte(ctx, Mem::Pv2DisplayMode.address, mode);
}
