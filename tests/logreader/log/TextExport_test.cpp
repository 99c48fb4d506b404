// The text export of the File.. menu: data, events, both, and the laboratory sample table, read
// back from the written file; the sample texts' parser and layout.

#include "logreader/log/TextExport.h"

#include <gmock/gmock.h>

#include <QStringList>

#include "logreader/FrameBuilder.h"
#include "logreader/LogPageDouble.h"
#include "logreader/log/RecordClock.h"
#include "logreader/log/TimeHelpers.h"
#include "support/fervelo/FerveloTest.h"

namespace {

using testframes::Data;
using testframes::Event;
using testing::ElementsAre;
using testing::ElementsAreArray;

// Runs the export against a page double and a scripted save dialog, then compares the file it
// really wrote. The base class supplies the services, the folder and the locale switch.
class TextExportTest : public testkit::FerveloTest {
protected:
    // The zone offset equals that of the machine, so the expected clock times do not depend on
    // where the tests run.
    TextExportTest() : FerveloTest(LogStoreCapacity{64, 4096}) {
        page.decoding.LogZoneOffset = CurrentUtcOffset();
        page.decoding.FirmwareDate = 20170109;
        // Runtime 100 is 2017-01-09 10:00:00.
        page.decoding.TimeOffset = recordclock::PcTimeOf({2017, 1, 9, 10, 0, 0}) - 100;
    }

    void Add(LogFrame f) { page.AppendRow(f, true, false); }
    // Event number 13 is what the export lists as LabSample, which sets these events apart from
    // the HartMsg events with number 3.
    void Sample(std::uint32_t runtime, std::string_view text) { Add(Event(runtime, 3, 0, 13, text)); }

    // Exports through the File.. menu's dialog and reads the file back, a line per CR LF.
    std::vector<std::string> Export(int mode, const QString& name = "out") {
        dialogs->expectSaveFile(currentFolder() + "/" + name);
        exporter.ExportText(mode);
        // A name without a dot gets .txt from the export, while a name with a dot is used as it
        // stands.
        const QByteArray bytes = readFile(currentFolder() + "/" + name + (name.contains('.') ? "" : ".txt"));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList split = QString::fromLatin1(bytes).split("\r\n");
        // Splitting after the final CR LF leaves one empty piece, which is not a line of the file.
        // The check above makes sure it really is empty.
        split.removeLast();
        std::vector<std::string> lines;
        for (const QString& line : split) {
            EXPECT_FALSE(line.contains('\n') || line.contains('\r')) << line.toStdString();
            lines.push_back(line.toStdString());
        }
        return lines;
    }

    void SmallLog() {
        Add(Event(100, 3, 0, 3, "Start"));
        Add(Data(100, {{11, 12.5f}, {54, 3}}, 50));
        Add(Event(101, 3, 6, 3, "a.b"));
        Add(Data(102, {{12, 2.0f}}));  // item sets vary: 11 and 54 keep their last values
        Add(Data(103, {{11, -1.0f}, {12, 1.5f}}, 199));
    }

