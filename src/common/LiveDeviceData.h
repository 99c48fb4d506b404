#pragma once

#include <array>
#include <cstdint>

// The live device data: what the program knows of the connected transmitter and what it is
// about to write to it. Windows put request values here and read answers back; the HART
// master builds requests from these records and stores answers into them.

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
};

struct DynamicVariables {
    float LoopCurrent = 0;
    float PercentOfRange = 0;
    std::int16_t PVUnitsCode = 0;
    float PVValue = 0;
    std::int16_t SVUnitsCode = 0;
    float SVValue = 0;
    std::int16_t TVUnitsCode = 0;
    float TVValue = 0;
    std::int16_t QVUnitsCode = 0;
    float QVValue = 0;
};

struct LiveDeviceData {
    ::HartIdentity HartIdentity;
    ::PrimaryOutputInfo PrimaryOutputInfo;
    ::DynamicVariables DynamicVariables;
    // Memory address and three value bytes of command 129.
    std::array<std::uint8_t, 5> EEWriteBuffer{};
};
