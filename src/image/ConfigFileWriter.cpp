/*
 * Builds the complete text of a configuration file in memory and puts it on disk in one step. The
 * component codes read from the device are first turned into descriptive texts; then a small
 * writer adds the keys section by section, taking values from the live device data, the read-out
 * values, the recipes and the program state. The current section name is shared state in the
 * image, so keys land in whichever section was selected last and the order of the calls matters.
 * The target path must already be in ConfigFileName.
 */
#include "common/NumberText.h"
#include "image/ConfigFile.h"
#include "platform/Ansi.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "program/ProgramContext.h"
#include "ui/BusySteps.h"

namespace {

// The text of `code` in `texts` (code 0 first), "0" for any other code.
QString CodeText(int code, std::initializer_list<const char*> texts, int firstCode = 0) {
    // With firstCode 1, code 3 gives index 2 and so the third text, while code 0 gives index -1
    // and falls out of the range. The lower check has to come with the upper one, because the
    // index is signed.
    const int i = code - firstCode;
    if (i < 0 || i >= static_cast<int>(texts.size())) return "0";
    return QString::fromUtf8(*(texts.begin() + i));
}

// Formats each kind of value and passes it on as a key of the current section. It owns neither the
// file nor the section name, so both must outlive it.
class Writer {
public:
    Writer(platform::ProfileFile& file, IniAccess& ini, QChar separator)
        : file_(file), ini_(ini), separator_(separator) {}

    // The name is kept in the image's IniAccess and read again for each key. A section therefore
    // stays in force across helper calls until the next one is set, and the last name remains
    // there after the write.
    void section(const QString& name) { ini_.IniSection = name; }
    void integer(const QString& key, long long value) { put(key, IntegerText(value)); }
    // The decimal sign is the one handed to the constructor, which WriteConfigFile takes from the
    // locale; the number text in the file thus depends on the locale setting.
    void single(const QString& key, float value) { put(key, SingleText(value, separator_)); }
    template <std::size_t N>
    void fixed(const QString& key, const FixedText<N>& text) {
        // Unlike the two text overloads, this one has no test for a missing value, so the key is
        // written for a blank text too.
        put(key, platform::AnsiToUnicode(text.stored()));
    }
    // A text never given a value writes no key.
    void text(const QString& key, const QString& value) {
        // Null and empty differ in Qt: a default-constructed QString is null and is skipped, while
        // one set to "" still gives a key with an empty value.
        if (!value.isNull()) put(key, value);
    }
    void text(const QString& key, const std::string& value) {
        // A std::string has no null state, so an empty one counts as never given.
        if (!value.empty()) put(key, platform::AnsiToUnicode(value));
    }

private:
    void put(const QString& key, const QString& value) { file_.writeString(ini_.IniSection, key, value); }

    platform::ProfileFile& file_;
    IniAccess& ini_;
    QChar separator_;
};

void WritePin(Writer& w, int n, const IOPinSettings& p) {
    // Pins are numbered from 1 in the keys, for example NkIO2HiLimit for n = 2, though the array
    // counts from 0. The keys go into the section the caller has selected.
    const QString k = QString("NkIO%1").arg(n);
    w.integer(k + "Type", p.Type);
    w.integer(k + "Function", p.Function);
    w.integer(k + "Switch", p.Switch);
    w.integer(k + "Source", p.Source);
    w.single(k + "HiLimit", p.HiLimit);
    w.single(k + "LoLimit", p.LoLimit);
    w.single(k + "DeadBand", p.DeadBand);
    w.integer(k + "OnDelay", p.OnDelay);
    w.integer(k + "OffDelay", p.OffDelay);
    w.integer(k + "OverFeedTimer", p.OverFeedTimer);
}

void WriteRecipe(Writer& w, int n, const UserFunctionRecipe& r) {
    const QString s = QString("_%1").arg(n);
    // Each recipe gets a section of its own, and its number is repeated in the keys. Point 3 of
    // recipe 2 is stored in User_Function_Data_Recipe_2 as CalibCurve_2_3_0 for X and
    // CalibCurve_2_3_1 for Y.
    w.section("User_Function_Data_Recipe" + s);
    w.integer("RecipeNumber" + s, n);
    w.text("RecipeName" + s, r.RecipeName);
    w.integer("ReadPvUnitsCode" + s, r.ReadPvUnitsCode);
    w.integer("TransferFunctionCode" + s, r.TransferFunctionCode);
    w.integer("CalibCurvePoints" + s, r.CalibCurvePoints);
    w.integer("RecipePActive" + s, r.RecipePActive);
    w.single("UpperRangeValue" + s, r.UpperRangeValue);
    w.single("LowerRangeValue" + s, r.LowerRangeValue);
    w.single("OffsetValue" + s, r.OffsetValue);
    w.single("GainValue" + s, r.GainValue);
    // All 16 points are written whatever CalibCurvePoints says, so the set of keys does not depend
    // on how many points are in use.
    for (int j = 0; j <= 15; ++j) {
        const QString point = QString("CalibCurve_%1_%2_").arg(n).arg(j);
        w.single(point + "0", r.CalibCurve[static_cast<std::size_t>(j)].X);
        w.single(point + "1", r.CalibCurve[static_cast<std::size_t>(j)].Y);
    }
}

}  // namespace

