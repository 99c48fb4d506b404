/*
 * Turns the bytes of a configuration file into a CfgFileValues record. ReadConfigFile parses them
 * as a profile and walks through the sections with a Reader, whose typed methods all go through
 * ReadIniValue and ConvertIniValue. These share the image's IniAccess, so a section has to be set
 * before its keys are read, and each read overwrites the raw text of the one before. The record is
 * filled as a local copy and stored at the very end, so an error on the way leaves the image's
 * record unchanged, though IniAccess keeps the last key tried.
 */
#include <limits>

#include "common/NumberText.h"
#include "image/ConfigFile.h"
#include "platform/Profile.h"
#include "platform/RegularFile.h"
#include "program/ProgramContext.h"

namespace {

// One more than the 254 characters a value may have, as in a Windows profile buffer, which counts
// the terminating null.
constexpr int kValueBuffer = 255;
// Being number text, it passes through the numeric conversions like a stored value; a text field
// receives it as it stands.
const QString kMissing = QStringLiteral("-9999");
// Stored files carry either separator, whatever the locale; none carries a thousands separator.
constexpr QStringView kSeparators = u".,";

// A single as this program writes it: a number, or the forms a value that is no number takes
// ("NaN", "Inf", "-Inf", from erased transmitter memory), so that a saved file reads back.
float StoredSingle(const QString& text) {
    // The three special forms are matched exactly, including case, and before ParseSingle, which
    // is meant for ordinary numbers.
    const QString t = text.trimmed();
    if (t == QLatin1String("NaN")) return std::numeric_limits<float>::quiet_NaN();
    if (t == QLatin1String("Inf")) return std::numeric_limits<float>::infinity();
    if (t == QLatin1String("-Inf")) return -std::numeric_limits<float>::infinity();
    return ParseSingle(t, kSeparators);
}

// A number as the converted texts hold it: up to fifteen significant digits, `separator` as the
// decimal separator.
QString NumberText(double value, QChar separator) {
    // Fifteen digits hold any 32-bit integer exactly. QString::number writes a point whatever the
    // locale, so replacing that one character is enough.
    QString text = QString::number(value, 'G', 15);
    text.replace('.', separator);
    return text;
}

// Cuts or pads to exactly the width: at width 8, "AB" gains six blanks and a text of ten
// characters loses its last two.
QString FixedWidth(const QString& text, int width) {
    return text.left(width).leftJustified(width, ' ');
}

// Holds references only, so the IniAccess and the profile must outlive it. The current section is
// kept in IniAccess, not in the reader.
class Reader {
public:
    Reader(IniAccess& ini, const platform::ProfileFile& file, QChar separator)
        : ini_(ini), file_(file), separator_(separator) {}

    void section(const QString& name) { ini_.IniSection = name; }

