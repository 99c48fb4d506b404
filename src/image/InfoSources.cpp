/*
 * Connects the information window and the report to the live device data of one ProgramContext.
 * ReadAllFromDevice sends the device commands, live() and reportValues() take copies of the data,
 * and ResetReadValues and keepReportResults write to it. Because the report works on a copy, its
 * results reach the program only when keepReportResults is called afterwards.
 */
#include "image/InfoSources.h"

#include "common/ProgramContext.h"
#include "link/HartUnits.h"
#include "link/clsComm.h"
#include "platform/Ansi.h"

namespace {

// Nothing is trimmed here, so the padding of fixed-width fields remains in the text.
QString Text(std::string_view bytes) {
    return platform::AnsiToUnicode(bytes);
}

// Holds the context by reference, so the context must outlive it. The const methods protect only
// this object; keepReportResults is const and still changes the live data.
class ProgramSources : public InfoSources {
public:
    explicit ProgramSources(ProgramContext& ctx) : ctx_(ctx) {}

    // Stand-in until the full read-out is wired here: the identity commands only.
    void ReadAllFromDevice() override {
        clsComm& comm = ctx_.comm();
        for (std::int16_t command : {15, 3, 12, 13, 14}) comm.haCommand(command);
        // Any result other than 0 puts "?" in the selection code. It then fills position 1 alone,
        // and the blanks behind it match no table, so all construction texts come out empty.
        if (comm.haCommand(139) != 0) ctx_.live().DeviceInfo.SelectionCode = "?";
        for (std::int16_t command : {0, 14, 15, 16}) comm.haCommand(command);
        // Stored whatever the commands returned, and padded with blanks to eight characters, the
        // width Manufacturer has in the report.
        ctx_.live().DeviceInfo.Manufacturer = "TERVIK  ";
        for (std::int16_t command : {179, 180}) comm.haCommand(command);
    }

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
        return v;
    }

    // Stand-in until the configuration file image is wired here: a file with no values.
    InfoValues file() const override { return {}; }
    QString ConfigFileName() const override { return {}; }

    // SensorSerialNo, IOModuleNoText and SVUnitsCode are not touched, so live() still returns
    // their last values and the temperature unit stays on show. With both sensor limits at 0 the
    // span is 0, which selects six decimals: the limits then read "0.000000", exactly eight
    // characters.
    void ResetReadValues() override {
        LiveDeviceData& d = ctx_.live();
        HartIdentity& id = d.HartIdentity;
        id.MfrDeviceType = id.UniversalRev = id.XmtrSpecRev = id.SWRev = id.HWRev = 0;
        id.DeviceID = 0;
        d.PrimaryOutputInfo.PrivateLabel = 0;
        SensorInfo& s = d.SensorInfo;
        s.FinalAssemblyNumber = 0;
        s.UpperSensorLimit = s.LowerSensorLimit = s.SensorMinSpan = 0;
        s.SenUnit = " ";
        DeviceInfo& i = d.DeviceInfo;
        i.PSmin = i.PSmax = i.PSTempMin = i.PSTempMax = i.CaseTempMin = i.CaseTempMax = 0;
        i.OpTime = "0";
        i.CPU_ID = "0";
        i.Manual_Rev = "0";
        i.SelectionCode = "";
        i.Manufacturer = "";
    }

    ReportValues reportValues() const override {
        const LiveDeviceData& d = ctx_.live();
        ReportValues v;
        v.ProgVersion = ctx_.state().ProgramIdentity.ProgVersion;
        v.ProgDate = ctx_.state().ProgramIdentity.ProgDate;
        // The print time is the moment of this call, so the values should be gathered right before
        // printing.
        v.PrintedAt = ctx_.clock().wallClock();
        v.Text = d.HartTextInfo;
        v.Manufacturer = d.DeviceInfo.Manufacturer;
        v.PrimaryOutputInfo = d.PrimaryOutputInfo;
        v.UserCalibration = d.UserCalibration;
        v.SVUnitsCode = d.DynamicVariables.SVUnitsCode;
        v.SensorInfo = d.SensorInfo;
        v.ManufacturerIdCode = d.HartIdentity.UniqueAddress[1];
        v.Loop2Settings = d.Loop2Settings;
        return v;
    }

    // Copies back Message and Manufacturer alone; the other texts the report sets stay in
    // `values`.
    void keepReportResults(const ReportValues& values) override {
        ctx_.live().HartTextInfo.Message = values.Text.Message;
        ctx_.live().DeviceInfo.Manufacturer = values.Manufacturer;
    }

    ReportTexts reportTexts() const override {
        // The lambdas capture the context instead of `this`, so the returned functions may outlive
        // this object but not the context.
        ProgramContext& ctx = ctx_;
        return {[&ctx](int n) { return ctx.text(n); },
                // Stand-in until the device-variable names are wired here.
                [&ctx](std::int16_t type) {
                    // Types 0 to 9 map to consecutive texts, type 3 to text 518 for instance. Type
                    // 12 has a text of its own, and the rest, such as 10, 11 and negative types,
                    // give UNKNOWN.
                    if (type >= 0 && type <= 9) return ctx.text(515 + type);
                    return type == 12 ? ctx.text(1136) : QStringLiteral("UNKNOWN");
                }};
    }

private:
    ProgramContext& ctx_;
};

}  // namespace

// The caller owns the returned object and must destroy it or stop using it before `ctx` goes away.
std::unique_ptr<InfoSources> ProgramInfoSources(ProgramContext& ctx) {
    return std::make_unique<ProgramSources>(ctx);
}
