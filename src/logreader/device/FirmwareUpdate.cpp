/*
 * Programs a transmitter's flash through one of two libraries and reports progress and outcome to
 * the dialog. RunFirmwareUpdate picks the STM or NXP path and makes the object reachable for the
 * library callbacks while it runs. Each path goes from connecting through erasing to programming
 * and ends in Succeed or Fail, which set the final state. Once connected, a path disconnects
 * before reporting either outcome.
 */
#include "logreader/device/FirmwareUpdate.h"

#include <QFile>
#include <algorithm>

#include "logreader/link/LinkState.h"
#include "logreader/link/NxpFlashLibrary.h"
#include "logreader/program/FerveloContext.h"
#include "qzflash/QzFlash.h"

namespace {

// The update whose progress the library callbacks report: they carry no pointer of ours, and
// only the link thread runs an update.
thread_local FirmwareUpdate* running = nullptr;

// Passes the library's total on as `extra`, which UpdateProgress adds while writing. With no
// update running on this thread it just answers 1, the same value UpdateProgress returns.
int StmProgress(int kind, int remaining, int total, int) {
    return running ? running->UpdateProgress(kind, remaining, total) : 1;
}

int NxpProgress(int kind, int amount, int extra) {
    return running ? running->UpdateProgress(kind, amount, extra) : 1;
}

}  // namespace

FirmwareUpdate::FirmwareUpdate(FerveloContext& ctx, LinkState& link, bool stmUpdate)
    : StmUpdate(stmUpdate), ctx_(ctx), link_(link) {
    link_.FirmwareDialog = this;
}

// Clears the registration only if it still points here; an update registered later stays in place.
FirmwareUpdate::~FirmwareUpdate() {
    FirmwareUpdate* self = this;
    link_.FirmwareDialog.compare_exchange_strong(self, nullptr);
}

QString FirmwareUpdate::ErrorText() const {
    std::lock_guard lock(lock_);
    return errorText_;
}

// Both paths return here after a failure too, so the callback pointer is always cleared.
void FirmwareUpdate::RunFirmwareUpdate() {
    running = this;
    if (StmUpdate)
        UpdateStm();
    else
        UpdateNxp();
    running = nullptr;
}

// For STM, writing and reading form one countdown: 400 left to write with an extra of 1000 shows
// 1400, and the read then counts down its own amount. Other STM kinds leave the progress
// unchanged.
int FirmwareUpdate::UpdateProgress(int kind, int amount, int extra) {
    if (!StmUpdate)
        ProgressRemaining = amount;
    else if (kind == 1)
        ProgressRemaining = amount + extra;
    else if (kind == 2)
        ProgressRemaining = amount;
    return 1;
}

// The text is stored under the lock before the state changes, so a dialog that sees UpdateFailed
// finds the matching text.
void FirmwareUpdate::Fail(const QString& text) {
    {
        std::lock_guard lock(lock_);
        errorText_ = text.left(kMaxErrorChars);
    }
    link_.RefreshRequest = true;
    UpdateState = UpdateFailed;
}

void FirmwareUpdate::Succeed() {
    link_.RefreshRequest = true;
    UpdateState = UpdateOk;
}

void FirmwareUpdate::UpdateStm() {
    flashImage_.assign(kImageSize, 0xFF);
    readBack_.assign(kImageSize, 0xFF);
    platform::Services& services = ctx_.services();
    // The flash library gets its serial ports and clock here, before the first call that connects.
    qzflash::UseServices(services.serialPorts, *services.clock);

    // The file is read and its size checked before anything is connected or erased, so that a
    // file that cannot be programmed never leaves the transmitter erased.
    std::uint32_t size = 0;
    if (QzFlashDllFile2Mem(QFile::encodeName(FirmwarePath).constData(), flashImage_.data(), &size) != 0)
        return Fail(QStringLiteral("File open failed (%1)").arg(FirmwarePath));
    if (size > kWindowSize) return Fail(QStringLiteral("Programming failed"));

    // PortIndex counts from 0 while the library is given port numbers from 1.
    if (QzFlashDllConnect(link_.PortIndex + 1) != 0) return Fail(QStringLiteral("Connect failed"));
    const auto disconnectAndFail = [this](const QString& text) {
        QzFlashDllDisconnect();
        Fail(text);
    };
    if (QzFlashDllErase() != 0) return disconnectAndFail(QStringLiteral("Erase failed"));
    if (QzFlashDllWrite(kFlashStart, size, flashImage_.data(), StmProgress) != 0)
        return disconnectAndFail(QStringLiteral("Programming failed"));
    if (QzFlashDllRead(kFlashStart, size, readBack_.data(), StmProgress) != 0)
        return disconnectAndFail(QStringLiteral("Verify failed"));
    // Compares just the `size` bytes that were written; the rest of both buffers is only 0xFF
    // filling.
    const auto [ours, theirs] =
        std::mismatch(flashImage_.begin(), flashImage_.begin() + size, readBack_.begin());
    if (ours != flashImage_.begin() + size) {
        QzFlashDllErase();  // a transmitter with wrong firmware must not start it
        const auto k = std::uint32_t(ours - flashImage_.begin());
        // The address is the flash start plus the offset of the first differing byte, as eight hex
        // digits: offset 0x1A4 gives 080001A4.
        const QString address =
            QString::number(kFlashStart + k, 16).toUpper().rightJustified(8, QLatin1Char('0'));
        return disconnectAndFail(QStringLiteral("Verify failed at address %1").arg(address));
    }
    QzFlashDllDisconnect();
    Succeed();
}

// The steps run in a fixed order, and the first unexpected code ends the update with that step's
// text.
void FirmwareUpdate::UpdateNxp() {
    NxpFlashLibrary& library = ctx_.nxpFlashLibrary();
    // The library's own text says why; when it gives none, the step that failed and its code.
    const auto why = [](const NxpFlashLibrary::Result& r, const char* step) {
        return r.Text.isEmpty() ? QStringLiteral("%1 failed, code %2").arg(QLatin1String(step)).arg(r.Code)
                                : r.Text;
    };
    const NxpFlashLibrary::Result connect = library.Connect(link_.PortIndex + 1);
    if (connect.Code != 1) return Fail(why(connect, "Connect"));
    const auto disconnectAndFail = [&library, this](const QString& text) {
        library.Disconnect();
        Fail(text);
    };
    if (const auto r = library.Erase(); r.Code != 1) return disconnectAndFail(why(r, "Erase"));
    // The blank check is passed with code 2, unlike the other steps, which succeed with 1.
    if (const auto r = library.BlankCheck(); r.Code != 2) return disconnectAndFail(why(r, "Blank check"));
    if (const auto r = library.Program(FirmwarePath, NxpProgress); r.Code != 1)
        return disconnectAndFail(why(r, "Programming"));
    library.Disconnect();
    Succeed();
}