    LogPageDouble page{ctx->recordStore()};
    TextExport exporter{page, ctx->services()};
};

TEST_F(TextExportTest, DataEventsAndBoth) {
    SmallLog();
    // Headings stand in order of item number, 11, 12, 54, although 54 turns up in the log before
    // 12. The three empty fields in front belong to runtime, date and kind.
    const std::string header = ";;;PV;P;DI/DO";
    // P has a column from the first line on, because the columns come from the whole log, but its
    // cell stays empty until the frame at 102 brings a value. Step 50 is 250 ms, shown as .25.
    const std::string d1 = "00000-00:01:40.25; (2017-01-09  10:00:00); Data;  12.500000; ; 3; ";
    const std::string d2 = "00000-00:01:42.00; (2017-01-09  10:00:02); Data;  12.500000; 2.000000; 3; ";
    const std::string d3 = "00000-00:01:43.99; (2017-01-09  10:00:03); Data;  -1.000000; 1.500000; 3; ";
    const std::string e1 = "00000-00:01:40.00; (2017-01-09  10:00:00); Event; Info/System/HartMsg: Start, ";
    const std::string e2 = "00000-00:01:41.00; (2017-01-09  10:00:01); Event; Info/Fervelo/HartMsg: a.b, ";
    EXPECT_THAT(Export(kExportData), ElementsAre(header, d1, d2, d3));
    EXPECT_THAT(Export(kExportEvents), ElementsAre(e1, e2)) << "no header for events";
    // With both kinds chosen the lines follow the log, so the event at 100.00 comes before the
    // data at 100.25.
    EXPECT_THAT(Export(kExportDataAndEvents), ElementsAre(header, e1, d1, e2, d2, d3));
    EXPECT_EQ(page.waitCursor, 0);

    // The locale changes the decimal sign of the values, not the dot in the runtime nor the
    // semicolons between cells.
    useCommaLocale();
    const auto comma = Export(kExportData, "comma.txt");
    EXPECT_EQ(comma[1], "00000-00:01:40.25; (2017-01-09  10:00:00); Data;  12,500000; ; 3; ");
    EXPECT_EQ(comma[3], "00000-00:01:43.99; (2017-01-09  10:00:03); Data;  -1,000000; 1,500000; 3; ");
}

TEST_F(TextExportTest, EveryLineHasACellForEveryColumn) {
    // 26 items: more than the diagram's rows. Lines whose frames carry some of them keep their
    // cells under the right headings.
    std::vector<std::uint8_t> p{26};
    // Items 59 to 84 get the value 1.0, whose four bytes are 00 00 80 3F, lowest first. The frame
    // is built by hand with its count, then all item numbers, then all values.
    for (int i = 0; i < 26; ++i) p.push_back(static_cast<std::uint8_t>(59 + i));
    for (int i = 0; i < 26; ++i) p.insert(p.end(), {0, 0, 0x80, 0x3F});
    Add(testframes::Frame(kFrameTypeCurrent, kFrameKindData, 100, 0, p));
    Add(Data(101, {{84, 2.0f}}));
    Add(Data(102, {{11, 3.0f}}));
    const auto lines = Export(kExportData);
    ASSERT_EQ(lines.size(), 4u);
    const auto cells = [](const std::string& line) {
        QStringList c = QString::fromStdString(line).split("; ");
        for (QString& cell : c) cell = cell.trimmed();
        return c;
    };
    const QStringList heads = QString::fromStdString(lines[0]).split(';');
    // Three leading fields, then PV and the 26 items. Item 11 comes only with the last frame, yet
    // it heads the first value column.
    ASSERT_EQ(heads.size(), 3 + 27);
    EXPECT_EQ(heads[3], "PV");
    EXPECT_EQ(heads.last(), "ST2 NoFilt");
    // A data line ends with a separator, so splitting it gives one more, empty cell than the
    // heading has.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(cells(lines[i]).size(), 3 + 27 + 1) << lines[i];
    EXPECT_EQ(cells(lines[1])[3], "") << "PV has no value yet";
    // Index 3 is PV, so index 3 + 26 is the last column, item 84. The next line repeats its 2.0,
    // since that frame does not carry the item.
    EXPECT_EQ(cells(lines[2]).at(3 + 26), "2.000000") << "item 84 under its heading";
    EXPECT_EQ(cells(lines[3])[3], "3.000000");
    EXPECT_EQ(cells(lines[3]).at(3 + 26), "2.000000");
}

// Follows samples through their whole life. Data between start and stop is averaged, and the
// SAMPLE, PV, FuA and RawA texts then fill one sample, which the last of them closes. A laboratory
// value that comes later adds a further row with the closed sample's values and leaves the first
// row as it was.
TEST_F(TextExportTest, TheSampleTable) {
    Sample(200, "SAMPLESTART");
    // Item 119 averages to (1 + 3) / 2 = 2 and item 120 to 10. They end up under D1ZF and D2ZF of
    // the first sample. The later complete sample has no start and stop of its own, so both cells
    // stay blank there.
    Add(Data(201, {{119, 1.0f}, {120, 10.0f}}));
    Add(Data(202, {{119, 3.0f}}));
    Sample(203, "SAMPLESTOP");
    Add(Data(204, {{119, 100.0f}, {121, 1.0f}}));  // after the stop: not averaged
    Sample(205, "SAMPLE R1 S03 x 12.5 FU a b c ---");
    Sample(206, "PV = 12.5 FTV = 1.25 FTV2 = 2.5");
    Add(Event(206, 3, 0, 3, "not a sample event"));
    Sample(207, "FuA = 1 FuB = 2 FuC = 3 FuD = 4");
    Sample(208, "RawA = 5 RawB = 6 RawC = 7 RawD = 8");
    // Two "FU" lines: the first sample is cut short.
    Sample(210, "SAMPLE R2 S04 x 7.5 FU a b c 9.5");
    Sample(211, "SAMPLE R3 S05 x 8.5 FU a b c ---");
    Sample(212, "PV = 8.5 FTV = 1 FTV2 = 2 PV2 = 3.5 PV1_0 = 4.5 PV2_0 = 5.5");
    Sample(213, "FuA = 1 FuB = 2 FuC = 3 FuD = 4");
    Sample(214, "RawA = 5 RawB = 6 RawC = 7 RawD = 8");
    // The laboratory value of the first sample, and a "LAB" line without names.
    Sample(215, "LAB R1 S03 x 12.5 FU a b c 11.25");
    Sample(216, "LAB FU x y z w");
    // The second sample's laboratory value: the cut one with the same names takes none.
    Sample(217, "LAB R3 S05 x 8.5 FU a b c 7.75");

    const auto lines = Export(kExportSamples);
    // Fourteen sample events, an empty line, the heading and five table rows. The HartMsg event at
    // 206 is not among them.
    ASSERT_EQ(lines.size(), 14u + 1 + 1 + 5);
    EXPECT_EQ(lines[0],
              "00000-00:03:20.00; (2017-01-09  10:01:40); Event; Info/System/LabSample: SAMPLESTART, ");
    EXPECT_EQ(lines[2],
              "00000-00:03:25.00; (2017-01-09  10:01:45); Event; Info/System/LabSample: "
              "SAMPLE R1 S03; x; 12.5; FU; a; b c; ---; , ");
    EXPECT_EQ(lines[11],
              "00000-00:03:35.00; (2017-01-09  10:01:55); Event; Info/System/LabSample: "
              "LAB R1 S03; x; 12.5; FU; a; b c; 11.25; , ");
    const std::string common =
        "1.250000 ; 2.500000 ; 1.000000 ; 2.000000 ; 3.000000 ; 4.000000 ; "
        "5.000000 ; 6.000000 ; 7.000000 ; 8.000000 ; ";
    // The rows are the first sample, the cut one, the complete third one, and then one for each of
    // the two laboratory values that found their sample. A row carries the time of the RawA event
    // that closed its sample, 208 or 214, even when the laboratory value came at 215 or 217.
    EXPECT_THAT(
        std::vector<std::string>(lines.begin() + 15, lines.end()),
        ElementsAreArray<std::string>({
            "Runtime;RTC;PV;PV2;Lab;Lab2;PV1_0;PV2_0;FTV;FTV2;FuA;FuB;FuC;FuD;RawA;RawB;RawC;RawD;D1ZF;D2ZF",
            "00000-00:03:28 ; (2017-01-09  10:01:48) ; 12.500000 ;     ; --- ;     ;     ;     ; " + common +
                "2.000000 ; 10.000000 ; ",
            "SAMPLEINFO log item(s) missing",
            "00000-00:03:34 ; (2017-01-09  10:01:54) ; 8.500000 ; 3.500000 ; --- ;     ; 4.500000 ; "
            "5.500000 ; 1.000000 ; 2.000000 ; 1.000000 ; 2.000000 ; 3.000000 ; 4.000000 ; 5.000000 ; "
            "6.000000 ; 7.000000 ; 8.000000 ;      ;      ; ",
            "00000-00:03:28 ; (2017-01-09  10:01:48) ; 12.500000 ;     ; 11.250000 ;     ;     ;     ; " +
                common + "2.000000 ; 10.000000 ; ",
            "00000-00:03:34 ; (2017-01-09  10:01:54) ; 8.500000 ; 3.500000 ; 7.750000 ;     ; 4.500000 ; "
            "5.500000 ; 1.000000 ; 2.000000 ; 1.000000 ; 2.000000 ; 3.000000 ; 4.000000 ; 5.000000 ; "
            "6.000000 ; 7.000000 ; 8.000000 ;      ;      ; ",
        }));
    EXPECT_EQ(lines[14], "") << "the empty line before the table";
    EXPECT_EQ(exporter.ExportSampleCount, 5);
}

TEST_F(TextExportTest, AFailedExportSaysSo) {
    SmallLog();
    // An ordinary file stands where the path needs a folder, so opening the output must fail on
    // whichever system runs the test.
    writeFile(currentFolder() + "/plain", "not a folder");
    dialogs->expectSaveFile(currentFolder() + "/plain/out.txt");
    dialogs->expectMessage("Cannot write file '" + currentFolder() + "/plain/out.txt'\n");
    exporter.ExportText(kExportData);
    EXPECT_EQ(dialogs->messages().back().title, "Error");
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Exclamation);

