#include "program/StartupFiles.h"

#include <QFile>

#include "common/InputFields.h"
#include "common/NumberText.h"
#include "platform/Ansi.h"
#include "platform/AtomicFile.h"

namespace {

std::optional<InputFields> ReadFields(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return InputFields(platform::AnsiToUnicode(file.readAll()));
}

QByteArray Ansi(const QString& text) { return platform::UnicodeToAnsiBytes(text); }

}  // namespace

QString SetupStpPath(const QString& dataFolder) { return dataFolder + "/setup.stp"; }

SetupStp ReadSetupStp(const QString& dataFolder) {
    SetupStp result;
    auto fields = ReadFields(SetupStpPath(dataFolder));
    if (!fields || fields->atEnd()) return result;
    result.portText = fields->next();
    if (fields->atEnd()) return result;
    // A field that is no 16-bit number leaves the language as it was.
    try {
        result.langIndex = RoundToInteger<std::int16_t>(LeadingNumber(fields->next()));
    } catch (const RuntimeError&) {
    }
    return result;
}

bool WriteSetupStp(const QString& dataFolder, const QString& portText, std::int16_t langIndex) {
    return platform::WriteFileAtomically(SetupStpPath(dataFolder),
                                         Ansi(portText + "," + QString::number(langIndex) + "\r\n"));
}

QString DefaultDirsPath(const QString& dataFolder) { return dataFolder + "/NK_defdir.txt"; }

QByteArray DefaultDirsBytes(const AppPaths& paths) {
    const auto quoted = [](const QString& s) { return "\"" + s + "\""; };
    QString text;
    text += quoted("RecFrmDir") + "," + quoted(paths.RecordDir) + "\r\n";
    text += quoted("CerFrmDir") + "," + quoted(paths.CertificateDir) + "\r\n";
    text += quoted("ConfFrmDir") + "," + quoted(paths.ConfigDir) + "\r\n";
    for (int i = 1; i <= 5; ++i) text += quoted(QString("Vara%1").arg(i)) + ",\r\n";
    return Ansi(text);
}

bool SaveDefaultDirs(const QString& dataFolder, const AppPaths& paths) {
    return platform::WriteFileAtomically(DefaultDirsPath(dataFolder), DefaultDirsBytes(paths));
}

void ReadDefaultDirs(const QString& dataFolder, AppPaths& paths) {
    auto fields = ReadFields(DefaultDirsPath(dataFolder));
    if (!fields) return;
    QString* targets[] = {&paths.RecordDir, &paths.CertificateDir, &paths.ConfigDir};
    for (QString* target : targets) {
        // The names are not checked: the reader goes by position.
        if (fields->atEnd()) return;
        fields->next();
        if (fields->exhausted()) return;
        *target = fields->next();
    }
}
