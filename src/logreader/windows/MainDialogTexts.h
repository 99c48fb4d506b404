#pragma once

#include <QString>
#include <cstdint>

// The rules behind the main dialog's caption, status text and page switch.

// The frame's caption: the program's name, then "  -  Online" while an online read runs,
// otherwise the file's name and the configuration's modified mark when there are any.
QString CaptionText(bool online, const QString& fileText, bool configModified);

// The status text beside the progress gauge for the kind of work under way (1 to 4).
QString ProgressText(int kind);

// The log page is busy, and the pages may not be switched, while a read that is not an online
// read runs or an opened log file is still being parsed.
bool LogPageBusy(bool reading, bool online, std::int64_t fileSize);
