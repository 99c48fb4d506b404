/*
 * Runs the atomic file writing in a real temporary folder and checks what is left on disk after
 * success, failure and abandonment. The fixture gives each test a folder of its own, and many
 * tests compare its list of entries, so that a leftover temporary file shows up as an extra name.
 * One-call writes come first; the last test drives the writer object through open, write and
 * commit.
 */
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

namespace platform {
namespace {

class AtomicFile : public testing::Test {
  protected:
    QTemporaryDir folder;

    QString path(const char* name) const { return folder.filePath(name); }
    // Hidden files are listed too, so a temporary file with a leading dot cannot go unnoticed.
    QStringList entries() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden); }
    // A file that cannot be opened gives a marker text, which no test can mistake for an empty
    // file.
    static QByteArray read(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    void writeOld(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents\r\n");
    }
};

TEST_F(AtomicFile, CreatesAndReplacesKeepingPermissions) {
    const QString file = path("setup.stp");
    ASSERT_TRUE(WriteFileAtomically(file, "first"));
    EXPECT_EQ(read(file), "first");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(WriteFileAtomically(file, "second\r\n"));
    EXPECT_EQ(read(file), "second\r\n");
    // Qt reports the rights of the current user, here the owner, separately, hence ReadUser and
    // WriteUser beside the flags set above.
    EXPECT_EQ(QFile::permissions(file),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(entries(), QStringList{"setup.stp"});
}

TEST_F(AtomicFile, ALinkKeepsPointingAtTheReplacedFile) {
    writeOld(path("real.cfg"));
    ASSERT_TRUE(QFile::link(path("real.cfg"), path("link.cfg")));
    ASSERT_TRUE(WriteFileAtomically(path("link.cfg"), "new"));
    EXPECT_TRUE(QFileInfo(path("link.cfg")).isSymLink());
    EXPECT_EQ(read(path("real.cfg")), "new");
}

TEST_F(AtomicFile, MissingFolderFailsWithAReason) {
    QString error;
    EXPECT_FALSE(WriteFileAtomically(path("missing/setup.stp"), "x", &error));
    EXPECT_TRUE(error.contains("missing")) << error.toStdString();
    EXPECT_TRUE(entries().isEmpty());
}

// A disk that fills up in the middle of the write; a size limit does it even for root.
TEST_F(AtomicFile, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const QString file = path("log.txt");
    writeOld(file);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default; with the signal
    // ignored, the write returns an error instead. Only the soft limit is lowered, so it can be
    // raised again. The 14 old bytes are under 64, the 4096 new ones are not.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    QString error;
    const bool written = WriteFileAtomically(file, QByteArray(4096, 'n'), &error);

    // Limit and handler come back before the first expectation, because they hold for the whole
    // process and would affect its later output and tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(read(file), "old contents\r\n");
    EXPECT_EQ(entries(), QStringList{"log.txt"});
}

// A folder, FIFO or device under the name is the user's: it stays, and the write says why.
TEST_F(AtomicFile, OnlyARegularFileIsReplaced) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("taken"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/null", path("null")));
    for (const char* name : {"taken", "fifo", "null"}) {
        QString error;
        EXPECT_FALSE(WriteFileAtomically(path(name), "x", &error)) << name;
        EXPECT_TRUE(error.contains("is not a regular file")) << error.toStdString();
    }
    EXPECT_TRUE(QFileInfo(path("taken")).isDir());
    EXPECT_TRUE(QFileInfo(path("null")).isSymLink());
    // QDir::System is needed for the FIFO and the device link to be listed.
    EXPECT_EQ(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"fifo", "null", "taken"}));
}

TEST_F(AtomicFile, AWriterCommitsItsPiecesOrNothing) {
    const QString file = path("log.qzf");
    writeOld(file);
    {
        AtomicFileWriter writer(file);
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write("abandoned"));
        // The old file and the uncommitted one lie side by side until the block ends and destroys
        // the writer.
        EXPECT_EQ(entries().size(), 2);
    }
    EXPECT_EQ(read(file), "old contents\r\n");
    EXPECT_EQ(entries(), QStringList{"log.qzf"});

    AtomicFileWriter writer(file);
    ASSERT_TRUE(writer.Open());
    ASSERT_TRUE(writer.Write("one ") && writer.Write("two"));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(read(file), "one two");
    EXPECT_FALSE(writer.Write("more")) << "a committed writer is done";
    EXPECT_EQ(entries(), QStringList{"log.qzf"});
}

}  // namespace
}  // namespace platform
