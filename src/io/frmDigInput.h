#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;

// The settings of one digital input (pin SelectedPin): the function the input triggers and its
// switch mode; read from the transmitter, written to it, or shown from a configuration file.
// Which functions the list offers follows the transmitter's list level.
class frmDigInput : public platform::Form {
    Q_OBJECT
public:
    explicit frmDigInput(ProgramContext& ctx);

    void Form_Load() override;
    void DispLang();
    // Shows the selected pin's input settings from the configuration file image.
    void DispReadDiFile();
    static std::span<const platform::TextItem> TextBlock();

    QGroupBox* fraPinDI = nullptr;
    QGroupBox* frmSwitchMode = nullptr;
    std::array<QLabel*, 17> Label1{};  // elements 14 to 16
    QComboBox* cmbDI1 = nullptr;
    std::array<QRadioButton*, 2> OptionSwitchMode{};
    std::array<QLabel*, 2> LblSwMode{};
    QPushButton *cmdUpload = nullptr, *cmdDownload = nullptr, *cmdOpenFile = nullptr, *cmdClose = nullptr;
    QLabel* LblNote = nullptr;

    // The function code last read, by the upload or from a file.
    std::int16_t DiFunctionCode = 0;

private:
    void build();
    void cmdUpload_Click();
    void cmdDownload_Click();
    void cmdOpenFile_Click();

    void Upload();
    // Fills cmbDI1 with `entries` (function-name entries), no position selected.
    void fillList(const std::vector<int>& entries);
    // Selects the position of DiFunctionCode in the list of `level`, as the upload does: the
    // list of the level is built first, except for code 11 at levels 1 and 2, which takes
    // position 5 of the list shown.
    void showFunction(int level);
    void selectSwitch(int value);
    // The function code the selected position stands for (reads the list level).
    int DiIndexToCode();
    const QString& message(int k) const;

    ProgramContext& ctx_;
    std::array<QString, 12> functionTexts_;  // DiFunctionText(0..11)
    std::array<QString, 14> messages_;       // txtDI(0..13)
};
