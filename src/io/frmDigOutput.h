#pragma once

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <span>
#include <vector>

#include "io/DigitalOutputLayout.h"
#include "link/HartResult.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class LineSketch;
class SketchCurve;
class SketchLine;
struct DigitalOutputFields;
struct RangeLabels;

// The settings of one digital output (pin SelectedPin): its function, switch mode, the source
// and limits of the limit functions with dead band and delays, the relay overfeed timer and
// flushing; read from the transmitter, written to it, or shown from a configuration file.
class frmDigOutput : public platform::Form {
    Q_OBJECT
public:
    explicit frmDigOutput(ProgramContext& ctx);

    void Form_Load() override;
    void DispLang();
    // Shows the selected pin's settings from the configuration file image.
    void DispReadDoFile();
    static std::span<const platform::TextItem> TextBlock();

    std::array<QGroupBox*, 1> fraDOut{};
    std::array<QLabel*, 2> lbltxt{};
    QComboBox* cmbSelectDOut1 = nullptr;
    QComboBox* cmbSource1 = nullptr;
    std::array<QComboBox*, 1> cmbRelayContMode{};
    QLineEdit *txtRelayOverfeedTime = nullptr, *txtNkIO1HiLimit = nullptr, *txtNkIO1OnDelay = nullptr,
              *txtNkIO1OffDelay = nullptr, *txtNkIO1DeadBand = nullptr, *txtNkIO1LoLimit = nullptr,
              *txtNkIO1OnDelay2 = nullptr, *txtNkIO1OffDelay2 = nullptr, *txtNkIO1DeadBand2 = nullptr,
              *txtFlushTime = nullptr, *txtFlushInterval = nullptr;
    // Elements 0 to 7, 12, 18, 21 and 43 to 46.
    std::array<QLabel*, 47> Label1{};
    QLabel *lblUnit1 = nullptr, *lblLRV = nullptr, *Label2 = nullptr, *lblURV = nullptr, *lblRUnit1 = nullptr;
    QLabel *lblFlushTime = nullptr, *lblFlushInterval = nullptr, *LblNote = nullptr;
    QFrame *Shape2 = nullptr, *fraRangeCover = nullptr, *fraStatus12 = nullptr;
    QGroupBox *fraFlushingTimerSettings = nullptr, *fraFreeze = nullptr, *fraFlushingManualControls = nullptr;
    std::array<QRadioButton*, 2> OutputFreezeOpt{};
    std::array<QRadioButton*, 2> OptManualFlushControl{};
    QPushButton *cmdUpload = nullptr, *cmdDownload = nullptr, *cmdOpenFile = nullptr, *cmdClose = nullptr;
    // The sketch: a measured value with the limit groups' guide lines, and under it the relay
    // state, in one transform.
    LineSketch* sketch = nullptr;
    std::array<SketchLine*, 2> Line1{};
    SketchLine* Line2 = nullptr;
    SketchCurve* Image1 = nullptr;        // the measured value over time
    std::array<SketchLine*, 43> Line3{};  // 0 to 7 high group; 8 and 36 to 42 low group
    std::array<SketchLine*, 9> Line4{};   // the relay-state trace
    std::array<SketchLine*, 9> Line5{};   // the contacts' leads; 2 and 8 their levers

private:
    // A limit group: its boxes and labels, its guide lines and the pulse of the trace it drives.
    struct LimitGroup {
        std::vector<QWidget*> controls;
        std::vector<SketchLine*> guides;
        SketchLine *rise = nullptr, *top = nullptr, *fall = nullptr;
    };

    void build();
    QWidget* buildRange();
    QWidget* buildFields();
    void buildRelayTrace();
    QGroupBox* buildFlushing();
    void connectHandlers();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The status frame over the limit fields and the sketch down to its time axis.
    void placeStatusCover();

    void cmbSelectDOut1_Click();
    void cmbRelayContMode_Click();
    void cmbSource1_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();
    void cmdOpenFile_Click();

    void Upload();
    HartResult ShowSourceRange();
    void showGroup(LimitGroup& group, GroupShow show);
    void showRange(const RangeLabels& labels);
    DigitalOutputFields fields() const;
    void setPinCaptions(int pin, bool fromLanguage);
    const QString& kept(int number) const;

    ProgramContext& ctx_;
    LimitGroup high_, low_;
    std::array<QString, 12> pinCaptions_;  // texts 308 to 319
};
