#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <random>

#include "TestPaths.h"
#include "link/LanguageTable.h"
#include "platform/RegularFile.h"
#include "program/StartupFiles.h"
#include "shell/StartUp.h"
#include "support/kalvento/KalventoTest.h"
#include "ui/UiLanguage.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class StartupTest : public testkit::KalventoTest {
protected:
    void startUp() {
        StartupIdentityAndPlatform(*ctx);
        StartupLanguage(*ctx);
        StartupDataFolder(*ctx);
    }
};

TEST_F(StartupTest, AFirstStartCreatesTheDataFolderAndTheDefaultDirectoryFile) {
    startUp();
    const QString d = dataFolder();
    for (const char* sub : {"recdata", "cerdata", "condata"})
        EXPECT_TRUE(QDir(d + "/" + sub).exists()) << sub;
    EXPECT_EQ(ReadAll(d + "/NK_defdir.txt"),
              QByteArray("\"RecFrmDir\",\"" + (d + "/recdata").toUtf8() + "\"\r\n\"CerFrmDir\",\"" +
                         (d + "/cerdata").toUtf8() + "\"\r\n\"ConfFrmDir\",\"" + (d + "/condata").toUtf8() +
                         "\"\r\n\"Vara1\",\r\n\"Vara2\",\r\n\"Vara3\",\r\n\"Vara4\",\r\n\"Vara5\",\r\n"));
    EXPECT_FALSE(QFile::exists(d + "/setup.stp"));
    EXPECT_EQ(ctx->state().AppPaths.ConfigDir, d + "/condata");
    EXPECT_EQ(ctx->state().ProgramIdentity.ProgVersion, 145);
    EXPECT_EQ(ctx->state().DecimalMode, "piste");
    EXPECT_EQ(ctx->text(12), "T12");
}

// The simulator, started first, leaves a data folder with ports/ only.
TEST_F(StartupTest, AFolderWithoutTheDefaultDirectoryFileIsSetUpAndKeepsWhatItHas) {
    const QString d = dataFolder();
    QDir().mkpath(d + "/ports");
    QDir().mkpath(d + "/cerdata");
    WriteFile(d + "/cerdata/kept.cer", "kept");
    startUp();
    for (const char* sub : {"recdata", "cerdata", "condata"})
        EXPECT_TRUE(QDir(d + "/" + sub).exists()) << sub;
    EXPECT_EQ(ReadAll(d + "/cerdata/kept.cer"), "kept");
    EXPECT_TRUE(ReadAll(d + "/NK_defdir.txt").startsWith("\"RecFrmDir\",\"" + (d + "/recdata").toUtf8()));
    EXPECT_EQ(ctx->state().AppPaths.RecordDir, d + "/recdata");
    EXPECT_EQ(ctx->state().AppPaths.CertificateDir, d + "/cerdata");
    EXPECT_EQ(ctx->state().AppPaths.ConfigDir, d + "/condata");
}

TEST_F(StartupTest, ALaterStartTakesTheFoldersByPositionAndStopsAtAShortFile) {
    WriteFile(dataFolder() + "/NK_defdir.txt", "\"X\",\"/rec, with comma\"\r\n\"Y\",\"/cer\"\r\n");
    ctx->state().AppPaths.ConfigDir = "/previous";
    startUp();
    EXPECT_EQ(ctx->state().AppPaths.RecordDir, "/rec, with comma");
    EXPECT_EQ(ctx->state().AppPaths.CertificateDir, "/cer");
    EXPECT_EQ(ctx->state().AppPaths.ConfigDir, "/previous");
    // An existing data folder is left as it is.
    EXPECT_FALSE(QDir(dataFolder() + "/recdata").exists());
}

// What NK_defdir.txt keeps reads back as it was, commas, blanks and accents included.
TEST_F(StartupTest, TheFoldersReadBackAsTheyWereKept) {
    startUp();
    AppPaths kept;
    kept.RecordDir = "/data/line 2, east";
    kept.CertificateDir = QString::fromUtf8("/data/Ångström  é");
    kept.ConfigDir = "";
    ASSERT_TRUE(SaveDefaultDirs(dataFolder(), kept));
    AppPaths read;
    read.ConfigDir = "/before";
    ReadDefaultDirs(dataFolder(), read);
    EXPECT_EQ(read.RecordDir, kept.RecordDir);
    EXPECT_EQ(read.CertificateDir, kept.CertificateDir);
    EXPECT_EQ(read.ConfigDir, "");
}

