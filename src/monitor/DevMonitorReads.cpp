/*
 * Exchanges data with the transmitter for the monitor and turns the replies into texts for named
 * labels and boxes. MonitorUpload is a coroutine that settles the second output's signal first,
 * because that decides whether loop 2 shows a recipe record or plain range values; it then runs
 * MonitorReadRecipeRecord for loop 1. RunMonitorExchange does one exchange of a cycle per call and
 * returns the texts instead of writing them. The calls share their state through ProgramContext:
 * the live data, the memory values and the image. DevMonitorIdentityOf later copies from there
 * without asking the transmitter again.
 */
#include "monitor/DevMonitorReads.h"

#include <algorithm>
#include <array>

#include "common/ByteOrder.h"
#include "common/NumberPattern.h"
#include "common/NumberText.h"
#include "common/RuntimeError.h"
#include "image/DeviceExchange.h"
#include "link/Command204.h"
#include "link/DeviceMemoryValues.h"
#include "link/HartUnits.h"
#include "link/LostLink.h"
#include "link/MemoryMap.h"
#include "monitor/DevMonitorFileLog.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/BusySteps.h"

namespace {

// The second output's signal value for which loop 2 has a recipe of its own, so its unit and range
// come from that recipe's record.
constexpr std::int16_t kPv2Signal = 12;
constexpr std::int16_t kConsistency = 28;
// The firmware date must be strictly greater than this for the record's own range to replace the
// curve's end points.
constexpr std::int32_t kRecordRangeAfter = 20121114;
constexpr std::int32_t kFirstRecipe = 944;
constexpr std::int16_t kMinCurvePoints = 2;
constexpr std::int16_t kMaxCurvePoints = 16;

// Five singles take 20 bytes, so this block ends at 111 and the value block follows directly at
// 112. The order of the names is the order in memory.
constexpr std::int32_t kDetectorBlock = 92;    // 12:92 RCV, D1, D1R, D2, D2R
constexpr std::int32_t kValueBlock = 112;      // 12:112 AV, CV, FV, UT, PV
constexpr std::int32_t kFactoryTrimmed = 204;  // 12:204 FT
constexpr std::int32_t kSensorTempAd = 32;     // 2:32

// One sequence's reads: the context and the link's watch, which nobody consults.
struct Reads {
    // Held by reference, so a Reads must not outlive the context it was made for.
    ProgramContext& ctx;
    LinkWatch watch;

    QChar sep() const { return ctx.locale().decimalSeparator; }
    QString number(float v) const { return SingleText(v, sep()); }
    // This is the context's shared store, not a copy: a MeasType written through one Reads is what
    // the next one finds.
    DeviceMemoryValues& mem() { return ctx.memoryValues(); }

