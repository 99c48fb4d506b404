#pragma once

#include <QChar>
#include <QString>

#include "common/RuntimeError.h"
#include "common/SelectionCodeFields.h"
#include "program/ConfigImage.h"

class ProgramContext;
class BusySteps;
namespace platform {
class ProfileFile;
}

// Configuration files (*.cfg): a transmitter's configuration and identity as a profile (INI)
// file, byte-compatible with the files of the Windows program: Windows-1252, CR LF, the
// sections and keys in a fixed order, numbers as plain decimal texts and singles with the
// locale's decimal separator.

// The construction texts of the order code's construction codes.
SelectionTexts BuildSelectionTexts(const SelectionCodeFields& fields);

// Writes the configuration image and the live device data to ConfigFileName: the construction
// texts are built first, then every section and key in its order, and the file is replaced
// whole, so that it never holds keys of an older file nor half of a new one. Afterwards the busy
// window that the read-out left is hidden. False, with the reason in *error, when the file could
// not be written; an older file is then left as it was.
bool WriteConfigFile(ProgramContext& ctx, BusySteps& busy, QString* error = nullptr);

// One key of `file`: IniValue := the value of IniSection / IniKey, at most 254 characters, or
// "-9999" when it is missing; then ConvertIniValue.
void ReadIniValue(IniAccess& ini, const platform::ProfileFile& file, QChar decimalSeparator);

// IniValue converted by IniType: "Single" into IniSingle (a number with "," or "." as the
// decimal separator, or RuntimeError 13; beyond the single range RuntimeError 6); "Int" and
// "Long" into IniInt and IniLong (the leading number, 0 when there is none); other types not.
// Number texts carry `decimalSeparator`.
void ConvertIniValue(IniAccess& ini, QChar decimalSeparator);

// Reads ConfigFileName into CfgFileValues, key by key. A missing key reads as -9999. Errors are
// RuntimeErrors with the numbers the program always showed (6 overflow, 9 subscript out of range,
// 13 type mismatch), raised to the caller; CfgFileValues then keeps what it held, since the file
// is read into a scratch record first. A file that cannot be read at all (missing, no regular
// file, too large, a read error) is RuntimeError 53 or 75 whose description names the file and
// why: nothing of it is taken.
void ReadConfigFile(ProgramContext& ctx);
// Whether `errorNumber` of a failed read says the file itself could not be read.
inline bool IsConfigFileUnreadable(int errorNumber) {
    return errorNumber == RuntimeError::FileNotFound || errorNumber == RuntimeError::PathFileAccessError;
}
