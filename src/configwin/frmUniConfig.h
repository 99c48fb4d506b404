#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <span>

#include "link/HartResult.h"
#include "platform/TextBlock.h"
#include "platform/WindowRegistry.h"

class ProgramContext;
class frmWait;
struct BasicValues;

// The basic configuration window: the first loop's damping, averaging, alarm state, secondary
// unit, tag, descriptor, date, message, write protection and LED current, with the sensor
// limits; read and written field by field or all at once. Online it uploads when it opens;
// after a configuration file was opened it shows the file's values; offline most read and
// write buttons are hidden.
class frmUniConfig : public platform::Form {
    Q_OBJECT
public:
    explicit frmUniConfig(ProgramContext& ctx);
    ~frmUniConfig() override;

    void Form_Load() override;
    // Closing the window ends a running measurement.
    void Form_Unload(bool& cancel) override;
    void DispLang();
    static std::span<const platform::TextItem> TextBlock();
    // Clears the device information and the fields an upload fills.
    void Tyhjenna();
    // Reads the basic configuration into the live data and fills the fields it read.
    void Read_UniConf();
    // Shows the values of the current mode (the transmitter's, or the opened file's).
    void Config_nayttoon();

    std::int16_t Measuring = 0;  // -1 while the measurement runs
    std::array<QString, 16> UniMsg;
    std::int16_t ShortAverageList = 0;  // -1: the short averaging list (1 to 10 Hz)
    QString PlacesFileName;  // the places file, in the program folder
    // One try of a measurement pass: command 3. After the first good answer or the third failed
    // try the pass shows the value and its unit in the measure row. True once the pass has ended.
    bool MittaaP();

    std::array<QLabel*, 40> lblCap{};
    QLineEdit *txtDamping, *txtTag, *txtDescription, *txtVv, *txtKk, *txtPv, *txtMessage;
    QLineEdit *txtOrderNo, *txtNotes, *txtResponse, *txtLedCurrent, *txtPresentPre, *txtPreUnit;
    QComboBox *cmbAverage, *cmbAlarm, *cmbSecVarUnit, *cmbCustomer, *cmbWriteProtect;
    QPushButton *cmdWriteDamping, *cmdReadPriV_Info, *cmdWriteAlarm_SecVar, *cmdReadAlarm, *cmdWriteTDD,
        *cmdReadTDD, *cmdSetDate, *WriteMessage, *cmdReadMessage, *cmdWriteProtect, *cmdWriteAverageAndLEDc;
    QPushButton *cmdReadAll, *cmdSend1, *cmdInfo, *cmdPrint, *cmdLuelevy, *cmdSave, *cmdUserFunc,
        *cmdGoStartW;
    QPushButton *cmdAddA, *cmdPoiA, *cmdMeasure, *cmdSetUpperR, *cmdSetLowerR, *cmdTervikControls;
    QGroupBox* fraOff_Line;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void connectHandlers();
    void hideOfflineControls();
    void upload();
    void showValues(const BasicValues& v);
    void showSensorLimits();
    void showTagDescriptorDate();
    void stopMeasuring();
    void setResponse(const QString& text);
    frmWait& busyWindow();
    // The busy window shown with both arrows hidden.
    frmWait& showBusyWindow();
    void busyStep(int& counter, int steps);
    void hideBusyWindow();

    void cmdReadAll_Click();
    void cmdReadPriV_Info_Click();
    void cmdReadAlarm_Click();
    void cmdReadTDD_Click();
    void cmdReadMessage_Click();
    void cmdWriteAlarm_SecVar_Click();
    void cmdWriteAverageAndLEDc_Click();
    void cmdWriteDamping_Click();
    void cmdWriteTDD_Click();
    void WriteMessage_Click();
    void cmdSetDate_Click();
    void cmdSend1_Click();

    // The single writes' frame: measurement stopped before, response line at rest after.
    void beginSingleWrite();
    // The same with the response line yellow and, unless null, showing `response`.
    void beginSingleWrite(const QString& response);
    void endSingleWrite();
    // Tag, descriptor and date from their boxes into the live data; false (the bad boxes show
    // "?") when a date box holds no date byte.
    bool takeTagDescriptorDate();
    // The reads the upload shares with the read buttons: the field is filled and white on success.
    HartResult readPrimaryOutput();
    void readSecondaryUnit();
    void readTagDescriptorDate();
    // A read button's end: the response line at rest with `response`.
    void endRead(const QString& response);

    // The measure row, the places list, the file commands and the way out (frmUniConfigExtras.cpp).
    void connectExtras();
    void cmdMeasure_Click();
    // The measure loop's next round: ends it once Measuring is 0, otherwise one pass.
    void measureRound();
    void cmdTervikControls_Click();
    void cmdAddA_Click();
    void cmdPoiA_Click();
    void readPlaces();
    void writePlaces();
    void cmdSave_Click();
    void cmdLuelevy_Click();
    void cmdGoStartW_Click();
    void cmdInfo_Click();
    void cmdUserFunc_Click();
    void cmdPrint_Click();
    bool measureScheduled_ = false;
    int failedTries_ = 0;  // of the measurement pass under way

    ProgramContext& ctx_;
};
