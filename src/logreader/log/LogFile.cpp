/*
 * Saves the page's rows as a log file and reads such a file back into rows. Saving streams the
 * header and the frames through an atomic writer. Opening reads and checks the whole file first,
 * and only then clears the page and installs the image. From there ParseStep walks the image a
 * slice at a time, posting its own next call, until the end or a cancel leads to EndParse.
 * FileSize above 0 is what marks a parse as running, so it is set with the image and zeroed at the
 * end.
 */
#include "logreader/log/LogFile.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <new>
#include <variant>

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "platform/Services.h"

// ReadFileOf works to this cap, so it has to match the limit that OpenLogFile names when it
// reports a cut file.
static_assert(platform::InfoOf(platform::FileKind::LogFile).cap ==
              kLogFileHeaderSize + LogFile::kMaxFileImage);

namespace {

constexpr int kFileFrameTimeoutSeconds = 3;
constexpr std::uint8_t kDeviceType126 = 126;
// Frames between two looks at the clock.
constexpr long kFramesPerClockCheck = 64;
constexpr std::size_t kWriteChunk = 1 << 20;

}  // namespace

bool WriteLogFile(const QString& path, const LogFileIdentity& identity, const RecordStore& rows,
                  QString* error) {
    platform::AtomicFileWriter writer(path);
    if (!writer.Open(error)) return false;
    const LogFileHeaderBytes header = EncodeLogFileHeader(identity);
    QByteArray chunk(reinterpret_cast<const char*>(header.data()), header.size());
    // The size is tested after a frame is added, so a chunk can pass kWriteChunk by part of a
    // frame; the extra slot avoids a reallocation for it.
    chunk.reserve(kWriteChunk + kFrameSlotSize);
    for (long r = 0; r < rows.RecordCount(); ++r) {
        const LogFrame& f = rows.Record(r);
        chunk.append(reinterpret_cast<const char*>(f.data()), FrameLength(f));
        if (static_cast<std::size_t>(chunk.size()) >= kWriteChunk) {
            if (!writer.Write(chunk, error)) return false;
            chunk.clear();
        }
    }
    // Writes what is left, which is just the header when there are no rows. Commit runs only after
    // every write has succeeded; each earlier failure returns without it.
    return writer.Write(chunk, error) && writer.Commit(error);
}

LogFile::LogFile(LogFileHost& page, platform::Services& services) : page_(page), services_(services) {}

int LogFile::ParseProgress() const {
    // FilePos is at most 20,971,520, so the product stays at or below 2,097,152,000 and fits even
    // a 32-bit size_t.
    return FileSize == 0 ? 0 : static_cast<int>(FilePos * 100 / FileSize);
}