// The last argument of CodeText is the code of the first text. Most lists begin at 1 and the body
// material at 2; probe type, cable material, cable length and process connection leave it out and
// begin at 0.
SelectionTexts BuildSelectionTexts(const SelectionCodeFields& f) {
    SelectionTexts t;
    t.Seal = CodeText(f.SealCode, {"1_EPDM", "2_FPM_(Viton)", "3_FFPM(Kalrez)"}, 1);
    t.Housing = CodeText(
        f.HousingCode,
        {"H_display", "E_Plug_M12_no_display", "N_Display", "P_Display_and_Plug_M12", "L_Remote_display"}, 1);
    // The "0" entries hold the places of codes 4, 5 and 7, which have no text. Code 6 gives index
    // 4 and so 6_Titanium; taking a filler out would shift the texts behind it to the wrong codes.
    t.BodyMat = CodeText(f.BodyMatCode,
                         {"2_AISI316L", "3_Hastelloy_C276", "0", "0", "6_Titanium", "0", "8_Duplex"}, 2);
    t.LensMaterial = CodeText(f.LensCode, {"1_Quartz_glass", "2_Sapphire_glass", "3_PC_plastic"}, 1);
    t.ExpProof = "0";
    t.LedType = CodeText(f.LedCode,
                         {"1:  320nm (Ultraviolet)", "2:  365nm (Violet)", "3:  460nm (Blue)",
                          "4:  540nm (Green)", "5:  580nm (Yellow)", "6:  640nm (Red)",
                          "7:  880nm (Infrared)", "8:  950nm (Infrared)", "9:  1300nm (Infrared)"},
                         1);
    t.DetectorType = CodeText(f.DetectorCode, {"A_Standard ", "B_UV_type", "X_Special_type"}, 1);
    t.ProcessTemp = CodeText(f.ProcessTempCode, {"N_-30___+125C", "H_-30___+200C"}, 1);
    t.ProbeType = CodeText(f.RemoteProbe, {"0_No_Remote_Probe", "1_Remote_Probe"});
    t.ConnectionType = CodeText(f.ConnectionCode, {"S_DIN43650_PG9", "T_M12", "U_M12_USB", "V_PG9"}, 1);
    t.CableMaterial = CodeText(
        f.CableMaterialCode, {"0_No_Cable", "1_PUR_Cable", "2_AISI316L_PTFE", "3_Steel_PUR", "4_PVC_Cable"});
    t.CableLength = CodeText(f.CableLengthCode,
                             {"0_No_Cable", "1_5meter", "2_10meter", "3_15meter", "4_20meter", "5_25meter"});
    t.ProcessConnection =
        CodeText(f.ProcessConnectionCode, {"0_G1_Standard_G1A", "1_TA_TriClamp_25_38", "2_TB_TriClamp_40_51",
                                           "3_G1A_BallValve_Insertion", "4_Tuchenhage_N_DN50"});
    return t;
}

