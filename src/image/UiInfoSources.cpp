/*
 * Connects the information window and its report to the program's data. Each getter gathers values
 * from the live data, the configuration image, the memory values and the program state into a
 * fresh record, so the window works on copies. Changes come back by two ways only:
 * ResetReadValues, meant to run before a read-out, and keepReportResults after a report.
 */
#include "image/UiInfoSources.h"

#include "image/UiReadOut.h"
#include "link/DeviceMemoryValues.h"
#include "platform/Ansi.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"

namespace {

QString Text(std::string_view bytes) {
    return platform::AnsiToUnicode(bytes);
}

// Copies field by field between two separate recipe types, so a field added to one must be added
// here as well. The report's curve must have room for as many points as the program's.
ReportRecipe ForReport(const UserFunctionRecipe& r) {
    ReportRecipe out;
    out.RecipeName = r.RecipeName;
    out.ReadPvUnitsCode = r.ReadPvUnitsCode;
    out.TransferFunctionCode = r.TransferFunctionCode;
    out.CalibCurvePoints = r.CalibCurvePoints;
    out.UpperRangeValue = r.UpperRangeValue;
    out.LowerRangeValue = r.LowerRangeValue;
    out.OffsetValue = r.OffsetValue;
    out.GainValue = r.GainValue;
    for (std::size_t i = 0; i < r.CalibCurve.size(); ++i)
        out.CalibCurve[i] = {r.CalibCurve[i].X, r.CalibCurve[i].Y};
    return out;
}

class ProgramSources : public InfoSources {
public:
    explicit ProgramSources(ProgramContext& ctx) : ctx_(ctx) {}

    // The leading :: is needed: without it the name would mean this method, which takes no
    // argument. One failed exchange is enough for false, even if the link recovered and the rest
    // was read.
    bool ReadAllFromDevice() override { return !::ReadAllFromDevice(ctx_).linkFailed; }

    // Byte texts are converted to Unicode here. The firmware date and the model code have their
    // homes outside the live data and are fetched from there.
    InfoValues live() const override {
        const LiveDeviceData& d = ctx_.live();
        InfoValues v;
        v.MfrDeviceType = d.HartIdentity.MfrDeviceType;
        v.UniversalRev = d.HartIdentity.UniversalRev;
        v.XmtrSpecRev = d.HartIdentity.XmtrSpecRev;
        v.SWRev = d.HartIdentity.SWRev;
        v.HWRev = d.HartIdentity.HWRev;
        v.DeviceID = d.HartIdentity.DeviceID;
        v.PrivateLabel = d.PrimaryOutputInfo.PrivateLabel;
        v.SensorSerialNo = d.SensorInfo.SensorSerialNo;
        v.UpperSensorLimit = d.SensorInfo.UpperSensorLimit;
        v.LowerSensorLimit = d.SensorInfo.LowerSensorLimit;
        v.SensorMinSpan = d.SensorInfo.SensorMinSpan;
        v.FinalAssemblyNumber = d.SensorInfo.FinalAssemblyNumber;
        v.SenUnit = Text(d.SensorInfo.SenUnit);
        v.SelectionCode = Text(d.DeviceInfo.SelectionCode.view());
        v.Manufacturer = Text(d.DeviceInfo.Manufacturer.view());
        v.OpTime = Text(d.DeviceInfo.OpTime.view());
        v.PSmin = d.DeviceInfo.PSmin;
        v.PSmax = d.DeviceInfo.PSmax;
        v.PSTempMin = d.DeviceInfo.PSTempMin;
        v.PSTempMax = d.DeviceInfo.PSTempMax;
        v.CaseTempMin = d.DeviceInfo.CaseTempMin;
        v.CaseTempMax = d.DeviceInfo.CaseTempMax;
        v.CPU_ID = Text(d.DeviceInfo.CPU_ID);
        v.Manual_Rev = Text(d.DeviceInfo.Manual_Rev);
        v.IOModuleNoText = Text(d.DeviceInfo.IOModuleNoText);
        v.SVUnitsCode = d.DynamicVariables.SVUnitsCode;
        v.FirmwareDate = ctx_.memoryValues().FirmwareDate;
        v.ModelCode = ctx_.state().DeviceIdentity.ModelCode;
        return v;
    }

    // UniversalRev, SensorSerialNo, SenUnit, IOModuleNoText, FirmwareDate and ModelCode are not
    // filled from the file values and stay as InfoValues sets them up, so a comparison with live()
    // must leave them out. The texts need no conversion here.
    InfoValues file() const override {
        const CfgFileValues& c = ctx_.image().CfgFileValues;
        InfoValues v;
        v.MfrDeviceType = c.MfrDeviceType;
        v.XmtrSpecRev = c.XmtrSpecRev;
        v.SWRev = c.SWRev;
        v.HWRev = c.HWRev;
        v.DeviceID = c.DeviceID;
        v.PrivateLabel = c.PrivateLabel;
        v.UpperSensorLimit = c.UpperSensorLimit;
        v.LowerSensorLimit = c.LowerSensorLimit;
        v.SensorMinSpan = c.SensorMinSpan;
        v.FinalAssemblyNumber = c.FinalAssemblyNumber;
        v.SelectionCode = c.SelectionCode;
        v.Manufacturer = c.Manufacturer;
        v.OpTime = c.OpTime;
        v.PSmin = c.PSmin;
        v.PSmax = c.PSmax;
        v.PSTempMin = c.PSTempMin;
        v.PSTempMax = c.PSTempMax;
        v.CaseTempMin = c.CaseTempMin;
        v.CaseTempMax = c.CaseTempMax;
        v.CPU_ID = c.CPU_ID;
        v.Manual_Rev = c.Manual_Rev;
        v.SVUnitsCode = c.SVUnitsCode;
        return v;
    }

