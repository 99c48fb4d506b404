#pragma once

#include <QLabel>
#include <QPushButton>
#include <array>
#include <span>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;

// The recommended equipment for each kind of work, and the way to the connection examples.
// It has no close button: its close box closes it.
class frmConnection1 : public platform::Form {
    Q_OBJECT
public:
    explicit frmConnection1(ProgramContext& ctx);
    void Form_Load() override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    QLabel* LblOhje = nullptr;
    std::array<QLabel*, 5> lblRivi{};
    std::array<QLabel*, 35> lblConn1{};
    QPushButton* cmdExample1 = nullptr;
    QPushButton* cmdExample2 = nullptr;
    QPushButton* cmdExample3 = nullptr;
    QPushButton* cmdExample4 = nullptr;

private:
    ProgramContext& ctx_;
};
