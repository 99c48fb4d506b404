/*
 * Checks configuration files in both directions: the writer's bytes against reference files, and
 * the reader's values against the live data they were written from. Writing needs a read-out
 * first, which fills the live data and the read-out values; reading puts its result into
 * CfgFileValues of the file image. Both directions take their path from ConfigFileName in that
 * same image, so a test sets or fills that file before it calls the reader. The tests for damaged
 * and edited input mostly alter single lines of nk_point.cfg, which ties an error or an odd value
 * to one key.
 */
#include <cmath>
#include <limits>
#include <QDir>
#include <QFile>

#include "common/RuntimeError.h"
#include "image/ConfigFile.h"
#include "image/ReadOut.h"
#include "image/FileBytes.h"
#include "image/ReadOutFixture.h"
#include "platform/Ansi.h"

namespace {

using imagetest::Fixture;
using imagetest::ReadBytes;
using imagetest::WriteBytes;

class ConfigFileTest : public imagetest::ReadOutFixture {
protected:
    ConfigFileTest() {
        // What the information window sets; with it every text of the file is set.
        ctx->live().SensorInfo.SenUnit = "NTU";
        // Singles beyond seven digits take the exponent form.
        sim.state().sensor.minSpan = 0.000015f;
        sim.state().extremes.sensorMin = 12345678.0f;
        // Writer and reader both use this path, so a test can save and read back without passing a
        // name.
        image().ConfigFileName = dataFolder() + "/nk.cfg";
        QDir().mkpath(dataFolder());
    }

    // The transmitter read out and its configuration written.
    QByteArray save() {
        // The read-out has to come first, or the file would carry values that were never fetched
        // from the transmitter.
        ReadAllFromDevice(*ctx, busy);
        QString error;
        // A fatal assertion cannot be used in a function that returns a value. After a failed
        // write the helper therefore goes on and returns whatever the file holds.
        EXPECT_TRUE(WriteConfigFile(*ctx, busy, &error)) << error.toStdString();
        return ReadBytes(image().ConfigFileName);
    }

