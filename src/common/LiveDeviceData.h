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

struct LiveDeviceData {
    ::HartIdentity HartIdentity;
};
