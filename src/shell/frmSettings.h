#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <span>
#include <vector>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;

// The serial port of the HART modem and the language. Whenever it closes it saves both in
// setup.stp and restarts the start window, whose start-up then takes them.
class frmSettings : public platform::Form {
    Q_OBJECT
public:
    explicit frmSettings(ProgramContext& ctx);
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    std::array<QLabel*, 18> lblRivi{};
    QListWidget* cmbUsbCom = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QComboBox* cmbLang = nullptr;
    QFrame* Frame1 = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void cmdRefresh_Click();
    void cmbLang_Click();
    void cmdClose_Click();
    void SaveSettings();

    ProgramContext& ctx_;
};
