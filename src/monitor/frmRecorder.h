#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QTransform>
#include <QWidget>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "monitor/RecorderSettings.h"
#include "monitor/UiRecorderPicture.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"
#include "ui/SecondsWait.h"

class ProgramContext;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;

class ChartPainter;
struct RecorderFileContents;
struct RecorderFileHeader;

// The recorder window: records the connected transmitter's live values as a chart and keeps
// them for saving, or shows a recorder file without a transmitter. It opens by reading every
// setting recording needs; cover frames hide the second loop and the digital I/O until the
// user asks for all available data. It has no close box: Close, "X" and Exit close it, and
// while a recording runs they only ask the recording to end.
class frmRecorder : public platform::Form, private RecorderPanel {
    Q_OBJECT
public:
    explicit frmRecorder(ProgramContext& ctx);
    ~frmRecorder() override;

    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    void ShowLoop1Only();
    void Option1_Click(int index);
    void cmdAlku_Click();
    void Label16_Click();
    void mnuExit_Click() { Label16_Click(); }
    void mnuSave_Click();
    void mnuOpen_Click();
    void cmdRefresh_Click();

    // The chart: the grid alone, and the history view at the scroll bar's value.
    void PXline();
    void HScrSelaa_Change();
    // Draws on `painter` instead of the pictures (null: the pictures again).
    void useChartPainter(ChartPainter* painter) { chartPainter_ = painter; }

    // Recording.
    void cmdStart_Click();
    void cmdStop_Click();
    void cmdPauseLog_Click();
    void cmdContinueLog_Click();
    void cmbTimeScale_Click();
    // One sample exchange, up to three tries, and the wait before the next sample: the recording
    // goes on when the wait is over. The tries are steps of their own, so the user's input runs
    // between two of them.
    void Mittaa_PT();
    void Viive();
    // The chart scale from the scale panel, and the value display from the live device data.
    void ReadScalePanel();
    void ShowRecorderValues();
    // Start, with the first sample stored at `firstIndex` (tests reach the store's end so).
    void StartAtIndex(std::int32_t firstIndex);
    // A recording's cycle is under way or waiting.
    bool recording() const { return cycleActive_; }
    const QColor& lampColour() const { return lampFill_; }
    const QColor& statusColour() const { return statusBackground_; }

    // Run bar.
    std::array<QFrame*, 4> Shape3{};
    QPushButton *cmdStart, *cmdPauseLog, *cmdStop, *cmdContinueLog;
    QLabel* lblCommOffline;
    std::array<QRadioButton*, 2> Option1{};
    QFrame* Shape2;
    QLabel* Label16;

    // Chart frame.
    QFrame* Frame1;
    QLineEdit *txtPmax, *txtPmaxTime, *txtPuMax, *txtTmax, *txtTUmax, *txtTmaxTime;
    QLineEdit *txtPmin, *txtPminTime, *txtPuMin, *txtTmin, *txtTUmin, *txtTminTime;
    RecorderPicture* Picture1;
    RecorderPicture* Picture2;
    QPushButton* cmdRefresh;
    QProgressBar* Gauge3;
    QScrollBar* HScrSelaa;
    QLabel* Label14;
    QLabel* lblLogFile;

    // Value display, scale panel, interval and recipe.
    std::array<QLabel*, 26> lblCap{};
    QLineEdit *txtPreVal, *txtIout, *txtLRange, *txtURange, *txtPunit, *txtTempVal, *txtEleTemp;
    QLineEdit *txtLoop2Value, *txtIout2, *txtLRange2, *txtURange2, *txtPunit2;
    std::array<QCheckBox*, 12> Check1{};
    QLineEdit *txtLoop1LRV, *txtLoop1URV, *txtLoop1Unit, *txtSenTempLo, *txtSenTempHi, *txtSenTempUnit;
    QLineEdit *txtLoop1mALo, *txtLoop1mAHi, *txtLoop1mAUnit, *txtEleTempLo, *txtEleTempHi, *txtEleTempUnit;
    QLineEdit *txtLoop2LRV, *txtLoop2URV, *txtLoop2Unit, *txtLoop2mALo, *txtLoop2mAHi, *txtLoop2mAUnit;
    QFrame* Frame11;
    std::array<QFrame*, 12> Shape1{};
    QComboBox* cmbTimeScale;
    QLineEdit* txtRecipe;
    QPushButton* cmdAlku;

    // The cover frames of the second loop and the digital I/O.
    QFrame *Frame5, *Frame6, *Frame7, *Frame8, *Frame9;

    // Data fields below the visible part of the window.
    QFrame* frmPrint;
    QLineEdit *txtTag, *txtDescription, *txtMessage, *txtSRNo, *txtStartTime2, *txtNowTime2;
    QLineEdit *txtStartTime, *txtNowTime;
    QFrame* frmOffLine;

    QAction *mnuSave, *mnuOpen, *mnuExit;

private:
    // What the read-outs show.
    void setText(const char* control, const QString& text) override;
    bool allDataShown() const override;
    void uncoverLoop2() override;
    void uncoverDigital() override;
    void showOnline() override;
    void disableRecording() override;
    void setIntervals(std::span<const char* const> items) override;
    void hideRefresh() override;

    void build();
    void buildRunBar(QWidget* area);
    void buildChart(QWidget* area);
    void buildExtremes();
    void buildValues(QWidget* area);
    void buildScalePanel(QWidget* area);
    void buildDataFields(QWidget* area);
    QMenuBar* buildMenu();
    // Sets the flags that end a running recording, or unloads the window.
    void closeWindow();

    // The sampling loop: a cycle, the rest of a cycle after its wait, and its two ends.
    void startRecording(std::int32_t firstIndex);
    void runCycle();
    void afterWait();
    void endLoop();
    void closeFromLoop();
    void sampleTry(int attempt);
    // The cycle after the sample exchange: the sample stored and drawn, then the wait.
    void afterSample();
    void storeSample(std::int32_t index);
    void followRecipe();
    // Redraws the newest samples of the chart while recording.
    void LiveRedraw();
    // Draws through the test's painter or on the pictures.
    template <class Draw>
    void drawChart(Draw&& draw);
    std::array<bool, 12> shownChartRows() const;
    // Start's clear of both pictures.
    void clearChart();
    // The history scroll bar at the newest samples.
    void setHistoryScroll();
    // The boxes of the value display for the live device data, with the range boxes' texts.
    std::vector<std::pair<const char*, QString>> valueTexts(const QString& lowerRange, const QString& upperRange,
                                                            const QString& lowerRange2,
                                                            const QString& upperRange2);
    // The recorder file.
    void showRecorderFile(const QString& path, const RecorderFileContents& file);
    void recorderFileError(const QString& path, const QString& reason = {});
    void setLamp(const QColor& fill);
    void setStatus(const QString& text, const QColor& background);
    void setStatusColour(const QColor& background);
    QString nowText() const;

    ProgramContext& ctx_;
    SecondsWait wait_;
    bool cycleActive_ = false;
    bool unloaded_ = false;
    // Counts the recordings started; a try scheduled by an earlier one does nothing.
    unsigned recordingRun_ = 0;
    // The recipe number the recipe box shows, once the recording has shown one.
    std::optional<int> shownRecipe_;
    QColor lampFill_;
    QColor statusBackground_;
    ChartPainter* chartPainter_ = nullptr;
};
