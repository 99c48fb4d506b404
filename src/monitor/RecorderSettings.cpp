#include "monitor/RecorderSettings.h"

#include <algorithm>
#include <functional>

#include "common/ByteOrder.h"
#include "common/NumberText.h"
#include "image/DeviceExchange.h"
#include "link/Command204.h"
#include "link/DeviceMemoryValues.h"
#include "link/HartUnits.h"
#include "link/MemoryMap.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/BusySteps.h"
#include "ui/WindowRoutines.h"

namespace {

constexpr std::int16_t kPv2Signal = 12;
constexpr std::int16_t kConsistency = 28;
constexpr std::int32_t kRecordRangeAfter = 20121114;
constexpr std::int32_t kRecipeBase = 944;
constexpr int kSettingsSteps = 7;
constexpr int kRecipeSteps = 6;
constexpr int kShowAllSteps = 20;
constexpr std::int16_t kMinCurvePoints = 2;
constexpr std::int16_t kMaxCurvePoints = 16;

const char* const kProbeFailed =
    "Error in HART communication! Kalvento is unable to read transmitter's settings for the Recorder.";

// One read-out: the context, the window's boxes and the link's watch (which nobody consults:
// the read-outs check no result beyond the probe and the loop-2 range).
struct Run {
    ProgramContext& ctx;
    RecorderPanel& panel;
    LinkWatch watch;

    RecorderState& rec() { return ctx.recorder(); }
    DeviceMemoryValues& mem() { return ctx.memoryValues(); }
    QString number(float v) const { return SingleText(v, ctx.locale().decimalSeparator); }

