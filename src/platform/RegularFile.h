#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <iterator>
#include <optional>

// The one door through which both programs, the flash library and the simulator read their
// files: only a regular file is taken (a FIFO would hold the opening or the read for ever, a
// device such as /dev/zero never ends), it is opened without blocking and checked on the open
// descriptor, and no more than its kind's cap is ever read.

namespace platform {

// How an opening of a regular file went: its descriptor, or why there is none.
struct RegularFileOpen {
    int fd = -1;
    int error = 0;            // errno of a failed system call
    bool notRegular = false;  // a folder, FIFO, device or socket stands under the name
    mode_t type = 0;          // its type bits (S_IFMT) when it is not regular
};

// Opens `path` with `flags` (and `mode` when they create it) only when it is a regular file: a
// folder, FIFO or device is refused at once, before and after the opening (the name may be
// replaced in between), and a FIFO without its other end does not hold the opening for ever.
// The descriptor comes back in blocking mode.
RegularFileOpen OpenRegularFile(const char* path, int flags, mode_t mode = 0666);

// Why a file was not read.
struct FileFailure {
    enum class Why { None, Missing, NotRegular, TooLarge, System };
    Why why = Why::None;
    int error = 0;    // errno of Missing and System
    mode_t type = 0;  // S_IFMT of NotRegular
    qint64 cap = 0;   // the cap that TooLarge passed

    bool failed() const { return why != Why::None; }
    bool missing() const { return why == Why::Missing; }
    // Why, as a clause that follows the file's name: "is a folder", "is a named pipe (FIFO)",
    // "is larger than 1 MiB", "cannot be read: Permission denied".
    QString reason() const;
};

// The name of the file and why it was not read: "'/home/a/setup.stp' is a folder".
QString FileMessage(const QString& path, const FileFailure& failure);

// Why nothing can be saved into `folder` ("'/home/a/NkAppData' is not a folder", "... cannot be
// written: Permission denied"), or nothing when it can.
std::optional<QString> FolderRefusal(const QString& folder);

// The files the programs read, each with its cap: far above any real file of the kind, so that
// only a file that is no such file (or one without an end) meets it.
enum class FileKind {
    SetupStp,         // Kalvento's port and language
    DefaultDirs,      // Kalvento's NK_defdir.txt
    LanguageFile,     // Kalvento's Nk-*.txt
    PlacesFile,       // Kalvento's LOCATION.PLE
    ConfigFile,       // Kalvento's *.cfg
    RecorderFile,     // Kalvento's recorder *.log
    FirmwareHex,      // Kalvento's firmware file
    FerveloSettings,  // Fervelo.ini
    LogFile,          // Fervelo's *.qzf: cut at its cap (20 MiB after the header), not refused
    FerveloFirmware,  // Fervelo's firmware files, also read by the STM32 flash library
    FaultScript,      // nk-sim's fault script
};

struct FileKindInfo {
    FileKind kind;
    const char* name;  // for tests and messages: "setup.stp", "recorder file"
    qint64 cap;        // bytes
    bool cutAtCap;     // true: the bytes up to the cap are read and the rest left; false: refused
};

inline constexpr qint64 kMiB = qint64{1} << 20;

inline constexpr FileKindInfo kFileKinds[] = {
    {FileKind::SetupStp, "setup.stp", kMiB, false},
    {FileKind::DefaultDirs, "NK_defdir.txt", kMiB, false},
    {FileKind::LanguageFile, "language file", 4 * kMiB, false},
    {FileKind::PlacesFile, "LOCATION.PLE", kMiB, false},
    {FileKind::ConfigFile, "configuration file", kMiB, false},
    {FileKind::RecorderFile, "recorder file", 32 * kMiB, false},
    {FileKind::FirmwareHex, "firmware file", 16 * kMiB, false},
    {FileKind::FerveloSettings, "Fervelo.ini", kMiB, false},
    // The 64-byte header and the 20 MiB that a log page holds.
    {FileKind::LogFile, "log file", 64 + 20 * kMiB, true},
    {FileKind::FerveloFirmware, "Fervelo firmware file", 16 * kMiB, false},
    {FileKind::FaultScript, "fault script", kMiB, false},
};

// Each kind at its own place in the table: the table test sweeps every kind through it.
constexpr bool EveryKindInPlace() {
    for (std::size_t i = 0; i < std::size(kFileKinds); ++i)
        if (static_cast<std::size_t>(kFileKinds[i].kind) != i) return false;
    return std::size(kFileKinds) == static_cast<std::size_t>(FileKind::FaultScript) + 1;
}
static_assert(EveryKindInPlace());

constexpr const FileKindInfo& InfoOf(FileKind kind) {
    return kFileKinds[static_cast<std::size_t>(kind)];
}

// The whole file at `path`, at most `cap` bytes. A longer file (also one whose size the system
// does not know, such as /proc files) is refused as TooLarge, or with `beyondCap` given, its
// first `cap` bytes come back and *beyondCap tells that more followed. Nothing when it is not a
// regular file or cannot be read; *failure (when given) then says why.
std::optional<QByteArray> ReadRegularFile(const char* path, qint64 cap, FileFailure* failure = nullptr,
                                          bool* beyondCap = nullptr);
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 cap, FileFailure* failure = nullptr,
                                          bool* beyondCap = nullptr);

// Whether the file at `path` opens through the door as a file of `kind`: a regular file that
// opens for reading and whose size does not pass the kind's cap (unless the kind is cut at it).
// Nothing is read; *failure says why not.
bool OpensAsFileOf(FileKind kind, const QString& path, FileFailure* failure = nullptr);

// The same with the cap and the cap's rule of `kind`: `beyondCap` is only set for a kind cut at
// its cap.
std::optional<QByteArray> ReadFileOf(FileKind kind, const QString& path, FileFailure* failure = nullptr,
                                     bool* beyondCap = nullptr);

}  // namespace platform
