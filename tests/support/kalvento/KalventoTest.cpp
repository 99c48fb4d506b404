/*
 * Builds a ProgramContext over temporary folders, its language file written beforehand, and
 * registers the program's forms with it.
 */
#include "support/kalvento/KalventoTest.h"

#include <QFile>

#include "app/UiFormRegistry.h"
#include "support/TestServices.h"

namespace testkit {

QByteArray GeneratedLanguageFile(int from, int to) {
    QByteArray bytes;
    // For n = 7 the line is 7,"T7" with CR LF; a from above to gives no lines.
    for (int n = from; n <= to; ++n) bytes += QByteArray::number(n) + ",\"T" + QByteArray::number(n) + "\"\r\n";
    return bytes;
}

KalventoTest::KalventoTest() {
    writeProgramFile("Nk-Gb.txt", GeneratedLanguageFile());
    platform::Services s = TestServices(programFolder(), dataFolder(), dataFolder(),
                                        std::make_unique<platform::QtLauncher>(), clock, dialogs);
    ctx = std::make_unique<ProgramContext>(std::move(s));
    RegisterKalventoForms(*ctx);
}

KalventoTest::~KalventoTest() {
    // Windows go first, while the context still lives, so that a box raised by unloading comes
    // before the dialogs' check.
    ctx->windows().unloadAll();
    dialogs->verifyDone();
}

void KalventoTest::writeProgramFile(const QString& name, const QByteArray& bytes) {
    QFile f(programFolder() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace testkit