    // A byte or 32-bit value into `target`; a failed read keeps what it held.
    template <class T>
    void readInteger(const MemoryValue& v, T& target) {
        if (const auto text = ReadMemoryText(ctx, v, watch))
            target = static_cast<T>(TextToInt32(text->trimmed()));
    }
    std::optional<float> readFloat(const MemoryValue& v) {
        const auto text = ReadMemoryText(ctx, v, watch);
        return text ? TextToSingle(*text) : std::nullopt;
    }
    // N little-endian floats from area 3; none when the read failed.
    template <std::size_t N>
    std::optional<std::array<float, N>> readFloats(std::int32_t address) {
        const auto block = ReadMemoryBlock(ctx, MemArea::Config, address, 4, N, watch);
        if (!block) return std::nullopt;
        std::array<float, N> out{};
        for (std::size_t i = 0; i < N; ++i) out[i] = bytes::GetFloatLE(block->subspan(4 * i, 4));
        return out;
    }
    void send(std::int16_t command) { SendCommand(ctx, command, watch); }
    void readMeasType() {
        const QString text = ReadMeasType(ctx, &watch);
        if (!text.isEmpty()) mem().MeasType = TextToInt16(text);
    }
    QString& units2() { return ctx.image().Values.Units2Text; }
    void setUnits2FromSignal() {
        const DynamicVariables& dv = ctx.live().DynamicVariables;
        units2() =
            VarTypeUnitText(ctx, mem().Signal2, dv.PVUnitsCode, dv.SVUnitsCode, dv.TVUnitsCode, &watch);
    }
    // Command 204 for the active PV2 recipe, which becomes the current recipe.
    void readPv2ActiveRecipe() {
        SetCmd204Selection(ctx.live().Cmd204Request);
        send(204);
        rec().CurrentRecipe = ctx.live().Cmd204Values.Pv2ActiveRecipe;
    }
};

// Where recipe r's record lies, relative to recipe 1's: the PV recipes for kind 1, the PV2
// recipes for kind 2; any other pairing reads recipe 1's place.
std::int32_t RecordOffset(std::int16_t kind, int r) {
    if (kind == kRecipeKindPv && r >= 1 && r <= 4) return 192 * (r - 1);
    if (kind == kRecipeKindPv2 && (r == 5 || r == 6)) return 2560 + 192 * (r - 5);
    return 0;
}

bool IsCurve(const RecorderRecipe& row) {
    return row.TransferFunctionCode != 0;
}

// The record of recipe r into row r: function, unit, range values, offset and gain, the range
// shown, and the name. `step(k)` marks the progress after each part.
void ReadRecipeRow(Run& run, int r, std::int16_t kind, const std::function<void(int)>& step) {
    RecorderState& rec = run.rec();
    RecorderRecipe& row = rec.RecorderRecipes[std::size_t(r)];
    const std::int32_t d = RecordOffset(kind, r);
    const auto at = [d](int offset) {
        return MemoryValue{MemArea::Config, kRecipeBase + d + offset, HgsFormat::Byte};
    };

    run.readInteger(at(RecipeOffset::TransferFunctionCode), row.TransferFunctionCode);
    run.readInteger(at(RecipeOffset::ReadPvUnitsCode), row.UnitLoop);
    step(1);
    if (const auto v = run.readFloats<4>(kRecipeBase + d + RecipeOffset::UpperRangeValue)) {
        row.RecordURV = (*v)[0];
        row.RecordLRV = (*v)[1];
        row.Offset = (*v)[2];
        row.Gain = (*v)[3];
    }
    if (kind == kRecipeKindPv2) {
        rec.Offset2 = row.Offset;
        rec.Gain2 = row.Gain;
        rec.TransferFunctionCode2 = row.TransferFunctionCode;
    }
    step(2);
    if (!IsCurve(row)) {
        row.LRV = row.RecordLRV;
        row.URV = row.RecordURV;
    } else {
        run.readInteger(at(RecipeOffset::CalibCurvePoints), row.CalibCurvePoints);
        // The last point's address comes from the count: never beyond the record's 16 points.
        row.CalibCurvePoints = std::clamp(row.CalibCurvePoints, kMinCurvePoints, kMaxCurvePoints);
        if (kind == kRecipeKindPv2) rec.CalibCurvePoints2 = row.CalibCurvePoints;
        const std::int32_t record = kRecipeBase + d;
        if (const auto v = run.readFloats<1>(record + RecipeOffset::CurveY(0))) row.LRV = (*v)[0];
        if (const auto v = run.readFloats<1>(record + RecipeOffset::CurveY(row.CalibCurvePoints - 1)))
            row.URV = (*v)[0];
    }
    if (run.mem().FirmwareDate > kRecordRangeAfter && run.mem().MeasType == kConsistency) {
        row.LRV = row.RecordLRV;
        row.URV = row.RecordURV;
    }
    step(3);
    if (const auto bytes =
            ReadMemoryBlock(run.ctx, MemArea::Config, kRecipeBase + d, 1, kRecipeNameSize, run.watch))
        row.RecipeName = platform::AnsiToUnicode(
            std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    step(4);
}

// The unit text of a curve recipe's unit code; CUSTOM asks the transmitter for its own text.
QString CurveUnitText(Run& run, std::int16_t kind, std::int16_t unitCode) {
    if (kind == kRecipeKindPv) return PvRecipeUnitText(run.ctx, unitCode);
    if (HartUnitText(unitCode) != "CUSTOM") return HartUnitText(unitCode);
    ReadUnitsTxt2(run.ctx, &run.watch);
    return run.mem().UnitsTxt2;
}

void ShowUnit(Run& run, std::int16_t kind, const QString& unit) {
    if (kind == kRecipeKindPv) {
        run.panel.setText("txtPunit", unit);
        run.panel.setText("txtLoop1Unit", unit);
        run.ctx.live().SensorInfo.SenUnit = platform::UnicodeToAnsi(unit);
    } else {
        run.panel.setText("txtLoop2Unit", unit);
        run.panel.setText("txtPunit2", unit);
        run.units2() = unit;
    }
}

void ShowRange(Run& run, std::int16_t kind, const QString& upper, const QString& lower) {
    const bool pv = kind == kRecipeKindPv;
    run.panel.setText(pv ? "txtURange" : "txtURange2", upper);
    run.panel.setText(pv ? "txtLoop1URV" : "txtLoop2URV", upper);
    run.panel.setText(pv ? "txtLRange" : "txtLRange2", lower);
    run.panel.setText(pv ? "txtLoop1LRV" : "txtLoop2LRV", lower);
}

void ShowRecipeRecord(Run& run, BusySteps& busy, std::int16_t kind) {
    const int r = run.rec().CurrentRecipe;
    if (!RecorderState::IsRecipeRow(r)) {
        // No row for this number (an active-recipe byte above 6): nothing read, nothing shown.
        if (kind == kRecipeKindPv) run.panel.setText("txtRecipe", "-");
        ShowRange(run, kind, "-", "-");
        return;
    }
    busy.begin(kRecipeSteps);
    busy.step(1);
    ReadRecipeRow(run, r, kind, [&busy](int k) {
        if (k == 1) busy.step(3);
        if (k == 3) busy.step(5);
    });
    GetFirmwareDate(run.ctx, &run.watch);
    run.readMeasType();
    busy.step(6);

    const RecorderRecipe& row = run.rec().RecorderRecipes[std::size_t(r)];
    if (IsCurve(row)) {
        ShowUnit(run, kind, CurveUnitText(run, kind, row.UnitLoop));
    } else {
        ShowUnit(run, kind, "FU");
        if (kind == kRecipeKindPv2) {
            run.readMeasType();
            if (run.mem().MeasType == kConsistency)
                ShowUnit(run, kind, CurveUnitText(run, kind, row.UnitLoop));
        }
    }
    ShowRange(run, kind, run.number(row.URV), run.number(row.LRV));
    if (kind == kRecipeKindPv2) {
        run.ctx.live().Loop2Settings.UpperRangeValue2 = row.URV;
        run.ctx.live().Loop2Settings.LowerRangeValue2 = row.LRV;
    }
    busy.end();
}

// The second loop's range from 3:550 and 3:546, with the values an unreadable one leaves.
void ReadLoop2Range(Run& run, const std::function<void()>& step) {
    Loop2Settings& s = run.ctx.live().Loop2Settings;
    step();
    if (const auto lower = run.readFloat(Mem::LowerRangeValue2)) {
        s.LowerRangeValue2 = *lower;
    } else {
        s.UpperRangeValue2 = 0;
        s.LowerRangeValue2 = -1;
    }
    run.panel.setText("txtLRange2", run.number(s.LowerRangeValue2));
    run.panel.setText("txtLoop2LRV", run.number(s.LowerRangeValue2));
    step();
    s.UpperRangeValue2 = run.readFloat(Mem::UpperRangeValue2).value_or(0.0f);
    run.panel.setText("txtURange2", run.number(s.UpperRangeValue2));
    run.panel.setText("txtLoop2URV", run.number(s.UpperRangeValue2));
    run.panel.setText("txtLoop2Unit", run.units2());
    run.panel.setText("txtPunit2", run.units2());
    step();
}

// The second loop's source and its unit; when it follows a PV2 recipe (true), the active one
// becomes the current recipe. The loop-2 controls appear when all data are to be shown.
bool ReadSecondLoopSource(Run& run) {
    ReadSignal2(run.ctx, &run.watch);
    run.send(3);
    run.setUnits2FromSignal();
    const bool pv2 = run.mem().Signal2 == kPv2Signal;
    if (pv2) run.readPv2ActiveRecipe();
    if (run.mem().Signal2 != 0 && run.panel.allDataShown()) run.panel.uncoverLoop2();
    return pv2;
}

// The second loop's range: the PV2 recipe's record, or the range values in memory.
void ReadSecondLoopRange(Run& run, BusySteps& busy, bool pv2, const std::function<void()>& step) {
    if (pv2) {
        busy.end();
        ShowRecipeRecord(run, busy, kRecipeKindPv2);
    } else {
        ReadLoop2Range(run, step);
    }
}

// The status line after the settings' reads: they stopped at a lost link, or it is idle again.
void ShowReadEnd(ProgramContext& ctx, RecorderPanel& panel) {
    panel.setText("lblLogFile", ctx.lostLink().actionLostIt() ? LostLinkText() : QStringLiteral("-"));
}

}  // namespace

QString PvRecipeUnitText(ProgramContext& ctx, std::int16_t unitCode) {
    const QString u = HartUnitText(unitCode);
    if (u != "CUSTOM") return u;
    LinkWatch watch;
    SendCommand(ctx, 176, watch);
    return platform::AnsiToUnicode(ctx.live().UserUnit_text.view());
}

void ReadRecipeRecord(ProgramContext& ctx, RecorderPanel& panel, BusySteps& busy, std::int16_t kind) {
    Run run{ctx, panel, {}};
    ShowRecipeRecord(run, busy, kind);
}

void ReadRecorderSettings(ProgramContext& ctx, RecorderPanel& panel, BusySteps& busy) {
    Run run{ctx, panel, {}};
    RecorderState& rec = ctx.recorder();
    busy.begin(kSettingsSteps);
    panel.setText("lblLogFile", rec.RecorderTexts[12]);
    panel.showOnline();
    if (SendCommand(ctx, 3, run.watch) != hart::SUCCESS) {
        busy.end();
        panel.setText("lblLogFile", "-");
        ctx.dialogs().message(
            {"Kalvento, HART error", kProbeFailed, platform::MsgButtons::Ok, platform::MsgIcon::Critical});
        panel.disableRecording();
        return;
    }

    QString& tempUnit = ctx.state().TempUnitText;
    const std::int16_t sv = ctx.live().DynamicVariables.SVUnitsCode;
    if (sv == 32) tempUnit = QStringLiteral("\u00B0C");
    if (sv == 33) tempUnit = QStringLiteral("\u00B0F");
    panel.setText("txtSenTempUnit", tempUnit);
    panel.setText("txtEleTempUnit", tempUnit);
    for (const auto& [box, value] : {std::pair{"txtLoop1mALo", "4"},
                                     {"txtLoop1mAHi", "20"},
                                     {"txtLoop2mALo", "4"},
                                     {"txtLoop2mAHi", "20"},
                                     {"txtSenTempLo", "0"},
                                     {"txtSenTempHi", "100"},
                                     {"txtEleTempLo", "0"},
                                     {"txtEleTempHi", "100"}})
        panel.setText(box, value);

    int k = 0;
    const auto step = [&] { busy.step(++k); };
    step();
    GetFirmwareDate(ctx, &run.watch);
    run.readMeasType();
    const bool pv2 = ReadSecondLoopSource(run);
    ReadSecondLoopRange(run, busy, pv2, step);

    step();
    run.send(13);
    step();
    run.send(12);
    const HartTextInfo& t = ctx.live().HartTextInfo;
    panel.setText("txtTag", platform::AnsiToUnicode(t.Tag.view()));
    panel.setText("txtDescription", platform::AnsiToUnicode(t.Descriptor.view()));
    panel.setText("txtMessage", platform::AnsiToUnicode(t.Message.view()));
    panel.setText("txtSRNo", ctx.state().DeviceIdentity.SerialNoText);
    // A failed read keeps the recipe number the window had.
    run.readInteger(Mem::ActiveRecipeIndex, rec.CurrentRecipe);
    busy.end();

    ShowRecipeRecord(run, busy, kRecipeKindPv);
    panel.setIntervals(kTimeScaleItems);
    panel.hideRefresh();
    busy.end();
    ShowReadEnd(ctx, panel);
    rec.SettingsStale = 0;
}

void ShowAllAvailableData(ProgramContext& ctx, RecorderPanel& panel, BusySteps& busy) {
    Run run{ctx, panel, {}};
    RecorderState& rec = ctx.recorder();
    const std::int16_t activeRecipe = rec.CurrentRecipe;
    panel.setText("lblLogFile", rec.RecorderTexts[12]);
    busy.begin(kShowAllSteps);
    run.readInteger(Mem::IOVariant, ctx.state().IOVariant);
    if (ctx.state().IOVariant == 0) {
        panel.setText("lblLogFile", "-");
        busy.end();
        return;
    }
    const bool pv2 = ReadSecondLoopSource(run);
    panel.uncoverDigital();

    int k = 0;
    const auto step = [&] { busy.step(++k); };
    ReadSecondLoopRange(run, busy, pv2, step);

    busy.end();
    busy.begin(kShowAllSteps);
    for (int r = 1; r <= 4; ++r) {
        rec.CurrentRecipe = static_cast<std::int16_t>(r);
        ReadRecipeRow(run, r, kRecipeKindPv, [&](int part) { busy.step(4 * (r - 1) + part); });
    }
    // The PV recipe in use stays current, so that a Start right after scales with its row.
    rec.CurrentRecipe = activeRecipe;
    ShowReadEnd(ctx, panel);
    busy.end();
}