    QString ConfigFileName() const override { return ctx_.image().ConfigFileName; }

    // Has to run before the read-out, as it would wipe what was read. It matters because many
    // reads leave the old value in place when they fail, which would then pass for the value of
    // the transmitter now connected.
    void ResetReadValues() override {
        LiveDeviceData& d = ctx_.live();
        HartIdentity& id = d.HartIdentity;
        id.MfrDeviceType = id.UniversalRev = id.XmtrSpecRev = id.SWRev = id.HWRev = 0;
        id.DeviceID = 0;
        d.PrimaryOutputInfo.PrivateLabel = 0;
        SensorInfo& s = d.SensorInfo;
        s.FinalAssemblyNumber = 0;
        s.UpperSensorLimit = s.LowerSensorLimit = s.SensorMinSpan = 0;
        s.SenUnit = std::string(" ");  // not a literal: GCC 12 at -O3 warns falsely (-Wrestrict)
        DeviceInfo& i = d.DeviceInfo;
        i.PSmin = i.PSmax = i.PSTempMin = i.PSTempMax = i.CaseTempMin = i.CaseTempMax = 0;
        // Texts that show a number are reset to "0", the order code and manufacturer to empty, and
        // the model code to a blank.
        i.OpTime = "0";
        i.CPU_ID = std::string("0");
        i.Manual_Rev = std::string("0");
        i.SelectionCode = "";
        i.Manufacturer = "";
        ctx_.state().DeviceIdentity.ModelCode = " ";
        ConfigImage& image = ctx_.image();
        SelectionTexts& t = image.SelectionTexts;
        for (QString* text : {&t.Seal, &t.Housing, &t.BodyMat, &t.LensMaterial, &t.LedType, &t.DetectorType})
            text->clear();
        // The decoding keeps the earlier seal code for an unknown digit, and both codes when their
        // memory reads fail; zeroing them here makes such cases end as 0.
        d.SelectionCodeFields.SealCode = 0;
        d.SelectionCodeFields.LensCode = 0;
    }

    ReportValues reportValues() const override {
        const LiveDeviceData& d = ctx_.live();
        const ConfigImage& image = ctx_.image();
        const ReadOutValues& read = image.Values;
        const DeviceMemoryValues& memory = ctx_.memoryValues();
        ReportValues v;
        v.ProgVersion = ctx_.state().ProgramIdentity.ProgVersion;
        v.ProgDate = ctx_.state().ProgramIdentity.ProgDate;
        // Taken when the values are gathered, so the report carries the time of this call.
        v.PrintedAt = ctx_.clock().wallClock();
        v.Text = d.HartTextInfo;
        v.Manufacturer = d.DeviceInfo.Manufacturer;
        v.PrimaryOutputInfo = d.PrimaryOutputInfo;
        v.UserCalibration = d.UserCalibration;
        v.SVUnitsCode = d.DynamicVariables.SVUnitsCode;
        v.SensorInfo = d.SensorInfo;
        v.ManufacturerIdCode = d.HartIdentity.UniqueAddress[1];

        v.FirmwareDate = memory.FirmwareDate;
        v.MeasType = memory.MeasType;
        v.IOVariant = ctx_.state().IOVariant;
        v.MeasCycles = read.MeasCycles;
        v.LedCurrent = read.LedCurrent;
        v.Signal2 = memory.Signal2;
        v.Units2Text = read.Units2Text;

        const UserFunctionRecipes& recipes = image.UserFunctionRecipes;
        v.ActiveRecipeIndex = recipes.ActiveRecipeIndex;
        // Recipes are numbered from 1, so slot 0 of the report stays at its default. The loop
        // follows the report's size, and the program's array must be at least as long.
        for (std::size_t r = 1; r < v.Recipe.size(); ++r) v.Recipe[r] = ForReport(recipes.Recipe[r]);
        v.RecipeUnitText = recipes.RecipeUnitText;

        v.Loop2Settings = d.Loop2Settings;
        v.RecipeNumber2 = read.RecipeNumber2;
        v.OffsetValue2 = read.OffsetValue2;
        v.GainValue2 = read.GainValue2;
        v.IOChannelConfig = read.IOChannelConfig;
        return v;
    }

    // Takes back just these five values; changes the report made to other members of its copy are
    // lost. The manufacturer, the message and the unit text of the second output replace what the
    // read-out had stored.
    void keepReportResults(const ReportValues& values) override {
        ctx_.live().HartTextInfo.Message = values.Text.Message;
        ctx_.live().DeviceInfo.Manufacturer = values.Manufacturer;
        ctx_.state().HadateText = values.HadateText;
        ctx_.state().TempUnitText = values.TempUnitText;
        ctx_.image().Values.Units2Text = values.Units2Text;
    }

    ReportTexts reportTexts() const override {
        // The functions below capture the context and not this object, so they may be used after
        // it is gone, but not after the context. The language is asked at each call, so a change
        // of language takes effect at once.
        ProgramContext& ctx = ctx_;
        return {[&ctx](int n) { return ctx.text(n); },
                [&ctx](std::int16_t type) { return VarTypeName(ctx.language(), type); }};
    }

private:
    // Not owned: the context must outlive this object.
    ProgramContext& ctx_;
};

}  // namespace

// The caller owns the result and sees only the interface.
std::unique_ptr<InfoSources> ProgramInfoSources(ProgramContext& ctx) {
    return std::make_unique<ProgramSources>(ctx);
}