    // Replaces the file at the current path and reads it. An error thrown by the reader passes on
    // to the test.
    void readFile(const QByteArray& bytes) {
        WriteBytes(image().ConfigFileName, bytes);
        ReadConfigFile(*ctx);
    }
};

TEST_F(ConfigFileTest, AFileIsWrittenByteForByteInThePointLocale) {
    const QByteArray written = save();
    EXPECT_EQ(written, ReadBytes(Fixture("nk_point.cfg")));
    // Each of the 276 keys and 9 section headings ends in CR LF, which makes 285 line ends and
    // leaves no room for blank lines.
    EXPECT_EQ(written.count("\r\n"), 276 + 9);  // keys and section lines
    EXPECT_EQ(busy.events.last(), "write done");
    EXPECT_EQ(image().IniAccess.IniSection, "Addet_Data_1");
}

TEST_F(ConfigFileTest, ACommaLocaleWritesItsSeparatorInTheSingles) {
    // The locale has to be set before the save, because the separator is chosen while the singles
    // are turned into text.
    ctx->services().locale = platform::Locale::comma();
    EXPECT_EQ(save(), ReadBytes(Fixture("nk_comma.cfg")));
}

TEST_F(ConfigFileTest, TextsNeverSetWriteNoKeyAndAnOlderFileLeavesNothingBehind) {
    // The older file has a section of its own and also a foreign key in a section that the writer
    // uses. Both must go, so the file is replaced as a whole and not merged key by key.
    WriteBytes(image().ConfigFileName, "[Extra]\r\nStale=1\r\n[Meas_Config_Data]\r\nOld=2\r\n");
    ctx->live().SensorInfo.SenUnit.clear();
    const QByteArray written = save();
    EXPECT_FALSE(written.contains("Stale"));
    EXPECT_FALSE(written.contains("Old="));
    EXPECT_FALSE(written.contains("SenUnit"));
    // One key fewer than the full 276, as SenUnit is left out altogether. The sections stay at
    // nine.
    EXPECT_EQ(written.count("\r\n"), 275 + 9);
}

// A fixed text holds exactly its width once filled; one the transmitter never filled holds no
// characters and is written as an empty value.
TEST_F(ConfigFileTest, FixedTextsAreTheirWidthAndEmptyWhenNeverFilled) {
    const QByteArray golden = ReadBytes(Fixture("nk_point.cfg"));
    // The widths follow from text plus blanks: 6 + 2 = 8 for the unit, the tag and the operating
    // time, 21 + 11 = 32 for the message and 9 + 7 = 16 for the descriptor.
    EXPECT_TRUE(golden.contains("\r\nUserUnit_text=MYUNIT  \r\n"));
    EXPECT_TRUE(golden.contains("\r\nTag=NK-SIM  \r\n"));
    EXPECT_TRUE(golden.contains("\r\nMessage=SIMULATED TRANSMITTER" + QByteArray(11, ' ') + "\r\n"));
    EXPECT_TRUE(golden.contains("\r\nDescriptor=TURBIDITY" + QByteArray(7, ' ') + "\r\n"));
    EXPECT_TRUE(golden.contains("\r\nOpTime=12345H  \r\n"));

    // No recipe in the custom unit (so no command 176), no message, a two-letter tag.
    for (int r = 1; r <= 6; ++r) sim.state().memory.setByte(3, imagetest::RecipeBase(r) + 9, imagetest::kNtu);
    // Command 12 is answered with an error code, so the message is never filled.
    sim.inject(sim::Fault::responseCode(64), sim::Trigger::onCommand(12));
    sim.state().tag = "AB";
    const QByteArray written = save();
    EXPECT_TRUE(written.contains("\r\nUserUnit_text=\r\n"));
    EXPECT_TRUE(written.contains("\r\nMessage=\r\n"));
    EXPECT_TRUE(written.contains("\r\nTag=AB      \r\n"));
    // The count is still 276: a fixed text that was never filled keeps its key with an empty
    // value, whereas the unset SenUnit in the test before loses its key.
    EXPECT_EQ(written.count("\r\n"), 276 + 9);
}

TEST_F(ConfigFileTest, SelectionTextsFollowTheConstructionCodes) {
    SelectionCodeFields f;
    // LED code 10 and body material code 4 have no text of their own and come out as "0".
    f.LedCode = 10;
    f.DetectorCode = 1;
    f.ConnectionCode = 1;
    f.BodyMatCode = 4;
    f.CableLengthCode = 5;
    const SelectionTexts t = BuildSelectionTexts(f);
    EXPECT_EQ(t.LedType, "0");
    // The blank at the end belongs to the text.
    EXPECT_EQ(t.DetectorType, "A_Standard ");
    EXPECT_EQ(t.ConnectionType, "S_DIN43650_PG9");
    EXPECT_EQ(t.BodyMat, "0");
    EXPECT_EQ(t.CableLength, "5_25meter");
    EXPECT_EQ(t.ProbeType, "0_No_Remote_Probe");
    EXPECT_EQ(t.ProcessTemp, "0");
    EXPECT_EQ(t.ExpProof, "0");
}

TEST_F(ConfigFileTest, AWrittenFileReadsBackEveryValueTheProgramUses) {
    // The reader has to accept the decimal separator that the writer used, so the whole round trip
    // is run once for each locale.
    for (const auto& locale : {platform::Locale::point(), platform::Locale::comma()}) {
        ctx->services().locale = locale;
        save();
        ReadConfigFile(*ctx);
        const CfgFileValues& c = image().CfgFileValues;
        const LiveDeviceData& live = ctx->live();
        const ReadOutValues& v = values();
        const PrimaryOutputInfo& po = live.PrimaryOutputInfo;
        EXPECT_EQ(c.LowerRangeValue, po.LowerRangeValue);
        EXPECT_EQ(c.UpperRangeValue, po.UpperRangeValue);
        EXPECT_EQ(c.RangeUnitsCode, po.RangeUnitsCode);
        EXPECT_EQ(c.TransferFunctionCode, po.TransferFunctionCode);
        EXPECT_EQ(c.DampingValue, po.DampingValue);
        EXPECT_EQ(c.MeasCycles, v.MeasCycles);
        EXPECT_EQ(c.AlarmSelectCode, po.AlarmSelectCode);
        EXPECT_EQ(c.SVUnitsCode, live.DynamicVariables.SVUnitsCode);
        EXPECT_EQ(c.Tag, "NK-SIM");  // the profile read trims the blanks
        EXPECT_EQ(c.Message, "SIMULATED TRANSMITTER");
        EXPECT_EQ(c.Descriptor, "TURBIDITY");
        EXPECT_EQ(c.Hadate, live.HartTextInfo.Hadate);
        EXPECT_EQ(c.Mode2, v.Mode2);
        EXPECT_EQ(c.LowerRangeValue2, live.Loop2Settings.LowerRangeValue2);
        EXPECT_EQ(c.UpperRangeValue2, live.Loop2Settings.UpperRangeValue2);
        EXPECT_EQ(c.Units2, v.Units2Text);
        EXPECT_EQ(c.Signal2, ctx->memoryValues().Signal2);
        EXPECT_EQ(c.DampingValue2, live.Loop2Settings.DampingValue2);
        // Pins count from 0, while the recipes below count from 1.
        for (std::size_t n = 0; n < 3; ++n) {
            const IOPinSettings& a = c.Pin[n];
            const IOPinSettings& b = v.IOChannelConfig.Pin[n];
            // Tying the members compares a pin's whole settings at once. The singles are compared
            // exactly too, so their written digits must be enough to restore the same value.
            EXPECT_EQ(std::tie(a.Type, a.Function, a.Switch, a.Source, a.OnDelay, a.OffDelay, a.OverFeedTimer,
                               a.InFunction, a.InSwitch),
                      std::tie(b.Type, b.Function, b.Switch, b.Source, b.OnDelay, b.OffDelay, b.OverFeedTimer,
                               b.InFunction, b.InSwitch));
            EXPECT_EQ(std::tie(a.HiLimit, a.LoLimit, a.DeadBand), std::tie(b.HiLimit, b.LoLimit, b.DeadBand));
        }
        EXPECT_EQ(c.NK_IO_Type, ctx->state().IOVariant);
        EXPECT_EQ(c.WriteProtectValue, v.WriteProtectValue);
        EXPECT_EQ(c.LedCurrent, v.LedCurrent);
        EXPECT_EQ(c.BurstOption, v.BurstOption);
        EXPECT_EQ(c.BurstModeOn, live.HartIdentity.BurstModeOn);
        EXPECT_EQ(c.Polling_Add, live.HartIdentity.Polling_Add);
        EXPECT_EQ(c.ActiveRecipeIndex, image().UserFunctionRecipes.ActiveRecipeIndex);
        EXPECT_EQ(c.RecipeControlMode, image().UserFunctionRecipes.RecipeControlMode);
        for (std::size_t r = 1; r <= 4; ++r) {
            // A copy, so that it can be cut down to what the file carries without changing the
            // image.
            UserFunctionRecipe expected = image().UserFunctionRecipes.Recipe[r];
            expected.RecipeName = expected.RecipeName.left(4);  // written up to its first NUL
            expected.CalibCurve[16] = {};                       // the file carries points 0 to 15
            EXPECT_EQ(c.Recipe[r], expected) << r;
        }
        EXPECT_EQ(c.FlushFlags, v.IOChannelConfig.FlushFlags);
        EXPECT_EQ(c.FlushTime, v.IOChannelConfig.FlushTime);
        EXPECT_EQ(c.FlushInterval, v.IOChannelConfig.FlushInterval);
        // Identity members, kept though nothing uses them.
        EXPECT_EQ(c.SelectionCode, "NKMNS211H0T137TA12345678");
        // The read trims blanks, but this member is filled up to its width again: six letters and
        // two blanks. The tag above stays trimmed.
        EXPECT_EQ(c.Manufacturer, "TERVIK  ");
        EXPECT_EQ(c.FinalAssemblyNumber, 765432);
        EXPECT_EQ(c.MfrDeviceType, live.HartIdentity.MfrDeviceType);
        EXPECT_EQ(c.LedType, "7:  880nm (Infrared)");
        // The reader takes -9999 for a key that the file does not have.
        EXPECT_EQ(c.Date, "-9999");
        EXPECT_EQ(c.S_UniqueID, "-9999");
        EXPECT_EQ(c.ProcessConn, "-9999");
    }
}

TEST_F(ConfigFileTest, AFileOfTheWindowsProgramReadsTheSame) {
    // The path points straight at the reference file, which is safe for it only because this test
    // reads and never saves.
    image().ConfigFileName = Fixture("windows.cfg");
    ReadConfigFile(*ctx);
    const CfgFileValues& c = image().CfgFileValues;
    // The file's bytes are decoded to Unicode. The euro sign and the long dash of the message
    // exist in Windows-1252 but not in Latin-1, so a plain Latin-1 decoding would fail here.
    EXPECT_EQ(c.Tag, QString::fromUtf8("MÄNTTÄ"));
    EXPECT_EQ(c.Message, QString::fromUtf8("Kühler 2 € / Linie – Süd"));
    // This test sets no locale, so the comma is accepted without asking for the comma locale.
    EXPECT_EQ(c.DampingValue, 2.5f);         // written with a comma
    EXPECT_EQ(c.UpperRangeValue, 1.5E+07f);  // in the exponent form
    EXPECT_EQ(c.RangeUnitsCode, 241);        // the first of two keys
    EXPECT_EQ(c.MeasCycles, 20);             // key in other letter case
    EXPECT_EQ(c.Hadate, (std::array<std::uint8_t, 3>{24, 12, 116}));
    EXPECT_EQ(c.Units2, "NTU");
    EXPECT_EQ(c.Pin[1].HiLimit, 12.75f);
    EXPECT_EQ(c.LedCurrent, 46);  // 45.5 rounded to even
    EXPECT_EQ(c.Recipe[2].RecipeName, "KAOLIN");
    EXPECT_EQ(c.Recipe[2].CalibCurve[15].Y, 99.5f);
    // The 16 characters in the file are filled up with blanks to the member's width of 24.
    EXPECT_EQ(c.SelectionCode, QString("NKMNS211H0T137TA").leftJustified(24));
}

// One damaged input and the error number it must raise. The bytes are either a whole file or, when
// they start with '=' or '-', an edit of the good file.
struct BadFile {
    const char* name;
    QByteArray bytes;
    int error;
};

class BadFiles : public ConfigFileTest, public testing::WithParamInterface<BadFile> {};

TEST_P(BadFiles, EndWithTheirErrorAndNothingCommitted) {
    const BadFile& c = GetParam();
    // Marks one plain value and one deep inside a recipe, so that a partial commit would show in
    // either place.
    image().CfgFileValues.Tag = "before";
    image().CfgFileValues.Recipe[3].CalibCurve[0].X = -1.0f;
    const QByteArray good = ReadBytes(Fixture("nk_point.cfg"));
    QByteArray bytes = c.bytes;
    // Edits of the good file: "=key:value" replaces a key's value, "-key" removes its line.
    if (bytes.startsWith('=') || bytes.startsWith('-')) {
        const QByteArray edit = bytes.mid(1);
        // For "=Mode2:40000" the key is Mode2 and the new line is "Mode2=40000". For "-Hadate(0)"
        // everything after the sign is the key.
        const QByteArray key = bytes.startsWith('=') ? edit.left(edit.indexOf(':')) : edit;
        // Searching with the line end in front finds the key only at the start of a line, not as
        // the tail of a longer key. The 2 steps over that line end.
        const auto at = good.indexOf("\r\n" + key + "=") + 2;
        const auto end = good.indexOf("\r\n", at) + 2;
        // Joins the text before the line, the new line if there is one, and the text after it. A
        // removal inserts nothing, so the line vanishes with its line end.
        bytes = good.left(at) +
                (bytes.startsWith('=') ? key + "=" + edit.mid(edit.indexOf(':') + 1) + "\r\n" : "") +
                good.mid(end);
    }
    WriteBytes(image().ConfigFileName, bytes);

    // A read that returns normally is a failure in itself; without that check a file wrongly
    // accepted could pass unnoticed.
    try {
        ReadConfigFile(*ctx);
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), c.error);
    }
    EXPECT_EQ(image().CfgFileValues.Tag, "before");
    EXPECT_EQ(image().CfgFileValues.Recipe[3].CalibCurve[0].X, -1.0f);
}

