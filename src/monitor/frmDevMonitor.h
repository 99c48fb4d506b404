#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "monitor/DevMonitorLog.h"
#include "monitor/DevMonitorReads.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiBusySteps.h"

class ProgramContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The device monitor: the connected transmitter's signal chain from the detectors to both
// current loops, read cycle after cycle until Stop, with each cycle optionally written as a row
// of a text log in batches of a chosen size.
//
// The cycle, and the settings read before its first round, are a chain of steps on the clock's
// timers: between two exchanges the event loop handles the user's input, so Stop, Pause,
// Continue and Close act at the next check.
class frmDevMonitor : public platform::Form, private DevMonitorPanel {
    Q_OBJECT
public:
    explicit frmDevMonitor(ProgramContext& ctx);
    ~frmDevMonitor() override;

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    void Upload();
    void cmdSave_Click();
    void cmdStart_Click();
    void cmdPauseLog_Click();
    void cmdContinueLog_Click();
    void cmdStop_Click();
    void cmbPauseInterval_Click();
    void ClearRowTable();
    void ShowLoggedRow(const QString& count, const QString& note, const QString& pv);

    // The log the rows go to; none until a file was chosen.
    void setLog(std::unique_ptr<DevMonitorLog> log);
    DevMonitorLog* log() const { return log_.get(); }
    // The window's own cycle stamps.
    DevMonitorStamps& stamps() { return stamps_; }
    // Start with the cycle count at `cycles` (tests reach the limits so).
    void StartAfterCycles(std::int32_t cycles);
    // A cycle is under way or due.
    bool cycling() const { return cycleActive_; }
    // The settings read before the first cycle are under way.
    bool openingReads() const { return opening_.running(); }
    std::int32_t cycleNumber() const { return cycle_; }
    const QColor& statusColour() const { return statusBackground_; }
    const QColor& gaugeColour() const { return gaugeColour_; }
    const QColor& rowColour(int row) const { return rowColours_[std::size_t(row)]; }

    // Window state.
    std::int16_t Polling = 0;
    std::int16_t Logging = 0;
    std::uint8_t LogPaused = 0;
    QString LogFileName;
    QString RowNote;
    std::int32_t LoggedRows = 0;
    std::uint8_t PauseRows = 0;
    std::int16_t RowsSinceContinue = 0;
    std::int16_t Closing = 0;
    std::array<QString, 11> MonitorTexts;
    ::CycleValues CycleValues;
    struct Row {
        QString count, note, pv;
    };
    std::array<Row, 21> RowHistory{};  // entries 1 to 20

    // Controls.
    QPushButton *cmdSave, *cmdStart, *cmdPauseLog, *cmdContinueLog, *cmdStop;
    QLineEdit *txtCount, *txtTitle, *txtNote;
    QComboBox* cmbPauseInterval;
    QProgressBar* Gauge1;
    QLabel* Label1;
    QLineEdit *txtLedPro, *txtEtemp, *txtNkD2, *txtNkD2R, *txtNkD1, *txtNkD1R, *txtStemp, *txtSenTempAD;
    QLineEdit *txtNkRCV, *txtNkUUV, *txtUserTrimmed, *txtNkPV, *txtIout1, *txtIout2;
    QLineEdit *txtNkAV, *txtNkCV, *txtNkFV, *txtSample1, *txtSample2, *txtSampleNTU;
    QLabel *LblRecipeName, *LblUnit1, *LblLowerRange1, *LblUpperRange1, *Lbl2Loopctr;
    QLabel *LblLowerRange2, *LblUpperRange2, *LblUnit2, *lblTV, *Label5;
    std::array<QLabel*, 16> Label6{};
    std::array<QLabel*, 12> Label7{};
    std::array<QLabel*, 3> lbltxt{};
    std::array<QLabel*, 2> lblGrams{}, lblSampleCountHeader{}, lblPV{};
    std::array<QLabel*, 1> lblLED{};
    std::array<QLabel*, 5> lblPercentOfRange{};
    std::array<QLabel*, 2> lblCurrent{};
    QLabel *lblSampleHeader, *lblPrvHeader;
    std::array<QLabel*, 20> lblSampleCount{}, lblSampleNote{}, lblPrv{};

private:
    void setText(const char* control, const QString& text) override;
    void build();
    void buildChain(QWidget* area);
    void buildRowTable(QWidget* area);
    void buildHidden(QWidget* area);

    void setStatus(const QString& text, std::uint32_t colour);
    void setStatusColour(std::uint32_t colour);
    void setGaugeColour(std::uint32_t colour);
    void setRowColour(int row, std::uint32_t colour);
    void showWriting();
    bool logging() const { return log_ && log_->logging(); }
    void closeLog();

    // The cycle.
    void startCycles(std::int32_t cycles);
    // The settings read before the first cycle: a step of the cycle each, ended early by Stop
    // or Close.
    void openingStep();
    void endOpening();
    void nextStep();
    void scheduleStep();
    bool leaveLoop();
    void endLoop();
    // False when the link refused the exchange: it runs again once the link is free.
    bool runExchange(int exchange);
    void afterCycle();
    void writeRow();
    void reportLimit(const QString& text);

    ProgramContext& ctx_;
    std::unique_ptr<DevMonitorLog> log_;
    DevMonitorStamps stamps_;
    std::int32_t cycle_ = 0;
    // The next step of the cycle: 0 the check before the cycle, 1 to 6 its exchanges, 7 the row.
    int step_ = 0;
    bool cycleActive_ = false;
    bool unloaded_ = false;
    // Counts the starts: a step of an earlier run does nothing.
    unsigned run_ = 0;
    // Upload's reads while they run, with their busy window and hourglass (declared first: the
    // reads go before what they use).
    std::optional<UiBusySteps> openingBusy_;
    std::optional<BusyPointer> hourglass_;
    ExchangeSteps opening_;
    bool openingLinkLost_ = false;
    QColor statusBackground_;
    QColor gaugeColour_;
    std::array<QColor, 20> rowColours_{};
};