    // The byte arrives as text and is converted here. None means that the read failed, which
    // callers keep apart from a byte that was read as 0.
    std::optional<int> byte(std::int16_t area, std::int32_t address) {
        const auto text = ReadMemoryText(ctx, {area, address, HgsFormat::Byte}, watch);
        if (!text) return std::nullopt;
        return TextToInt16(text->trimmed());
    }
    // `N` little-endian singles from `address`; none when the read failed.
    template <std::size_t N>
    std::optional<std::array<float, N>> singles(std::int16_t area, std::int32_t address) {
        // One exchange fetches all N values, 4 bytes each; value i starts at byte 4 * i, so the
        // fifth of five takes bytes 16 to 19.
        const auto block = ReadMemoryBlock(ctx, area, address, 4, std::int16_t(N), watch);
        if (!block) return std::nullopt;
        std::array<float, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = bytes::GetFloatLE(block->subspan(4 * i, 4));
        return out;
    }
    std::optional<float> single(std::int16_t area, std::int32_t address) {
        const auto v = singles<1>(area, address);
        return v ? std::optional<float>((*v)[0]) : std::nullopt;
    }
    // True only for SUCCESS. The reply's values are then taken from ctx.live(), not from a return
    // value.
    bool command(std::int16_t c) { return SendCommand(ctx, c, watch) == hart::SUCCESS; }
    // MeasType from 3:524; false (MeasType kept) when the read failed.
    bool readMeasType() {
        const QString text = ReadMeasType(ctx, &watch);
        if (text.isEmpty()) return false;
        mem().MeasType = TextToInt16(text);
        return true;
    }
    QString text(const std::optional<float>& v) const { return v ? number(*v) : kUnreadMark; }
};

// The unit text of a recipe unit code; CUSTOM asks the transmitter for the loop's own text.
QString RecipeUnitText(Reads& r, int loop, std::int16_t unitCode) {
    // Known codes need no exchange. For CUSTOM, loop 1 sends command 176 and loop 2 reads its own
    // unit text; if that fails the result is "?". The exchange happens without a yield, so the
    // calling coroutine has to yield afterwards.
    const QString u = HartUnitText(unitCode);
    if (u != "CUSTOM") return u;
    if (loop == 1) {
        if (!r.command(176)) return kUnreadMark;
        return platform::AnsiToUnicode(r.ctx.live().UserUnit_text.view());
    }
    if (!ReadUnitsTxt2(r.ctx, &r.watch)) return kUnreadMark;
    return r.mem().UnitsTxt2;
}

void ShowRecipeLabels(DevMonitorPanel& panel, int loop, const QString& unit, const QString& upper,
                      const QString& lower) {
    // Any loop other than 1 writes to the second set of labels.
    const bool first = loop == 1;
    panel.setText(first ? "LblUnit1" : "LblUnit2", unit);
    panel.setText(first ? "LblUpperRange1" : "LblUpperRange2", upper);
    panel.setText(first ? "LblLowerRange1" : "LblLowerRange2", lower);
}

void ShowUnreadRecipe(DevMonitorPanel& panel, int loop) {
    // Only loop 1 has a label for the recipe's name.
    if (loop == 1) panel.setText("LblRecipeName", kUnreadMark);
    ShowRecipeLabels(panel, loop, kUnreadMark, kUnreadMark, kUnreadMark);
}

// The five singles of a live block, each with its box and pattern.
struct BlockValue {
    const char* box;
    const char16_t* pattern;
    float CycleValues::*field;
};
using V = CycleValues;
// Row i receives the i-th single of the block, so the rows must stay in memory order; swapping two
// would put values into the wrong box and field. RCV has to stay first because step 3 exempts row
// 0 from the failure mark.
constexpr BlockValue kDetectorShown[] = {{"txtNkRCV", u"0.#######", &V::RCV},
                                         {"txtNkD1", u"0.0#######", &V::D1},
                                         {"txtNkD1R", u"0.0#######", &V::D1R},
                                         {"txtNkD2", u"0.0#######", &V::D2},
                                         {"txtNkD2R", u"0.0#######", &V::D2R}};
constexpr BlockValue kValueShown[] = {{"txtNkAV", u"0.#######", &V::AV},
                                      {"txtNkCV", u"0.0#######", &V::CV},
                                      {"txtNkFV", u"0.0#######", &V::FV},
                                      {"txtUserTrimmed", u"0.0#######", &V::UT},
                                      {"txtNkPV", u"0.0#######", &V::PV}};

// Reads a live block into `values`; a failure marks the boxes from `firstMarked` on.
CycleStepResult ShowBlock(Reads& r, std::int32_t address, const BlockValue (&shown)[5], int firstMarked,
                          CycleValues& values) {
    // All five values succeed or fail together, as they come from one exchange. On failure the
    // fields keep their last values, and rows before firstMarked get no text at all, so their
    // boxes stay as they are.
    CycleStepResult out;
    const auto v = r.singles<5>(MemArea::Live, address);
    out.ok = v.has_value();
    for (std::size_t i = 0; i < 5; ++i) {
        if (v) {
            values.*shown[i].field = (*v)[i];
            out.texts.emplace_back(shown[i].box, PatternText((*v)[i], shown[i].pattern, r.sep()));
        } else if (int(i) >= firstMarked) {
            out.texts.emplace_back(shown[i].box, kUnreadMark);
        }
    }
    return out;
}

}  // namespace

std::int32_t MonitorRecipeBase(int loop, int recipe) {
    // The records of loop 1 lie 192 apart: recipe 1 at 944, recipe 4 at 944 + 192 * 3 = 1520. Loop
    // 2's pair has the same spacing. A mismatch such as loop 1 with recipe 5 gives 944.
    if (loop == 1 && recipe >= 1 && recipe <= 4) return kFirstRecipe + 192 * (recipe - 1);
    if (loop == 2 && recipe == 5) return 3504;
    if (loop == 2 && recipe == 6) return 3696;
    return kFirstRecipe;
}

