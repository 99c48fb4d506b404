#include "sim/TransmitterState.h"

namespace sim {

namespace {

// Firmware date (u32) and letter where the companion reads them.
constexpr int kFirmwareArea = 12;
constexpr int kFirmwareLetter = 4;
// A type-127 board of revision 24 tells through command 206 that it is a revision-5 one.
constexpr int kQueriedRevision = 24;

}  // namespace

TransmitterState Profile::logging(std::uint8_t deviceType, int hardwareRevision, std::int32_t firmwareDate,
                                  std::uint8_t firmwareLetter) {
    TransmitterState s = nk();
    s.identity.deviceType = deviceType;
    s.identity.hardwareRev = static_cast<std::uint8_t>((hardwareRevision & 0x1F) << 3);
    s.identity.deviceId = 0x0A1B2C;
    s.setFirmwareDate(firmwareDate);
    s.memory.setByte(kFirmwareArea, kFirmwareLetter, firmwareLetter);
    // The logging configuration at 3:868: memory sizes in pages, no item in any slot.
    constexpr int kConfig = 868, kSlots = 12, kRateBits = 36;
    s.memory.setI16(3, kConfig, 250);
    s.memory.setI16(3, kConfig + 2, 750);
    for (int i = 0; i < 24; ++i) s.memory.setByte(3, kConfig + kSlots + i, 255);
    for (int i = 0; i < 6; ++i) s.memory.setByte(3, kConfig + kRateBits + i, 0xFF);
    if (deviceType == 127 && hardwareRevision == kQueriedRevision) {
        s.logger.deviceQuery[1] = 1;
        s.logger.deviceQuery[2] = 4;
    }
    return s;
}

}  // namespace sim
