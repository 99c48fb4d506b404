/*
 * Checks how Fervelo.ini and the start arguments together become the settings, and what is written
 * back to the file. A test prepares the file and the arguments first, because start() takes in
 * both, then compares the context's settings with the file's bytes. An accepted argument overrides
 * the file's value and makes start() save, while a start without arguments writes nothing, so some
 * tests pass a port just to get a save. FullSave and DefaultRange build the expected text of a
 * complete file, and the last test calls PortIndexOf directly, without a dialog.
 */
#include "logreader/program/FerveloSettings.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <functional>
#include <memory>

#include "logreader/windows/TFVLMainDialog.h"
#include "platform/RegularFile.h"
#include "support/fervelo/FerveloTest.h"

namespace {

using testkit::FerveloTest;

class SettingsTest : public FerveloTest {
protected:
    // Starts Fervelo as far as its window: the folder choice, then the set-up with its settings.
    TFVLMainDialog& start() {
        // The new dialog is complete before the assignment destroys the previous one, so on a
        // repeated call both exist for a moment on the same context. A reference returned by an
        // earlier call dangles from then on.
        dialog = std::make_unique<TFVLMainDialog>(*ctx);
        dialog->SetupWindow();
        return *dialog;
    }
    QString dataIni() const { return dataFolder() + "/Fervelo.ini"; }
    QString currentIni() const { return currentFolder() + "/Fervelo.ini"; }
    // Follows the path chosen during start(), so it reads whichever folder's file is in use and
    // has a meaning only after a start.
    QString iniText() const { return QString::fromLatin1(readFile(ctx->settings.IniPath)); }

