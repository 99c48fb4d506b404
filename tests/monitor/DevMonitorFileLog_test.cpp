// The device monitor's log file as written: the header forms, the rows in both decimal forms,
// the proposed file name, and a file that holds each line as soon as it was written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <future>

#include "TestPaths.h"
#include "monitor/DevMonitorFileLog.h"

namespace {

// While it lives, no file of this process grows beyond `bytes`: a write past it fails (EFBIG)
// as a write to a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldSignal_)(int) = nullptr;
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray Fixture(const char* name) {
    return ReadAll(QString(TEST_FIXTURES_DIR "/monitorlog/") + name);
}

DevMonitorRow FirstRow() {
    DevMonitorRow r;
    r.Note = "first cycle ";
    r.RCV = 0.5f;
    r.D1 = 1000;
    r.D1R = 2000.25f;
    r.D2 = 3;
    r.D2R = 4;
    r.AV = 7;
    r.SensorTempAd = 1234.5f;
    r.CV = 8.5f;
    r.UT = 10;
    r.PV = 11.125f;
    r.QVValue = 30;
    r.SVValue = 21.456f;
    r.LoopCurrent = 12.3456f;
    r.Loop2Current = 5;
    r.Time = QDateTime(QDate(2026, 1, 15), QTime(10, 0, 4));
    return r;
}

// Large and small numbers, a first FT, and a row built at midnight.
DevMonitorRow SecondRow() {
    DevMonitorRow r = FirstRow();
    r.Note.clear();
    r.D1 = 12345678;
    r.D1R = -0.00001f;
    r.D2 = 0.0001f;
    r.FT = 12.5f;
    r.Time = QDateTime(QDate(2026, 1, 16), QTime(0, 0, 0));
    return r;
}

DevMonitorIdentity Identity() {
    DevMonitorIdentity id;
    id.Tag = "ABC     ";
    id.Descriptor = QString("DESC").leftJustified(16);
    id.Message = QString("HELLO").leftJustified(32);
    id.ModelCode = "NKM-1";
    id.SerialNoText = " 4711";
    id.LowerRangeValue = 0;
    id.UpperRangeValue = 100.5f;
    id.RangeUnitText = "%";
    id.LowerRangeValue2 = -1;
    id.UpperRangeValue2 = 0;
    id.Units2Text = "NTU";
    return id;
}

class LogFile : public testing::Test {
protected:
    QString path(const QString& name = "log.txt") const { return dir.filePath(name); }
    // The files of the folder, hidden ones included.
    QStringList files() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

TEST_F(LogFile, PlainHeaderAndRowsInEitherDecimalForm) {
    const struct {
        platform::Locale locale;
        const char* fixture;
    } cases[] = {{platform::Locale::point(), "plain_point.txt"},
                 {platform::Locale::comma(), "plain_comma.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        DevMonitorFileLog log(path(c.fixture), c.locale);
        QString error;
        ASSERT_TRUE(log.open(&error)) << error.toStdString();
        ASSERT_TRUE(log.writeHeader({DevMonitorTitleLine("Run 1"), DevMonitorColumnLine()}, false, &error));
        EXPECT_FALSE(log.logging());
        EXPECT_FALSE(log.writeRow(FirstRow()));  // before logging starts a row goes nowhere
        log.startLogging();
        ASSERT_TRUE(log.writeRow(FirstRow()));
        ASSERT_TRUE(log.writeRow(SecondRow()));
        EXPECT_EQ(log.rowCount(), 2);
        log.close();
        EXPECT_FALSE(log.isOpen());
        EXPECT_EQ(ReadAll(path(c.fixture)), Fixture(c.fixture));
    }
}

TEST_F(LogFile, QuotedHeaderCarriesTheIdentityLineAndRowsStayPlain) {
    DevMonitorFileLog log(path(), platform::Locale::point());
    QString error;
    ASSERT_TRUE(log.open(&error));
    ASSERT_TRUE(log.writeHeader(
        {DevMonitorTitleLine("Run 1"), DevMonitorIdentityLine(Identity(), platform::Locale::point()),
         DevMonitorColumnLine()},
        true, &error));
    log.startLogging();
    ASSERT_TRUE(log.writeRow(FirstRow()));
    log.close();
    EXPECT_EQ(ReadAll(path()), Fixture("quoted_point.txt"));
}

TEST_F(LogFile, FreeTextsStayOneFieldOnOneLine) {
    EXPECT_EQ(DevMonitorTitleLine("a;b\r\nc\nd"), "Title: ;a_b c d");
    DevMonitorRow r = FirstRow();
    r.Note = "a;b \"quoted\"";
    const QStringList fields = DevMonitorRowLine(r, platform::Locale::point()).split(';');
    ASSERT_EQ(fields.size(), 17);
    EXPECT_EQ(fields[0], "a_b \"quoted\"");
    DevMonitorIdentity id = Identity();
    id.Message = "M;1";
    EXPECT_EQ(DevMonitorIdentityLine(id, platform::Locale::point()).split(';').size(), 22);
}

TEST_F(LogFile, ProposedNames) {
    const QDateTime at(QDate(2017, 2, 8), QTime(13, 45, 9));
    const struct {
        QString tag;
        QString name;
    } cases[] = {
        {"FT-12   ", "FT-12-2017-02-08 134509.txt"},
        {"ABC     ", "ABC-2017-02-08 134509.txt"},
        {"A/B:1   ", "A_B_1-2017-02-08 134509.txt"},
        {QString("..\\X") + QChar(1) + "Y", ".._X_Y-2017-02-08 134509.txt"},
        {"        ", "-2017-02-08 134509.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(DevMonitorLogName(c.tag, at), c.name) << c.tag.toStdString();
}

TEST_F(LogFile, TimeTextIsShortDateAndLongTimeOrTheDateAloneAtMidnight) {
    const platform::Locale iso{'.', "yyyy-MM-dd", "HH:mm:ss"};
    EXPECT_EQ(DevMonitorTimeText(QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)), iso), "2026-03-01");
    EXPECT_EQ(DevMonitorTimeText(QDateTime(QDate(2026, 3, 1), QTime(0, 0, 1)), iso), "2026-03-01 00:00:01");
    EXPECT_EQ(DevMonitorTimeText(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)), iso),
              "2026-03-01 23:59:59");
}

// The chosen file is emptied at the opening and holds every line as soon as it was written.
TEST_F(LogFile, EachLineIsInTheChosenFileAsSoonAsItWasWritten) {
    {
        QFile old(path());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old log, longer than the new one\r\n");
    }
    DevMonitorFileLog log(path(), platform::Locale::point());
    QString error;
    ASSERT_TRUE(log.open(&error));
    EXPECT_EQ(ReadAll(path()), "");
    ASSERT_TRUE(log.writeHeader({DevMonitorTitleLine("new"), DevMonitorColumnLine()}, false, &error));
    EXPECT_EQ(ReadAll(path()), "Title: ;new\r\n" + DevMonitorColumnLine().toLatin1() + "\r\n");
    log.startLogging();
    ASSERT_TRUE(log.writeRow(FirstRow()));
    EXPECT_TRUE(ReadAll(path()).endsWith(DevMonitorRowLine(FirstRow(), platform::Locale::point()).toLatin1() +
                                         "\r\n"));
    EXPECT_EQ(files(), QStringList{"log.txt"});
}

// A row that does not fit ends the logging; the lines before it stay in the file.
TEST_F(LogFile, ARowThatCannotBeWrittenEndsTheLogAndKeepsTheRowsBefore) {
    DevMonitorFileLog log(path(), platform::Locale::point());
    QString error;
    ASSERT_TRUE(log.open(&error));
    ASSERT_TRUE(log.writeHeader({DevMonitorTitleLine("t"), DevMonitorColumnLine()}, false, &error));
    log.startLogging();
    ASSERT_TRUE(log.writeRow(FirstRow()));
    const QByteArray kept = ReadAll(path());
    {
        // The file may grow no further: the next write fails as on a full disk.
        FileSizeLimit limit(kept.size());
        EXPECT_FALSE(log.writeRow(SecondRow()));
    }
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.logging());
    EXPECT_TRUE(log.error().contains("log.txt")) << log.error().toStdString();
    EXPECT_EQ(log.rowCount(), 1);
    EXPECT_EQ(ReadAll(path()), kept);
    EXPECT_FALSE(log.writeRow(SecondRow()));
}

