#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"
#include "shell/Identification.h"

class ProgramContext;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

// The start window of Kalvento: starts HART communication with the transmitter, then leads to
// the work windows; before a start it opens recorder files without a transmitter.
class frmAlku : public platform::Form, private StartProgress {
    Q_OBJECT
public:
    explicit frmAlku(ProgramContext& context);
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    void DispLang();
    static std::span<const platform::TextItem> TextBlock();
    // Unloads every work window (running polling windows included).
    void CloseForms();

    const StartStatus& startStatus() const { return status_; }

    // -1 while another handler of this window runs New Start, which then skips the busy check.
    std::int16_t SkipBusyCheck = 0;

    QMenuBar* menuBar = nullptr;
    QMenu* mnuMenu = nullptr;
    QAction* mnuStart = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuSettingsTools = nullptr;
    QAction* mnuProgSettings = nullptr;
    QAction* mnuUserInfo = nullptr;
    QAction* mnuFirmwareUpdate = nullptr;
    QAction* mnuFervelo = nullptr;
    QMenu* mnuInfo = nullptr;
    QMenu* mnuProgramName = nullptr;
    QAction* mnuProgVer = nullptr;
    QAction* mnuSetupPackVer = nullptr;
    QAction* mnuOSVersion = nullptr;

    QLabel* lblOtsikko = nullptr;
    QLabel* lblPrgName = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* cmdLe_Smart = nullptr;
    QPushButton* cmdOpenRecordFile = nullptr;
    QLabel* lblOffLine = nullptr;
    QLabel* lblOnLine = nullptr;
    QPushButton* cmdConfiguration = nullptr;
    QPushButton* cmdRecorder = nullptr;
    QPushButton* cmdDiagnostic = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdReadCerti = nullptr;
    std::array<QLabel*, 8> Lbl1{};
    std::array<QFrame*, 9> Line1{};
    QLabel* lblProgram_State = nullptr;
    QLineEdit* txtState = nullptr;
    QLabel* lblResponse = nullptr;
    QPlainTextEdit* txtResponse = nullptr;
    QPushButton* cmdSettings = nullptr;
    QPushButton* cmdProgram_Info = nullptr;
    QPushButton* cmdStartFirmwareUpdate = nullptr;
    QPushButton* cmdStartFervelo = nullptr;
    QPushButton* cmbExit = nullptr;
    QLabel* lblVer_sion = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblprgdate = nullptr;
    QLabel* lblSetupPackageHeader = nullptr;
    QLabel* lblSetupPackage = nullptr;
    QLabel* lblWindows_Win_Nt = nullptr;
    QFrame* Frame2 = nullptr;
    QFrame* Frame3 = nullptr;
    // Shortcuts to single windows.
    QPushButton* cmdCalibration = nullptr;
    QPushButton* cmdVDU_Demo = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* cmdTestIOSettings = nullptr;
    QPushButton* Test = nullptr;
    QPushButton* testTrim = nullptr;
    QPushButton* cmdIOMonitor = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void connectActions();

    void cmdLe_Smart_Click();
    void cmdOpenRecordFile_Click();
    void cmdConfiguration_Click();
    void cmdRecorder_Click();
    void cmdDiagnostic_Click();
    void cmdCancel_Click();
    void cmdSettings_Click();
    void cmdProgram_Info_Click();
    void cmdStartFirmwareUpdate_Click();
    void cmdStartFervelo_Click();
    void cmbExit_Click();

    // Runs the handler now, or, while a window writes into the transmitter, once the writes
    // ended; the status line says so meanwhile.
    void runAfterWrites(void (frmAlku::*handler)());
    // Every way that closes the port goes through here.
    void closePort();
    void showInitialState();
    void showConnectedState();
    // Enables or disables the controls a handler keeps from starting HART traffic meanwhile.
    void setWorkControlsEnabled(bool enabled);
    void setStartControlsEnabled(bool enabled);
    void setStateText(const QString& text, bool busy);
    // Shows a window by name; windows this build does not have stay away.
    platform::Form* showWindow(const char* name);
    // False when the program began to end during the wait: the handler then stops.
    [[nodiscard]] bool waitOneSecond();

    // StartProgress: the start of communication's texts.
    void setState(const QString& text) override;
    void setResponse(const QString& text) override;
    void setResponseWarning(bool on) override;

    ProgramContext& ctx_;
    StartStatus status_;
    // The actions that wait for the writes in flight to end.
    std::vector<void (frmAlku::*)()> afterWrites_;
};