    // A dialog that gives no file name ends the export without a message, and the wait cursor
    // count must be back at zero.
    dialogs->expectSaveFile(std::nullopt);
    exporter.ExportText(kExportData);
    EXPECT_EQ(page.waitCursor, 0);
}

TEST(SampleText, ParseSampleEvent) {
    ExportSample earlier;
    earlier.Name1 = "R1";
    earlier.Name2 = "S03";
    earlier.PV = 7;
    // The cut sample has the same names and comes first in the list. If it were matched, the LAB
    // case would return a PV of 99 instead of 7.
    ExportSample cut = earlier;  // closed as missing: never matched
    cut.Missing = true;
    cut.PV = 99;
    const ExportSample closed[] = {cut, earlier};
    struct Case {
        const char* text;
        int code;
        float pv, lab;
        const char* name1;
    };
    // In a FU text the word before FU is the PV and the fourth word after it the laboratory value.
    // A LAB text uses its own words for the names and the laboratory value; its PV comes from the
    // matching sample, hence 7 and not 1. Both names must be there and match.
    const Case cases[] = {
        {"SAMPLESTART", kSampleStart, 0, 0, ""},
        {"SAMPLESTOP x", kSampleStop, 0, 0, ""},
        {"samplestart", kSampleNothing, 0, 0, ""},
        {"SAMPLE R1 S03 x 12.5 FU a b c 10.2", kSampleFu, 12.5f, 10.2f, "R1"},
        {"SAMPLE R1 S03 x 12.5 FU a b c ---", kSampleFu, 12.5f, kSampleAbsentLow, "R1"},
        // "FU" first: the words before it do not exist and read as empty.
        {"FU a b c 4", kSampleFu, 0, 4, ""},
        {"LAB R1 S03 x 1 FU a b c 11.25", kSampleLab, 7, 11.25f, "R1"},
        {"LAB R9 S03 x 1 FU a b c 11.25", kSampleNothing, 0, 0, ""},
        {"LAB R1 FU a b c 11.25", kSampleNothing, 0, 0, ""},
        {"LAB FU", kSampleNothing, 0, 0, ""},
        {"LAB R1 S03 x 1 a b c 11.25", kSampleNothing, 0, 0, ""},
        {"PV = 8.5 FTV = 1 FTV2 = 2", kSamplePv, 8.5f, 0, ""},
        {"FuA = 1 FuB = 2 FuC = 3 FuD = 4", kSampleFuA, 0, 0, ""},
        {"RawA = 5 RawB = 6 RawC = 7 RawD = 8", kSampleRawA, 0, 0, ""},
        {"hello world", kSampleNothing, 0, 0, ""},
    };
    // A fresh sample for each case makes the zeros and empty names mean that the parser left these
    // fields unset.
    for (const Case& c : cases) {
        ExportSample s;
        EXPECT_EQ(ParseSampleEvent(c.text, closed, s), c.code) << c.text;
        EXPECT_FLOAT_EQ(s.PV, c.pv) << c.text;
        EXPECT_FLOAT_EQ(s.Lab, c.lab) << c.text;
        EXPECT_EQ(s.Name1, c.name1) << c.text;
    }

    ExportSample s;
    ASSERT_EQ(ParseSampleEvent("PV = 8.5 FTV = 1 FTV2 = 2 PV2 = 3.5 PV1_0 = 4.5 PV2_0 = 5.5", closed, s),
              kSamplePv);
    EXPECT_FLOAT_EQ(s.FTV2, 2);
    EXPECT_FLOAT_EQ(s.PV2, 3.5f);
    EXPECT_FLOAT_EQ(s.PV1_0, 4.5f);
    EXPECT_FLOAT_EQ(s.PV2_0, 5.5f);
    // With three words before "PV", the last value would be word 20: there is none.
    ASSERT_EQ(
        ParseSampleEvent("a b c PV = 8.5 FTV = 1 FTV2 = 2 PV2 = 3.5 PV1_0 = 4.5 PV2_0 = 5.5", closed, s),
        kSamplePv);
    EXPECT_FLOAT_EQ(s.PV1_0, 4.5f);
    // The value at index 20 is out of reach and reads as 0, and the 5.5 of the call before does
    // not stay behind.
    EXPECT_FLOAT_EQ(s.PV2_0, 0);
    ASSERT_EQ(ParseSampleEvent("PV = 1 FTV = 1 FTV2 = 2", closed, s), kSamplePv);
    // The shorter text carries no PV2 or PV1_0, so the markers for absent values replace the 3.5
    // and 4.5 read earlier. The two fields use different markers.
    EXPECT_EQ(s.PV2, kSampleAbsentHigh);
    EXPECT_EQ(s.PV1_0, kSampleAbsentLow);
}

TEST(SampleText, FormatSampleText) {
    // Cells are cut around FU: the two words before it and the first and last word after it stand
    // alone, while the words in between or further ahead stay together, as in "b c".
    EXPECT_EQ(FormatSampleText("SAMPLE R1 S03 x 12.5 FU a b c 10.2"),
              "SAMPLE R1 S03; x; 12.5; FU; a; b c; 10.2; ");
    // Double blanks count as one separator here, whereas a text without FU is returned with its
    // blanks as they are.
    EXPECT_EQ(FormatSampleText("A fu  b"), "A; fu; b; ") << "any case";
    EXPECT_EQ(FormatSampleText("SAMPLESTART  x"), "SAMPLESTART  x") << "unchanged without FU";
}

}  // namespace
