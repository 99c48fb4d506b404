/*
 * Declares an information window whose controls are public pointers, set in the constructor and
 * owned by the window as their Qt parent.
 */
#pragma once

#include <QLabel>
#include <QPushButton>
#include <array>
#include <span>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;

// What the program is for; leads to the recommended connections.
class frmProgInfo : public platform::Form {
    Q_OBJECT
public:
    explicit frmProgInfo(ProgramContext& ctx);
    void Form_Load() override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    // Slots 8 and 9 stay null, so a loop over the array has to test each pointer.
    std::array<QLabel*, 11> lblCap{};
    QPushButton* cmdConnections = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    ProgramContext& ctx_;
};
