#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>
#include <span>

#include "link/HartMonitorCounters.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;

// The HART statistics window: the counters of every exchange, the total of transmission
// errors and the OK percentage. Its counts live as long as the window: unloading it returns
// them to 0.
class frmErrors : public platform::Form {
    Q_OBJECT
public:
    explicit frmErrors(ProgramContext& ctx);
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    // Applies the window's language texts.
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    // One field per counter, named "txt" and the counter's name.
    std::array<QLineEdit*, kHartCounterCount> txtCounter{};
    QLineEdit* txtErr = nullptr;
    QLineEdit* txtOKPros = nullptr;
    std::array<QLabel*, 47> lblCap{};
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdReset = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void cmdPrint_Click();
    void cmdReset_Click();
    void cmdClose_Click();
    // Shows the counters and what the window derives from them.
    void ShowCounts();

    ProgramContext& ctx_;
    HartMonitorCounters& counters_;
};