// Missing keys count as -9999, which overflows a date byte and lies outside the recipe slots. That
// is why a missing date and an empty file end alike, and a missing slot ends like slot 9. Of the
// range cases, 1E+39 is above the largest single, about 3.4E+38, and 40000 is above 32767, the
// largest 16-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Reader, BadFiles,
    testing::Values(BadFile{"NoHadate", "-Hadate(0)", RuntimeError::Overflow},
                    BadFile{"Empty", "", RuntimeError::Overflow},
                    // Too large to be a configuration file: refused unread, as a file that cannot be read.
                    BadFile{"TenMegabytesOfLineFeeds", QByteArray(10 << 20, '\n'),
                            RuntimeError::PathFileAccessError},
                    BadFile{"SingleLetters", "=DampingValue:abc", RuntimeError::TypeMismatch},
                    BadFile{"SingleBeyondRange", "=PSmin:1E+39", RuntimeError::Overflow},
                    BadFile{"IntegerBeyondRange", "=Mode2:40000", RuntimeError::Overflow},
                    BadFile{"MfrDeviceTypeLetters", "=MfrDeviceType:abc", RuntimeError::TypeMismatch},
                    BadFile{"NoSuchSlot", "=RecipeNumber_2:9", RuntimeError::SubscriptOutOfRange},
                    BadFile{"MissingSlot", "-RecipeNumber_4", RuntimeError::SubscriptOutOfRange}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConfigFileTest, EditedValuesReadAsTheProgramAlwaysReadThem) {
    QByteArray bytes = ReadBytes(Fixture("nk_point.cfg"));
    // The line ends in the pattern keep the edit to this one key. A pattern that does not occur
    // would change nothing and raise no error.
    bytes.replace("\r\nMode2=2\r\n", "\r\nMode2=12abc\r\n");
    bytes.replace("\r\nLinFunc2=1\r\n", "\r\nLinFunc2=abc\r\n");
    bytes.replace("\r\nSignal2=3\r\n", "\r\nSignal2=2.5\r\n");
    bytes.replace("\r\nRecipeNumber_2=2\r\n", "\r\nRecipeNumber_2=3\r\n");
    // This has to be the last edit, as the patterns above contain CR LF and would no longer match.
    bytes.replace("\r\n", "\n");  // line ends of another system
    readFile(bytes);
    const CfgFileValues& c = image().CfgFileValues;
    // These integers are read up to the first character that is no digit: 12abc gives 12 and abc
    // gives 0. MfrDeviceType is stricter, and letters there are a type mismatch.
    EXPECT_EQ(c.Mode2, 12);
    EXPECT_EQ(c.LinFunc2, 0);
    EXPECT_EQ(c.Signal2, 2);  // halves to even
    // Section 2's curve lands in slot 3 (and section 3's over it again); its other values in slot 2.
    EXPECT_EQ(c.Recipe[2].GainValue, 2.5f);
    // No section names slot 2 for its curve any more, so the point stays at zero.
    EXPECT_EQ(c.Recipe[2].CalibCurve[1].X, 0.0f);
    EXPECT_EQ(c.Recipe[3].CalibCurve[1].X, 13.0f);
    EXPECT_EQ(image().IniAccess.IniSection, "Addet_Data_1");
}

