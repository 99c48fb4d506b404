#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "link/MemoryMap.h"

// The configuration image: what the full read-out fills from the transmitter, the file image a
// configuration file is read into, and the texts the configuration files pass through.

constexpr int kRecipeSlots = 7;        // recipe slots 0 to 6
constexpr int kRecipeSlotPoints = 18;  // curve points 0 to 17 per slot
constexpr int kRecipeUnitTexts = 5;    // unit texts of recipes 0 to 4
constexpr int kPvRecipes = 4;          // the PV recipes 1 to 4

struct CurvePoint {
    float X = 0;
    float Y = 0;
    bool operator==(const CurvePoint&) const = default;
};

// One recipe, its members named as the configuration file's keys name them.
struct UserFunctionRecipe {
    QString RecipeName;  // 8 characters once read, a zero byte kept as a NUL character
    std::int16_t ReadPvUnitsCode = 0;
    std::int16_t TransferFunctionCode = 0;  // 0 linear, otherwise a curve
    std::int16_t CalibCurvePoints = 0;
    std::int16_t RecipePActive = 0;
    float UpperRangeValue = 0;
    float LowerRangeValue = 0;
    float OffsetValue = 0;
    float GainValue = 0;
    std::array<CurvePoint, kRecipeSlotPoints> CalibCurve{};
    bool operator==(const UserFunctionRecipe&) const = default;
};

// The live recipes of the primary value.
struct UserFunctionRecipes {
    std::int16_t ActiveRecipeIndex = 0;  // 12:182, 1 to 4
    std::int16_t RecipeControlMode = 0;  // 3:531
    std::array<UserFunctionRecipe, kRecipeSlots> Recipe{};
    // For recipe r: empty, or the PV custom unit text when the recipe's unit is the custom unit.
    std::array<QString, kRecipeUnitTexts> RecipeUnitText{};
    bool operator==(const UserFunctionRecipes&) const = default;
};

// Program-wide values of transmitter memory that the read-out fills, and the second output's.
// The device values many windows share (FirmwareDate, Signal2, MeasType, UnitsTxt2, IOVariant,
// ModelCode) live in ProgramContext::memoryValues() and ProgramState; the read-out fills them there.
struct ReadOutValues {
    std::int16_t MeasCycles = 0;  // 3:525
    std::int16_t LedCurrent = 0;  // 3:526 rounded, percent
    ::IOChannelConfig IOChannelConfig;

    // The second output.
    std::int16_t RecipeNumber2 = 0;  // the PV2 recipe last read, 5 or 6
    float OffsetValue2 = 0;
    float GainValue2 = 0;
    std::int16_t Mode2 = 0;     // 3:538
    std::int16_t LinFunc2 = 0;  // 3:541
    QString Units2Text;
    std::int16_t BurstOption = 0;  // 3:370

    // Set only by the download of a configuration file; what the file's key records.
    std::int16_t WriteProtectValue = 0;
};

// The construction texts a configuration file carries, built from SelectionCodeFields.
struct SelectionTexts {
    QString Seal, Housing, BodyMat, LensMaterial, ExpProof, LedType, DetectorType, ProcessTemp, ProbeType,
        ConnectionType, CableMaterial, CableLength, ProcessConnection;
    bool operator==(const SelectionTexts&) const = default;
};

// What the configuration-file routines pass between them: section, key, raw value, type and
// the converted texts.
struct IniAccess {
    QString IniSection;
    QString IniKey;
    QString IniValue;
    QString IniType;  // "Single", "Int", "Long" or "String"
    QString IniInt;
    QString IniLong;
    QString IniSingle;
};

// The file image of a configuration: one member per key the reader keeps.
struct CfgFileValues {
    // Meas_Config_Data
    float LowerRangeValue = 0;
    float UpperRangeValue = 0;
    std::int16_t RangeUnitsCode = 0;
    QString UserUnit_text;
    std::int16_t TransferFunctionCode = 0;
    float DampingValue = 0;
    std::int16_t MeasCycles = 0;
    std::int16_t AlarmSelectCode = 0;
    std::int16_t SVUnitsCode = 0;
    QString Tag;
    QString Message;
    QString Descriptor;
    QString Date;
    std::array<std::uint8_t, 3> Hadate{};

    // IO_Config_Data
    std::int16_t Mode2 = 0;
    float LowerRangeValue2 = 0;
    float UpperRangeValue2 = 0;
    QString Units2;
    std::int16_t Signal2 = 0;
    std::int16_t LinFunc2 = 0;
    float DampingValue2 = 0;
    std::array<IOPinSettings, kPinCount> Pin{};  // pin n at Pin[n - 1]
    std::int16_t NK_IO_Type = 0;

    // System_Config_Data
    std::int16_t WriteProtectValue = 0;
    std::int16_t LedCurrent = 0;
    std::int16_t BurstOption = 0;
    std::int16_t BurstModeOn = 0;
    std::int16_t Polling_Add = 0;

    // System_Info_Data
    std::int32_t DeviceID = 0;
    QString SelectionCode;  // 24 characters
    std::int32_t FinalAssemblyNumber = 0;
    QString Manufacturer;  // 8 characters
    std::int16_t PrivateLabel = 0;
    float LowerSensorLimit = 0;
    float UpperSensorLimit = 0;
    float SensorMinSpan = 0;
    QString Seal, BodyMat, Housing, ExpProof;
    std::int16_t MfrDeviceType = 0;
    std::int16_t XmtrSpecRev = 0;
    std::int16_t SWRev = 0;
    std::int16_t HWRev = 0;
    QString CPU_ID, Manual_Rev, S_UniqueID, ProcessTemp, LedType, DetectorType;
    QString OpTime;  // 8 characters
    float PSmin = 0, PSmax = 0, PSTempMin = 0, PSTempMax = 0, CaseTempMin = 0, CaseTempMax = 0;
    std::int16_t ActiveRecipeIndex = 0;
    std::int16_t RecipeControlMode = 0;

    // User_Function_Data_Recipe_<n>
    std::int16_t FileRecipeNumber = 0;
    std::array<UserFunctionRecipe, kRecipeSlots> Recipe{};

    // Addet_Data_1
    std::int16_t FlushFlags = 0;
    std::int16_t FlushTime = 0;
    std::int16_t FlushInterval = 0;
    QString LensMaterial, CableMaterial, CableLength, ProcessConn;
};

// Everything of the configuration image one program run keeps.
struct ConfigImage {
    ::UserFunctionRecipes UserFunctionRecipes;
    ::ReadOutValues Values;
    ::SelectionTexts SelectionTexts;
    ::IniAccess IniAccess;
    ::CfgFileValues CfgFileValues;
    QString ConfigFileName;  // the configuration file the writer writes and the reader reads
};