    // The type must be set before ReadIniValue, since it selects the conversion. The result refers
    // to IniValue itself, which the next read overwrites; text() therefore returns a copy.
    const QString& read(const QString& key, const char* type) {
        ini_.IniKey = key;
        ini_.IniValue = QString("");
        ini_.IniType = type;
        ReadIniValue(ini_, file_, separator_);
        return ini_.IniValue;
    }
    QString text(const QString& key) { return read(key, "String"); }
    QString fixed(const QString& key, int width) { return FixedWidth(text(key), width); }
    // The number is parsed twice: from the file's text, and again from the converted text in
    // IniSingle. With a comma locale "1.5" becomes "1,5" there and still reads as 1.5, because
    // both separators are accepted.
    float single(const QString& key) {
        read(key, "Single");
        return StoredSingle(ini_.IniSingle);
    }
    // Only the leading number counts, so "12 mA" gives 12 and a text without a number gives 0. The
    // result has to fit 16 bits.
    std::int16_t integer(const QString& key) {
        read(key, "Int");
        return RoundToInteger<std::int16_t>(ParseNumber(ini_.IniInt, kSeparators));
    }
    // Converted as "Int" too, but the target holds just 0 to 255, a range that the -9999 of a
    // missing key lies outside.
    std::uint8_t byte(const QString& key) {
        read(key, "Int");
        return RoundToInteger<std::uint8_t>(ParseNumber(ini_.IniInt, kSeparators));
    }
    std::int32_t longValue(const QString& key) {
        read(key, "Long");
        return RoundToInteger<std::int32_t>(ParseNumber(ini_.IniLong, kSeparators));
    }
    // Keys whose raw text is converted instead of the converted one.
    template <typename T>
    T raw(const QString& key, const char* type) {
        // Hands the whole text to ParseNumber instead of the leading number that ConvertIniValue
        // would have taken from it.
        return RoundToInteger<T>(ParseNumber(read(key, type), kSeparators));
    }

private:
    IniAccess& ini_;
    const platform::ProfileFile& file_;
    QChar separator_;
};

// n counts from 1 as in the key names, such as NkIO1Type, while the caller passes slot n - 1.
// InFunction and InSwitch are filled by a separate loop in ReadConfigFile.
void ReadPin(Reader& r, int n, IOPinSettings& p) {
    const QString k = QString("NkIO%1").arg(n);
    p.Type = r.integer(k + "Type");
    p.Function = r.integer(k + "Function");
    p.Switch = r.integer(k + "Switch");
    p.Source = r.integer(k + "Source");
    p.HiLimit = r.single(k + "HiLimit");
    p.LoLimit = r.single(k + "LoLimit");
    p.DeadBand = r.single(k + "DeadBand");
    p.OnDelay = r.integer(k + "OnDelay");
    p.OffDelay = r.integer(k + "OffDelay");
    p.OverFeedTimer = r.integer(k + "OverFeedTimer");
}

// n appears in the section and in its keys: recipe 2 is read from User_Function_Data_Recipe_2 with
// keys such as RecipeName_2. FileRecipeNumber is a single field, so after the last call it holds
// the last recipe's number.
void ReadRecipe(Reader& r, int n, CfgFileValues& c) {
    const QString s = QString("_%1").arg(n);
    r.section("User_Function_Data_Recipe" + s);
    c.FileRecipeNumber = r.integer("RecipeNumber" + s);
    UserFunctionRecipe& recipe = c.Recipe[static_cast<std::size_t>(n)];
    recipe.RecipeName = r.text("RecipeName" + s);
    recipe.ReadPvUnitsCode = r.integer("ReadPvUnitsCode" + s);
    recipe.TransferFunctionCode = r.integer("TransferFunctionCode" + s);
    recipe.CalibCurvePoints = r.integer("CalibCurvePoints" + s);
    recipe.RecipePActive = r.integer("RecipePActive" + s);
    recipe.UpperRangeValue = r.single("UpperRangeValue" + s);
    recipe.LowerRangeValue = r.single("LowerRangeValue" + s);
    recipe.OffsetValue = r.single("OffsetValue" + s);
    recipe.GainValue = r.single("GainValue" + s);
    // The curve goes to the slot the file names, which must exist.
    if (c.FileRecipeNumber < 0 || c.FileRecipeNumber >= kRecipeSlots)
        throw RuntimeError(RuntimeError::SubscriptOutOfRange);
    // The cast relies on the check above: a negative number, such as the -9999 of a missing key,
    // would become a huge index. If section 1 names recipe 2, the name and ranges go to slot 1 and
    // the curve to slot 2.
    auto& curve = c.Recipe[static_cast<std::size_t>(c.FileRecipeNumber)].CalibCurve;
    // All sixteen points are read, whatever CalibCurvePoints says. The last part of the key is 0
    // for X and 1 for Y, so CalibCurve_1_15_1 is the Y of recipe 1's last point.
    for (std::size_t j = 0; j <= 15; ++j) {
        const QString point = QString("CalibCurve_%1_%2_").arg(n).arg(j);
        curve[j].X = r.single(point + "0");
        curve[j].Y = r.single(point + "1");
    }
}

}  // namespace

// The caller sets IniSection, IniKey and IniType beforehand.
void ReadIniValue(IniAccess& ini, const platform::ProfileFile& file, QChar decimalSeparator) {
    ini.IniValue = file.getString(ini.IniSection, ini.IniKey, kMissing, kValueBuffer);
    ConvertIniValue(ini, decimalSeparator);
}

// Writes only the field that belongs to the type; the other two keep what an earlier key left in
// them.
void ConvertIniValue(IniAccess& ini, QChar decimalSeparator) {
    if (ini.IniType == "Single") {
        ini.IniSingle = SingleText(StoredSingle(ini.IniValue), decimalSeparator);
    } else if (ini.IniType == "Int") {
        ini.IniInt = NumberText(LeadingNumber(ini.IniValue, kSeparators), decimalSeparator);
    } else if (ini.IniType == "Long") {
        ini.IniLong = NumberText(LeadingNumber(ini.IniValue, kSeparators), decimalSeparator);
    }
}

