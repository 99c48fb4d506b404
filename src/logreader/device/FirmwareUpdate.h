#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class FerveloContext;
struct LinkState;

// A firmware update of a transmitter on its USB serial port: the state the update dialog shows
// and the update itself, which the device-link thread runs for command word 245 while the dialog
// is open. The thread writes `UpdateState`, the error text and `ProgressRemaining`; the dialog's
// timer reads them.
class FirmwareUpdate {
public:
    enum State : std::int32_t {
        SelectFile = 1,
        ReadyToStart = 2,
        Updating = 3,
        UpdateOk = 4,
        UpdateFailed = 5
    };

    static constexpr std::size_t kImageSize = 0x80000;
    static constexpr std::uint32_t kFlashStart = 0x08000000;
    static constexpr std::uint32_t kWindowSize = 0x40000;
    static constexpr int kMaxErrorChars = 255;  // the 256-character buffer with its terminator

    // Registers itself as the open dialog's update, which word 245 runs; the destructor
    // withdraws it.
    FirmwareUpdate(FerveloContext& ctx, LinkState& link, bool stmUpdate);
    ~FirmwareUpdate();
    FirmwareUpdate(const FirmwareUpdate&) = delete;
    FirmwareUpdate& operator=(const FirmwareUpdate&) = delete;

    // On the link thread: the STM or the NXP update, by the choice made at construction.
    void RunFirmwareUpdate();
    // The progress the update reports: NXP, the amount left whatever the kind; STM, kind 1
    // (writing) the amount plus `extra` (the read still to come), kind 2 (reading) the amount.
    int UpdateProgress(int kind, int amount, int extra);

    QString ErrorText() const;

    const bool StmUpdate;
    QString FirmwarePath;
    QString FirmwareName;
    std::atomic<std::int32_t> UpdateState{SelectFile};
    std::atomic<std::int32_t> ProgressRemaining{-1};

private:
    void UpdateStm();
    void UpdateNxp();
    // The failure text, then the final state: the dialog reads the text only after the state.
    void Fail(const QString& text);
    void Succeed();

    FerveloContext& ctx_;
    LinkState& link_;
    mutable std::mutex lock_;
    QString errorText_;  // under lock_
    std::vector<std::uint8_t> flashImage_;
    std::vector<std::uint8_t> readBack_;
};
