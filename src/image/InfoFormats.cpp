#include "image/InfoFormats.h"

#include <QByteArray>
#include <cmath>
#include <cstdio>

#include "platform/Ansi.h"

int SpanDecimals(float lowerLimit, float upperLimit) {
    const float span = upperLimit - lowerLimit;
    if (span > 10000.0f) return 1;
    if (span > 1000.0f) return 2;
    if (span > 10.0f) return 3;
    if (span > 1.0f) return 4;
    if (span > 0.1f) return 5;
    return 6;
}

QString FixedPointText(double value, int decimals, QChar decimalSeparator) {
    if (!std::isfinite(value)) return QString::number(value);
    // Rounded on the exact decimal expansion, so that a half is a half (a single's expansion
    // ends well within these places) and goes away from zero.
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.160f", std::fabs(value));
    QByteArray digits(exact);
    const qsizetype point = digits.indexOf('.');
    const bool up = digits.at(point + 1 + decimals) >= '5';
    digits.truncate(point + 1 + decimals);
    digits.remove(point, 1);
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == '9') digits[i--] = '0';
        if (i >= 0)
            digits[i] = char(digits[i] + 1);
        else
            digits.prepend('1');
    }
    QString text = QString::fromLatin1(digits);
    if (decimals > 0) text.insert(text.size() - decimals, decimalSeparator);
    const bool zero = digits.count('0') == digits.size();
    if (value < 0 && !zero) text.prepend('-');
    return text;
}

QString SpanText(float value, float lowerLimit, float upperLimit, QChar decimalSeparator) {
    const QString text = FixedPointText(value, SpanDecimals(lowerLimit, upperLimit), decimalSeparator);
    return text.size() >= 8 ? text.left(8) : text.rightJustified(8, ' ');
}

QString TemperatureText(float value, QChar decimalSeparator) {
    return FixedPointText(value, 1, decimalSeparator);
}

QString TemperatureUnitText(std::int16_t svUnitsCode) {
    if (svUnitsCode == 32) return QStringLiteral(" Celsius");
    if (svUnitsCode == 33) return QStringLiteral("Fahrenheit");
    return {};
}

InfoTexts InfoDisplayTexts(const InfoValues& v, QChar sep) {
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
    for (QString* lacking :
         {&t.txtUniRev, &t.txtCPUFirmwareRev, &t.txtSensor1No, &t.txtIO_moduleNo, &t.txtType,
          &t.txtSen_Lo_Unit, &t.txtSen_Up_Unit, &t.txtSen_MinS_Unit, &t.txtPSenUnit})
        lacking->clear();
    return t;
}
