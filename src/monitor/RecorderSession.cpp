/*
 * Copies recorder data between the program's state, reached through ProgramContext, and the forms
 * used for files, recordings and the value display. RecorderHeaderOf and RecorderRowNow collect
 * from the state, while TakeRecorderHeader and TakeRecorderRow overwrite the same places with an
 * opened file's content, so RecorderSampleOf then gives the stored sample as if it were live. The
 * header has to be taken before a row, because the row finds its unit in the recipes the header
 * brings, and the rows must already be in the sample store.
 */
#include "monitor/RecorderSession.h"

#include <string_view>

#include "common/OleDate.h"
#include "link/HartUnits.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"

namespace {

// The live texts are kept as ANSI bytes, the header's as QString; the Take functions convert the
// other way with UnicodeToAnsi.
QString Ansi(std::string_view bytes) {
    return platform::AnsiToUnicode(bytes);
}

}  // namespace

RecorderFileHeader RecorderHeaderOf(ProgramContext& ctx) {
    const LiveDeviceData& live = ctx.live();
    const ProgramState& state = ctx.state();
    const RecorderState& rec = ctx.recorder();
    RecorderFileHeader h;
    h.Tag = Ansi(live.HartTextInfo.Tag.view());
    h.Descriptor = Ansi(live.HartTextInfo.Descriptor.view());
    h.Message = Ansi(live.HartTextInfo.Message.view());
    h.ModelCode = state.DeviceIdentity.ModelCode;
    h.SerialNoText = state.DeviceIdentity.SerialNoText;
    // IntervalValue stays empty here: only reading a file fills it, and RecorderFileBytes writes
    // this number.
    h.SampleIntervalSecs = rec.SampleIntervalSecs;
    h.TempUnitText = state.TempUnitText;
    // The second loop is spread over three owners: its range in the live settings, its unit text
    // in the configuration image, the rest in the recorder state. TakeRecorderHeader has to return
    // each value to the same owner.
    h.LowerRangeValue2 = live.Loop2Settings.LowerRangeValue2;
    h.UpperRangeValue2 = live.Loop2Settings.UpperRangeValue2;
    h.Units2Text = ctx.image().Values.Units2Text;
    h.Offset2 = rec.Offset2;
    h.Gain2 = rec.Gain2;
    h.TransferFunctionCode2 = rec.TransferFunctionCode2;
    h.CalibCurvePoints2 = rec.CalibCurvePoints2;
    // The program's recipes are indexed by recipe number, the header's from 0, so recipe 1 goes to
    // element 0 and recipe 4 to element 3.
    for (std::size_t r = 1; r <= 4; ++r) h.Recipes[r - 1] = rec.RecorderRecipes[r];
    return h;
}

void TakeRecorderHeader(ProgramContext& ctx, const RecorderFileHeader& h) {
    LiveDeviceData& live = ctx.live();
    ProgramState& state = ctx.state();
    RecorderState& rec = ctx.recorder();
    live.HartTextInfo.Tag = platform::UnicodeToAnsi(h.Tag);
    live.HartTextInfo.Descriptor = platform::UnicodeToAnsi(h.Descriptor);
    live.HartTextInfo.Message = platform::UnicodeToAnsi(h.Message);
    state.DeviceIdentity.SerialNoText = h.SerialNoText;
    state.TempUnitText = h.TempUnitText;
    live.Loop2Settings.UpperRangeValue2 = h.UpperRangeValue2;
    live.Loop2Settings.LowerRangeValue2 = h.LowerRangeValue2;
    ctx.image().Values.Units2Text = h.Units2Text;
    state.DeviceIdentity.ModelCode = h.ModelCode;
    rec.SampleIntervalSecs = h.SampleIntervalSecs;
    rec.Offset2 = h.Offset2;
    rec.Gain2 = h.Gain2;
    rec.TransferFunctionCode2 = h.TransferFunctionCode2;
    rec.CalibCurvePoints2 = h.CalibCurvePoints2;
    // Only recipes 1 to 4 are replaced. A stored row with another recipe number is therefore shown
    // with whatever the program already held for it.
    for (std::size_t r = 1; r <= 4; ++r) {
        const RecorderRecipe& from = h.Recipes[r - 1];
        RecorderRecipe& to = rec.RecorderRecipes[r];
        // Copied member by member, so a member added to RecorderRecipe has to be added here too,
        // whereas RecorderHeaderOf copies whole recipes.
        to.RecipeName = from.RecipeName;
        to.LRV = from.LRV;
        to.URV = from.URV;
        to.UnitLoop = from.UnitLoop;
        to.Offset = from.Offset;
        to.Gain = from.Gain;
        to.TransferFunctionCode = from.TransferFunctionCode;
        to.CalibCurvePoints = from.CalibCurvePoints;
    }
}