// The reference parameters are used again after every suspension, so the context, panel and busy
// display must live until the coroutine has ended.
ExchangeSteps MonitorReadRecipeRecord(ProgramContext& ctx, DevMonitorPanel& panel, BusySteps& busy, int loop,
                                      int recipe) {
    Reads r{ctx, {}};
    busy.begin(6);
    busy.step(1);
    const std::int32_t b = MonitorRecipeBase(loop, recipe);
    const std::optional<int> tf = r.byte(MemArea::Config, b + RecipeOffset::TransferFunctionCode);
    co_yield Exchanged{};
    const std::optional<int> unitCode = r.byte(MemArea::Config, b + RecipeOffset::ReadPvUnitsCode);
    co_yield Exchanged{};
    busy.step(3);
    std::optional<float> urv, lrv, low, high;
    // Four singles are fetched, but only the first two are used: upper, then lower range value.
    // Both stay unset when the read fails, and are then shown as "?".
    if (const auto v = r.singles<4>(MemArea::Config, b + RecipeOffset::UpperRangeValue)) {
        urv = (*v)[0];
        lrv = (*v)[1];
    }
    co_yield Exchanged{};
    // The range hangs on the transfer function: unknown when that could not be read.
    if (tf && *tf != 0) {
        const auto n = r.byte(MemArea::Config, b + RecipeOffset::CalibCurvePoints);
        co_yield Exchanged{};
        if (n) {
            // The last point's place comes from the count: never beyond the record's points.
            const int points = std::clamp<int>(*n, kMinCurvePoints, kMaxCurvePoints);
            low = r.single(MemArea::Config, b + RecipeOffset::CurveY(0));
            co_yield Exchanged{};
            // Points count from 0: a count of 5 reads CurveY(4). A count of 1 is raised to 2 and
            // reads CurveY(1), and one of 200 is cut to 16 and reads CurveY(15).
            high = r.single(MemArea::Config, b + RecipeOffset::CurveY(points - 1));
            co_yield Exchanged{};
        }
    } else if (tf) {
        low = lrv;
        high = urv;
    }
    busy.step(5);
    // The date and type tested here are those held from earlier reads, since this record reads
    // both again only further down. A caller must therefore have fetched them before, as
    // MonitorUpload does. When the test holds, the record's range replaces the curve's end points,
    // even for a non-zero transfer function.
    if (tf && r.mem().FirmwareDate > kRecordRangeAfter && r.mem().MeasType == kConsistency) {
        low = lrv;
        high = urv;
    }
    // Read for both loops, although only loop 1 shows it.
    const auto name = ReadMemoryBlock(ctx, MemArea::Config, b + RecipeOffset::RecipeName, 1,
                                      std::int16_t(kRecipeNameSize), r.watch);
    if (loop == 1)
        panel.setText("LblRecipeName", name ? platform::AnsiToUnicode(std::string_view(
                                                  reinterpret_cast<const char*>(name->data()), name->size()))
                                            : kUnreadMark);
    co_yield Exchanged{};
    GetFirmwareDate(ctx, &r.watch);
    co_yield Exchanged{};
    const bool measType = r.readMeasType();
    co_yield Exchanged{};
    if (!measType) {
        // Without the measurement type the unit cannot be told: nothing stale stays shown.
        ShowRecipeLabels(panel, loop, kUnreadMark, kUnreadMark, kUnreadMark);
        busy.end();
        co_return;
    }
    busy.step(6);

    // Stays "?" when the transfer function is unknown, or when it is non-zero and the unit code
    // could not be read.
    QString unit = kUnreadMark;
    if (tf && *tf != 0) {
        if (unitCode) unit = RecipeUnitText(r, loop, std::int16_t(*unitCode));
    } else if (tf) {
        // Transfer function 0 means "FU", except on loop 2 with the consistency type, which shows
        // the record's unit. Loop 2 reads the type once more for this choice, and a failure there
        // gives "?" rather than a unit based on the earlier type.
        unit = "FU";
        if (loop == 2) {
            const bool read = r.readMeasType();
            co_yield Exchanged{};
            if (!read)
                unit = kUnreadMark;
            else if (r.mem().MeasType == kConsistency)
                unit = unitCode ? RecipeUnitText(r, 2, std::int16_t(*unitCode)) : kUnreadMark;
        }
    }
    ShowRecipeLabels(panel, loop, unit, r.text(high), r.text(low));
    busy.end();
    // The unit may have asked the transmitter: the caller's next exchange is a step of its own.
    co_yield Exchanged{};
}

