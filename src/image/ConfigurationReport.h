#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include "image/InfoFormats.h"
#include "link/LiveDeviceData.h"
#include "link/MemoryMap.h"
#include "platform/LinePrinter.h"
#include "platform/Locale.h"

class ProgramContext;

// One recipe as the report prints it.
struct ReportRecipe {
    QString RecipeName;
    std::int16_t ReadPvUnitsCode = 0;
    std::int16_t TransferFunctionCode = 0;
    std::int16_t CalibCurvePoints = 0;
    float UpperRangeValue = 0;
    float LowerRangeValue = 0;
    float OffsetValue = 0;
    float GainValue = 0;
    std::array<std::array<float, 2>, 18> CalibCurve{};  // point i: [0] X, [1] Y
};

// Everything the configuration report prints, gathered at the moment of printing. The report
// stores a few values back here (Message, Manufacturer, HadateText, TempUnitText, Units2Text);
// the caller hands them on to the program.
struct ReportValues {
    std::int16_t ProgVersion = 0;
    QString ProgDate;
    QDateTime PrintedAt;

    HartTextInfo Text;
    FixedText<8> Manufacturer;
    ::PrimaryOutputInfo PrimaryOutputInfo;
    ::UserCalibration UserCalibration;
    std::int16_t SVUnitsCode = 0;
    ::SensorInfo SensorInfo;
    std::int16_t ManufacturerIdCode = 0;  // UniqueAddress element 1

    std::int32_t FirmwareDate = 0;
    std::int16_t MeasType = 0;
    std::int16_t IOVariant = 0;
    std::int16_t MeasCycles = 0;
    std::int16_t LedCurrent = 0;
    std::int16_t Signal2 = 0;
    QString Units2Text;

    std::int16_t ActiveRecipeIndex = 0;
    std::array<ReportRecipe, 5> Recipe{};  // recipes 1 to 4
    std::array<QString, 5> RecipeUnitText{};

    ::Loop2Settings Loop2Settings;
    std::int16_t RecipeNumber2 = 0;
    float OffsetValue2 = 0;
    float GainValue2 = 0;
    ::IOChannelConfig IOChannelConfig;

    InfoTexts Boxes;  // the information window's boxes as it shows them (the seal's too)

    QString HadateText;    // set by the report
    QString TempUnitText;  // set by the report
};

// The report's texts: language text n, the name of a device-variable type.
struct ReportTexts {
    std::function<QString(int)> text;
    std::function<QString(std::int16_t)> varTypeName;
};

// Writes the whole report on `printer` without ending the document. Raises RuntimeError 9 for
// a curve point count outside what the curves hold; the document is then left for the caller
// to drop.
void WriteConfigurationReport(platform::LinePrinter& printer, ReportValues& values, const ReportTexts& texts,
                              const platform::Locale& locale);

// One complete document: the report, then the end of the document. A failure (a point count
// out of range, a printer that could not produce the document) drops the document and shows
// the run-time error box. True when the document was printed.
bool PrintConfiguration(ProgramContext& ctx, platform::LinePrinter& printer, ReportValues& values,
                        const ReportTexts& texts);
