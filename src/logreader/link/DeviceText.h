#pragma once

#include <cstdint>
#include <string>

// One line naming the connected transmitter: its model, then its firmware when known, for
// example "NWe  (fw N111115A)".
std::string DeviceText(int hardwareRevision, int deviceType, std::uint32_t firmwareDate,
                       std::uint8_t firmwareLetter);
