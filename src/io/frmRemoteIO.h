#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <span>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ClickLabel;
class ProgramContext;
class QLabel;
class QPushButton;

// The entry to the I/O set-up of a transmitter with a remote display unit, which carries the I/O
// terminals: a picture of its terminal strip in which the yellow terminal labels open the editor
// of the I/O behind them. Loading reads the three pin blocks completely; the window writes
// nothing, and it can show a configuration file's values to the editors.
class frmRemoteIO : public platform::Form {
    Q_OBJECT
public:
    explicit frmRemoteIO(ProgramContext& ctx);

    void Form_Load() override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    // Whether the window shows a configuration file (its note is yellow). Asking loads no window.
    static bool IOSettingsFromFile(ProgramContext& ctx);

    void Lbl1_Click(int index);
    void cmdOpenFile_Click();

    std::array<ClickLabel*, 38> Lbl1{};
    QLabel *LblOhje, *LblNote;
    QPushButton* cmdOpenFile;

private:
    void build();
    void setNote(const QString& text, std::uint32_t colour);

    ProgramContext& ctx_;
    bool fileMode_ = false;
};
