#pragma once

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/Clock.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"
#include "shell/Flash.h"
#include "ui/frmWait.h"

class ProgramContext;

// A timer whose ticks come due on the program's clock and run only when pending window events
// do: in the firmware update, at the start of each of its waits.
class ClockTimer {
public:
    explicit ClockTimer(platform::Clock& clock) : clock_(clock) {}
    void start(std::int64_t intervalMs);
    void stop() { enabled_ = false; }
    bool enabled() const { return enabled_; }
    // True when a tick has come due since the last; ticks missed meanwhile count as one.
    bool takeTick();

private:
    platform::Clock& clock_;
    bool enabled_ = false;
    std::int64_t interval_ = 0;
    std::int64_t due_ = 0;
};

// The firmware update: guides the user through the steps, lists the serial ports, takes the
// firmware file, and runs connect, erase, blank check, program and disconnect through the
// maker's flash library with the busy window.
class frmFirmwareUpdate : public platform::Form {
    Q_OBJECT
public:
    explicit frmFirmwareUpdate(ProgramContext& ctx);
    ~frmFirmwareUpdate() override;
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    QLabel* lblFormHeader = nullptr;
    std::array<QLabel*, 20> lblNote{};  // elements 0, 2 to 9 and 16 to 19
    QLineEdit* Text1 = nullptr;
    std::array<QPushButton*, 1> cmdSeePic{};
    QPushButton* cmdSeePicture2 = nullptr;
    QPushButton* cmdCheckComPort = nullptr;
    QListWidget* cmbUsbCom = nullptr;
    QPushButton* cmdOpenNew = nullptr;
    QPushButton* cmdDownloadPrg = nullptr;
    QPushButton* cmdDisconnect = nullptr;
    // The service buttons, out of the user's reach behind the panel.
    QFrame* Frame1 = nullptr;
    QPushButton* cmdConnect = nullptr;
    QPushButton* cmdBlankCheck = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* cmdReadVers = nullptr;
    QPushButton* cmdErase = nullptr;

    // The chosen firmware file: full path (trimmed) and title.
    const QString& FilePath() const { return filePath_; }
    const QString& FileTitle() const { return fileTitle_; }

private:
    void cmdSeePic_Click();
    void cmdSeePicture2_Click();
    void cmdCheckComPort_Click();
    void cmdOpenNew_Click();
    void cmdDownloadPrg_Click();
    void cmdDisconnect_Click();
    void cmdConnect_Click();
    void cmdErase_Click();
    void cmdBlankCheck_Click();
    void cmdReadVers_Click();
    void Command4_Click();
    // A service button's result: "  ok" behind its status when the code is `done`, else the failure.
    void ServiceResult(const FlashResult& result, std::int32_t done);
    void Timer1_Timer();

    // The port number of the selected list entry; 0 when none is selected.
    int SelectedPort() const;
    // Connects on the chosen port, or scans 1 to 256 for the boot loader; false when none answered.
    bool ConnectSequence(int port);
    void UpdateSequence(int port);
    // Takes the library's result as the window's last one.
    const FlashResult& Keep(const FlashResult& result);
    // The library's text and code of the last result.
    QString Failure() const;
    void SetStatus(const QString& text);
    void AppendStatus(const QString& text);
    void SetStatusColour(const QColor& colour);
    void Repaint();
    // WaitSeconds for `seconds`; the timer's due tick runs with its round of pending events.
    void Wait(int seconds);
    // One step of the busy-window protocol with the send arrow.
    void Step();
    void Disconnect();

    ProgramContext& ctx_;
    FlashLibrary flash_;
    FlashResult result_;
    FlashFileName fileName_{};
    FlashConnection connection_;
    QString filePath_;
    QString fileTitle_;
    int counter_ = 0;
    static constexpr int kTotal = 8;
    std::optional<BusyTransfer> busy_;
    ClockTimer Timer1;
};
