#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "link/HartResult.h"
#include "link/MemoryMap.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The turbidity sensor trim: a wizard that guides the user through the zero trim in clear
// water and the span trim in milk, showing the live sensor value while it settles, and the
// user offset and gain the trims leave; it can also restore the factory trim.
class frmTrbdTrim : public platform::Form {
    Q_OBJECT
public:
    explicit frmTrbdTrim(ProgramContext& ctx);
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;

    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    QPlainTextEdit* txtNote = nullptr;
    QLineEdit* txtMeasValue = nullptr;
    QLineEdit* txtRefValue = nullptr;
    QLabel* LblUserOffset = nullptr;
    QLabel* LblUserGain = nullptr;
    QPushButton* cmdStartTrim = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdRestore = nullptr;
    QPushButton* cmdClose = nullptr;
    // Guidance buttons: they only change the note.
    QPushButton* cmdReadSampleDate = nullptr;
    QPushButton* cmdReadSample = nullptr;
    QPushButton* cmdTrim = nullptr;
    QPushButton* cmdStart = nullptr;
    QPushButton* cmdStop = nullptr;

    // Language texts 744 to 756.
    std::array<QString, 13> TrimTexts;

private:
    // The waits of the wizard, each ended by Ok or Cancel.
    enum class Wait { None, ZeroFirst, ZeroSecond, ZeroLive, ZeroDone, SpanFirst, SpanLive, SpanDone };

    void cmdStartTrim_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdRestore_Click();
    void cmdClose_Click();

    void waitFor(Wait wait);
    void livePass();
    void afterWait();
    // A trim command, what it shows around it and the wait that follows.
    struct TrimStep {
        std::size_t runningText;
        std::size_t doneText;
        HartResult (*command)(ProgramContext&);
        QLabel* shownIn;
        MemoryValue value;
        Wait next;
        bool emptiesValue;
    };
    void zeroTrim();
    void spanTrim();
    void runTrim(const TrimStep& step);
    void refuse(HartResult result);
    void abortTrim();
    void setNote(const QString& text);
    void idleButtons();

    // The next pass from the event loop, so that user input runs between two passes; it
    // replaces a pass not yet run.
    void schedulePass(void (frmTrbdTrim::*pass)());
    void cancelPass() { ++passRun_; }

    ProgramContext& ctx_;
    // Counts the passes scheduled: only the newest one runs, and none once cancelled.
    unsigned passRun_ = 0;
    Wait wait_ = Wait::None;
    std::int16_t WaitingForOk = 0;
    std::int16_t TrimCancelled = 0;
    std::int16_t Closing = 0;
};