TEST_F(LogFile, AFolderThatTakesNoFileRefusesTheOpening) {
    QFile plain(path("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    DevMonitorFileLog log(path("plain") + "/log.txt", platform::Locale::point());
    QString error;
    EXPECT_FALSE(log.open(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(log.isOpen());
    EXPECT_FALSE(log.writeRow(FirstRow()));
}

// A FIFO or a folder chosen as the log is refused at once, with the reason: a FIFO that nobody
// reads would hold the opening (and the window) for ever.
TEST_F(LogFile, OnlyARegularFileIsTaken) {
    const QByteArray fifo = QFile::encodeName(path("fifo"));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    for (const char* name : {"fifo", "folder"}) {
        SCOPED_TRACE(name);
        DevMonitorFileLog log(path(name), platform::Locale::point());
        QString error;
        std::future<bool> opening = std::async(std::launch::async, [&] { return log.open(&error); });
        if (opening.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
            // A reader frees the blocked opening, so that the test ends.
            const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
            opening.wait();
            if (reader >= 0) ::close(reader);
            ADD_FAILURE() << "the opening blocked";
            continue;
        }
        EXPECT_FALSE(opening.get());
        EXPECT_TRUE(error.contains(name) && error.contains("not a regular file")) << error.toStdString();
        EXPECT_FALSE(log.isOpen());
        EXPECT_FALSE(log.writeRow(FirstRow()));
    }
}

}  // namespace
