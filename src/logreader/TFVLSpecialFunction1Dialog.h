#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "logreader/SpecialFunctions.h"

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
    static constexpr int kWaitStepMs = 100;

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

    // One step of the wait for the link thread (100 ms by default); tests run its passes here.
    std::function<void()> WaitStep;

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
    void WaitForWord(std::int32_t commandWord);
    void ShowParameters();
    void MarkNotRead(QLineEdit& box, bool notRead);

    TFVLLogDialog& page_;
    TFVLMainDialog& main_;
    FerveloContext& ctx_;
    QTimer* timer_ = nullptr;
};
