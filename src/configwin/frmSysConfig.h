#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "link/HartResult.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;

// The system settings window: write protection, LED current, burst variables, burst mode,
// polling address and the real-time clock, each read and written on its own or all at once;
// the download of a configuration file into the transmitter, the save of the transmitter's
// configuration into a file, and the transmitter information. It reads everything when it opens.
class UnwrittenWrites;

class frmSysConfig : public platform::Form {
    Q_OBJECT
public:
    explicit frmSysConfig(ProgramContext& ctx);

    void Form_Load() override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    // -1 while the LED current shows and is written through the level list, 0 through the field.
    std::int16_t LedCurrentByList = 0;

    std::array<QLabel*, 28> lblCap{};  // elements 0 to 3, 20, 22, 23, 25 and 27
    QLabel* Label1 = nullptr;
    QPushButton *cmdReadAll = nullptr, *cmdWriteAll = nullptr;
    QComboBox *cmbWriteProtect = nullptr, *cmbNKLedCurrent = nullptr, *cmbBurstOption = nullptr,
              *cmbBurst = nullptr, *cmbPollAddress = nullptr;
    QPushButton *cmdWriteProtect = nullptr, *cmdReadWrteProtect = nullptr, *cmdWriteLedCurrent = nullptr,
                *cmdReadLedCurrent = nullptr, *cmdWriteBurstMode = nullptr, *cmdReadBurstMode = nullptr,
                *cmdBurstSet = nullptr, *cmdReadBurst = nullptr, *cmdWritePollAddress = nullptr,
                *cmdReadPollingAdd = nullptr;
    QFrame* fraLedCurrent = nullptr;
    QLineEdit* txtLedCurrent = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QPushButton *cmdReadTrTime = nullptr, *cmdReadPCtime = nullptr, *cmdSetDate = nullptr;
    QLineEdit *txtYear = nullptr, *txtMonth = nullptr, *txtDay = nullptr, *txtHour = nullptr,
              *txtMin = nullptr, *txtSec = nullptr;
    QPushButton *cmdOpenFile = nullptr, *cmdSaveAsFile = nullptr;
    QFrame *freDownloadSymbols = nullptr, *freUploadSymbols = nullptr;
    QPushButton *cmdInfo = nullptr, *cmdClose = nullptr;
    QLineEdit* txtResponse = nullptr;

    // The reads the configuration download also runs.
    void cmdReadWrteProtect_Click();
    void cmdReadLedCurrent_Click();

private:
    class Download;

    void build();
    void connectHandlers();
    void setResponse(const QString& text);
    void enable(std::span<QPushButton* const> buttons, bool on);
    void showClock(const QDateTime& time);
    // Sends the list's value with `command`: light cyan while it goes, then white and "OK", or
    // `failure`.
    void sendList(QComboBox& list, std::int16_t command, const char* what, const char* failure);
    // A single write's result, for what write-all left unwritten while it runs.
    void noteWrite(const char* what, HartResult r);
    void showBusy();
    void hideBusy();

    void cmdReadAll_Click();
    void cmdWriteAll_Click();
    void cmdReadBurstMode_Click();
    void cmdReadBurst_Click();
    void cmdReadPollingAdd_Click();
    void cmdReadTrTime_Click();
    void cmdReadPCtime_Click();
    void cmdWriteBurstMode_Click();
    void cmdBurstSet_Click();
    void cmdWritePollAddress_Click();
    void cmdWriteProtect_Click();
    void cmdWriteLedCurrent_Click();
    void cmdSetDate_Click();
    void Option1_Click(int index);
    void cmdInfo_Click();
    void cmdOpenFile_Click();
    void cmdSaveAsFile_Click();
    void DownloadConfiguration();
    void showOpenError(int number, const QString& description);

    ProgramContext& ctx_;
    // The fifteen buttons the transfers of this window hold while they run; read-all holds the
    // first ten, write-all the first five and the last five.
    std::array<QPushButton*, 15> transfer_{};
    // Write-all's writes, while it runs.
    UnwrittenWrites* writeAll_ = nullptr;
};
