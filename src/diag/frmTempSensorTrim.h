#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "diag/TempTrimMonitor.h"
#include "link/ExchangeSteps.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class QLabel;
class QLineEdit;
class QPushButton;

// The temperature sensor trim: trims the sensor head and the housing temperatures against
// reference temperatures the user measured, and has a values monitor that polls the process
// value, the loop currents and both temperatures of both current loops until stopped.
class frmTempSensorTrim : public platform::Form {
    Q_OBJECT
public:
    explicit frmTempSensorTrim(ProgramContext& ctx);
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    QLineEdit* txtStatus = nullptr;
    QPushButton* cmdMittaa1 = nullptr;
    QPushButton* cmdStop = nullptr;
    std::array<QLineEdit*, 2> txtLowRC{};
    std::array<QLineEdit*, 2> txtUppRC{};
    std::array<QLineEdit*, 2> txtPunitC{};
    std::array<QLineEdit*, 2> txtPrV{};
    std::array<QLineEdit*, 2> txtPercentOfRange{};
    std::array<QLineEdit*, 2> txtCurrent{};
    std::array<QLineEdit*, 1> txtGrams{};
    std::array<QLineEdit*, 1> txtSV{};
    QLineEdit* txtFOV = nullptr;
    QLabel* lblRange2 = nullptr;
    QLineEdit* txtTempSen = nullptr;
    QPushButton* cmdTempSen = nullptr;
    QLineEdit* txtTempHou = nullptr;
    QPushButton* cmdTempHou = nullptr;
    QLineEdit* txtTempSen2 = nullptr;
    QPushButton* cmdTempSen2 = nullptr;
    QPushButton* cmdClose = nullptr;

    // Language texts 673 to 685, 1147 and 1148.
    std::array<QString, 15> RangeTexts;
    std::array<MonitorRecipeInfo, kMonitorRecipeSlots> MonitorRecipes;
    std::int16_t MonitorRunning = 0;
    std::int16_t MonitorRecipe = 0;
    // The reads before the first round are under way.
    bool startingReads() const { return startReads_.running(); }

private:
    void cmdMittaa1_Click();
    void cmdStop_Click();
    void trimTemperature(std::int16_t selector);
    void cmdClose_Click();

    ExchangeSteps ReadRecipeUnit(int loop);
    ExchangeSteps StartReads();
    void startReadsPass();
    void showSecondLoopRange();
    void processValuesPass();
    void secondLoopPass();
    void showLoop2Source();
    void setRunning(bool running);
    void setStatus(const QString& text);
    QString number(float value) const;

    // The next pass from the event loop, so that user input runs between two passes; it
    // replaces a pass not yet run.
    void schedulePass(void (frmTempSensorTrim::*pass)());
    void cancelPass() { ++passRun_; }

    ProgramContext& ctx_;
    // Counts the passes scheduled: only the newest one runs, and none once cancelled.
    unsigned passRun_ = 0;
    // The reads before the first round, one exchange per pass.
    ExchangeSteps startReads_;
    std::int16_t Closing = 0;
    // The loop 1 range as last taken from its boxes.
    float rangeLow_ = 0;
    float rangeHigh_ = 0;
};
