/*
 * Runs the basic configuration window's exchanges over the link in ctx and leaves what they bring
 * in the shared live data, image, memory values and program state. The answers to commands are
 * found in the live data; memory values come back as text, which is converted here and used only
 * after a successful read. ReadBasicConfiguration chains the single reads into the upload and
 * hands the result of each step to a callback. MeasureTry is called repeatedly instead, with the
 * failure count kept by its caller.
 */
#include "configwin/BasicConfigLink.h"

#include "configwin/BasicConfigForms.h"
#include "configwin/SystemSettings.h"
#include "image/DeviceExchange.h"
#include "image/InfoFormats.h"
#include "link/LinkWatch.h"
#include "link/MemoryMap.h"
#include "link/RefusedStep.h"
#include "link/clsComm.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"

namespace {

constexpr std::int16_t kCelsius = 32, kFahrenheit = 33;
constexpr int kUnitTries = 3;

// ReadMemoryText wants a LinkWatch, but the callers here look only at whether a text came back, so
// it is dropped.
std::optional<QString> Read(ProgramContext& ctx, const MemoryValue& value) {
    LinkWatch unused;
    return ReadMemoryText(ctx, value, unused);
}

HartResult Write(ProgramContext& ctx, const MemoryValue& value, QString text) {
    std::int32_t address = value.address;
    return ctx.comm().haHGSData(1, value.area, address, text, value.format);
}

}  // namespace

// Looks at the unique address in the live data, so the transmitter must have been identified
// before.
bool TakesMakersCommands(const LiveDeviceData& live) {
    const int code = live.HartIdentity.UniqueAddress[1];
    return code == KALVENTO_MAKER_CODE || code == KALVENTO_NORLAN_CODE;
}

void ReadNkUnitsMask(ProgramContext& ctx) {
    if (const auto text = Read(ctx, Mem::NkUnitsMask)) ctx.memoryValues().NkUnitsMask = TextToInt16(*text);
}

std::optional<int> ReadApplicationType(ProgramContext& ctx) {
    if (const auto text = Read(ctx, Mem::AppTypeCode)) return TextToInt16(*text);
    return std::nullopt;
}

HartResult ReadSecondaryUnit(ProgramContext& ctx) {
    HartResult r = hart::SUCCESS;
    for (int i = 0; i < kUnitTries; ++i)
        if ((r = ctx.comm().haCommand(3)) == hart::SUCCESS) break;
    if (r != hart::SUCCESS) return r;
    // A reference into the live data, so the correction below is what LiveBasicValues later shows.
    // After a failed command this point is not reached, and neither code nor text is corrected.
    std::int16_t& code = ctx.live().DynamicVariables.SVUnitsCode;
    if (code != kFahrenheit) code = kCelsius;
    ctx.state().SVUnitText = code == kFahrenheit ? "°F" : "°C";
    return r;
}

std::optional<int> ReadAveraging(ProgramContext& ctx) {
    if (const auto text = Read(ctx, Mem::MeasCycles)) return TextToInt16(*text);
    return std::nullopt;
}

void ReadAveragingAndLed(ProgramContext& ctx) {
    ReadOutValues& values = ctx.image().Values;
    if (const auto cycles = ReadAveraging(ctx)) values.MeasCycles = std::int16_t(*cycles);
    if (const std::optional<std::int16_t> percent = ReadLedCurrentPercent(ctx)) values.LedCurrent = *percent;
}

HartResult WriteAveraging(ProgramContext& ctx, std::int16_t measCycles) {
    return Write(ctx, Mem::MeasCycles, QString::number(measCycles));
}

HartResult WriteLedCurrent(ProgramContext& ctx, std::int16_t percent) {
    return Write(ctx, Mem::LedCurrent, QString::number(percent));
}

// The unique address stays for TakesMakersCommands to read; damping, tag, message and averaging
// also keep their values.
void ClearDeviceInformation(ProgramContext& ctx) {
    LiveDeviceData& d = ctx.live();
    HartIdentity& id = d.HartIdentity;
    id.MfrDeviceType = id.UniversalRev = id.XmtrSpecRev = id.SWRev = id.HWRev = 0;
    id.DeviceID = 0;
    d.PrimaryOutputInfo.PrivateLabel = 0;
    DeviceInfo& info = d.DeviceInfo;
    info.SelectionCode = "";
    info.Manufacturer = "0";
    info.OpTime = "0";
    // Not literals: GCC 12 at -O3 warns falsely (-Wrestrict) on assigning one here.
    info.CPU_ID = std::string("0");
    info.Manual_Rev = std::string("0");
    info.PSTempMin = info.PSTempMax = info.CaseTempMin = info.CaseTempMax = 0;
    SensorInfo& sensor = d.SensorInfo;
    sensor.SenUnit.clear();
    sensor.UpperSensorLimit = sensor.LowerSensorLimit = 0;
    sensor.FinalAssemblyNumber = 0;
    ctx.state().DeviceIdentity.ModelCode.clear();
    SelectionTexts& t = ctx.image().SelectionTexts;
    // Pointers, because a list of QString values would hold copies, and clearing those would leave
    // the members filled.
    for (QString* text :
         {&t.Housing, &t.BodyMat, &t.ExpProof, &t.ProbeType, &t.LedType, &t.DetectorType, &t.ProcessTemp})
        text->clear();
}

// A failed step does not stop the ones after it: done gets the failure and the reading goes on.
// done must hold a function, as it is called without a test.
std::optional<std::int16_t> ReadBasicConfiguration(ProgramContext& ctx,
                                                   const std::function<void(BasicRead, HartResult)>& done) {
    ReadNkUnitsMask(ctx);
    std::optional<std::int16_t> shortList;
    if (const std::optional<int> type = ReadApplicationType(ctx)) shortList = ShortAverageListFor(*type);
    done(BasicRead::PrimaryOutput, ctx.comm().haCommand(15));
    done(BasicRead::Identity, ctx.comm().haCommand(0));
    done(BasicRead::SecondaryUnit, ReadSecondaryUnit(ctx));
    done(BasicRead::Message, ctx.comm().haCommand(12));
    done(BasicRead::TagDescriptorDate, ctx.comm().haCommand(13));
    done(BasicRead::SensorInfo, ctx.comm().haCommand(14));
    ReadAveragingAndLed(ctx);
    done(BasicRead::AveragingAndLed, hart::SUCCESS);
    return shortList;
}

std::optional<MeasuredValue> MeasureTry(ProgramContext& ctx, int& failedTries, int tries) {
    const HartResult r = ctx.comm().haCommand(3);
    if (IsRefused(r)) return std::nullopt;  // nothing was sent: no failed try
    // With tries 3 the first two failures return none and leave the count at 1 and 2; the third
    // ends the pass, which then shows the value the live data last held. The caller starts
    // failedTries at 0.
    if (r != hart::SUCCESS && ++failedTries < tries) return std::nullopt;
    failedTries = 0;
    const LiveDeviceData& live = ctx.live();
    const PrimaryOutputInfo& out = live.PrimaryOutputInfo;
    if (const QString unit = MeasuredUnitText(live.DynamicVariables.PVUnitsCode); !unit.isEmpty())
        ctx.state().MeasUnitText = unit;
    return MeasuredValue{SpanText(live.DynamicVariables.PVValue, out.LowerRangeValue, out.UpperRangeValue,
                                  ctx.locale().decimalSeparator),
                         ctx.state().MeasUnitText};
}
