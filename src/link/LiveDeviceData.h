#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/FixedText.h"
#include "common/SelectionCodeFields.h"
#include "link/Command204.h"
#include "link/HgsFormat.h"

// The live device data: what the program knows of the connected transmitter and what it is
// about to write to it. Windows put request values here and read answers back; the HART
// master builds requests from these records and stores answers into them. Nothing clears
// them between transmitters: a new transmitter's answers overwrite them field by field.
// Fields filled from one answer byte hold it unsigned (0 to 255) in their 16-bit integer.

struct HartIdentity {
    // Elements 1 to 5 are the long address: manufacturer code, device type, device id (3 bytes).
    std::array<std::int16_t, 7> UniqueAddress{};
    std::int16_t MfrDeviceType = 0;
    std::int16_t UniversalRev = 0;
    std::int16_t XmtrSpecRev = 0;
    std::int16_t SWRev = 0;
    std::int16_t HWRev = 0;
    std::int32_t DeviceID = 0;
    std::int16_t Polling_Add = 0;
    std::int16_t PollAddressOut = 0;
    std::int16_t BurstModeOn = 0;
    bool operator==(const HartIdentity&) const = default;
};

struct HartTextInfo {
    FixedText<32> Message;
    FixedText<8> Tag;
    FixedText<16> Descriptor;
    // Day, month, year minus 1900.
    std::array<std::uint8_t, 3> Hadate{};
    bool operator==(const HartTextInfo&) const = default;
};

struct PrimaryOutputInfo {
    std::int16_t AlarmSelectCode = 0;
    std::int16_t TransferFunctionCode = 0;
    std::int16_t RangeUnitsCode = 0;
    float UpperRangeValue = 0;
    float LowerRangeValue = 0;
    float DampingValue = 0;
    std::int16_t WriteProtectCode = 0;
    std::int16_t PrivateLabel = 0;
    bool operator==(const PrimaryOutputInfo&) const = default;
};

struct DynamicVariables {
    float PVValue = 0;
    std::int16_t PVUnitsCode = 0;
    float LoopCurrent = 0;
    float PercentOfRange = 0;
    float SVValue = 0;
    std::int16_t SVUnitsCode = 0;
    float TVValue = 0;
    std::int16_t TVUnitsCode = 0;
    float QVValue = 0;
    std::int16_t QVUnitsCode = 0;
    bool operator==(const DynamicVariables&) const = default;
};

struct SensorInfo {
    std::int32_t SensorSerialNo = 0;
    std::int16_t SensorLimitsUnit = 0;
    float UpperSensorLimit = 0;
    float LowerSensorLimit = 0;
    float SensorMinSpan = 0;
    std::int32_t FinalAssemblyNumber = 0;
    std::string SenUnit;
    bool operator==(const SensorInfo&) const = default;
};

struct DeviceInfo {
    FixedText<24> SelectionCode;
    FixedText<8> ModelCodeText;
    // Answer bytes 0 to 3 and 5 to 9 of command 132.
    std::array<std::int16_t, 9> Cmd132Bytes{};
    FixedText<8> OpTime;
    float PSmin = 0;
    float PSmax = 0;
    float PSTempMin = 0;
    float PSTempMax = 0;
    float CaseTempMin = 0;
    float CaseTempMax = 0;
    FixedText<8> Manufacturer;
    std::string CPU_ID;
    std::string Manual_Rev;
    std::string IOModuleNoText;
    std::int16_t RDUIOBoardRevision = 0;
    std::int16_t RDUIOBoardSerial = 0;
    bool operator==(const DeviceInfo&) const = default;
};

struct UserCalibration {
    std::int16_t CalibCurvePoints = 0;
    // X of point p (1 to 17) in element p - 1, its Y in element p + 16.
    std::array<float, 34> CalibCurve{};
    // Element 0: the point command 142 reads; element 1: the point command 143 writes.
    std::array<std::int16_t, 2> UserPointIndex{};
    float UserPointX = 0;
    float UserPointY = 0;
    float CurveFirstDisplay = 0;
    float CurveLastDisplay = 0;
    bool operator==(const UserCalibration&) const = default;
};

