#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>
#include <span>

#include "image/InfoFormats.h"
#include "image/InfoSources.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class QGridLayout;

// The transmitter information window: identity, electronics, order code with its construction
// texts, operating time and recorded extremes, read from the transmitter when it opens (unless
// the program works from a file), again on request, and printed as the configuration report.
class frmInfo : public platform::Form {
    Q_OBJECT
public:
    explicit frmInfo(ProgramContext& ctx);
    frmInfo(ProgramContext& ctx, std::unique_ptr<InfoSources> sources);
    ~frmInfo() override;

    void Form_Load() override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();

    // The clear step: empties the value boxes and resets what the read-out fills.
    void Tyhjenna();
    // Reads the transmitter (the boxes are filled by Info_nayttoon). False when the link was
    // lost on the way; the note line then says so.
    bool ReadAll();
    // Fills the boxes from the values of the current mode.
    void Info_nayttoon();
    // The twelve construction boxes from the selection code.
    void RX418rev9_SelectioncodeHandler(const ConstructionTexts& texts);
    // The window's boxes as they show now.
    InfoTexts shownTexts() const;

    QLineEdit *txtManu, *txtDeviceID, *txtDeviceType, *txtXmtrSpecRev, *txtUniRev, *txtPrivate, *txtManualrev;
    QLineEdit *txtCPU_ID, *txtSWRev, *txtHWRev, *txtCPUFirmwareRev, *txtIO_moduleNo, *txtADC2_SWrev,
        *txtADC2_HWrev;
    QLineEdit *txtSelection, *txtFinal, *txtType;
    QLineEdit *txtProcessTemp, *txtOutput, *txtBodyMat, *txtLensMat, *txtSeal, *txtHousing, *txtProbeType,
        *txtCableInlet, *txtCableMat, *txtCableLength, *txtLedType, *txtProcessConnection, *txtDetType;
    QLineEdit *txtOperatingTime, *txtOpTimeUnit;
    QLineEdit *txtPSmin, *txtPSmax, *txtPSenUnit, *txtPStempMin, *txtPStempMax, *txtPStempUnit;
    QLineEdit *txtCaseTempMin, *txtCaseTempMax, *txtCaseTempUnit;
    QLineEdit *txtSensor1No, *txtSensor2No, *txtSen_Lower, *txtSen_Upper, *txtSen_MinSpan;
    QLineEdit *txtSen_Lo_Unit, *txtSen_Up_Unit, *txtSen_MinS_Unit;
    std::array<QLabel*, 49> lblCap{};
    QLabel* lblMaxHeading = nullptr;  // over the maximum column; lblCap(45) stands over the minimum one
    QLabel* lblRevNumber;
    QLineEdit* txtResponse;
    QPushButton *cmdReadAll, *cmdPrint, *cmdClose;
    QGroupBox* fraOff_Line;

private:
    void cmdReadAll_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void build();
    void setNote(const QString& text, const char* colour);
    void showTexts(const InfoTexts& t);
    void hideBusyWindow();
    void alignLabelColumns();

    // The general and the sensor sections share one label column.
    QGridLayout* generalGrid_ = nullptr;
    QGridLayout* sensorGrid_ = nullptr;

    ProgramContext& ctx_;
    std::unique_ptr<InfoSources> sources_;
    // The upload button read the transmitter: its values show, also without a transmitter.
    bool uploaded_ = false;
};
