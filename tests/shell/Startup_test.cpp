#include <QDir>
#include <QFile>
#include <QPushButton>
#include <gtest/gtest.h>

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
    for (const char* sub : {"recdata", "cerdata", "condata"}) EXPECT_TRUE(QDir(d + "/" + sub).exists()) << sub;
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

TEST_F(StartupTest, AMissingLanguageFileIsReportedOnceAndKeepsTheLayoutCaptions) {
    QFile::remove(programFolder() + "/Nk-Gb.txt");
    dialogs->expectMessage("Nk-Gb.txt");
    startUp();
    StartupLanguage(*ctx);  // the second failure in the same run says nothing
    QWidget window;
    auto* button = new QPushButton("&Start Hart communication...", &window);
    button->setObjectName("cmdLe_Smart");
    const platform::TextItem block[] = {{2, "cmdLe_Smart"}};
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
    ReadLanguageRecords(table, GetParam().file);
    EXPECT_EQ(table.text(GetParam().number), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Loader, LanguageRecords,
    testing::Values(LanguageCase{"QuotedCommaKept", "5,\"Port, language\"\r\n", 5, "Port, language"},
                    LanguageCase{"UnquotedEndsAtComma", "5,Port, 6,x\r\n", 5, "Port"},
                    LanguageCase{"AfterTheCommaComesTheNextNumber", "5,Port, 6,x\r\n", 6, "x"},
                    LanguageCase{"LaterDuplicateWins", "5,\"a\"\r\n5,\"b\"\r\n", 5, "b"},
                    LanguageCase{"RecordsSpreadOverLines", "5\r\n\"a\"\r\n", 5, "a"},
                    LanguageCase{"HalfRoundsToEven", "4.5,\"a\"\r\n", 4, "a"},
                    LanguageCase{"NoNumberLandsInZero", "x,\"a\"\r\n", 0, "a"},
                    LanguageCase{"OutOfRangeSkipped", "1501,\"a\"\r\n-1,\"b\"\r\n1E999,\"c\"\r\n", 1500, ""},
                    LanguageCase{"Windows1252", "7,\"K\xE4ynnist\xE4\"\r\n", 7, QString::fromUtf8("Käynnistä")},
                    LanguageCase{"EmptyTextAtLineEnd", "5,\r\n6,\"x\"\r\n", 5, ""},
                    LanguageCase{"LfAlone", "5,\"a\"\n6,\"b\"\n", 6, "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageTable, ASecondLanguageKeepsTheTextsItLacks) {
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
    table.LangIndex = 7;  // out of range: English
    ASSERT_TRUE(LoadLanguageFile(table, dir.path()));
    EXPECT_EQ(table.text(1), "One");
    EXPECT_EQ(table.text(2), "Kaksi");
}

}  // namespace