// The reference parameters, linkLost included, must outlive the coroutine. linkLost gets its
// result only in the last statement, so it means nothing before the steps have run to their end.
ExchangeSteps MonitorUpload(ProgramContext& ctx, DevMonitorPanel& panel, BusySteps& busy, bool& linkLost) {
    const LinkSequence sequence(ctx);
    linkLost = false;
    Reads r{ctx, {}};
    busy.begin(6);
    GetFirmwareDate(ctx, &r.watch);
    co_yield Exchanged{};
    r.readMeasType();
    co_yield Exchanged{};
    busy.step(1);
    GetFirmwareDate(ctx, &r.watch);
    co_yield Exchanged{};
    ReadSignal2Alone(ctx, &r.watch);
    co_yield Exchanged{};
    busy.step(2);
    // The result is not checked: after a failure the unit codes below are whatever the live data
    // holds.
    r.command(3);
    co_yield Exchanged{};
    const DynamicVariables& dv = ctx.live().DynamicVariables;
    // Copied once, so that every later branch in this sequence decides on the same signal.
    const std::int16_t signal2 = r.mem().Signal2;
    // PV2's unit on older firmware is the application type's, which the transmitter tells.
    QString& units2 = ctx.image().Values.Units2Text;
    if (signal2 == kPv2Signal && !HasPv2Unit(r.mem().FirmwareDate))
        co_yield AppTypeUnitTextSteps(ctx, &r.watch, units2);
    else
        units2 = VarTypeUnitText(ctx, signal2, dv.PVUnitsCode, dv.SVUnitsCode, dv.QVUnitsCode, &r.watch);
    std::optional<int> recipe2;
    if (signal2 == kPv2Signal) {
        // The selection has to be in the request before command 204 is sent. If the command fails,
        // recipe2 stays empty and loop 2's labels show "?".
        SetCmd204Selection(ctx.live().Cmd204Request);
        if (r.command(204)) recipe2 = ctx.live().Cmd204Values.Pv2ActiveRecipe;
        co_yield Exchanged{};
    }
    busy.step(3);
    if (signal2 == kPv2Signal) {
        // The record reader begins and ends a busy display of its own, so this one is closed first
        // and begun again afterwards.
        busy.end();
        if (recipe2)
            co_yield MonitorReadRecipeRecord(ctx, panel, busy, 2, *recipe2);
        else
            ShowUnreadRecipe(panel, 2);
        busy.begin(6);
    } else {
        Loop2Settings& loop2 = ctx.live().Loop2Settings;
        // Both range values are stored in the live settings, fallbacks included, and
        // DevMonitorIdentityOf takes them from there.
        if (const auto v = r.single(MemArea::Config, Mem::LowerRangeValue2.address)) {
            loop2.LowerRangeValue2 = *v;
        } else {
            loop2.UpperRangeValue2 = 0;
            loop2.LowerRangeValue2 = -1;
        }
        co_yield Exchanged{};
        busy.step(4);
        const auto upper = r.single(MemArea::Config, Mem::UpperRangeValue2.address);
        // Decides the upper value whatever happened to the lower read: a failed lower read
        // followed by an upper of 100 shows 100 and -1.
        loop2.UpperRangeValue2 = upper.value_or(0.0f);
        co_yield Exchanged{};
        busy.step(5);
        ShowRecipeLabels(panel, 2, ctx.image().Values.Units2Text, r.number(loop2.UpperRangeValue2),
                         r.number(loop2.LowerRangeValue2));
    }
    panel.setText("Lbl2Loopctr", VarTypeName(ctx.language(), signal2));

    // A value beyond the percent's range is no LED current either.
    QString led = kUnreadMark;
    const auto ledValue = r.single(MemArea::Config, Mem::LedCurrent.address);
    if (ledValue) {
        try {
            std::int16_t& percent = ctx.image().Values.LedCurrent;
            // If the conversion throws, neither percent nor led has been assigned: the image keeps
            // its earlier percent and the box shows "?".
            percent = RoundToInteger<std::int16_t>(*ledValue);
            led = PatternText(double(percent), u"0.#", r.sep()) + " %";
        } catch (const RuntimeError&) {
        }
    }
    panel.setText("txtLedPro", led);
    co_yield Exchanged{};
    // Not checked against 1 to 4 here; MonitorRecipeBase sends any other index to the place of
    // recipe 1.
    const std::optional<int> recipe1 = r.byte(MemArea::Live, Mem::ActiveRecipeIndex.address);
    co_yield Exchanged{};
    busy.end();
    if (recipe1)
        co_yield MonitorReadRecipeRecord(ctx, panel, busy, 1, *recipe1);
    else
        ShowUnreadRecipe(panel, 1);
    // Asked last, so that it covers the record reads as well.
    linkLost = sequence.stopped();
}

