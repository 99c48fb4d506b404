#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <array>
#include <span>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class ClickLabel;

// The configuration menu of a connected turbidity transmitter: one button for each
// configuration window, with the settings each holds listed beneath it. A button, or any label
// of its column, opens its window, and the menu then closes: it is a one-shot chooser.
class frmTrbdConf : public platform::Form {
    Q_OBJECT
public:
    explicit frmTrbdConf(ProgramContext& ctx);
    ~frmTrbdConf() override;

    void Form_Load() override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    QPushButton *cmdRange1Loop, *cmdProcessConf, *cmdRelays, *cmdSystem, *cmdPV2RecipeConfig, *cmdClose;
    QLabel* lblWait;
    std::array<ClickLabel*, 8> lblCap1Loop{};
    std::array<ClickLabel*, 8> lblCap1mAbasic{};
    std::array<ClickLabel*, 13> lblCapExtIO{};
    std::array<ClickLabel*, 8> lblCapSys{};
    std::array<QFrame*, 8> Line3{};  // 5 to 7 join the second loop's button to the tree
    QWidget *Image1, *Image2;

private:
    // The frame every window button runs around opening its window; `loop` is the recipe
    // window's current loop for the two range buttons, 0 for the others.
    void openFromMenu(const QString& window, int loop);
    void cmdRange1Loop_Click();
    void cmdPV2RecipeConfig_Click();
    void cmdProcessConf_Click();
    void cmdRelays_Click();
    void cmdSystem_Click();
    void setWindowButtonsEnabled(bool enabled);
    void build();

    ProgramContext& ctx_;
};
