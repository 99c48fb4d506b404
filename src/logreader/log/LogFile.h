#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

#include "logreader/log/LogFileFormat.h"
#include "logreader/log/LogFileHost.h"

namespace platform {
struct Services;
}

// Writes the rows with the header of `identity` as a log file, whole or not at all: false, with
// *error saying why, when the file cannot be created, written or closed.
bool WriteLogFile(const QString& path, const LogFileIdentity& identity, const RecordStore& rows,
                  QString* error = nullptr);

// The log page's log file: Save and Open of its File.. menu, and the parse of an opened file into
// rows, slice by slice, so that the window stays responsive and Cancel acts at the next slice.
class LogFile {
public:
    LogFile(LogFileHost& page, platform::Services& services);
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Menu command 12328: the save dialog, then the file.
    void SaveLogFile();
    // Menu command 12329: the open dialog, the header checks, then the file read (up to
    // kMaxFileImage bytes after the header); its rows follow by ParseStep. A file that cannot be
    // opened, read or held is refused with a message and changes nothing.
    void OpenLogFile();
    // One slice of the parse: frames until about SliceMs have passed (or SliceFrameLimit frames,
    // when set), then the next slice is posted at once while frames remain. At the end of the
    // image or on Cancel, the end of the parse. The page's timer calls it too.
    void ParseStep();

    // A file is being parsed.
    bool Parsing() const { return FileSize > 0; }
    // FilePos in percent of FileSize, for the gauge's "Reading file".
    int ParseProgress() const;

    // The most of a file read after its header; a longer file is cut there.
    static constexpr std::size_t kMaxFileImage = 20'971'520;

    // The file's bytes after the header, their number while parsing (0 otherwise), and the parse
    // position.
    std::vector<std::uint8_t> FileImage;
    std::size_t FileSize = 0;
    std::size_t FilePos = 0;

    std::int64_t SliceMs = 50;
    long SliceFrameLimit = 0;  // 0: slices bounded by time only

private:
    void EndParse();
    void PostNextSlice();
    void ShowError(const QString& text, const QString& title = QStringLiteral("Error"));

    LogFileHost& page_;
    platform::Services& services_;
    QObject sliceContext_;  // posted slices die with the object
};
