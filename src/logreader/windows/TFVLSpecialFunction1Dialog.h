#pragma once

#include <QCursor>
#include <QDialog>
#include <array>
#include <functional>

#include "logreader/device/SpecialFunctions.h"

class FerveloContext;
class QLineEdit;
class QPushButton;
class QTimer;
class TFVLLogDialog;
class TFVLMainDialog;

namespace sfcmd {
inline constexpr int kFirstRecalculate = 15033;  // + 3 f + n: function f into CALC(n + 1)
}

// "NQ Output simulation": the parameters of the output functions FTV, FTV2 and FTV3, read from
// the transmitter, written back and verified, and simulated over the stored data records into
// the items CALC1..CALC3. Modeless; made once by the log page and shown again on request.
class TFVLSpecialFunction1Dialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 200;

    TFVLSpecialFunction1Dialog(TFVLLogDialog& page, TFVLMainDialog& main, FerveloContext& context);

    // Each time the window opens: whether the transmitter has FTV3, the boxes reset, the timer.
    void SetupWindow();
    void UpdateButtons();
    void NextParameterBox();
    bool ParseFunctionColumn(int function);
    void ReadFunctions();
    void WriteFunction(int function);
    void ShowSimulateMenu();
    void RecalculateCalcItem(int function, int n);

    // A read or a write the link thread carries out: the word, none when no transfer runs.
    std::int32_t PendingWord() const { return pendingWord_; }

    SpecialFunctionState State;
    bool Ftv3Supported = false;

    // A box whose value the last Read did not bring keeps its text and carries this mark.
    bool MarkedNotRead(const QLineEdit& box) const;

    // Controls, named by their ids.
    std::array<std::array<QLineEdit*, kFunctionParameters>, kOutputFunctions> ParameterBox{};  // 15010 + 5 f + p
    QPushButton* ReadButton = nullptr;                                // 15030
    QPushButton* SimulateButton = nullptr;                            // 15032
    QPushButton* CloseButton = nullptr;                               // 2
    std::array<QPushButton*, kOutputFunctions> WriteButton{};         // 15042 + f

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool Ready() const;
    // Hands the word to the link thread and returns: the timer shows the result once it is done.
    bool StartTransfer(std::int32_t commandWord);
    void FinishTransfer();
    void ShowParameters();
    void ShowWriteResult();
    // What went wrong, as a line for a box (empty when nothing is known).
    QString FailureText() const;
    void MarkNotRead(QLineEdit& box, bool notRead);

    TFVLLogDialog& page_;
    TFVLMainDialog& main_;
    FerveloContext& ctx_;
    QTimer* timer_ = nullptr;
    std::int32_t pendingWord_ = 0;
    QCursor cursorBefore_;
};
