// Packed ASCII from the transmitter's answers: any bytes unpacked at any position; the text
// unpacked packs back into the same bytes.

#include <cstdlib>
#include <vector>

#include "link/PackedAscii.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::span<const std::uint8_t> frame(data + 2, size - 2);
    UnpackAscii(frame, data[0], data[1]);

    const std::size_t groups = frame.size() / 3;
    const std::string text = UnpackAscii(frame, 0, groups * 3);
    if (text.size() != groups * 4) std::abort();
    std::vector<std::uint8_t> packed(groups * 3);
    if (!PackAscii(text, packed, 0, text.size())) std::abort();
    if (!std::equal(packed.begin(), packed.end(), frame.begin())) std::abort();
    // Out of room: refused, nothing written.
    std::vector<std::uint8_t> small(data[0] % 8, 0xAA);
    if (PackAscii(text, small, data[1] % 8, text.size()) && !text.empty() &&
        (data[1] % 8) + groups * 3 > small.size())
        std::abort();
    return 0;
}
