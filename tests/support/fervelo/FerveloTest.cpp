/*
 * Runs a FerveloContext on services rooted in one temporary folder; TestServices fills clock and
 * dialogs, plain pointers to objects the services keep.
 */
#include "support/fervelo/FerveloTest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "support/RecordingLauncher.h"
#include "support/TestServices.h"

namespace testkit {

FerveloTest::FerveloTest(LogStoreCapacity capacity) {
    QDir().mkpath(programFolder());
    QDir().mkpath(currentFolder());
    platform::Services s = TestServices(programFolder(), dataFolder(), kalventoDataFolder(),
                                        std::make_unique<RecordingLauncher>(), clock, dialogs);
    ctx = std::make_unique<FerveloContext>(std::move(s), capacity);
    ctx->workingFolder = currentFolder();
    ctx->stepByHand = true;
    // Needs ctx, so it comes last; the program path alone makes the argument count 1.
    setArguments({});
}

FerveloTest::~FerveloTest() {
    // Reached through a plain pointer: a fixture that swaps the services' dialogs must keep these
    // alive until this has run.
    dialogs->verifyDone();
}

void FerveloTest::setArguments(std::initializer_list<const char*> arguments) {
    std::vector<const char*> argv{"/usr/bin/fervelo"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ctx->startArguments = StartArguments::FromArgv(int(argv.size()), argv.data());
}

void FerveloTest::writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // A failed open ends this helper only; the calling test runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray FerveloTest::readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads the same as an empty one.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace testkit
