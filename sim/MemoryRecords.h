#pragma once

// The records the transmitter keeps in its configuration area (3) as blocks: the I/O pins, the
// recipes and the lab samples, written into a memory image in the transmitter's own layout
// (little-endian, unused bytes left as they are).

#include <array>
#include <cstdint>
#include <string>

#include "sim/MemoryImage.h"

namespace sim {

inline constexpr int kConfigArea = 3;

// One I/O pin's 28-byte block, in block order.
struct PinBlock {
    std::uint8_t type = 0;  // 0 none, 1 digital input, 2 digital output, 3 second current loop
    std::uint8_t function = 0;
    std::uint8_t switchMode = 0;
    std::uint8_t source = 0;
    float hiLimit = 0.0f, loLimit = 0.0f, deadBand = 0.0f;
    std::int16_t onDelay = 0, offDelay = 0, overFeedTimer = 0;
    std::uint8_t inFunction = 0, inSwitch = 0;
};

// One recipe's 192-byte record.
struct RecipeBlock {
    std::string name;  // 8 bytes
    std::uint8_t unit = 0;
    std::uint8_t transferFunction = 0;  // 0 linear, 4 point table, 5 spline
    std::uint8_t points = 2;
    std::uint8_t activeFlag = 0;
    float upperRange = 0.0f, lowerRange = 0.0f, offset = 0.0f, gain = 1.0f;
    std::array<std::array<float, 2>, 17> curve{};  // point i: X, Y
};

// One lab sample's 32-byte record.
struct SampleBlock {
    std::uint8_t state = 255;  // 1 taken, 2 taken with a lab value, 255 empty
    std::int32_t runTime = 0;
    std::int32_t timeStamp = 0;  // seconds since 1970
    float displayValue = 0.0f, labValue = 0.0f, fuValue = 0.0f;
};

// Where the records lie: pin 1 to 3, recipe 1 to 6, sample 0 to 9 of recipe 1 to 4.
int PinBase(int pin);
int RecipeBase(int recipe);
int SampleBase(int recipe, int sample);

void PutPin(MemoryImage& m, int pin, const PinBlock& p);
void PutRecipe(MemoryImage& m, int recipe, const RecipeBlock& r);
void PutSample(MemoryImage& m, int recipe, int sample, const SampleBlock& s);

// The configuration and live values of a transmitter of the maker, as delivered.
void FillMakersMemory(MemoryImage& m);

}  // namespace sim
