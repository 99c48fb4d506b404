#pragma once

#include <array>
#include <span>

#include "diag/StatusTexts.h"
#include "link/HartResult.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The device status window: the transmitter's error and alarm flags and its device status as
// texts, the flag reset, the restart and the return to factory settings.
class frmDiag : public platform::Form {
    Q_OBJECT
public:
    explicit frmDiag(ProgramContext& ctx);
    void Form_Load() override;

    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    QLabel* lblHeader = nullptr;
    QGroupBox* Frame1 = nullptr;
    // The headings over the error-flag and the alarm-flag column.
    QLabel* lblErrorFlags = nullptr;
    QLabel* lblAlarmFlags = nullptr;
    // 0 to 15 the error flags, 16 to 31 the alarm flags.
    std::array<QLineEdit*, 32> txtAlarm{};
    // 0 to 8 and 10 the device status; 9 the status line.
    std::array<QLineEdit*, 11> Text1{};
    QPushButton* cmdReadErrors = nullptr;
    QPushButton* cmdReadAlarms = nullptr;
    QPushButton* cmdResetFlags = nullptr;
    QPushButton* cmdRestart = nullptr;
    QPushButton* cmdFactoryReset = nullptr;
    QPushButton* cmdReadStatus = nullptr;
    QPushButton* cmdHartMonitor = nullptr;
    QPushButton* cmdCurrentLoopTest = nullptr;
    QPushButton* cmdDevMonitor = nullptr;
    QPushButton* cmdEl_DiffMonitor = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblWindow = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* lblFactoryReset = nullptr;
    QLabel* lblInfo = nullptr;
    QLabel* lblFaults = nullptr;
    QLabel* lblWarnings = nullptr;
    QComboBox* cmbFactoryResetItemList = nullptr;

private:
    static constexpr std::size_t kStatusLine = 9;

    HartResult cmdReadErrors_Click();
    HartResult cmdReadAlarms_Click();
    // Shows one word's flags; the error word also reads the second error word.
    HartResult ReadFlags(FlagWord word);
    void cmdResetFlags_Click();
    void cmdRestart_Click();
    void cmdFactoryReset_Click();
    void cmdReadStatus_Click();
    // The restart and the factory reset: the busy check, the question, the command.
    void ConfirmedCommand(int question, std::int16_t command, bool keepAnswer);
    void setStatusLine(const QString& text);
    void showFlagHeadings(const QString& padded);
    void showWindow(const char* name);

    ProgramContext& ctx_;
};