    // Holds a reference into the base fixture's context. As a member of the derived class it is
    // destroyed before the base's members, so the context outlives it.
    std::unique_ptr<TFVLMainDialog> dialog;
};

struct ArgumentCase {
    const char* name;
    QByteArray file;
    std::vector<const char*> arguments;
    // Counted from zero, one below the number in the name: COM7 is 6.
    int portIndex;
    bool useUsb;
    const char* portLine;        // as the file holds it afterwards
    const char* connectionLine;  // as the file holds it afterwards
};

class StartArgumentsOverTheFile : public SettingsTest, public testing::WithParamInterface<ArgumentCase> {};

TEST_P(StartArgumentsOverTheFile, DecideThePortAndTheConnection) {
    const ArgumentCase& c = GetParam();
    writeFile(dataIni(), c.file);
    std::vector<const char*> argv{"/usr/bin/fervelo"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    // The count includes the program path in argv[0], so a case without arguments passes 1.
    ctx->startArguments = StartArguments::FromArgv(int(argv.size()), argv.data());
    start();
    EXPECT_EQ(ctx->settings.PortIndex, c.portIndex);
    EXPECT_EQ(ctx->settings.UseUsb, c.useUsb);
    // The line breaks on both sides make this a whole-line match: "Port=COM1" is not found inside
    // "Port=COM12". The leading one also means the line cannot be the first of the file.
    EXPECT_TRUE(iniText().contains(QString("\r\n") + c.portLine + "\r\n"))
        << iniText().left(80).toStdString();
    EXPECT_TRUE(iniText().contains(QString("\r\n") + c.connectionLine + "\r\n"))
        << iniText().left(80).toStdString();
}

const QByteArray kCom3Usb = "[Settings]\r\nPort=COM3\r\nConnection=USB\r\n";
const QByteArray kCom3Hart = "[Settings]\r\nPort=COM3\r\nConnection=HART\r\n";

// The two COM1 fallbacks end differently in the file. COM300 comes as an argument, so the start
// saves and writes the corrected COM1; COM0 stands in the file with no argument given, so index 0
// is used but the text stays COM0. The case names become test names, so they must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Settings, StartArgumentsOverTheFile,
    testing::Values(
        ArgumentCase{
            "BothArgumentsWin", kCom3Usb, {"COM7", "HART"}, 6, false, "Port=COM7", "Connection=HART"},
        ArgumentCase{"LowerCasePortIsIgnored", kCom3Usb, {"com7"}, 2, true, "Port=COM3", "Connection=USB"},
        ArgumentCase{"LowerCaseConnectionIsIgnored",
                     kCom3Hart,
                     {"COM7", "usb"},
                     6,
                     false,
                     "Port=COM7",
                     "Connection=HART"},
        ArgumentCase{
            "KalventosCommandLine", kCom3Hart, {"COM12", "USB"}, 11, true, "Port=COM12", "Connection=USB"},
        ArgumentCase{"FileConnectionInAnyCase",
                     "[Settings]\r\nPort=COM3\r\nConnection=hart\r\n",
                     {},
                     2,
                     false,
                     "Port=COM3",
                     "Connection=hart"},
        ArgumentCase{"PortBeyondTheListIsCom1", kCom3Usb, {"COM300"}, 0, true, "Port=COM1", "Connection=USB"},
        ArgumentCase{"PortZeroInTheFileIsCom1",
                     "[Settings]\r\nPort=COM0\r\nConnection=USB\r\n",
                     {},
                     0,
                     true,
                     "Port=COM0",
                     "Connection=USB"}),
    [](const testing::TestParamInfo<ArgumentCase>& info) { return info.param.name; });

// A port argument with a control character is no port: ignored, it adds no line to the file,
// and the next start reads no key from it.
TEST_F(SettingsTest, APortArgumentWithAControlCharacterWritesNothing) {
    for (const char* port : {"COM\n3\nDump=YES\nSTMFWUpdateEnabled=YES", "COM5\r\nDump=YES", "COM\t5"}) {
        SCOPED_TRACE(port);
        // Written anew for each port, because the previous pass saved HART and the item sections
        // into it.
        writeFile(dataIni(), kCom3Usb);
        const char* argv[] = {"/usr/bin/fervelo", port, "HART"};
        // HART is valid, so this start does save. That gives the rejected port text its chance to
        // reach the file.
        ctx->startArguments = StartArguments::FromArgv(3, argv);
        start();
        EXPECT_EQ(ctx->settings.PortIndex, 2) << "the file's COM3";
        EXPECT_FALSE(ctx->settings.UseUsb) << "the connection argument still counts";
        EXPECT_TRUE(iniText().startsWith("[Settings]\r\nPort=COM3\r\nConnection=HART\r\n[DataItem0]\r\n"));
        EXPECT_FALSE(iniText().contains("Dump") || iniText().contains("STMFW") || iniText().contains("\t"));
        // A count of 1 leaves only the program path, so this second start takes its values from
        // the file just saved. An injected "Dump=YES" line would show up here as a set flag.
        ctx->startArguments = StartArguments::FromArgv(1, argv);
        start();
        EXPECT_FALSE(ctx->settings.Dump);
        EXPECT_FALSE(ctx->settings.STMFWUpdateEnabled);
    }
}

TEST_F(SettingsTest, NoArgumentsLeaveTheFileAsItWas) {
    // Has no item sections, a lower-case key and blanks round the equals sign. A save would at
    // least add the sections, so equal bytes afterwards prove that none took place.
    const QByteArray file = "; mine\r\n[Settings]\r\nport = COM4\r\nDump=yes\r\n";
    writeFile(dataIni(), file);
    start();
    EXPECT_EQ(ctx->settings.PortIndex, 3);
    EXPECT_TRUE(ctx->settings.Dump);
    EXPECT_EQ(readFile(dataIni()), file);
}

TEST_F(SettingsTest, FlagsAreYesInAnyCase) {
    // Quotes round a value are dropped before the comparison, so "YES" in quotes counts. The whole
    // value has to match: "Yes please" leaves the flag off.
    writeFile(dataIni(),
              "[Settings]\r\nEventsEraseEnabled=yes\r\nHartOnlineEnabled=NO\r\nDump=\"YES\"\r\n"
              "RawReadEnabled=Yes please\r\nSTMFWUpdateEnabled=YeS\r\n");
    start();
    const FerveloSettings& s = ctx->settings;
    EXPECT_TRUE(s.EventsEraseEnabled);
    EXPECT_FALSE(s.HartOnlineEnabled);
    EXPECT_TRUE(s.Dump);
    EXPECT_FALSE(s.RawReadEnabled);
    EXPECT_TRUE(s.STMFWUpdateEnabled);
}

TEST_F(SettingsTest, ItemRangesAndColoursReadWithTheirDefaults) {
    writeFile(dataIni(),
              "[DataItem11]\r\nRange=10 20.5\r\nColor=255,0,128\r\n"
              "[DataItem12]\r\nRange=5\r\nColor=0,0,0\r\n"
              "[DataItem13]\r\nRange=-1.5e2-3\r\nColor=256, 1,-1\r\n"
              "[DataItem14]\r\nRange=nan 5\r\nColor=1,2\r\n"
              "[DataItem15]\r\nRange=1.0000000000000000000000000000 250\r\nColor= 7 ,8,9\r\n"
              "[dataitem16]\r\nRange=  +3 4xyz\r\nColor=red\r\n");
    // Makes the start save. The checks at the end need the file rewritten from the values read.
    setArguments({"COM2"});
    start();
    struct Row {
        int item;
        double low, high;
        std::uint32_t color;
    };
    // Colours are packed with red in the lowest byte: 255,0,128 gives 0x8000FF. In item 13, 256
    // wraps to 0 and -1 to 255, so 256,1,-1 gives 0xFF0100. Item 15's long first number uses up
    // the read length, leaving only the 2 of 250. Item 16 shows that the section name matches in
    // any case and that text after the second number is ignored; item 17 has no section at all.
    const Row rows[] = {
        {11, 10, 20.5, 0x8000FF},
        {12, 0, 100, 0},           // one number keeps the default range; black is automatic
        {13, -150, -3, 0xFF0100},  // "%f %f" needs no blank between the numbers; bytes wrap
        {14, -20, 80, 0},          // no NaN keeps ET's default; two colour parts are unreadable
        {15, 1, 2, 0},             // read cut at 32 characters; no blank before ","
        {16, 3, 4, 0},
        {17, 0, 100, 0},
    };
    const DiagramItemSettings& items = ctx->itemSettings;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.item);
        const std::size_t i = std::size_t(r.item);
        EXPECT_EQ(items.RangeLow[i], r.low);
        EXPECT_EQ(items.RangeHigh[i], r.high);
        EXPECT_EQ(items.SavedRangeLow[i], r.low);
        EXPECT_EQ(items.SavedRangeHigh[i], r.high);
        EXPECT_FALSE(items.RangeChanged[i]);
        EXPECT_EQ(items.ItemColor[i], r.color);
    }
    // Written back from the saved ranges, black as an empty colour.
    const QString ini = iniText();
    // Keys already present keep their places and the missing Name goes to the end of the section.
    // In a section the save creates, Name comes first.
    EXPECT_TRUE(ini.contains("[DataItem11]\r\nRange=10.000000 20.500000\r\nColor=255,0,128\r\nName=PV\r\n"));
    EXPECT_TRUE(ini.contains("[DataItem12]\r\nRange=0.000000 100.000000\r\nColor=\r\nName=P\r\n"));
    EXPECT_TRUE(ini.contains("[DataItem13]\r\nRange=-150.000000 -3.000000\r\nColor=0,1,255\r\n"));
}