void ReadConfigFile(ProgramContext& ctx) {
    ConfigImage& image = ctx.image();
    platform::FileFailure failure;
    const std::optional<QByteArray> bytes =
        platform::ReadFileOf(platform::FileKind::ConfigFile, image.ConfigFileName, &failure);
    // Thrown before the first key is read, so an unreadable file leaves IniAccess untouched as
    // well.
    if (!bytes)
        throw RuntimeError(failure.missing() ? RuntimeError::FileNotFound : RuntimeError::PathFileAccessError,
                           platform::FileMessage(image.ConfigFileName, failure));
    const platform::ProfileFile file = platform::ProfileFile::fromBytes(*bytes);
    Reader r(image.IniAccess, file, ctx.locale().decimalSeparator);
    // Starting from the present record lets fields that no key fills keep their values.
    CfgFileValues c = image.CfgFileValues;

    // Keys are looked up by section and name, so the reading order does not affect the values,
    // only which bad key raises its error first.
    r.section("Meas_Config_Data");
    c.LowerRangeValue = r.single("LowerRangeValue");
    c.UpperRangeValue = r.single("UpperRangeValue");
    c.RangeUnitsCode = r.integer("RangeUnitsCode");
    c.UserUnit_text = r.text("UserUnit_text");
    c.TransferFunctionCode = r.integer("TransferFunctionCode");
    c.DampingValue = r.single("DampingValue");
    c.MeasCycles = r.integer("NkMeasCycles");
    c.AlarmSelectCode = r.integer("AlarmSelectCode");
    c.SVUnitsCode = r.integer("SVUnitsCode");
    c.Tag = r.text("Tag");
    c.Message = r.text("Message");
    c.Descriptor = r.text("Descriptor");
    c.Date = r.text("Date");
    // The parentheses are part of the key names, Hadate(0) to Hadate(2).
    for (std::size_t i = 0; i < 3; ++i) c.Hadate[i] = r.byte(QString("Hadate(%1)").arg(i));

    r.section("IO_Config_Data");
    c.Mode2 = r.integer("Mode2");
    c.LowerRangeValue2 = r.single("LowerRangeValue2");
    c.UpperRangeValue2 = r.single("UpperRangeValue2");
    c.Units2 = r.text("Units2");
    c.Signal2 = r.integer("Signal2");
    c.LinFunc2 = r.integer("LinFunc2");
    c.DampingValue2 = r.single("DampingValue2");
    for (int n = 1; n <= kPinCount; ++n) ReadPin(r, n, c.Pin[static_cast<std::size_t>(n - 1)]);
    c.NK_IO_Type = r.integer("NK_IO_Type");
    for (int n = 1; n <= kPinCount; ++n) {
        IOPinSettings& pin = c.Pin[static_cast<std::size_t>(n - 1)];
        pin.InFunction = r.integer(QString("NkIO%1InFunction").arg(n));
        pin.InSwitch = r.integer(QString("NkIO%1InSwitch").arg(n));
    }

    r.section("System_Config_Data");
    c.WriteProtectValue = r.integer("WriteProtectValue");
    // Stored as a decimal number but kept as an integer. The call is made for the text it leaves
    // in IniSingle, which the next line rounds, so 49.8 becomes 50; no other key may be read in
    // between.
    r.single("NKLedCurrentProsent");
    c.LedCurrent = RoundToInteger<std::int16_t>(ParseNumber(image.IniAccess.IniSingle, kSeparators));
    c.BurstOption = r.integer("BurstOption");
    c.BurstModeOn = r.integer("BurstModeOn");
    c.Polling_Add = r.integer("Polling_Add");

    r.section("System_Info_Data");
    c.DeviceID = r.longValue("DeviceID");
    c.SelectionCode = r.fixed("SelectionCode", 24);
    // The type "String" skips every conversion, so the raw text is parsed straight into 32 bits.
    c.FinalAssemblyNumber = r.raw<std::int32_t>("FinalAssemblyNumber", "String");
    c.Manufacturer = r.fixed("Manufacturer", 8);
    c.PrivateLabel = r.integer("PrivateLabel");
    c.LowerSensorLimit = r.single("LowerSensorLimit");
    c.UpperSensorLimit = r.single("UpperSensorLimit");
    c.SensorMinSpan = r.single("SensorMinSpan");
    c.Seal = r.text("Seal");
    c.BodyMat = r.text("BodyMat");
    c.Housing = r.text("Housing");
    c.ExpProof = r.text("ExpProof");
    c.MfrDeviceType = r.raw<std::int16_t>("MfrDeviceType", "Int");
    c.XmtrSpecRev = r.integer("XmtrSpecRev");
    c.SWRev = r.integer("SWRev");
    c.HWRev = r.integer("HWRev");
    r.read("UniversalRev", "Int");
    c.CPU_ID = r.text("CPU_ID");
    c.Manual_Rev = r.text("Manual_Rev");
    c.S_UniqueID = r.text("S_UniqueID");
    c.ProcessTemp = r.text("ProcessTemp");
    c.LedType = r.text("Led Type");
    c.DetectorType = r.text("Detector Type");
    r.read("FirmwareVersion", "Long");
    c.OpTime = r.fixed("OpTime", 8);
    c.PSmin = r.single("PSmin");
    c.PSmax = r.single("PSmax");
    c.PSTempMin = r.single("PSTempMin");
    c.PSTempMax = r.single("PSTempMax");
    c.CaseTempMin = r.single("CaseTempMin");
    c.CaseTempMax = r.single("CaseTempMax");
    c.ActiveRecipeIndex = r.integer("ActiveRecipeIndex");
    c.RecipeControlMode = r.integer("RecipeControlMode");

    // Counts from 1, so slot 0 can receive a curve at most, when a section gives 0 as its recipe
    // number.
    for (int n = 1; n <= kPvRecipes; ++n) ReadRecipe(r, n, c);

    r.section("Addet_Data_1");
    c.FlushFlags = r.integer("NkFlushFlags");
    c.FlushTime = r.integer("NkFlushTime");
    c.FlushInterval = r.integer("NkFlushInterval");
    r.text("ProbeType");
    r.text("ConnectionType");
    c.LensMaterial = r.text("LensMaterial");
    c.CableMaterial = r.text("CableMaterial");
    c.CableLength = r.text("CableLength");
    c.ProcessConn = r.text("ProcessConn");

    // The only write to the image's record, reached once every key has been read without an error.
    image.CfgFileValues = c;
}
