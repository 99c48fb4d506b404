/*
 * Keeps a sparse memory: an area gets its full block at the first write that fits, and reads as
 * zeros until then. The typed getters and setters all go through read and write, so one range
 * check covers them. They drop its result: out of range, a getter gives 0 and a setter changes
 * nothing.
 */
#include "sim/MemoryImage.h"

#include <QtEndian>
#include <algorithm>
#include <bit>

namespace sim {

// The signs are tested first because the cast would turn -1 into a huge size. Four bytes at 65532
// end exactly at 65536 and fit; at 65533 they do not.
bool MemoryImage::fits(int area, int address, std::size_t count) {
    return area >= 0 && area <= 255 && address >= 0 && static_cast<std::size_t>(address) + count <= kAreaSize;
}

bool MemoryImage::read(int area, int address, std::span<std::uint8_t> out) const {
    if (!fits(area, address, out.size())) return false;
    const auto it = areas_.find(area);
    if (it == areas_.end()) {
        std::fill(out.begin(), out.end(), 0);
    } else {
        std::copy_n(it->second.begin() + address, out.size(), out.begin());
    }
    return true;
}

bool MemoryImage::write(int area, int address, std::span<const std::uint8_t> bytes) {
    if (!fits(area, address, bytes.size())) return false;
    auto& a = areas_[area];
    // A new map entry is an empty vector, so it must be sized before the copy writes into it.
    if (a.empty()) a.assign(kAreaSize, 0);
    std::copy(bytes.begin(), bytes.end(), a.begin() + address);
    return true;
}

std::vector<std::uint8_t> MemoryImage::bytes(int area, int address, std::size_t count) const {
    std::vector<std::uint8_t> out(count);
    read(area, address, out);
    return out;
}

std::uint8_t MemoryImage::byte(int area, int address) const {
    return bytes(area, address, 1)[0];
}
std::int16_t MemoryImage::i16(int area, int address) const {
    return qFromLittleEndian<std::int16_t>(bytes(area, address, 2).data());
}
std::int32_t MemoryImage::i32(int area, int address) const {
    return qFromLittleEndian<std::int32_t>(bytes(area, address, 4).data());
}
float MemoryImage::f32(int area, int address) const {
    return qFromLittleEndian<float>(bytes(area, address, 4).data());
}

void MemoryImage::setByte(int area, int address, std::uint8_t v) {
    write(area, address, std::span(&v, 1));
}
void MemoryImage::setI16(int area, int address, std::int16_t v) {
    std::uint8_t b[2];
    qToLittleEndian<std::int16_t>(v, b);
    write(area, address, b);
}
void MemoryImage::setI32(int area, int address, std::int32_t v) {
    std::uint8_t b[4];
    qToLittleEndian<std::int32_t>(v, b);
    write(area, address, b);
}
void MemoryImage::setF32(int area, int address, float v) {
    std::uint8_t b[4];
    qToLittleEndian<float>(v, b);
    write(area, address, b);
}
// A text that would run past the area's end is dropped whole, not cut.
void MemoryImage::setText(int area, int address, std::string_view text) {
    write(area, address, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace sim