TEST_F(SettingsTest, SaveWritesTheSavedRangeNotTheShownOne) {
    start();
    // Changes only the shown low end, so the file must still get the saved 0. The colour 0x010203
    // is written red first, as 3,2,1.
    ctx->itemSettings.RangeLow[20] = 5;
    ctx->itemSettings.SavedRangeHigh[20] = 12.25;
    ctx->itemSettings.ItemColor[20] = 0x010203;
    dialog->SaveSettings();
    EXPECT_TRUE(
        iniText().contains("[DataItem20]\r\nName=LRV\r\nRange=0.000000 12.250000\r\nColor=3,2,1\r\n"));
}

// The whole file a first save writes, from the file's layout: [Settings] with the port and the
// connection, then a section per item with its short name, its range and an empty colour.
// The range an item starts with: temperatures, loop currents and the raw channels have their own.
QByteArray DefaultRange(int n) {
    // Spelled out as file text instead of being taken from the program's tables, so a changed
    // default makes the comparison fail.
    switch (n) {
        case 13: case 14: case 28: case 29: case 83: case 84: return "-20.000000 80.000000";
        case 19: case 30: return "3.000000 23.000000";
        case 44: case 45: case 46: case 47: case 59: case 60: case 61: case 62:
            return "7000000.000000 17000000.000000";
        default: return "0.000000 100.000000";
    }
}

