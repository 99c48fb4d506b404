#pragma once

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <span>

#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;

// The pin-selection window of a transmitter with integrated I/O: the type of each of the three
// I/O pins with its wiring picture, read from the transmitter, written to it or taken from a
// configuration file, and the way to each pin's editor.
class frmIOsetting : public platform::Form {
    Q_OBJECT
public:
    explicit frmIOsetting(ProgramContext& ctx);

    void Form_Load() override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    // Whether the window shows a configuration file's types (its note is yellow). Asking does not
    // load the window; a window that is not loaded is not in file mode.
    static bool IOSettingsFromFile(ProgramContext& ctx);

    QComboBox *cmbPin1, *cmbPin2, *cmbPin3;
    QPushButton *cmdUpload, *cmdOpenFile, *cmdDownload, *cmdSetPar1, *cmdSetPar2, *cmdSetPar3, *cmdClose;
    // The wiring pictures.
    QFrame *fraPin1_BI, *fraPin2_BI, *fraPin3_BI, *fraPin1_BO, *fraPin2_BO, *fraPin3_BO;
    QFrame *fraPn23_IoutExt, *fraPin34_IoutInt, *fraPin4_GND, *Frame1, *Frame3;
    QLabel* LblNote;
    QLineEdit* txtIOGround;
    std::array<QLabel*, 25> Label1{};  // elements 23 and 24
    std::array<QLabel*, 9> Label2{};
    std::array<QLabel*, 6> Label3{};

private:
    // The pin-type rules, run on every selection of a pin's list.
    void cmbPin1_Click();
    void cmbPin2_Click();
    void cmbPin3_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();
    void cmdOpenFile_Click();
    void cmdSetPar_Click(int pin);

    void Upload();
    void build();
    QComboBox& pinList(int pin) const;
    // A text kept from the language table at DispLang (496 to 508).
    const QString& kept(int number) const;
    void setNote(const QString& text);
    void setFileMode(bool fileMode);

    ProgramContext& ctx_;
    std::array<QString, 13> keptTexts_;
    bool fileMode_ = false;
};