void LogFile::ShowError(const QString& text, const QString& title) {
    services_.dialogs->message({title, text, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}

void LogFile::SaveLogFile() {
    const auto chosen = services_.dialogs->saveFile({{}, {}, {}, kLogFileFilter});
    if (!chosen || chosen->isEmpty()) return;
    const QString name = WithDefaultExtension(*chosen, QStringLiteral("qzf"));

    const LinkState& link = page_.Link();
    const LogFileIdentity identity{link.DeviceType, link.HardwareRevision, link.FirmwareDate, link.TimeOffset,
                                   link.LogZoneOffset};
    page_.ShowWaitCursor(true);
    QString error;
    const bool written = WriteLogFile(name, identity, page_.Records(), &error);
    page_.ShowWaitCursor(false);
    if (!written) {
        // The caption and the rows' state stay as they were: nothing was saved.
        ShowError(QStringLiteral("Cannot write file '%1'\n%2").arg(name, error));
        return;
    }
    page_.UpdateCaption(name);
    page_.SetOnlineRows(false);
}

void LogFile::OpenLogFile() {
    const auto chosen = services_.dialogs->openFile({{}, {}, {}, kLogFileFilter});
    if (!chosen || chosen->isEmpty()) return;
    const auto refuse = [&](const QString& reason) {
        ShowError(QStringLiteral("Cannot open file '%1'\n%2").arg(*chosen, reason));
    };
    // The whole file is read before anything changes, so that a file that cannot be read or held
    // leaves the page as it was. At most kMaxFileImage bytes after the header: the rest of a
    // longer file is cut.
    platform::FileFailure failure;
    bool cut = false;
    const std::optional<QByteArray> bytes =
        platform::ReadFileOf(platform::FileKind::LogFile, *chosen, &failure, &cut);
    if (!bytes) return refuse(QStringLiteral("It ") + failure.reason());

    // A file shorter than 64 bytes gives a shorter header here; the frames then start at its end
    // and the image is empty.
    const QByteArray header = bytes->left(qsizetype(kLogFileHeaderSize));
    const auto decoded = DecodeLogFileHeader(std::span(
        reinterpret_cast<const std::uint8_t*>(header.constData()), static_cast<std::size_t>(header.size())));
    if (const QString* refusal = std::get_if<QString>(&decoded)) return refuse(*refusal);
    const LogFileIdentity& id = std::get<LogFileIdentity>(decoded);
    const auto* frames = reinterpret_cast<const std::uint8_t*>(bytes->constData()) + header.size();
    std::vector<std::uint8_t> image;
    // The copy is made before ClearRows, so running out of memory still leaves the old rows in
    // place.
    try {
        image.assign(frames, frames + (bytes->size() - header.size()));
    } catch (const std::bad_alloc&) {
        return refuse(QStringLiteral("Not enough memory to read it"));
    }

    page_.ClearRows();
    page_.SetOnlineRows(false);
    page_.ResetReadProgress(kFileFrameTimeoutSeconds);
    LinkState& link = page_.Link();
    // Stays 0 until ParseStep meets a usable frame at position 0 and puts that frame's runtime
    // here.
    link.RequestedStart = 0;
    link.DeviceType = id.DeviceType;
    link.HardwareRevision = id.HardwareRevision;
    link.FirmwareDate = id.FirmwareDate;
    // Dates are yyyymmdd numbers and compare as such: 20120614 gives false, 20120615 true.
    link.LongConfiguration = id.FirmwareDate >= 20120615;
    link.TimeOffset = id.TimeOffset;
    link.LogZoneOffset = id.LogZoneOffset;
    // The rows are dated as when the log was read.
    LogDecodeState& decoding = page_.Decoding();
    decoding.FirmwareDate = id.FirmwareDate;
    decoding.TimeOffset = id.TimeOffset;
    decoding.LogZoneOffset = id.LogZoneOffset;
    page_.RefreshLogPage();

    FileImage = std::move(image);
    FilePos = 0;
    FileSize = FileImage.size();
    page_.ParseStateChanged(FilePos, FileSize);
    page_.UpdateCaption(*chosen);
    page_.SetSelectedRow(-1);
    page_.RefreshLogPage();
    if (cut)
        ShowError(QStringLiteral(
                      "File '%1' is longer than %2 bytes after its header\nThe frames beyond are not read")
                      .arg(*chosen)
                      .arg(kMaxFileImage),
                  QStringLiteral("Information"));
    // A file with nothing after its header leaves FileSize 0, so no slice is posted and EndParse
    // does not run.
    if (Parsing()) PostNextSlice();
}

void LogFile::ParseStep() {
    // Both the page's timer and posted slices come here, so a call may arrive after the parse has
    // ended.
    if (!Parsing()) return;
    // The slice that reaches the end of the image still posts another, and that one finishes the
    // parse here.
    if (FilePos >= FileSize || page_.CancelRequested()) {
        EndParse();
        return;
    }
    const bool deviceType126 = page_.Link().DeviceType == kDeviceType126;
    const std::int64_t start = services_.clock->nowMs();
    LogFrame frame;
    for (long n = 1; FilePos < FileSize; ++n) {
        const std::size_t at = FilePos;
        // The length byte is the frame's third; with two bytes or fewer left it counts as 0. It
        // also sets the step below: at position 500, length 40 leads to 540 and length 0 to 501,
        // never beyond FileSize.
        const std::uint8_t length = FileSize - at > 2 ? FileImage[at + 2] : 0;
        if (IsValidFrame(FileImage, at, FileSize)) {
            // Clears what a longer previous frame left behind, since only `length` bytes are
            // copied. The copy has to stay behind the IsValidFrame test, because its length comes
            // from the file.
            frame.fill(0);
            std::memcpy(frame.data(), FileImage.data() + at, length);
            if (ConvertOldFrame(frame, deviceType126)) {
                const std::uint32_t runtime = FrameRuntime(frame);
                page_.AppendRow(frame, true, false);
                // Frames earlier than the file's first one are not shown.
                if (at == 0) page_.Link().RequestedStart = runtime;
            }
        }
        // Invalid frames are passed over by their length byte; a zero one moves on by a byte.
        FilePos = std::min(FileSize, at + std::max<std::size_t>(length, 1));
        // `n` counts invalid and unconverted frames as well as rows, so a damaged stretch cannot
        // hold up the window. The clock is read after 64, 128 and so on, so a slice can overrun
        // SliceMs by up to 64 steps.
        if (SliceFrameLimit > 0 && n >= SliceFrameLimit) break;
        if (n % kFramesPerClockCheck == 0 && services_.clock->nowMs() - start >= SliceMs) break;
    }
    page_.ParseStateChanged(FilePos, FileSize);
    PostNextSlice();
}

void LogFile::PostNextSlice() {
    // Without an application there is no event loop to run it; the caller steps the parse.
    if (QCoreApplication::instance()) QTimer::singleShot(0, &sliceContext_, [this] { ParseStep(); });
}

// Serves both a finished and a cancelled parse; rows appended before a cancel stay on the page.
void LogFile::EndParse() {
    page_.FitDiagramToRows();
    FilePos = 0;
    FileSize = 0;
    // Swapping with an empty vector releases the image's memory, where clear() would keep its
    // capacity.
    std::vector<std::uint8_t>().swap(FileImage);
    page_.ParseStateChanged(0, 0);
    // A cancel left set would end the next file's parse at its first slice.
    page_.SetCancelRequested(false);
    const int logged = page_.Decoding().LoggedItemCount;
    if (logged > kDiagramRows)
        ShowError(QStringLiteral("Only %1 of %2 logged items shown\nUse 'Hide/Show' to view more")
                      .arg(kDiagramRows)
                      .arg(logged),
                  QStringLiteral("Information"));
    page_.RefreshLogPage();
}
