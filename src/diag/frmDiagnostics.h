#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"
#include "program/ProgramState.h"

class ClickLabel;
class ProgramContext;
class QLabel;
class QPushButton;

// The diagnostics menu: opens the monitor and trim windows under the busy rules of the polling
// windows. A polling window that already runs comes to the front with a note instead.
class frmDiagnostics : public platform::Form {
    Q_OBJECT
public:
    explicit frmDiagnostics(ProgramContext& ctx);
    void Form_Load() override;

    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    QLabel* lblMonitorFunctions = nullptr;
    QLabel* lblTrimFunctions = nullptr;
    QPushButton* cmdDeviceStatus = nullptr;
    QPushButton* cmdMeasMonitor = nullptr;
    QPushButton* cmdIOMon = nullptr;
    QPushButton* cmdHartMonitor = nullptr;
    QPushButton* cmdLoopStepTest = nullptr;
    QPushButton* cmdTurbidityTrim = nullptr;
    QPushButton* cmdLoopTrim = nullptr;
    QPushButton* cmdTempTrim = nullptr;
    QPushButton* cmdClose = nullptr;
    // Sub-items under the buttons; there is no label 5.
    std::array<ClickLabel*, 13> Lbl1{};

private:
    // What happens around the opening of a window.
    enum class Around { Open, WaitOneSecond, Hourglass };
    struct Entry {
        QPushButton* button;
        const char* form;
        std::int16_t RunningWindows::*running;  // null: no running check
        int runningText;
        const char* runningTitle;
        Around around;
    };
    void OpenFrom(const Entry& entry);
    const Entry* EntryOf(const QPushButton* button) const;

    ProgramContext& ctx_;
    std::array<Entry, 8> entries_{};
};
