#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/RegularFile.h"
#include "program/ProgramState.h"

class ProgramContext;

// setup.stp: the serial port number and the language, one line "port,language" CR LF.
struct SetupStp {
    QString portText = "1";        // COM1 when the file or the field is missing
    std::optional<std::int16_t> langIndex;  // absent when the file carries none
};

QString SetupStpPath(const QString& dataFolder);
// A file that cannot be read gives the defaults, as a missing one does; *failure says why.
SetupStp ReadSetupStp(const QString& dataFolder, platform::FileFailure* failure = nullptr);
// Rewrites the whole file; false when it could not be written.
bool WriteSetupStp(const QString& dataFolder, const QString& portText, std::int16_t langIndex);

// NK_defdir.txt: the last folders of the file dialogs, eight quoted name and value pairs.
QString DefaultDirsPath(const QString& dataFolder);
// Why NK_defdir.txt cannot keep `folder` ("a double quote"), or nothing when it reads back equal.
// Each folder stands between double quotes on a line of its own in Windows-1252, as the Windows
// program reads it: a double quote would end it early, a line break would split the line, and a
// character Windows-1252 lacks would read back as "?".
std::optional<QString> DefaultDirRefusal(const QString& folder);
QByteArray DefaultDirsBytes(const AppPaths& paths);
// Rewrites the file from `paths`; false when it could not be written (nothing is reported). A
// folder the file cannot keep is written as the file held it before; a file that is there but
// cannot be read is never written over, so the folders it keeps are not lost.
bool SaveDefaultDirs(const QString& dataFolder, const AppPaths& paths);
// Reads the first three values into `paths`; the first error ends the reading and the
// values not read keep theirs. *failure tells a file that could not be read at all.
void ReadDefaultDirs(const QString& dataFolder, AppPaths& paths, platform::FileFailure* failure = nullptr);

// The folder a file dialog ended in becomes `member` and is saved. A folder NK_defdir.txt cannot
// keep serves for this run, and the user is told why it is not kept for the next start.
void KeepDefaultDir(ProgramContext& ctx, QString AppPaths::*member, const QString& folder);
// Tells the user why `folder` is not kept for the next start; nothing when it is kept.
void SayDefaultDirNotKept(ProgramContext& ctx, const QString& folder);
