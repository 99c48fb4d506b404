#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "platform/Launcher.h"

using platform::QtLauncher;

namespace {

TEST(QtLauncher, StartsAProgramWithItsArgumentsInTheWorkingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString sh = QStandardPaths::findExecutable("sh");
    ASSERT_FALSE(sh.isEmpty());
    // The script writes its folder and each argument on a line of its own; no shell sees the
    // arguments themselves, so blanks and metacharacters arrive as they were given.
    const QStringList args{"-c",  "{ pwd; printf '%s\\n' \"$@\"; } > out.tmp && mv out.tmp out.txt",
                           "sh",  "COM3 USB",
                           "a;b", "$HOME"};
    ASSERT_TRUE(QtLauncher().startProgram(sh, args, dir.path()));

    const QString out = dir.filePath("out.txt");
    for (int i = 0; i < 500 && !QFile::exists(out); ++i) QThread::msleep(10);
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the program did not run";
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QDir(dir.path()).canonicalPath(), "COM3 USB", "a;b", "$HOME"}));
}

TEST(QtLauncher, ReportsWhatCannotBeStartedOrOpened) {
    QtLauncher launcher;
    EXPECT_FALSE(launcher.startProgram("/no/such/program", {}, QDir::tempPath()));
    EXPECT_FALSE(launcher.openDocument("/no/such/guide.pdf"));
}

}  // namespace
