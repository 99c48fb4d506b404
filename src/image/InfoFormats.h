#pragma once

#include <QChar>
#include <QString>
#include <cstdint>

#include "common/NumberPattern.h"
#include "image/ConstructionTexts.h"

// How the transmitter information window shows its values. The printed configuration report
// copies the window's texts, so these are the report's forms too.

// Decimals of the span format, chosen by the sensor span (upper minus lower limit in single
// precision): above 10000 one, above 1000 two, above 10 three, above 1 four, above 0.1 five,
// otherwise (zero and negative spans too) six.
int SpanDecimals(float lowerLimit, float upperLimit);

// `value` with the span format's decimals, right-aligned in 8 characters; a longer text keeps
// its first 8 characters.
QString SpanText(float value, float lowerLimit, float upperLimit, QChar decimalSeparator);

// A temperature: at least one digit before the separator, one after ("##0.0").
QString TemperatureText(float value, QChar decimalSeparator);

// " Celsius" for unit code 32, "Fahrenheit" for 33, empty for any other.
QString TemperatureUnitText(std::int16_t svUnitsCode);

// The values the window shows, wherever the program holds them. Texts are as stored (fixed
// widths included).
struct InfoValues {
    std::int16_t MfrDeviceType = 0;
    std::int16_t UniversalRev = 0;
    std::int16_t XmtrSpecRev = 0;
    std::int16_t SWRev = 0;
    std::int16_t HWRev = 0;
    std::int32_t DeviceID = 0;
    std::int16_t PrivateLabel = 0;
    std::int32_t SensorSerialNo = 0;
    float UpperSensorLimit = 0;
    float LowerSensorLimit = 0;
    float SensorMinSpan = 0;
    std::int32_t FinalAssemblyNumber = 0;
    QString SenUnit;
    QString SelectionCode;
    QString Manufacturer;
    QString OpTime;
    float PSmin = 0;
    float PSmax = 0;
    float PSTempMin = 0;
    float PSTempMax = 0;
    float CaseTempMin = 0;
    float CaseTempMax = 0;
    QString CPU_ID;
    QString Manual_Rev;
    QString IOModuleNoText;
    std::int16_t SVUnitsCode = 0;
    std::int32_t FirmwareDate = 0;
    QString ModelCode;
};

// The text of every value box of the window.
struct InfoTexts {
    QString txtManu, txtDeviceID, txtDeviceType, txtXmtrSpecRev, txtUniRev, txtPrivate, txtManualrev;
    QString txtCPU_ID, txtSWRev, txtHWRev, txtCPUFirmwareRev, txtIO_moduleNo;
    QString txtSelection, txtFinal, txtType;
    ConstructionTexts construction;
    QString txtOperatingTime;
    QString txtPSmin, txtPSmax, txtPSenUnit;
    QString txtPStempMin, txtPStempMax, txtPStempUnit;
    QString txtCaseTempMin, txtCaseTempMax, txtCaseTempUnit;
    QString txtSensor1No;
    QString txtSen_Lower, txtSen_Upper, txtSen_MinSpan;
    QString txtSen_Lo_Unit, txtSen_Up_Unit, txtSen_MinS_Unit;
    bool operator==(const InfoTexts&) const = default;
};

InfoTexts InfoDisplayTexts(const InfoValues& v, QChar decimalSeparator);

// The boxes for the identity values a configuration file carries: the same forms, and empty
// boxes for what a file does not record (universal revision, firmware date, sensor number and
// unit, I/O module number, model code).
InfoTexts InfoFileTexts(const InfoValues& fromFile, QChar decimalSeparator);
