#pragma once

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <array>

#include "platform/WindowRegistry.h"

class ProgramContext;

// Leads the user through connecting a transmitter by USB and starts the companion program on
// the chosen port. Its texts stay English in every language.
class frmFerveloStart : public platform::Form {
    Q_OBJECT
public:
    explicit frmFerveloStart(ProgramContext& ctx);
    void Form_Load() override;

    std::array<QLabel*, 10> lblText{};
    QPushButton* cmdCheckComPort = nullptr;
    QListWidget* cmbUsbCom = nullptr;
    QPushButton* cmdStartFervelo = nullptr;
    QPushButton* cmdFerveloGuide = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void cmdCheckComPort_Click();
    void cmdStartFervelo_Click();
    void cmdFerveloGuide_Click();

    ProgramContext& ctx_;
};
