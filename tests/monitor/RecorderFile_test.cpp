// Recorder files without the window: the lines the writer writes, what the reader takes from a
// file the Windows program wrote, and the files it refuses.

#include <gtest/gtest.h>
#include <QFile>
#include <QList>
#include <cmath>

#include "TestPaths.h"
#include "common/OleDate.h"
#include "common/RuntimeError.h"
#include "monitor/RecorderFile.h"

namespace {

// ASSERT cannot be used in a function that returns a value, so a fixture that does not open is
// only recorded as a failure and the caller goes on with empty bytes. That record matters: empty
// input makes the reader throw, which would otherwise satisfy the refusal tests.
QByteArray Fixture(const char* name) {
    QFile f(QString(TEST_SOURCE_DIR) + "/tests/fixtures/recorder/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Builds the stamp the rows are compared with. The comparison is exact, not within a tolerance, so
// the reader has to arrive at the very same double.
double Stamp(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return OleDateOf(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

TEST(RecorderFileReader, ReadsAFileOfTheWindowsProgram) {
    const RecorderFileContents c = ReadRecorderFile(Fixture("recording.log"));
    const RecorderFileHeader& h = c.header;
    EXPECT_EQ(h.Tag, "TT-101");
    EXPECT_EQ(h.Descriptor, "PULP LINE 2");
    EXPECT_EQ(h.Message, "TEST MESSAGE");
    EXPECT_EQ(h.ModelCode, "NK5");
    EXPECT_EQ(h.SerialNoText, "1193046");
    EXPECT_EQ(h.SampleIntervalSecs, 1);
    EXPECT_EQ(h.TempUnitText, QString::fromUtf8("°C"));
    EXPECT_EQ(h.UpperRangeValue2, 100);
    EXPECT_EQ(h.Units2Text, "%");
    EXPECT_EQ(h.Gain2, 1);
    // The trailing blank belongs to the expected value: recipe names keep their padding to eight
    // characters.
    EXPECT_EQ(h.Recipes[0].RecipeName, "RECIPE1 ");
    EXPECT_FLOAT_EQ(h.Recipes[0].URV, 2.5f);
    EXPECT_EQ(h.Recipes[0].UnitLoop, 57);
    EXPECT_EQ(h.Recipes[2].RecipeName, "CURVE3  ");
    EXPECT_FLOAT_EQ(h.Recipes[2].LRV, -5);
    EXPECT_FLOAT_EQ(h.Recipes[2].URV, 1.5e-5f);
    EXPECT_EQ(h.Recipes[2].TransferFunctionCode, 4);
    EXPECT_EQ(h.Recipes[2].CalibCurvePoints, 5);
    EXPECT_FLOAT_EQ(h.Recipes[3].URV, 1e7f);

    ASSERT_EQ(c.rows.size(), 2u);
    const RecorderFileRow& first = c.rows[0];
    EXPECT_FLOAT_EQ(first.L1Value, 1.25f);
    EXPECT_FLOAT_EQ(first.L1_mA, 12);
    EXPECT_FLOAT_EQ(first.SenTemp, 23.4f);
    EXPECT_FLOAT_EQ(first.EleTemp, 31.2f);
    EXPECT_EQ(first.DI, (std::array<std::uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(first.DO, (std::array<std::uint8_t, 3>{0, 0, 1}));
    EXPECT_EQ(first.RspInx, 1);
    EXPECT_EQ(first.Date, Stamp(2024, 3, 5, 9, 5, 3));
    EXPECT_FLOAT_EQ(c.rows[1].L1Value, 0.5f);  // ".5"
    EXPECT_EQ(c.rows[1].Date, Stamp(2024, 3, 6));  // the date alone is midnight
}

TEST(RecorderFileReader, TakesLineFeedsAloneAndBothFormsOfAFraction) {
    QByteArray lf = Fixture("recording.log");
    lf.replace("\r\n", "\n");
    lf.replace("1,.5,", "1,0.5,");
    const RecorderFileContents c = ReadRecorderFile(lf);
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_FLOAT_EQ(c.rows[1].L1Value, 0.5f);
    EXPECT_EQ(c.header.Recipes[3].RecipeName, "RECIPE4 ");
}

// One way to spoil the good file: `from` is replaced by `to` wherever it occurs in the bytes, and
// `what` names the case in a failure.
struct Refused {
    const char* what;
    QByteArray from, to;
};

TEST(RecorderFileReader, RefusesAFileThatDoesNotFit) {
    const QByteArray good = Fixture("recording.log");
    // Row 1 as it stands in the fixture, fifteen fields from the row number to the date. The
    // patterns below are long enough to hit one field of it: the two state byte cases change the
    // ninth, DI2, and the recipe case changes the fourteenth, RspInx, from 1 to 9.
    const QByteArray lastRow = "1,.5,7.2,0,4,23.5,31.2,0,1,0,0,0,1,1,#2024-03-06#";
    const Refused cases[] = {
        {"a word in a float", "1,.5,", "1,abc,"},
        {"a recipe beyond the table", "0,0,1,1,#2024-03-06#", "0,0,1,9,#2024-03-06#"},
        {"a state byte of 256", "7.2,0,4,23.5,31.2,0,1,", "7.2,0,4,23.5,31.2,0,256,"},
        {"a negative state byte", "7.2,0,4,23.5,31.2,0,1,", "7.2,0,4,23.5,31.2,0,-1,"},
        {"an interval beyond 16 bits", "\"sec/meas: \",1", "\"sec/meas: \",40000"},
        {"an interval that is no number", "\"sec/meas: \",1", "\"sec/meas: \",x"},
        {"a unit code beyond 16 bits", "\"UnitLoop: \",57", "\"UnitLoop: \",99999"},
        {"a float beyond single range", "\"LRV2: \",0", "\"LRV2: \",1E+39"},
        {"a date that is none", "#2024-03-06#", "#2024-13-06#"},
        {"a date without its signs", "#2024-03-06#", "2024-03-06"},
        {"a row cut short", lastRow, "1,.5,7.2,0,4"},
    };
    for (const Refused& c : cases) {
        QByteArray bad = good;
        bad.replace(c.from, c.to);
        // A pattern that is not in the fixture would leave the file good, and the missing
        // exception below would then be blamed on the reader. Stopping here shows that the case
        // itself no longer matches.
        ASSERT_NE(bad, good) << c.what;
        EXPECT_THROW(ReadRecorderFile(bad), RuntimeError) << c.what;
    }
    EXPECT_THROW(ReadRecorderFile(Fixture("cut-in-recipe3.log")), RuntimeError);
    EXPECT_THROW(ReadRecorderFile(Fixture("recipe-9.log")), RuntimeError);
    EXPECT_THROW(ReadRecorderFile(Fixture("abc-in-float.log")), RuntimeError);
    EXPECT_THROW(ReadRecorderFile(QByteArray()), RuntimeError);
}

// The limit is an index, so 33001 rows are accepted and the next one makes the reader throw
// instead of dropping it.
TEST(RecorderFileReader, TakesRowsUpToIndex33000AndNoMore) {
    QByteArray file = Fixture("recording.log");
    // Cuts the file at the start of its first row, so what remains ends with the column line and
    // generated rows can follow directly.
    file.chop(file.size() - file.lastIndexOf("0,1.25"));
    QByteArray rows;
    // The rows all carry the number 0 and are still accepted, so the limit is on how many there
    // are, not on the number written in them.
    for (int i = 0; i <= 33000; ++i) rows += "0,1,2,3,4,5,6,0,0,0,0,0,0,0,#2024-03-05#\r\n";
    EXPECT_EQ(ReadRecorderFile(file + rows).rows.size(), 33001u);
    EXPECT_THROW(ReadRecorderFile(file + rows + "0,1,2,3,4,5,6,0,0,0,0,0,0,0,#2024-03-05#\r\n"), RuntimeError);
    // A header with no rows after it is a valid file and gives an empty list, unlike input with no
    // bytes.
    EXPECT_TRUE(ReadRecorderFile(file).rows.empty());
}

// Holds a header and a two-row store whose values each test one rule of the writer: blanks around
// texts, quotes and line breaks in the message, exponents, a NUL inside a name, a NaN and a stamp
// at midnight.
class RecorderFileWriter : public testing::Test {
protected:
    RecorderFileWriter() {
        h.Tag = "TAG-1   ";
        h.Descriptor = " DESC";
        h.Message = "SAYS \"HI\"\r\nTWICE";
        h.ModelCode = "NK5";
        h.SerialNoText = " 1193046";
        h.SampleIntervalSecs = 1800;
        h.TempUnitText = QString::fromUtf8("°F ");
        h.LowerRangeValue2 = -0.5f;
        h.UpperRangeValue2 = 1e7f;
        h.Units2Text = "NTU";
        h.Gain2 = 1.5e-5f;
        h.TransferFunctionCode2 = 4;
        h.CalibCurvePoints2 = 5;
        // Eight characters with a NUL as the third, to show that the name is neither cut at the
        // NUL nor trimmed.
        h.Recipes[1].RecipeName = QString("AB") + QChar(0) + "CD   ";
        h.Recipes[1].URV = 2.5f;
        h.Recipes[1].UnitLoop = 57;
        // The index of the last sample, not a count: 1 means two rows.
        store.RecLastIndex = 1;
        store.RecSamples.L1Value[0] = 0.5f;
        store.RecSamples.L1_mA[0] = 12.25f;
        store.RecSamples.DI2[0] = 1;
        store.RecSamples.RspInx[0] = 2;
        store.RecTime[0] = Stamp(2024, 3, 5, 9, 5, 3);
        store.RecSamples.L1Value[1] = std::nanf("");
        store.RecTime[1] = Stamp(2024, 3, 6);
    }
    // Splitting at the line feed leaves the carriage return on each line and, since the file ends
    // with a line break, one empty element at the end. The size checks count that element.
    QList<QByteArray> lines() const { return RecorderFileBytes(h, store).split('\n'); }

    RecorderFileHeader h;
    SampleStore store;
};

TEST_F(RecorderFileWriter, WritesTheHeaderRecipesColumnsAndRows) {
    const QByteArray bytes = RecorderFileBytes(h, store);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
    const QList<QByteArray> l = lines();
    // Sixteen header lines, four recipes of ten lines, the column line, two rows and the empty
    // element after the last line break: 60.
    ASSERT_EQ(l.size(), 16 + 40 + 1 + 2 + 1);
    // Tag, description and serial number are trimmed, while the temperature unit keeps its
    // trailing blank. The degree sign is the single byte B0, and its literal is split because the
    // F after it would otherwise be read as part of the hex escape.
    const QByteArray expected[] = {
        "\"Tag: \",\"TAG-1\"\r",
        "\"Description: \",\"DESC\"\r",
        "\"Message: \",\"SAYS 'HI'  TWICE\"\r",  // so the file still reads
        "\"Type: \",\"NK5\"\r",
        "\"Sno: \",\"1193046\"\r",
        "\"sec/meas: \",1800\r",
        "\"TempUnit: \",\"\xB0" "F \"\r",
        "\"Loop2: \",\"-\"\r",
        "\"LRV2: \",-0.5\r",
        "\"URV2: \",1E+07\r",
        "\"UnitLoop2: \",\"NTU\"\r",
        "\"Offset2: \",0\r",
        "\"Gain2: \",1.5E-05\r",
        "\"TransferFunctionCode2: \",4\r",
        "\"CalibCurvePoints2: \",5\r",
        "\"-\"\r",
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(l[qsizetype(i)], expected[i]) << i + 1;
    // Recipe n starts at element 16 + 10 * (n - 1), so recipe 2 starts at 26 and the column line
    // follows the fourth at 56.
    EXPECT_EQ(l[16], "\"Loop1-Recipe No: \",1\r");
    EXPECT_EQ(l[26], "\"Loop1-Recipe No: \",2\r");
    // The length is given because the constructor would otherwise stop at the NUL: 26 bytes,
    // counting the quotes and the carriage return.
    EXPECT_EQ(l[27], QByteArray("\"RecipeName: \",\"AB\0CD   \"\r", 26));
    EXPECT_EQ(l[29], "\"URV: \",2.5\r");
    EXPECT_EQ(l[30], "\"UnitLoop: \",57\r");
    EXPECT_EQ(l[34], "\"CalibCurvePoints : \",0\r");
    EXPECT_EQ(l[35], "\"-\"\r");
    // Sixteen names stand over rows of fifteen values: the last column has no value in the rows.
    EXPECT_EQ(l[56],
              "\"Mno\",\"L1Value\",\"L1_mA\",\"L2Value\",\"L2_mA\",\"SenTemp\",\"EleTemp\",\"DI1\",\"DI2\",\"DI3\","
              "\"DO1\",\"DO2\",\"DO3\",\"RspInx\",\"Date\",\"sec./meas\"\r");
    EXPECT_EQ(l[57], "0,0.5,12.25,0,0,0,0,0,1,0,0,0,0,2,#2024-03-05 09:05:03#\r");
    // A stamp at midnight is written as the date alone.
    EXPECT_EQ(l[58], "1,NaN,0,0,0,0,0,0,0,0,0,0,0,0,#2024-03-06#\r");
}

// Texts the writer changes are compared with their written form, not with the header they came
// from; the recipe name has to survive unchanged.
TEST_F(RecorderFileWriter, WhatItWritesReadsBack) {
    const RecorderFileContents c = ReadRecorderFile(RecorderFileBytes(h, store));
    EXPECT_EQ(c.header.Tag, "TAG-1");
    EXPECT_EQ(c.header.Message, "SAYS 'HI'  TWICE");
    EXPECT_EQ(c.header.TempUnitText, QString::fromUtf8("°F "));
    EXPECT_EQ(c.header.IntervalValue, "1800");
    EXPECT_EQ(c.header.Recipes[1].RecipeName, h.Recipes[1].RecipeName);
    EXPECT_FLOAT_EQ(c.header.Gain2, 1.5e-5f);
    ASSERT_EQ(c.rows.size(), 2u);
    EXPECT_EQ(c.rows[0].Date, store.RecTime[0]);
    EXPECT_EQ(c.rows[1].Date, store.RecTime[1]);
    // NaN is not equal to itself, so only isnan can check it.
    EXPECT_TRUE(std::isnan(c.rows[1].L1Value));
    EXPECT_EQ(c.rows[0].RspInx, 2);
}

// The last index 0 still gives row 0, hence 57 + 1 + 1 elements, and its stamp of 0 is written as
// day zero of OLE dates and reads back as 0.
TEST_F(RecorderFileWriter, WritesOneRowForAnEmptyStoreAndNoMoreThan32761) {
    store.RecLastIndex = 0;
    store.RecTime[0] = 0;
    QList<QByteArray> l = lines();
    ASSERT_EQ(l.size(), 59);
    EXPECT_TRUE(l[57].startsWith("0,0.5,"));
    EXPECT_TRUE(l[57].endsWith(",#1899-12-30#\r"));
    EXPECT_EQ(ReadRecorderFile(RecorderFileBytes(h, store)).rows.at(0).Date, 0.0);

    // The writer stops after index 32760 although the store goes on to 33000, so it writes 240
    // rows fewer than the reader would take.
    store.RecLastIndex = 33000;
    l = lines();
    ASSERT_EQ(l.size(), 57 + 32761 + 1);
    EXPECT_TRUE(l[57 + 32760].startsWith("32760,"));
}

// A first stamp of 0 counts as no stamp, and the name then comes from the time passed in.
TEST(RecorderFileNames, TheFirstStampNamesTheFile) {
    const QDateTime now(QDate(2026, 1, 15), QTime(10, 0, 0));
    EXPECT_EQ(RecorderFileName(Stamp(2024, 3, 5, 9, 5, 3), now), "2024-03-05T090503.log");
    EXPECT_EQ(RecorderFileName(0, now), "2026-01-15T100000.log");
}

// The value is matched as text after trimming, not as a number: 060 and 60.0 give the dash
// although they equal 60, while 3600 with blanks around it is found.
TEST(RecorderFileNames, TheIntervalTextFollowsTheFileValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "1 sec"},   {"20", "20 sec"}, {"60", "1 min"}, {"600", "10 min"}, {"1800", "30 min."},
        {"18000", "5 h"}, {"45", "-"},      {"060", "-"},    {"60.0", "-"},     {" 3600 ", "1 h"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(RecorderIntervalText(value), text) << value;
}

}  // namespace