QByteArray FullSave(const char* port, const char* connection, const QByteArray& item20Range) {
    QByteArray bytes = QByteArray("[Settings]\r\nPort=") + port + "\r\nConnection=" + connection + "\r\n";
    for (int n = 0; n < kItemCount; ++n) {
        bytes += "[DataItem" + QByteArray::number(n) + "]\r\n";
        // Names come from the program's own table, so this comparison alone would not notice a
        // wrong one. The literal head and tail in the test below pin items 0, 1 and 169.
        bytes +=
            "Name=" + QByteArray(ItemNames(n).ShortName.data(), qsizetype(ItemNames(n).ShortName.size())) +
            "\r\n";
        bytes += "Range=" + (n == 20 ? item20Range : DefaultRange(n)) + "\r\n";
        bytes += "Color=\r\n";
    }
    return bytes;
}

TEST_F(SettingsTest, FullSaveIsTheSameInAPointAndACommaLocale) {
    const QByteArray head =
        "[Settings]\r\nPort=COM7\r\nConnection=HART\r\n"
        "[DataItem0]\r\nName=-----\r\nRange=0.000000 100.000000\r\nColor=\r\n"
        "[DataItem1]\r\nName=PVUNT\r\nRange=0.000000 100.000000\r\nColor=\r\n";
    setArguments({"COM7", "HART"});
    start();
    ASSERT_EQ(ctx->settings.IniPath, dataIni());
    EXPECT_EQ(readFile(dataIni()), FullSave("COM7", "HART", "0.000000 100.000000"));
    EXPECT_TRUE(readFile(dataIni()).startsWith(head));
    // Also fixes the number of items: the last section is 169, so kItemCount has to be 170.
    EXPECT_TRUE(readFile(dataIni()).endsWith(
        "[DataItem169]\r\nName=FTV3\r\nRange=0.000000 100.000000\r\nColor=\r\n"));

    useCommaLocale();
    // Qt's default locale belongs to the whole process, so it is kept here and put back before the
    // check, or later tests would run with the German one.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ctx->itemSettings.SavedRangeLow[20] = -0.5;
    // Large enough to show grouping as well as the decimal sign: German style would give
    // 1.234.567,125000. The value is exact in binary, so the six decimals carry no rounding.
    ctx->itemSettings.SavedRangeHigh[20] = 1234567.125;
    dialog->SaveSettings();
    QLocale::setDefault(before);
    EXPECT_EQ(readFile(dataIni()), FullSave("COM7", "HART", "-0.500000 1234567.125000"));
}

TEST_F(SettingsTest, FolderWithTheFileInTheDataFolder) {
    writeFile(dataIni(), "[Settings]\r\nPort=COM5\r\n");
    writeFile(currentIni(), "[Settings]\r\nPort=COM6\r\n");
    start();
    EXPECT_EQ(ctx->settings.IniPath, dataIni());
    EXPECT_EQ(ctx->workingFolder, dataFolder());
    // Index 4 is COM5, from the data folder's file; the current folder's COM6 would give 5.
    EXPECT_EQ(ctx->settings.PortIndex, 4);
}

TEST_F(SettingsTest, FolderWithTheFileInTheCurrentFolder) {
    writeFile(currentIni(), "[Settings]\r\nPort=COM6\r\n");
    setArguments({"COM8"});
    start();
    EXPECT_EQ(ctx->settings.IniPath, currentIni());
    EXPECT_EQ(ctx->workingFolder, currentFolder());
    // The save goes back to the file that was read, and the data folder gets no second one.
    EXPECT_TRUE(readFile(currentIni()).startsWith("[Settings]\r\nPort=COM8\r\n"));
    EXPECT_FALSE(QFile::exists(dataIni()));
}