struct TrimRequest {
    float FixedCurrentMa = 0;
    float FixedCurrent2Ma = 0;
    float LoopTrimReference = 0;
    float LoopTrim2Reference = 0;
    float SensorTrimLowRef = 0;
    float SensorTrimHighRef = 0;
    std::int16_t TempTrimSelector = 0;
    float TempTrimReference = 0;
    bool operator==(const TrimRequest&) const = default;
};

struct DeviceStatus {
    std::int16_t StatusWord = 0;
    std::array<std::int16_t, 17> DeviceStatusBits{};
    std::int16_t StatusFlagSelector = 0;
    std::array<std::uint8_t, 17> StatusFlags{};
    bool operator==(const DeviceStatus&) const = default;
};

// The real-time clock in the wire order of commands 202 and 203.
struct RtcRecord {
    std::uint8_t EnableFlag = 0;
    std::uint8_t YearLow = 0;
    std::uint8_t YearHigh = 0;
    std::uint8_t Month = 0;
    std::uint8_t Day = 0;
    std::uint8_t Hour = 0;
    std::uint8_t Minute = 0;
    std::uint8_t Second = 0;
    bool operator==(const RtcRecord&) const = default;
};

struct Loop2Settings {
    float UpperRangeValue2 = 0;
    float LowerRangeValue2 = 0;
    float DampingValue2 = 0;
    bool operator==(const Loop2Settings&) const = default;
};

struct Loop2Values {
    float PV2Value = 0;
    float Loop2Current = 0;
    float Loop2Percent = 0;
    bool operator==(const Loop2Values&) const = default;
};

struct Cmd198States {
    std::array<std::uint8_t, 3> DigitalInputs{};
    std::array<std::uint8_t, 3> DigitalOutputs{};
    std::uint8_t ActiveRecipe = 0;
    bool operator==(const Cmd198States&) const = default;
};

// Request of command 207, in wire order.
struct RecipeCalRequest {
    std::uint8_t receivebyteformat = 0;
    std::uint8_t action = 0;  // 1 start the calibration, 2 fetch its result
    std::uint8_t recipeidx = 0;
    std::uint8_t sampleidx1 = 0;
    std::uint8_t sampleidx2 = 0;
    bool operator==(const RecipeCalRequest&) const = default;
};

struct RecipeCalResult {
    std::uint8_t first = 0;
    std::uint8_t status = 0;
    float offset = 0;
    float gain = 0;
    bool operator==(const RecipeCalResult&) const = default;
};

struct Cmd130Entry {
    std::int16_t Kind = 0;  // 1 marks an integer entry
    float Value = 0;
    std::int32_t IntValue = 0;
    bool operator==(const Cmd130Entry&) const = default;
};

struct LiveDeviceData {
    ::HartIdentity HartIdentity;
    ::HartTextInfo HartTextInfo;
    ::PrimaryOutputInfo PrimaryOutputInfo;
    ::DynamicVariables DynamicVariables;
    ::SensorInfo SensorInfo;
    ::DeviceInfo DeviceInfo;
    ::UserCalibration UserCalibration;
    ::TrimRequest TrimRequest;
    ::DeviceStatus DeviceStatus;
    ::RtcRecord RtcRecord;
    ::Loop2Settings Loop2Settings;
    ::Loop2Values Loop2Values;
    ::Cmd198States Cmd198States;
    ::RecipeCalRequest RecipeCalRequest;
    ::RecipeCalResult RecipeCalResult;
    ::HgsTransfer HgsTransfer;
    ::Cmd204Request Cmd204Request;
    ::Cmd204Values Cmd204Values;
    ::SelectionCodeFields SelectionCodeFields;

    std::int16_t BurstCommand = 0;  // the command number command 108 writes
    std::int16_t BurstActive = 0;   // the control byte of command 109, 0 off
    FixedText<8> UserUnit_text;
    std::array<std::int16_t, 5> EEWriteBuffer{};
    std::array<Cmd130Entry, 151> Cmd130Table{};

    // The byte that command 134 (182) returns and command 135 (183) sends back.
    std::int16_t Cmd134Byte = 0;
    std::int16_t Cmd182Byte = 0;

    bool operator==(const LiveDeviceData&) const = default;
};