void TakeRecorderRow(ProgramContext& ctx, std::size_t k, const QString& stampForm) {
    RecorderState& rec = ctx.recorder();
    SampleStore& store = ctx.samples();
    LiveDeviceData& live = ctx.live();
    const RecSamples& s = store.RecSamples;
    // The recording now counts as ending at this row, even if later rows are in the store: after
    // row 10, RecorderFileBytes would write indices 0 to 10 only.
    store.RecLastIndex = std::int32_t(k);
    const int r = s.RspInx[k];
    // The number is used unchecked and must satisfy IsRecipeRow, which ReadRecorderFile and
    // RecorderRowNow ensure for the rows they produce.
    const RecorderRecipe& recipe = rec.RecorderRecipes[std::size_t(r)];
    // A row stores no unit of its own, so code and text both come from its recipe and must be set
    // together to agree.
    live.DynamicVariables.PVUnitsCode = recipe.UnitLoop;
    live.SensorInfo.SenUnit = platform::UnicodeToAnsi(HartUnitText(recipe.UnitLoop));
    // These assignments mirror RecorderRowNow, with the sensor temperature in SVValue and the case
    // temperature in TVValue; a change to one needs the same change in the other.
    live.DynamicVariables.PVValue = s.L1Value[k];
    live.DynamicVariables.SVValue = s.SenTemp[k];
    live.DynamicVariables.TVValue = s.EleTemp[k];
    live.Loop2Values.PV2Value = s.L2Value[k];
    live.DynamicVariables.LoopCurrent = s.L1_mA[k];
    live.Loop2Values.Loop2Current = s.L2_mA[k];
    live.Cmd198States.DigitalInputs = {s.DI1[k], s.DI2[k], s.DI3[k]};
    live.Cmd198States.DigitalOutputs = {s.DO1[k], s.DO2[k], s.DO3[k]};
    rec.CurrentRecipe = std::int16_t(r);
    rec.LastSampleStamp = DateTimeOfOleDate(store.RecTime[k]).toString(stampForm);
}

// Only builds the row; putting it into the store and moving RecLastIndex are left to the caller.
RecorderFileRow RecorderRowNow(ProgramContext& ctx) {
    const LiveDeviceData& live = ctx.live();
    const DynamicVariables& d = live.DynamicVariables;
    RecorderFileRow row;
    row.L1Value = d.PVValue;
    row.L1_mA = d.LoopCurrent;
    row.L2Value = live.Loop2Values.PV2Value;
    row.L2_mA = live.Loop2Values.Loop2Current;
    row.SenTemp = d.SVValue;
    row.EleTemp = d.TVValue;
    row.DI = live.Cmd198States.DigitalInputs;
    row.DO = live.Cmd198States.DigitalOutputs;
    // A recipe number without a row is kept as 0, which a recorder file can hold.
    const std::int16_t r = ctx.recorder().CurrentRecipe;
    row.RspInx = RecorderState::IsRecipeRow(r) ? std::uint8_t(r) : 0;
    // Kept to the whole second because the file's stamp text has no smaller part, so a saved and
    // reopened row carries the same time.
    row.Date = OleDateOf(WholeSecond(ctx.clock().wallClock()));
    return row;
}

RecorderSample RecorderSampleOf(ProgramContext& ctx, const QString& lowerRange, const QString& upperRange,
                                const QString& lowerRange2, const QString& upperRange2) {
    const RecorderState& rec = ctx.recorder();
    const LiveDeviceData& live = ctx.live();
    // The values are matched to members by position, and the four range texts share one type, so
    // two swapped ones would compile without complaint.
    RecorderSample sample{live.DynamicVariables,
                          live.Loop2Values,
                          lowerRange,
                          upperRange,
                          lowerRange2,
                          upperRange2,
                          rec.LastSampleStamp,
                          std::nullopt,
                          Ansi(live.SensorInfo.SenUnit)};
    // The test has to come before the lookup, since the number is used as an index. Without a
    // matching recipe the sample carries no transfer function code.
    if (RecorderState::IsRecipeRow(rec.CurrentRecipe))
        sample.TransferFunctionCode =
            rec.RecorderRecipes[std::size_t(rec.CurrentRecipe)].TransferFunctionCode;
    return sample;
}
