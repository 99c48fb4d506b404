#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <span>

#include "io/SecondLoopTransfer.h"
#include "link/LiveDeviceData.h"
#include "link/MemoryMap.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;

// The second 4 to 20 mA output: its control source, range values and damping; read from the
// transmitter, written to it with the firmware checks of the sources, or shown from a
// configuration file. The PV2 source is ranged through the recipe window, which this window
// opens for the second loop.
class frmIout2 : public platform::Form {
    Q_OBJECT
public:
    explicit frmIout2(ProgramContext& ctx);

    void Form_Load() override;
    void DispLang();
    // Writes the shown source, range values and damping; the boxes show what became of them.
    SecondLoopDownload Download();
    // Reads them and shows them; the first failed read of a shown value.
    HartResult Upload();
    static std::span<const platform::TextItem> TextBlock();

    QLabel* Label1 = nullptr;
    std::array<QLabel*, 4> Lbl1{};
    QComboBox* cmbSource = nullptr;
    QPushButton* cmdPV2RecipeConfig = nullptr;
    QLineEdit *txtLRV2 = nullptr, *txtUnit1 = nullptr, *txtURV2 = nullptr, *txtUnit2 = nullptr;
    QLineEdit* txtDamping = nullptr;
    QFrame* freRangeValuesCover = nullptr;
    QPushButton *cmdUpload = nullptr, *cmdDownload = nullptr, *cmdOpenFile = nullptr, *cmdClose = nullptr;
    QLabel* LblNote = nullptr;

private:
    void build();
    void cmbSource_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();
    void cmdOpenFile_Click();
    void cmdPV2RecipeConfig_Click();

    // Units2Text of a source code, and the range rows and buttons of the selected position.
    void ShowLoop2Source(int code);
    // Reads a range value into the live settings and shows it; "?" when the read failed.
    HartResult showRangeValue(const MemoryValue& value, float Loop2Settings::*member, QLineEdit& box,
                              int source);
    void setUnits();
    void setButtons(bool enabled);

    ProgramContext& ctx_;
    QString uploadNote_ = "Values read from the connected transmitter";  // text 525
    QString fileNoteLead_ = "Values read from file:  ' ";                // text 526
};
