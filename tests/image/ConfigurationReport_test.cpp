/*
 * Builds one well-filled set of report values and checks what the configuration report makes of
 * it. Transmitter() gives the baseline, each test changes only what it is about, and Captured()
 * prints a copy into a capturing printer and returns the text. That text is compared with stored
 * golden files or searched for single columns and labels. Because printing also writes tidied
 * texts back into the values, one test prints its own copy and inspects it afterwards. The error
 * tests go through PrintConfiguration instead, which returns false and shows a message when
 * printing fails.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <set>

#include "TestPaths.h"
#include "image/ConfigurationReport.h"
#include "image/QStringPrinter.h"
#include "link/DeviceMemoryValues.h"
#include "link/LanguageTable.h"
#include "platform/QtLinePrinter.h"
#include "support/CaptureLinePrinter.h"
#include "support/kalvento/KalventoTest.h"

namespace {

using testkit::CaptureLinePrinter;

// Labels come out as their own numbers, so the golden files don't change when a translation does.
// Type names follow the same idea: type 6 gives "T521" (515 + 6), 12 gives "T1136", and the rest
// "UNKNOWN".
ReportTexts GeneratedTexts() {
    return {[](int n) { return "T" + QString::number(n); },
            [](std::int16_t type) {
                if (type >= 0 && type <= 9) return "T" + QString::number(515 + type);
                return type == 12 ? QString("T1136") : QString("UNKNOWN");
            }};
}

// A transmitter with a little of everything: a curve recipe, a linear one, pins of each kind.
ReportValues Transmitter() {
    // Changing a value here changes every golden file that prints it, so a special case belongs in
    // the test that needs it.
    ReportValues v;
    v.ProgVersion = 145;
    v.ProgDate = "2017-02-02";
    v.PrintedAt = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 0));
    v.Text.Tag = "TAG-01";
    v.Text.Descriptor = "Pulp line 3";
    // The leading blanks here and the trailing ones of the manufacturer are deliberate: the report
    // has to trim both.
    v.Text.Message = "  Checked";
    // Day, month and years since 1900: 107 is 2007, and the report stores the date back as
    // "2007-3-5".
    v.Text.Hadate = {5, 3, 107};
    v.Manufacturer = "TERVIK  ";
    v.PrimaryOutputInfo.TransferFunctionCode = 4;
    v.PrimaryOutputInfo.RangeUnitsCode = 57;  // percent
    v.PrimaryOutputInfo.LowerRangeValue = 0;
    v.PrimaryOutputInfo.UpperRangeValue = 12.5f;
    v.PrimaryOutputInfo.DampingValue = 2.5f;
    v.PrimaryOutputInfo.AlarmSelectCode = 1;
    v.PrimaryOutputInfo.WriteProtectCode = 0;
    // One array holds both halves of the curve: X values start at index 0 and Y values at index
    // 17, with the count saying how many of each are used.
    v.UserCalibration.CalibCurvePoints = 3;
    v.UserCalibration.CalibCurve[0] = 100;
    v.UserCalibration.CalibCurve[1] = 1500.5f;
    v.UserCalibration.CalibCurve[2] = 3000;
    v.UserCalibration.CalibCurve[17] = 0;
    v.UserCalibration.CalibCurve[18] = 50;
    v.UserCalibration.CalibCurve[19] = 100;
    v.SVUnitsCode = 32;
    v.SensorInfo.LowerSensorLimit = 0;
    v.SensorInfo.UpperSensorLimit = 4000;
    v.SensorInfo.SensorMinSpan = 10;
    v.SensorInfo.SensorSerialNo = 4711;
    v.SensorInfo.SenUnit = "FU";
    v.ManufacturerIdCode = 183;
    // With this date the report prints the recipes. Tests of the single curve set 20100111, the
    // day before, to get the other form.
    v.FirmwareDate = 20100112;
    v.MeasType = 6;
    v.MeasCycles = 10;
    v.LedCurrent = 45;
    v.Signal2 = 12;
    v.Units2Text = "%";
    v.ActiveRecipeIndex = 2;
    for (int r = 1; r <= 4; ++r) {
        // Recipes are indexed from 1, so element 0 is left alone.
        ReportRecipe& rec = v.Recipe[std::size_t(r)];
        rec.RecipeName = QString("RECIPE %1").arg(r);
        rec.ReadPvUnitsCode = 57;
        // Recipe 3 is the linear one; the others use a point table.
        rec.TransferFunctionCode = r == 3 ? 0 : 5;
        rec.CalibCurvePoints = 2;
        rec.LowerRangeValue = 0;
        rec.UpperRangeValue = 10.0f * float(r);
        rec.OffsetValue = 0.5f;
        rec.GainValue = 1.25f;
        rec.CalibCurve[0] = {200, 0};
        rec.CalibCurve[1] = {2200, 10.0f * float(r)};
    }
    v.Recipe[4].ReadPvUnitsCode = 247;  // the custom unit
    v.RecipeUnitText[4] = "g/l     ";
    v.Loop2Settings = {20, 4, 1.5f};
    v.RecipeNumber2 = 5;
    v.OffsetValue2 = -0.25f;
    v.GainValue2 = 2;
    IOChannelConfig& io = v.IOChannelConfig;
    // The twelve values fill the members in the order IOPinSettings declares them, so reordering
    // that struct would silently shift them. The first value is the pin type, 1 for an input and 2
    // for an output.
    io.Pin[0] = {2, 0, 1, 1, 80, 20, 2.5f, 5, 10, 0, 8, 1};
    io.Pin[1] = {1, 1, 11, 0, 0, 0, 0, 0, 0, 0, 9, 0};
    io.Pin[2] = {3, 2, 15, 0, 0, 0, 0, 0, 0, 0, 11, 1};
    io.FlushTime = 30;
    io.FlushInterval = 60;
    InfoValues info;
    info.DeviceID = 123456;
    info.MfrDeviceType = 231;
    info.XmtrSpecRev = 3;
    info.UniversalRev = 5;
    info.SWRev = 4;
    info.HWRev = 2;
    info.CPU_ID = "778899";
    info.Manual_Rev = "12";
    info.IOModuleNoText = "4455";
    info.FirmwareDate = v.FirmwareDate;
    info.SelectionCode = "NKMNS211H0T137TA        ";
    info.Manufacturer = "TERVIK  ";
    info.ModelCode = "NKM";
    info.FinalAssemblyNumber = 98765;
    info.OpTime = "1234    ";
    info.LowerSensorLimit = 0;
    info.UpperSensorLimit = 4000;
    info.PSmin = 12;
    info.PSmax = 3500;
    info.PSTempMin = 15.25f;
    info.PSTempMax = 61;
    info.CaseTempMin = 18;
    info.CaseTempMax = 44.5f;
    info.SVUnitsCode = 32;
    // The boxes are finished strings made here once. A test that later changes v.FirmwareDate or a
    // sensor limit doesn't change them. The '.' matches the point locale that Captured() prints
    // with.
    v.Boxes = InfoDisplayTexts(info, '.');
    return v;
}

// Takes the values by copy because the report writes into them; a test can therefore change its
// own v and print again without leftovers from the previous run. The newline added at the end is
// part of what the golden files must contain.
QString Captured(ReportValues v) {
    CaptureLinePrinter printer;
    WriteConfigurationReport(printer, v, GeneratedTexts(), platform::Locale::point());
    printer.endDoc();
    return printer.text() + "\n";
}

// The name serves both as the file name under report/ and as the suffix of the test's name, so it
// may hold only letters, digits and underscores, and no two may be equal.
struct Golden {
    const char* name;
    std::function<void(ReportValues&)> change;
};

class ReportGolden : public testing::TestWithParam<Golden> {};

// Set KALVENTO_UPDATE_GOLDEN=1 to write the files anew (then read them through before committing).
TEST_P(ReportGolden, PrintsLikeItsGoldenText) {
    ReportValues v = Transmitter();
    GetParam().change(v);
    const QString actual = Captured(v);
    const QString path = QString(TEST_FIXTURES_DIR) + "/report/" + GetParam().name + ".txt";
    QFile file(path);
    // Only the presence of the variable counts, so setting it to 0 also rewrites the files. In
    // this mode nothing is compared, and the test passes whatever the report printed.
    if (qEnvironmentVariableIsSet("KALVENTO_UPDATE_GOLDEN")) {
        // QFile creates the file but not its folder, so report/ must already exist in the
        // fixtures.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual.toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(actual, QString::fromUtf8(file.readAll())) << path.toStdString();
}

// The variants cross the two firmware forms with the I/O forms: IOVariant 0 for none, 1 for
// integrated and 2 for remote.
INSTANTIATE_TEST_SUITE_P(
    Variants, ReportGolden,
    testing::Values(Golden{"single_curve_20100111_no_io",
                           [](ReportValues& v) {
                               v.FirmwareDate = 20100111;
                               v.IOVariant = 0;
                           }},
                    Golden{"single_range_20100111_no_io",
                           [](ReportValues& v) {
                               v.FirmwareDate = 20100111;
                               v.PrimaryOutputInfo.TransferFunctionCode = 0;
                               v.IOVariant = 0;
                           }},
                    Golden{"recipes_20100112_integrated_io", [](ReportValues& v) { v.IOVariant = 1; }},
                    Golden{"recipes_consistency_integrated_io_no_loop2",
                           [](ReportValues& v) {
                               v.MeasType = 28;
                               v.IOVariant = 1;
                               v.Signal2 = 0;
                               // Whole pins are replaced here, so the baseline's limits, delays
                               // and switches can't linger in this printout.
                               v.IOChannelConfig.Pin[0] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                               v.IOChannelConfig.Pin[1] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                               v.IOChannelConfig.Pin[2] = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
                           }},
                    Golden{"recipes_remote_io",
                           [](ReportValues& v) {
                               v.IOVariant = 2;
                               v.IOChannelConfig.Pin[1].Function = 5;
                               v.IOChannelConfig.Pin[1].Switch = 1;
                           }}),
    [](const testing::TestParamInfo<Golden>& info) { return std::string(info.param.name); });

// The lines of the first recipe's curve (or the single curve): the text after "<n>.".
QStringList CurrentColumn(const QString& text) {
    QStringList currents;
    // Relies on the report's fixed columns, counted from 0: a point line has its number and dot
    // within columns 15 to 17 and its current from column 77 on. Moving a column in the report
    // would empty this list or fill it with cut-off numbers.
    for (const QString& line : text.split('\n'))
        if (line.size() > 77 && line.mid(15, 3).trimmed().endsWith('.')) currents << line.mid(77).trimmed();
    return currents;
}

// The expected currents follow 4 + 16 * (Y - first Y) / (last Y - first Y). With Y values 0, 50
// and 100 the middle point gives 4 + 16 * 50 / 100 = 12.
TEST(ConfigurationReport, PointCurrentsSpanFourToTwentyMilliamps) {
    ReportValues v = Transmitter();
    v.FirmwareDate = 20100111;
    v.UserCalibration.CalibCurve[18] = 50;
    EXPECT_EQ(CurrentColumn(Captured(v)), (QStringList{"4", "12", "20"}));
    // Equal first and last Y: the span counts as 1.
    v.UserCalibration.CalibCurve[17] = 7;
    // First and last Y are both 7, so the division would be by zero. With a span of 1 the middle
    // point gives 4 + 16 * 0.5 = 12, and the last one falls back to 4.
    v.UserCalibration.CalibCurve[18] = 7.5f;
    v.UserCalibration.CalibCurve[19] = 7;
    EXPECT_EQ(CurrentColumn(Captured(v)), (QStringList{"4", "12", "4"}));
    // Rounded to thousandths.
    v.UserCalibration.CalibCurve[17] = 0;
    // 4 + 16 * 1 / 3 is 9.3333..., printed as 9.333, while whole results carry no decimals.
    v.UserCalibration.CalibCurve[18] = 1;
    v.UserCalibration.CalibCurve[19] = 3;
    EXPECT_EQ(CurrentColumn(Captured(v)), (QStringList{"4", "9.333", "20"}));
}

// Printing has a side effect on the values: message and manufacturer come back trimmed and padded
// again, and the date and unit texts are filled in.
TEST(ConfigurationReport, StoresItsTextsBack) {
    ReportValues v = Transmitter();
    v.Text.Message = "   ERR in probe";
    v.Manufacturer = "  ZELTA";
    v.Signal2 = 0;
    v.IOVariant = 2;
    // This run prints a copy and supplies only the text. The second run below prints "after"
    // directly, so that the values written back can be looked at.
    const QString text = Captured(v);
    // The stored-back values as the next reader sees them.
    ReportValues after = v;
    CaptureLinePrinter printer;
    WriteConfigurationReport(printer, after, GeneratedTexts(), platform::Locale::point());
    // The stored message keeps its words even though the printout shows only a dash for it, as
    // checked further down.
    EXPECT_EQ(after.Text.Message, std::string_view("ERR in probe                    "));
    EXPECT_EQ(after.Manufacturer, std::string_view("ZELTA   "));
    EXPECT_EQ(after.HadateText, "2007-3-5");
    EXPECT_EQ(after.TempUnitText, QString::fromUtf8("°C"));
    // Signal2 is 0, so the "%" set by the baseline has to be cleared, not left standing.
    EXPECT_EQ(after.Units2Text, "");
    // A message starting with ERR prints as "-". The label's 4 characters and 31 blanks put the
    // value at column 35.
    EXPECT_TRUE(text.contains("T881" + QString(31, ' ') + "-\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("T883")) << "ZELTA prints the device type";
}

// Every label the report may print, and every device-variable type name, has an English text in
// the language file we ship: the report reads far more numbers than any window shows.
TEST(ConfigurationReport, TheShippedEnglishFileHasEveryTextItPrints) {
    QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    LanguageTable english;
    ReadLanguageRecords(english, shipped.readAll());
    std::set<int> asked;
    // The first function notes each number it is asked for, so the list of labels to check comes
    // from the report itself and needs no upkeep here.
    const ReportTexts texts{[&](int n) {
                                asked.insert(n);
                                return english.text(n);
                            },
                            [&](std::int16_t type) { return VarTypeName(english, type); }};
    for (const std::int16_t type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12}) {
        const QString name = VarTypeName(english, type);
        EXPECT_FALSE(name.isEmpty() || name == "UNKNOWN") << "type " << type;
    }

    const auto print = [&](ReportValues v) {
        CaptureLinePrinter printer;
        WriteConfigurationReport(printer, v, texts, platform::Locale::point());
    };
    // Both I/O forms, every input and output function and every second-output source.
    const std::int16_t inputFunctions[] = {0, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18};
    const std::int16_t outputFunctions[] = {0, 1, 2, 3, 4, 5, 6, 15};
    for (const std::int16_t form : {1, 2}) {
        // The index does two jobs: it picks the input function and is itself the Signal2 value.
        // Twelve functions thus cover sources 0 to 11; source 12 has its turn in the last loop.
        // Shortening the function list would also drop sources.
        for (std::size_t i = 0; i < std::size(inputFunctions); ++i) {
            ReportValues v = Transmitter();
            v.IOVariant = form;
            v.Signal2 = static_cast<std::int16_t>(i);
            for (IOPinSettings& pin : v.IOChannelConfig.Pin) {
                pin.Type = 1;
                // Both function members are set, so the label is asked for whichever of them the
                // report reads.
                pin.Function = pin.InFunction = inputFunctions[i];
            }
            print(v);
        }
        for (const std::int16_t f : outputFunctions) {
            ReportValues v = Transmitter();
            v.IOVariant = form;
            for (IOPinSettings& pin : v.IOChannelConfig.Pin) {
                pin.Type = 2;
                pin.Function = f;
            }
            // The third pin gets type 3, so the labels of that type are asked for as well.
            v.IOChannelConfig.Pin[2].Type = 3;
            print(v);
        }
        for (const std::int16_t type : {0, 12}) {
            ReportValues v = Transmitter();
            v.IOVariant = form;
            v.Signal2 = type;
            v.MeasType = 28;
            print(v);
        }
    }
    // Without this check the loop below would pass on an empty set, for instance if the report
    // stopped asking through these functions.
    ASSERT_GT(asked.size(), 100u);
    for (const int n : asked) EXPECT_FALSE(english.text(n).isEmpty()) << "text " << n;
}

// Both tests on the texts mind capitals: "ERR" hides a message but "err x" is printed, and
// "TERVIK" brings the T883 line but "tervik" does not. A message starting with ".AL" is hidden
// too.
TEST(ConfigurationReport, MessageAndMakerTests) {
    struct Case {
        const char* message;
        const char* manufacturer;
        const char* messageShown;
        bool typeLine;
    };
    for (const Case& c : {Case{".AL x", "TERVIK  ", "-", true}, Case{"err x", "------  ", "err x", false},
                          Case{"  OK", "tervik  ", "OK", false}}) {
        ReportValues v = Transmitter();
        v.Text.Message = c.message;
        v.Manufacturer = c.manufacturer;
        const QString text = Captured(v);
        EXPECT_TRUE(text.contains(QString("T881").leftJustified(35) + c.messageShown)) << c.message;
        EXPECT_EQ(text.contains("T883"), c.typeLine) << c.manufacturer;
    }
}

class ReportErrors : public testkit::KalventoTest {};

TEST_F(ReportErrors, APointCountOutOfRangeDropsTheDocumentAndShowsTheError) {
    struct Case {
        std::int32_t firmware;
        int points;
    };
    // The two forms have different limits: the single curve refuses 18 points, while a recipe
    // accepts 18 and refuses 19. Zero is refused by both.
    for (const Case& c : {Case{20100111, 0}, Case{20100111, 18}, Case{20100112, 0}, Case{20100112, 19}}) {
        ReportValues v = Transmitter();
        v.FirmwareDate = c.firmware;
        // The count goes into both curves, so the one that the firmware date selects is out of
        // range.
        v.UserCalibration.CalibCurvePoints = std::int16_t(c.points);
        v.Recipe[1].CalibCurvePoints = std::int16_t(c.points);
        CaptureLinePrinter printer;
        // The message must be announced before the call that shows it.
        dialogs->expectMessage("Error: 9 Subscript out of range");
        EXPECT_FALSE(PrintConfiguration(*ctx, printer, v, GeneratedTexts())) << c.points;
        ASSERT_EQ(printer.documents().size(), 1);
        // The document had already been started when the error came up, so it must be aborted
        // rather than ended, or a partial report would be printed.
        EXPECT_EQ(printer.documents()[0].state, CaptureLinePrinter::DocState::Aborted);
    }
    ReportValues v = Transmitter();
    v.Recipe[1].CalibCurvePoints = 18;  // the recipe curve holds 18 points
    CaptureLinePrinter printer;
    EXPECT_TRUE(PrintConfiguration(*ctx, printer, v, GeneratedTexts()));
}

// The failure comes only when the document is closed, after the lines were accepted, so success
// can't be decided before endDoc().
TEST_F(ReportErrors, AFailingPrinterIsReportedNotTakenForPrinted) {
    ReportValues v = Transmitter();
    CaptureLinePrinter printer;
    printer.failEndDoc();
    dialogs->expectMessage("Error: 482 Printer error");
    EXPECT_FALSE(PrintConfiguration(*ctx, printer, v, GeneratedTexts()));
}

TEST_F(ReportErrors, PrintsToPdfThroughTheRealPrinter) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    auto printer = platform::QtLinePrinter::toPdf(pdf, "Configuration");
    ReportValues v = Transmitter();
    ASSERT_TRUE(PrintConfiguration(*ctx, *printer, v, GeneratedTexts()));
    QProcess pdftotext;
    // Needs the pdftotext program on the path; if it can't be started, the wait below returns
    // false and the test fails. The "-" sends the text to standard output, and -layout keeps label
    // and value on one line.
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(text.contains("T878")) << text.toStdString();
    EXPECT_TRUE(text.contains("TAG-01"));
    // The mark follows from ActiveRecipeIndex being 2 in the baseline.
    EXPECT_TRUE(text.contains("T796(2): RECIPE 2 (Active)"));
}

}  // namespace
