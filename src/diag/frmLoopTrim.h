#pragma once

#include <array>
#include <span>

#include "link/HartResult.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
struct MemoryValue;

// The loop current trim window: holds either current loop at a fixed current and trims it at
// 4 mA and 20 mA against a reference meter (loop 1 with commands 40, 45, 46; loop 2 with 171,
// 172, 173), shows each loop's user offset and gain and returns them to the factory trim. A note
// covers the window until the user starts; a panel covers loop 2 on a transmitter without I/O.
class frmLoopTrim : public platform::Form {
    Q_OBJECT
public:
    explicit frmLoopTrim(ProgramContext& ctx);
    ~frmLoopTrim() override;

    void Form_Load() override;
    // Closed by its own Close or frame, the window leaves a fixed loop fixed (the program state
    // remembers it); unloaded by the start window on its way out, it first returns the loops held
    // to normal mode.
    void Form_Unload(bool& cancel) override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    QLineEdit* txtStatus;
    QStackedWidget* stkPages;
    QGroupBox* fraNote;
    QPushButton* cmdStartTrim;
    QGroupBox *fraTest, *fraTrim;
    QLineEdit *txtFixedCur1, *txtFixedCur2;
    QPushButton *cmdFixedCur1, *cmdFixedCur2;  // "Set"
    // Index 0 loop 1, 1 loop 2.
    std::array<QLineEdit*, 2> txt4mA{}, txt20mA{};
    std::array<QPushButton*, 2> cmdTrim4mA{}, cmdTrim20mA{}, cmdRecall{};
    std::array<QLabel*, 2> LblUserOffset{}, LblUserGain{};
    // "Set 4 mA" and "Set 20 mA": 0 and 2 loop 1, 3 and 5 loop 2 (1 and 4 do not exist).
    std::array<QPushButton*, 6> cmdSet{};
    // Covers every loop-2 control when the transmitter has no I/O.
    QFrame* picCover;
    QPushButton* cmdClose;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Point;
    void build();
    void cmdStartTrim_Click();
    void cmdFixedCur_Click(int loop);
    void cmdSet_Click(int index);
    void cmdTrim_Click(const Point& point);
    void cmdRecall_Click(int loop);

    // Command 40 (loop 0) or 171 (loop 1) with `ma`; its result. The program state keeps which
    // loops it leaves held.
    HartResult SendFixedCurrent(int loop, float ma);
    // The box of a failed command: "Error no. N", or text 1009 for write protection.
    void ErrorBox(HartResult result);
    // A trim value into its label; "?" when the read failed.
    void ReadInto(const MemoryValue& value, QLabel& label);
    void setStatus(const QString& text, std::uint32_t colour);
    void setLoop2Covered(bool covered);
    void placeCover();

    ProgramContext& ctx_;
    QWidget *loop2Test_ = nullptr, *loop2Trim_ = nullptr;
    bool closingAlone_ = false;
};
