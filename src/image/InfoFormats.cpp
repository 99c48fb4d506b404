/*
 * Turns device values into the texts of the window's boxes, without keeping any state.
 * InfoDisplayTexts fills the boxes using the small formatters above it, and InfoFileTexts runs the
 * same conversion before blanking the boxes a file has no value for.
 */
#include "image/InfoFormats.h"

#include "platform/Ansi.h"

// The tests are strict and run from the largest limit down, so the first hit decides: limits 0 and
// 10 give a span of 10, which fails the test above 10 and gets four decimals. A NaN span fails
// them all and gets six.
int SpanDecimals(float lowerLimit, float upperLimit) {
    const float span = upperLimit - lowerLimit;
    if (span > 10000.0f) return 1;
    if (span > 1000.0f) return 2;
    if (span > 10.0f) return 3;
    if (span > 1.0f) return 4;
    if (span > 0.1f) return 5;
    return 6;
}

QString SpanText(float value, float lowerLimit, float upperLimit, QChar decimalSeparator) {
    // With limits 0 and 5, the value 2.5 gets four decimals and becomes "2.5000" behind two
    // blanks.
    return FieldText(FixedPointText(value, SpanDecimals(lowerLimit, upperLimit), decimalSeparator), 8);
}

QString TemperatureText(float value, QChar decimalSeparator) {
    return PatternText(value, u"##0.0", decimalSeparator);
}

QString TemperatureUnitText(std::int16_t svUnitsCode) {
    if (svUnitsCode == 32) return QStringLiteral(" Celsius");
    if (svUnitsCode == 33) return QStringLiteral("Fahrenheit");
    return {};
}

InfoTexts InfoDisplayTexts(const InfoValues& v, QChar sep) {
    // PSmin and PSmax go through this too, so the sensor limits set their decimals as well.
    const auto span = [&](float value) {
        return SpanText(value, v.LowerSensorLimit, v.UpperSensorLimit, sep);
    };
    InfoTexts t;
    t.txtDeviceType = QString::number(v.MfrDeviceType);
    t.txtUniRev = QString::number(v.UniversalRev);
    t.txtXmtrSpecRev = QString::number(v.XmtrSpecRev);
    t.txtSWRev = QString::number(v.SWRev);
    t.txtHWRev = QString::number(v.HWRev);
    t.txtSensor1No = QString::number(v.SensorSerialNo);
    t.txtCPUFirmwareRev = QString::number(v.FirmwareDate);
    t.txtCPU_ID = v.CPU_ID;
    t.txtIO_moduleNo = v.IOModuleNoText;
    t.txtManualrev = v.Manual_Rev;
    t.txtDeviceID = QString::number(v.DeviceID);
    t.txtPrivate = QString::number(v.PrivateLabel);
    t.txtSelection = v.SelectionCode;
    t.txtSen_Up_Unit = t.txtSen_Lo_Unit = t.txtSen_MinS_Unit = v.SenUnit;
    t.txtSen_Upper = span(v.UpperSensorLimit);
    t.txtSen_Lower = span(v.LowerSensorLimit);
    t.txtSen_MinSpan = span(v.SensorMinSpan);
    // A blank stands where a minus sign would.
    t.txtFinal = (v.FinalAssemblyNumber >= 0 ? " " : "") + QString::number(v.FinalAssemblyNumber);
    t.txtManu = v.Manufacturer;
    t.txtType = v.ModelCode;
    // The decoder counts positions in bytes, hence the conversion from QString first.
    t.construction = RX418rev9Texts(platform::UnicodeToAnsi(v.SelectionCode));
    t.txtOperatingTime = v.OpTime;
    t.txtPSmin = span(v.PSmin);
    t.txtPSmax = span(v.PSmax);
    t.txtPSenUnit = v.SenUnit;
    t.txtPStempMin = TemperatureText(v.PSTempMin, sep);
    t.txtPStempMax = TemperatureText(v.PSTempMax, sep);
    t.txtCaseTempMin = TemperatureText(v.CaseTempMin, sep);
    t.txtCaseTempMax = TemperatureText(v.CaseTempMax, sep);
    t.txtPStempUnit = t.txtCaseTempUnit = TemperatureUnitText(v.SVUnitsCode);
    return t;
}

InfoTexts InfoFileTexts(const InfoValues& fromFile, QChar sep) {
    InfoTexts t = InfoDisplayTexts(fromFile, sep);
    // Clearing has to follow the conversion, because a number left at its default of 0 has already
    // become "0" there and would look like a recorded value.
    for (QString* lacking :
         {&t.txtUniRev, &t.txtCPUFirmwareRev, &t.txtSensor1No, &t.txtIO_moduleNo, &t.txtType,
          &t.txtSen_Lo_Unit, &t.txtSen_Up_Unit, &t.txtSen_MinS_Unit, &t.txtPSenUnit})
        lacking->clear();
    return t;
}
