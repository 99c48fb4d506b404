#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "program/ProgramState.h"

// setup.stp: the serial port number and the language, one line "port,language" CR LF.
struct SetupStp {
    QString portText = "1";        // COM1 when the file or the field is missing
    std::optional<std::int16_t> langIndex;  // absent when the file carries none
};

QString SetupStpPath(const QString& dataFolder);
SetupStp ReadSetupStp(const QString& dataFolder);
// Rewrites the whole file; false when it could not be written.
bool WriteSetupStp(const QString& dataFolder, const QString& portText, std::int16_t langIndex);

// NK_defdir.txt: the last folders of the file dialogs, eight quoted name and value pairs.
QString DefaultDirsPath(const QString& dataFolder);
QByteArray DefaultDirsBytes(const AppPaths& paths);
// Rewrites the file from `paths`; false when it could not be written (nothing is reported).
bool SaveDefaultDirs(const QString& dataFolder, const AppPaths& paths);
// Reads the first three values into `paths`; the first error ends the reading and the
// values not read keep theirs.
void ReadDefaultDirs(const QString& dataFolder, AppPaths& paths);