TEST_F(SettingsTest, FolderWithNoFileAnywhereIsTheNewDataFolder) {
    start();
    EXPECT_TRUE(QFileInfo(dataFolder()).isDir());
    EXPECT_EQ(ctx->workingFolder, dataFolder());
    EXPECT_FALSE(QFile::exists(dataIni()));  // nothing is saved at a start without arguments
    EXPECT_EQ(ctx->settings.PortIndex, 0);
    EXPECT_TRUE(ctx->settings.UseUsb);

    dialog->SaveSettings();
    EXPECT_EQ(readFile(dataIni()), FullSave("COM1", "USB", "0.000000 100.000000"));
    EXPECT_FALSE(QFile::exists(currentIni()));
}

TEST_F(SettingsTest, SaveKeepsTheOtherLinesOfTheFile) {
    writeFile(dataIni(),
              "; kept\r\n[Settings]\r\nPort=COM3\r\nSTMFWUpdateEnabled=YES\r\n\r\n[Other]\r\nA=1\r\n");
    setArguments({"COM4"});
    start();
    const QString ini = iniText();
    // The missing Connection is added after the last key of [Settings], before the blank line that
    // closes the section, with the default USB. New item sections follow the last existing one,
    // here [Other].
    EXPECT_TRUE(
        ini.startsWith("; kept\r\n[Settings]\r\nPort=COM4\r\nSTMFWUpdateEnabled=YES\r\nConnection=USB\r\n\r\n"
                       "[Other]\r\nA=1\r\n[DataItem0]\r\n"))
        << ini.left(120).toStdString();
}

// Settings that cannot be kept are said once at the start, naming the file or folder and why; a
// file that cannot be read is never written over, also when the start arguments change it.
TEST_F(SettingsTest, SettingsThatCannotBeKeptAreSaidOnceAtTheStart) {
    struct Case {
        const char* name;
        std::function<void()> make;
        QString said;
    };
    const QString data = dataFolder();
    const std::vector<Case> cases = {
        {"a data folder that is a file", [&] { writeFile(data, "not a folder"); },
         "'" + data + "' is not a folder"},
        {"an oversized file",
         [&] {
             writeFile(dataIni(), kCom3Usb);
             // One byte over the limit, the smallest size that is refused.
             QFile(dataIni()).resize(platform::kMiB + 1);
         },
         "'" + dataIni() + "' is larger than 1 MiB"},
        {"a file that is a folder", [&] { QDir().mkpath(dataIni()); }, "'" + dataIni() + "' is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a folder or a plain file at this path. This call removes
        // the first, the next one the second.
        QDir(data).removeRecursively();
        QFile::remove(data);
        c.make();
        const QByteArray before = readFile(dataIni());
        // With both arguments accepted the start has something to save, so an unchanged file shows
        // that the save was held back.
        setArguments({"COM8", "HART"});
        dialogs->expectMessage(c.said + ".\nThe settings cannot be kept");
        start();
        dialogs->verifyDone();
        EXPECT_EQ(dialogs->messages().back().title, "Fervelo");
        EXPECT_EQ(ctx->settings.PortIndex, 7) << "the arguments still count for this run";
        // An explicit save is held back as well, not only the one at the start.
        dialog->SaveSettings();
        EXPECT_EQ(readFile(dataIni()), before);
    }
    if (::geteuid() != 0) {  // root writes whatever the permissions say
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        // Without the write permission the folder can still be entered and listed, but no file can
        // be created in it.
        ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
        dialogs->expectMessage("'" + data + "' cannot be written: Permission denied");
        start();
        // Put back so that the folder can be filled and emptied again.
        QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

TEST(SettingsValues, PortTexts) {
    // The prefix must be upper-case and at the start; a blank before the digits and text after
    // them are accepted. Numbers outside 1 to 256, including one too long for an integer, give 0,
    // so the result cannot tell COM1 from an unusable text.
    const std::pair<const char*, int> cases[] = {
        {"COM1", 0},      {"COM7", 6}, {"COM256", 255}, {"COM257", 0},
        {"COM0", 0},      {"COM", 0},  {"COM-3", 0},    {"COM 9", 8},
        {"COM12abc", 11}, {"com7", 0}, {"XCOM7", 0},    {"COM99999999999999999999", 0},
    };
    for (const auto& [text, index] : cases) EXPECT_EQ(PortIndexOf(QString::fromLatin1(text)), index) << text;
}

}  // namespace