// A folder the file cannot keep (the Windows program reads each between double quotes on a line
// of its own, in Windows-1252) serves for this run and is told; the folders kept stay kept.
TEST_F(StartupTest, AFolderTheFileCannotKeepIsToldAndTheKeptOnesStay) {
    startUp();
    const QByteArray file = ReadAll(dataFolder() + "/NK_defdir.txt");
    const struct {
        QString folder;
        const char* why;
    } cases[] = {
        {"/data/we\"ird,\"dir", "a double quote"},
        {"/data/two\nlines", "a line break"},
        {QString::fromUtf8("/data/Ωmega"), "the character 'Ω', which Windows-1252 lacks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        dialogs->expectMessage("The folder '" + c.folder + "' is not kept for the next start");
        KeepDefaultDir(*ctx, &AppPaths::ConfigDir, c.folder);
        dialogs->verifyDone();
        EXPECT_TRUE(dialogs->messages().back().text.endsWith(QString("holds ") + c.why + "."))
            << dialogs->messages().back().text.toStdString();
        EXPECT_EQ(ctx->state().AppPaths.ConfigDir, c.folder);
        EXPECT_EQ(ReadAll(dataFolder() + "/NK_defdir.txt"), file);
        KeepDefaultDir(*ctx, &AppPaths::ConfigDir, c.folder);  // said once, when it is chosen
    }
    // Another folder kept later leaves the odd one out and keeps the configuration folder.
    KeepDefaultDir(*ctx, &AppPaths::RecordDir, "/data/new");
    AppPaths read;
    ReadDefaultDirs(dataFolder(), read);
    EXPECT_EQ(read.RecordDir, "/data/new");
    EXPECT_EQ(read.CertificateDir, dataFolder() + "/cerdata");
    EXPECT_EQ(read.ConfigDir, dataFolder() + "/condata");
}

// A data folder whose name holds a double quote: its folders serve this run, and the file keeps
// none in their place, never the names of the lines.
TEST_F(StartupTest, ADataFolderWithAQuoteServesThisRunAndIsTold) {
    const QString data = dataDir_.path() + "/we\"ird";
    ctx->services().dataFolder = data;
    dialogs->expectMessage("The folder '" + data + "/recdata' is not kept for the next start");
    StartupDataFolder(*ctx);
    EXPECT_EQ(ctx->state().AppPaths.RecordDir, data + "/recdata");
    EXPECT_EQ(ctx->state().AppPaths.ConfigDir, data + "/condata");
    AppPaths read;
    read.ConfigDir = "/before";
    ReadDefaultDirs(data, read);
    EXPECT_EQ(read.RecordDir, "");
    EXPECT_EQ(read.CertificateDir, "");
    EXPECT_EQ(read.ConfigDir, "");
}

// A file that is there but cannot be read is said once and never written over: the folders it
// keeps are not lost.
TEST_F(StartupTest, AnUnreadableFileIsToldOnceAndNeverWrittenOver) {
    const QString file = dataFolder() + "/NK_defdir.txt";
    QDir().mkpath(dataFolder());
    WriteFile(file, "\"RecFrmDir\",\"/kept\"\r\n");
    QFile(file).resize(platform::kMiB + 1);
    dialogs->expectMessage("'" + file + "' is larger than 1 MiB");
    startUp();
    StartupDataFolder(*ctx);
    KeepDefaultDir(*ctx, &AppPaths::RecordDir, "/data/new");
    EXPECT_EQ(QFileInfo(file).size(), platform::kMiB + 1);
    EXPECT_TRUE(ReadAll(file).startsWith("\"RecFrmDir\",\"/kept\""));
}

// A data folder that keeps nothing is said once at the start, with where.
TEST_F(StartupTest, ADataFolderThatKeepsNothingIsSaidOnce) {
    WriteFile(dataFolder(), "not a folder");
    dialogs->expectMessage("'" + dataFolder() + "' is not a folder.\nThe settings (setup.stp)");
    startUp();
    startUp();
    dialogs->verifyDone();
    if (::geteuid() == 0) return;  // root writes whatever the permissions say
    QFile::remove(dataFolder());
    ctx->state().ReportedStartupFiles.clear();
    startUp();
    ASSERT_TRUE(QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::ExeOwner));
    ctx->state().ReportedStartupFiles.clear();
    dialogs->expectMessage("'" + dataFolder() + "' cannot be written: Permission denied");
    startUp();
    QFile::setPermissions(dataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(StartupTest, SetupStpChoosesTheLanguageAndThePort) {
    writeProgramFile("Nk-Fr.txt", "12,\"Bonjour\"\r\n");
    WriteFile(dataFolder() + "/setup.stp", "7,2\r\n");
    startUp();
    EXPECT_EQ(ctx->language().LangIndex, 2);
    EXPECT_EQ(ctx->text(12), "Bonjour");
    EXPECT_EQ(ReadSetupStp(dataFolder()).portText, "7");
}

TEST_F(StartupTest, ASetupStpWithThePortAloneKeepsTheLanguage) {
    WriteFile(dataFolder() + "/setup.stp", "7\r\n");
    ctx->language().LangIndex = 3;
    Cal_aset(*ctx);
    EXPECT_EQ(ctx->language().LangIndex, 3);
    EXPECT_EQ(ReadSetupStp(dataFolder()).portText, "7");
    EXPECT_EQ(ReadSetupStp(dataFolder() + "/nowhere").portText, "1");
}

TEST_F(StartupTest, SetupStpIsWrittenWhole) {
    QDir().mkpath(dataFolder());
    ASSERT_TRUE(WriteSetupStp(dataFolder(), "4", 1));
    EXPECT_EQ(ReadAll(dataFolder() + "/setup.stp"), QByteArray("4,1\r\n"));
}

TEST_F(StartupTest, AMissingLanguageFileIsReportedOnceAndTheBuiltInEnglishStandsIn) {
    QFile::remove(programFolder() + "/Nk-Gb.txt");
    dialogs->expectMessage("Nk-Gb.txt");
    startUp();
    StartupLanguage(*ctx);  // the second failure in the same run says nothing
    QWidget window;
    auto* button = new QPushButton("Start", &window);
    button->setObjectName("cmdLe_Smart");
    const platform::TextItem block[] = {{3, "cmdLe_Smart"}};
    DispLangBlock(window, ctx->language(), block);
    EXPECT_EQ(button->text(), "&Start Hart communication...");
}

TEST_F(StartupTest, AnotherDriveOrFolderThatCannotBeMadeShowsTheBox) {
    // The data folder's parent does not exist: not an access error.
    ctx->services().dataFolder = dataFolder() + "/missing/parent";
    dialogs->expectMessage("Error in creating to directory!");
    StartupDataFolder(*ctx);
}

// The fields of a language file, as a table of small files and the texts they give.
struct LanguageCase {
    const char* name;
    QByteArray file;
    int number;
    QString text;
};

class LanguageRecords : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageRecords, GiveTheirTexts) {
    LanguageTable table;
    QString fault;
    EXPECT_TRUE(ReadLanguageRecords(table, GetParam().file, &fault)) << fault.toStdString();
    EXPECT_EQ(table.text(GetParam().number), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Loader, LanguageRecords,
    testing::Values(
        LanguageCase{"QuotedCommaKept", "5,\"Port, language\"\r\n", 5, "Port, language"},
        LanguageCase{"UnquotedEndsAtComma", "5,Port, 6,x\r\n", 5, "Port"},
        LanguageCase{"AfterTheCommaComesTheNextNumber", "5,Port, 6,x\r\n", 6, "x"},
        LanguageCase{"LaterDuplicateWins", "5,\"a\"\r\n5,\"b\"\r\n", 5, "b"},
        LanguageCase{"RecordsSpreadOverLines", "5\r\n\"a\"\r\n", 5, "a"},
        LanguageCase{"HalfRoundsToEven", "4.5,\"a\"\r\n", 4, "a"},
        LanguageCase{"LeadingZerosRead", "0007,\"a\"\r\n", 7, "a"},
        LanguageCase{"OutOfRangeSkipped", "5,\"x\"\r\n1501,\"a\"\r\n-1,\"b\"\r\n1E999,\"c\"\r\n", 1500, ""},
        LanguageCase{"Windows1252", "7,\"K\xE4ynnist\xE4\"\r\n", 7, QString::fromUtf8("Käynnistä")},
        LanguageCase{"EmptyTextAtLineEnd", "5,\r\n6,\"x\"\r\n", 5, ""},
        LanguageCase{"LfAlone", "5,\"a\"\n6,\"b\"\n", 6, "b"}),
    [](const auto& info) { return std::string(info.param.name); });

QByteArray Utf16(const char* text, bool withMark) {
    QByteArray bytes = withMark ? QByteArray("\xFF\xFE") : QByteArray();
    const QString s = QString::fromLatin1(text);
    bytes.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    return bytes;
}

QByteArray RandomBytes(int count) {
    std::mt19937 random(55);
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes += char(random() & 0xFF);
    return bytes;
}

// Files that are not language files of the expected form put none of their texts anywhere: a
// text on the wrong control is worse than the English one. Each says where it fails.
TEST(LanguageTable, AFileNotInTheExpectedFormChangesNothing) {
    const struct {
        const char* name;
        QByteArray file;
        const char* fault;
    } cases[] = {
        {"empty", "", "no texts"},
        {"blank lines", "\r\n   \r\n\r\n", "no texts"},
        {"UTF-16 with its mark", Utf16("1,\"One\"\r\n2,\"Two\"\r\n", true), "line 1 "},
        {"UTF-16 without", Utf16("1,\"One\"\r\n2,\"Two\"\r\n", false), "line 1 "},
        {"random bytes", RandomBytes(4096), "no text"},
        {"the second half zeros", QByteArray("1,\"One\"\r\n2,\"Two\"\r\n") + QByteArray(40, '\0'), "line 3 "},
        {"a line that shifts the records", "1,\"One\"\r\nOne more\r\n2,\"Two\"\r\n",
         "line 2 begins with \"One more\""},
        {"cut after a number", "1,\"One\"\r\n2", "number 2 on line 2 is missing"},
        {"cut inside a quoted text", "1,\"One\"\r\n654,\" De", "number 654 on line 2 is cut"},
        // The text runs on to the next record's opening quote and shifts every text after it.
        {"a closing quote missing on line 3",
         "1,\"One\"\r\n2,\"Two\"\r\n3,\"Start Hart communication...\r\n4,\"Four\"\r\n5,\"Five\"\r\n",
         "number 3 on line 3 is cut: its closing quote is missing"},
        {"a closing quote missing on line 500",
         testkit::GeneratedLanguageFile(1, 499) + "500,\"Five hundred\r\n501,\"T501\"\r\n",
         "number 500 on line 500 is cut: its closing quote is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LanguageTable table;
        table.LangText[1] = "kept";
        QString fault;
        EXPECT_FALSE(ReadLanguageRecords(table, c.file, &fault));
        EXPECT_TRUE(fault.contains(c.fault)) << fault.toStdString();
        EXPECT_EQ(table.text(1), "kept");
        EXPECT_EQ(table.text(2), "");
    }
}

TEST(LanguageTable, ACaptionWithoutATextKeepsItsOwn) {
    LanguageTable table;
    table.LangText[2] = "Aloita";
    table.LangText[3] = "  ";
    table.everLoaded = true;
    QWidget window;
    const char* const names[] = {"cmdA", "cmdB", "cmdC"};
    for (const char* name : names)
        (new QPushButton(QString("English ") + name, &window))->setObjectName(name);
    const platform::TextItem block[] = {{2, "cmdA"}, {3, "cmdB"}, {4, "cmdC"}};
    DispLangBlock(window, table, block);
    EXPECT_EQ(window.findChild<QPushButton*>("cmdA")->text(), "Aloita");
    EXPECT_EQ(window.findChild<QPushButton*>("cmdB")->text(), "English cmdB");
    EXPECT_EQ(window.findChild<QPushButton*>("cmdC")->text(), "English cmdC");
    EXPECT_EQ(table.textOr(4, "English"), "English");
}

// A number that a file lacks takes the built-in English text, not the one another language left.
TEST(LanguageTable, ANumberTheFileLacksTakesTheBuiltInEnglishText) {
    QTemporaryDir dir;
    QFile fi(dir.path() + "/Nk-Fi.txt"), gb(dir.path() + "/Nk-Gb.txt");
    ASSERT_TRUE(fi.open(QIODevice::WriteOnly) && gb.open(QIODevice::WriteOnly));
    fi.write("1,\"Yksi\"\r\n2,\"Kaksi\"\r\n");
    gb.write("1,\"One\"\r\n");
    fi.close();
    gb.close();
    LanguageTable table;
    table.LangIndex = 1;
    ASSERT_TRUE(LoadLanguageFile(table, dir.path()));
    EXPECT_EQ(table.text(2), "Kaksi");
    EXPECT_EQ(table.text(3), "&Start Hart communication...");
    table.LangIndex = 7;  // out of range: English
    ASSERT_TRUE(LoadLanguageFile(table, dir.path()));
    EXPECT_EQ(table.text(1), "One");
    EXPECT_EQ(table.text(2), "Open Recorder file...");
}

// The texts built into the program are those of the English file we ship, number for number.
TEST(LanguageTable, TheBuiltInEnglishIsTheShippedFile) {
    QFile shipped(QString(TEST_SOURCE_DIR) + "/lang/Nk-Gb.txt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    LanguageTable english;
    ASSERT_TRUE(ReadLanguageRecords(english, shipped.readAll()));
    EXPECT_TRUE(BuiltInEnglishTexts() == english.LangText);
    EXPECT_FALSE(BuiltInEnglishTexts()[1089].isEmpty());
}

}  // namespace
