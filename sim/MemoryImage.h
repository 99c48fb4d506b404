#pragma once

// The transmitter's memory as commands 150 and 151 reach it: areas of 64 KiB addressed by a
// 16-bit address, zero until written. Values are stored least significant byte first.

#include <cstdint>
#include <map>
#include <span>
#include <string_view>
#include <vector>

namespace sim {

class MemoryImage {
  public:
    static constexpr std::size_t kAreaSize = 0x10000;

    // False (and nothing copied) when the range runs past the end of the area.
    bool read(int area, int address, std::span<std::uint8_t> out) const;
    bool write(int area, int address, std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> bytes(int area, int address, std::size_t count) const;

    std::uint8_t byte(int area, int address) const;
    std::int16_t i16(int area, int address) const;
    std::int32_t i32(int area, int address) const;
    float f32(int area, int address) const;

    void setByte(int area, int address, std::uint8_t v);
    void setI16(int area, int address, std::int16_t v);
    void setI32(int area, int address, std::int32_t v);
    void setF32(int area, int address, float v);
    // The text's bytes as they are (8-bit characters), no terminator added.
    void setText(int area, int address, std::string_view text);

  private:
    static bool fits(int area, int address, std::size_t count);
    std::map<int, std::vector<std::uint8_t>> areas_;
};

}  // namespace sim
