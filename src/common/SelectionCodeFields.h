#pragma once

#include <cstdint>

// The construction codes of the order code (or, for an order code of the old form, of the
// transmitter's memory), and the process-temperature code that command 178 answers.
struct SelectionCodeFields {
    std::uint8_t ProcessTempCode = 0;
    std::int16_t BodyMatCode = 0;
    std::int16_t LensCode = 0;
    std::int16_t SealCode = 0;
    std::int16_t HousingCode = 0;
    std::uint8_t RemoteProbe = 0;
    std::uint8_t ConnectionCode = 0;
    std::uint8_t CableMaterialCode = 0;
    std::uint8_t CableLengthCode = 0;
    std::uint8_t LedCode = 0;
    std::uint8_t ProcessConnectionCode = 0;
    std::uint8_t DetectorCode = 0;
    bool operator==(const SelectionCodeFields&) const = default;
};