// Each call does a single exchange, so the caller can act between two steps. `ok` starts as false,
// and a step outside 0 to 5 returns it that way with no texts.
CycleStepResult RunMonitorExchange(ProgramContext& ctx, int step, CycleValues& values) {
    Reads r{ctx, {}};
    CycleStepResult out;
    const QChar sep = r.sep();
    const auto fixed = [sep](float v, const char16_t* pattern) { return PatternText(v, pattern, sep); };
    const auto mark = [&out](std::initializer_list<const char*> boxes, const QString& text) {
        for (const char* b : boxes) out.texts.emplace_back(b, text);
    };
    switch (step) {
        case 0: {
            // Steps 0 and 1 leave `values` alone: their results stay in the live data, where the
            // currents and temperatures have to be looked up.
            out.ok = r.command(3);
            if (!out.ok) {
                mark({"txtStemp", "txtEtemp", "txtIout1"}, kFailedMark);
                break;
            }
            const DynamicVariables& d = ctx.live().DynamicVariables;
            out.texts = {{"txtStemp", fixed(d.SVValue, u"0.##") + " " + HartUnitText(d.SVUnitsCode)},
                         {"txtEtemp", fixed(d.QVValue, u"0.##") + " " + HartUnitText(d.QVUnitsCode)},
                         {"txtIout1", fixed(d.LoopCurrent, u"0.###") + " mA"}};
            break;
        }
        case 1:
            out.ok = r.command(194);
            if (out.ok)
                out.texts = {{"txtIout2", fixed(ctx.live().Loop2Values.Loop2Current, u"0.###") + " mA"}};
            else
                mark({"txtIout2"}, kFailedMark);
            break;
        case 2:
            if (const auto v = r.single(MemArea::AdValues, kSensorTempAd)) {
                out.ok = true;
                values.SensorTempAd = *v;
                out.texts = {{"txtSenTempAD", fixed(*v, u"0.#####") + " AD"}};
            } else {
                mark({"txtSenTempAD"}, kFailedMark);
            }
            break;
        case 3:
            // The 1 leaves txtNkRCV without a "?" on failure, so that box keeps its last text
            // while the other four are marked. The next step passes 0 and marks all five.
            out = ShowBlock(r, kDetectorBlock, kDetectorShown, 1, values);
            break;
        case 4:
            out = ShowBlock(r, kValueBlock, kValueShown, 0, values);
            break;
        case 5:
            if (const auto v = r.single(MemArea::Live, kFactoryTrimmed)) {
                out.ok = true;
                // The only place that fills FT here. A later failure marks the box but leaves the
                // last good value in place.
                values.FT = *v;
                out.texts = {{"txtNkUUV", fixed(*v, u"0.0#######")}};
            } else {
                mark({"txtNkUUV"}, kUnreadMark);
            }
            break;
        default:
            break;
    }
    return out;
}

// Sends nothing. The second range and unit are those MonitorUpload or another reader stored last,
// so the result is only as fresh as those reads.
DevMonitorIdentity DevMonitorIdentityOf(ProgramContext& ctx) {
    const LiveDeviceData& live = ctx.live();
    DevMonitorIdentity id;
    id.Tag = platform::AnsiToUnicode(live.HartTextInfo.Tag.view());
    id.Descriptor = platform::AnsiToUnicode(live.HartTextInfo.Descriptor.view());
    id.Message = platform::AnsiToUnicode(live.HartTextInfo.Message.view());
    id.ModelCode = ctx.state().DeviceIdentity.ModelCode;
    id.SerialNoText = ctx.state().DeviceIdentity.SerialNoText;
    id.LowerRangeValue = live.PrimaryOutputInfo.LowerRangeValue;
    id.UpperRangeValue = live.PrimaryOutputInfo.UpperRangeValue;
    id.RangeUnitText = HartUnitText(live.PrimaryOutputInfo.RangeUnitsCode);
    id.LowerRangeValue2 = live.Loop2Settings.LowerRangeValue2;
    id.UpperRangeValue2 = live.Loop2Settings.UpperRangeValue2;
    id.Units2Text = ctx.image().Values.Units2Text;
    return id;
}

// Runs its reads in one call without yielding, unlike MonitorUpload. Failures are not reported;
// the caller finds only what the context then holds.
void ReadMonitorOpening(ProgramContext& ctx) {
    LinkWatch watch;
    SendCommand(ctx, 13, watch);
    SendCommand(ctx, 12, watch);
    ReadSignal2(ctx, &watch);
}
