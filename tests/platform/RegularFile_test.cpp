// The one door of files: only a regular file, never a wait, never more than the cap.

#include "platform/RegularFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "support/FifoUnblocker.h"

namespace platform {
namespace {

// Gives each test its own folder. An ASSERT in write() leaves only write() itself, so the calling
// test runs on after a failure there; the file is flushed when the helper returns.
class RegularFile : public testing::Test {
protected:
    QTemporaryDir folder;
    QString path(const char* name) const { return folder.filePath(name); }
    void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Links are followed before the kind is judged: a link to a device is refused as a device, and one
// whose target is gone counts as missing. A path that runs through a plain file is neither, so it
// carries the system's own reason.
TEST_F(RegularFile, OnlyARegularFileIsReadAndEachRefusalSaysWhy) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(path("folder")));
    ASSERT_TRUE(QFile::link("/dev/zero", path("zero")));
    ASSERT_TRUE(QFile::link(path("missing"), path("dangling")));
    write(path("file"), "text");
    const struct {
        const char* name;
        FileFailure::Why why;
        const char* reason;
    } cases[] = {
        {"fifo", FileFailure::Why::NotRegular, "is a named pipe (FIFO)"},
        {"folder", FileFailure::Why::NotRegular, "is a folder"},
        {"zero", FileFailure::Why::NotRegular, "is a device"},
        {"missing", FileFailure::Why::Missing, "does not exist"},
        {"dangling", FileFailure::Why::Missing, "does not exist"},
        {"file/below", FileFailure::Why::System, "cannot be read: Not a directory"},
    };
    // Opening a FIFO for reading normally blocks until a writer comes. The unblocker keeps such a
    // wait from hanging the test, and released() tells afterwards whether it had to step in.
    testkit::FifoUnblocker unblocker(path("fifo"), std::chrono::seconds(3));
    for (const auto& c : cases) {
        FileFailure failure;
        EXPECT_FALSE(ReadRegularFile(path(c.name), kMiB, &failure)) << c.name;
        EXPECT_EQ(failure.why, c.why) << c.name;
        EXPECT_EQ(FileMessage(path(c.name), failure), "'" + path(c.name) + "' " + c.reason);
    }
    EXPECT_FALSE(unblocker.released()) << "a reading waited for the FIFO's other end";
    // Set to a failure beforehand, so the last check shows that a successful read clears what an
    // earlier one left.
    FileFailure failure{.why = FileFailure::Why::System};
    EXPECT_EQ(ReadRegularFile(path("file"), kMiB, &failure), QByteArray("text"));
    EXPECT_FALSE(failure.failed());
}

TEST_F(RegularFile, AFileThePermissionsForbidIsRefusedWithTheSystemsReason) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads whatever the permissions say";
    write(path("locked"), "text");
    // Only the owner's write permission stays, so the file is found but opening it for reading is
    // denied.
    ASSERT_TRUE(QFile::setPermissions(path("locked"), QFile::WriteOwner));
    FileFailure failure;
    EXPECT_FALSE(ReadRegularFile(path("locked"), kMiB, &failure));
    EXPECT_EQ(failure.reason(), "cannot be read: Permission denied");
}

// A read that fails after the opening: /proc/self/mem at address 0.
TEST_F(RegularFile, AReadErrorIsRefused) {
    FileFailure failure;
    EXPECT_FALSE(ReadRegularFile("/proc/self/mem", kMiB, &failure));
    EXPECT_EQ(failure.why, FileFailure::Why::System);
    EXPECT_EQ(failure.error, EIO);
}

// The cap is inclusive: 1000 bytes pass and 1001 do not. What happens beyond it depends on the
// last argument. Without it the file is refused as too large; with it the first 1000 bytes are
// returned and the flag is set.
TEST_F(RegularFile, TheCapRefusesOrCutsAndNeverReadsMore) {
    write(path("cap"), QByteArray(1000, 'a'));
    write(path("over"), QByteArray(1001, 'a'));
    EXPECT_EQ(ReadRegularFile(path("cap"), 1000), QByteArray(1000, 'a'));
    FileFailure failure;
    EXPECT_FALSE(ReadRegularFile(path("over"), 1000, &failure));
    EXPECT_EQ(failure.why, FileFailure::Why::TooLarge);
    EXPECT_EQ(failure.reason(), "is larger than 1000 bytes");
    bool beyond = false;
    EXPECT_EQ(ReadRegularFile(path("over"), 1000, nullptr, &beyond), QByteArray(1000, 'a'));
    EXPECT_TRUE(beyond);
    // The flag is still true from the call before, so this also shows that a file within the cap
    // resets it.
    EXPECT_EQ(ReadRegularFile(path("cap"), 1000, nullptr, &beyond), QByteArray(1000, 'a'));
    EXPECT_FALSE(beyond);

    // 64 GiB that take no disk, and a file whose size the system gives as 0 but that has no end:
    // the cap holds for both.
    {
        // The block closes the file before it is read. Resizing only sets the length, hence no
        // disk space is used.
        QFile sparse(path("sparse"));
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sparse.resize(qint64{64} << 30));
    }
    EXPECT_FALSE(ReadRegularFile(path("sparse"), kMiB, &failure));
    EXPECT_EQ(failure.reason(), "is larger than 1 MiB");
    const std::optional<QByteArray> head = ReadRegularFile(path("sparse"), kMiB, nullptr, &beyond);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->size(), kMiB);
    EXPECT_TRUE(beyond);
    // A check of the reported size alone would let this file through, so the cap has to be applied
    // to the bytes that are read.
    EXPECT_FALSE(ReadRegularFile("/proc/self/pagemap", 4 * kMiB, &failure));
    EXPECT_EQ(failure.why, FileFailure::Why::TooLarge);

    // Only the kind that says so is cut.
    EXPECT_FALSE(ReadFileOf(FileKind::SetupStp, path("sparse"), &failure, &beyond));
    // For a log the kind's own cap decides the length, and the flag reports the cut. The setup
    // kind above is refused although the caller passed the same flag.
    const std::optional<QByteArray> log = ReadFileOf(FileKind::LogFile, path("sparse"), nullptr, &beyond);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->size(), InfoOf(FileKind::LogFile).cap);
}

// An opening for writing does not wait for a FIFO's reader either.
TEST_F(RegularFile, OpeningAFifoForWritingIsRefusedAtOnce) {
    // No unblocker runs here: an opening that waited for a reader would hang this test instead of
    // failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    const RegularFileOpen opened =
        OpenRegularFile(QFile::encodeName(path("fifo")).constData(), O_WRONLY | O_CREAT);
    // No descriptor is handed out, so the caller has nothing to close, but the type found is still
    // reported for the message.
    EXPECT_EQ(opened.fd, -1);
    EXPECT_TRUE(opened.notRegular);
    EXPECT_EQ(opened.type, mode_t(S_IFIFO));
}

}  // namespace
}  // namespace platform