bool WriteConfigFile(ProgramContext& ctx, BusySteps& busy, QString* error) {
    ConfigImage& image = ctx.image();
    // The texts are rebuilt from the live codes at each write, before st is bound and used, so
    // they match the codes held at this moment and stay in the image afterwards.
    image.SelectionTexts = BuildSelectionTexts(ctx.live().SelectionCodeFields);
    const SelectionTexts& st = image.SelectionTexts;
    const LiveDeviceData& live = ctx.live();
    const ReadOutValues& v = image.Values;
    const PrimaryOutputInfo& po = live.PrimaryOutputInfo;
    const HartTextInfo& text = live.HartTextInfo;
    const HartIdentity& id = live.HartIdentity;
    const SensorInfo& sensor = live.SensorInfo;
    const DeviceInfo& info = live.DeviceInfo;
    const IOChannelConfig& io = v.IOChannelConfig;

    // The file is written whole: what it held before never stays in it.
    platform::ProfileFile file;
    Writer w(file, image.IniAccess, ctx.locale().decimalSeparator);

    w.section("Meas_Config_Data");
    w.single("LowerRangeValue", po.LowerRangeValue);
    w.single("UpperRangeValue", po.UpperRangeValue);
    w.integer("RangeUnitsCode", po.RangeUnitsCode);
    w.fixed("UserUnit_text", live.UserUnit_text);
    w.integer("TransferFunctionCode", po.TransferFunctionCode);
    w.single("DampingValue", po.DampingValue);
    w.integer("NkMeasCycles", v.MeasCycles);
    w.integer("AlarmSelectCode", po.AlarmSelectCode);
    w.integer("SVUnitsCode", live.DynamicVariables.SVUnitsCode);
    w.fixed("Tag", text.Tag);
    w.fixed("Message", text.Message);
    w.fixed("Descriptor", text.Descriptor);
    for (int i = 0; i < 3; ++i)
        w.integer(QString("Hadate(%1)").arg(i), text.Hadate[static_cast<std::size_t>(i)]);

    w.section("IO_Config_Data");
    w.integer("Mode2", v.Mode2);
    w.single("LowerRangeValue2", live.Loop2Settings.LowerRangeValue2);
    w.single("UpperRangeValue2", live.Loop2Settings.UpperRangeValue2);
    w.text("Units2", v.Units2Text);
    w.integer("Signal2", ctx.memoryValues().Signal2);
    w.single("DampingValue2", live.Loop2Settings.DampingValue2);
    w.integer("LinFunc2", v.LinFunc2);
    for (int n = 1; n <= kPinCount; ++n) WritePin(w, n, io.Pin[static_cast<std::size_t>(n - 1)]);
    w.integer("NK_IO_Type", ctx.state().IOVariant);
    for (int n = 1; n <= kPinCount; ++n) {
        w.integer(QString("NkIO%1InFunction").arg(n), io.Pin[static_cast<std::size_t>(n - 1)].InFunction);
        w.integer(QString("NkIO%1InSwitch").arg(n), io.Pin[static_cast<std::size_t>(n - 1)].InSwitch);
    }

    w.section("System_Config_Data");
    w.integer("WriteProtectValue", v.WriteProtectValue);
    w.integer("NKLedCurrentProsent", v.LedCurrent);
    w.integer("BurstOption", v.BurstOption);
    w.integer("BurstModeOn", id.BurstModeOn);
    w.integer("Polling_Add", id.Polling_Add);

    w.section("System_Info_Data");
    w.integer("DeviceID", id.DeviceID);
    w.fixed("SelectionCode", info.SelectionCode);
    w.integer("FinalAssemblyNumber", sensor.FinalAssemblyNumber);
    w.fixed("Manufacturer", info.Manufacturer);
    w.integer("PrivateLabel", po.PrivateLabel);
    w.text("SenUnit", sensor.SenUnit);
    w.single("LowerSensorLimit", sensor.LowerSensorLimit);
    w.single("UpperSensorLimit", sensor.UpperSensorLimit);
    w.single("SensorMinSpan", sensor.SensorMinSpan);
    w.integer("RDUIOBoardRevision", info.RDUIOBoardRevision);
    w.integer("RDUIOBoardSerial", info.RDUIOBoardSerial);
    // CodeText never returns a null string, so the selection keys are always present, with "0"
    // where a code has no text.
    w.text("Seal", st.Seal);
    w.text("BodyMat", st.BodyMat);
    w.text("Housing", st.Housing);
    w.text("ExpProof", st.ExpProof);
    w.integer("MfrDeviceType", id.MfrDeviceType);
    w.integer("XmtrSpecRev", id.XmtrSpecRev);
    w.integer("SWRev", id.SWRev);
    w.integer("HWRev", id.HWRev);
    w.integer("UniversalRev", id.UniversalRev);
    w.text("CPU_ID", info.CPU_ID);
    w.text("Manual_Rev", info.Manual_Rev);
    w.text("ProcessTemp", st.ProcessTemp);
    w.text("Led Type", st.LedType);
    w.text("Detector Type", st.DetectorType);
    w.integer("FirmwareVersion", ctx.memoryValues().FirmwareDate);
    w.fixed("OpTime", info.OpTime);
    w.single("PSmin", info.PSmin);
    w.single("PSmax", info.PSmax);
    w.single("PSTempMin", info.PSTempMin);
    w.single("PSTempMax", info.PSTempMax);
    w.single("CaseTempMin", info.CaseTempMin);
    w.single("CaseTempMax", info.CaseTempMax);
    w.integer("ActiveRecipeIndex", image.UserFunctionRecipes.ActiveRecipeIndex);
    w.integer("RecipeControlMode", image.UserFunctionRecipes.RecipeControlMode);

    // Recipe is indexed by n itself, so its element 0 is not written; the pins above are indexed
    // by n - 1 instead.
    for (int n = 1; n <= kPvRecipes; ++n)
        WriteRecipe(w, n, image.UserFunctionRecipes.Recipe[static_cast<std::size_t>(n)]);

    // WriteRecipe has left the last recipe's section selected, so without this call the keys below
    // would be added to that recipe.
    w.section("Addet_Data_1");
    w.integer("NkFlushFlags", io.FlushFlags);
    w.integer("NkFlushTime", io.FlushTime);
    w.integer("NkFlushInterval", io.FlushInterval);
    w.text("ProbeType", st.ProbeType);
    w.text("ConnectionType", st.ConnectionType);
    w.text("LensMaterial", st.LensMaterial);
    w.text("CableMaterial", st.CableMaterial);
    w.text("CableLength", st.CableLength);
    w.text("ProcessConnection", st.ProcessConnection);

    // Up to here the keys exist only in memory. This call alone touches the target file, and it
    // fills in the error text that the caller shows.
    const bool written = platform::WriteFileAtomically(image.ConfigFileName, file.toBytes(), error);
    // The result is kept in a variable so that the busy window is hidden after a failed write as
    // well as after a good one.
    busy.hideAfterWrite();
    return written;
}
