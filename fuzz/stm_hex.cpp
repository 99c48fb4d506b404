// Firmware files for the STM32 update: any bytes as the Intel HEX text read into the flash image.

#include <cstdint>
#include <string_view>
#include <vector>

#include "qzflash/IntelHexImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::vector<std::uint8_t> image(qzflash::kImageSize);
    std::uint32_t used = 0;
    qzflash::ReadIntelHex(std::string_view(reinterpret_cast<const char*>(data), size), image, used);
    return 0;
}