// Erased transmitter memory reads as values that are no number; a file saved with them must
// still open.
TEST_F(ConfigFileTest, SinglesThatAreNoNumberReadBackAsWritten) {
    QByteArray bytes = ReadBytes(Fixture("nk_point.cfg"));
    bytes.replace("\r\nOffsetValue_1=0.5\r\n", "\r\nOffsetValue_1=NaN\r\n");
    bytes.replace("\r\nGainValue_1=1.25\r\n", "\r\nGainValue_1=-Inf\r\n");
    readFile(bytes);
    const CfgFileValues& c = image().CfgFileValues;
    // NaN is not equal even to itself, so an equality check could not pass here.
    EXPECT_TRUE(std::isnan(c.Recipe[1].OffsetValue));
    EXPECT_EQ(c.Recipe[1].GainValue, -std::numeric_limits<float>::infinity());
}

TEST_F(ConfigFileTest, ALongValueIsCutTo254Characters) {
    QByteArray bytes = ReadBytes(Fixture("nk_point.cfg"));
    // 300 characters go in and the last 46 are dropped without an error.
    bytes.replace("Units2=mA", "Units2=" + QByteArray(300, 'x'));
    readFile(bytes);
    EXPECT_EQ(image().CfgFileValues.Units2, QString(254, 'x'));
}

}  // namespace
