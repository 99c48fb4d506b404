#include "support/kalvento/KalventoTest.h"

#include <QFile>

#include "app/UiFormRegistry.h"

namespace testkit {

QByteArray GeneratedLanguageFile(int from, int to) {
    QByteArray bytes;
    for (int n = from; n <= to; ++n) bytes += QByteArray::number(n) + ",\"T" + QByteArray::number(n) + "\"\r\n";
    return bytes;
}

KalventoTest::KalventoTest() {
    writeProgramFile("Nk-Gb.txt", GeneratedLanguageFile());
    platform::Services s;
    s.programFolder = programFolder();
    s.dataFolder = dataFolder();
    s.locale = platform::Locale::point();
    auto virtualClock = std::make_unique<platform::VirtualClock>();
    clock = virtualClock.get();
    s.clock = std::move(virtualClock);
    auto scripted = std::make_unique<ScriptedDialogs>();
    dialogs = scripted.get();
    s.dialogs = std::move(scripted);
    s.launcher = std::make_unique<platform::QtLauncher>();
    s.libraries = std::make_unique<platform::DlopenLoader>();
    s.serialPorts.setDataFolder(dataFolder().toStdString());
    ctx = std::make_unique<ProgramContext>(std::move(s));
    RegisterKalventoForms(*ctx);
}

KalventoTest::~KalventoTest() {
    ctx->windows().unloadAll();
    dialogs->verifyDone();
}

void KalventoTest::writeProgramFile(const QString& name, const QByteArray& bytes) {
    QFile f(programFolder() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace testkit
