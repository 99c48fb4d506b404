/*
 * Builds the transmitter's display line from its type and hardware revision, adding the firmware
 * part only where the type and revision allow it; an unknown type gives an empty text.
 */
#include "logreader/link/DeviceText.h"

std::string DeviceText(int hardwareRevision, int deviceType, std::uint32_t firmwareDate,
                       std::uint8_t firmwareLetter) {
    std::string text;
    if (deviceType == 127) {
        static const char* const kModels[] = {"M-series", "K-series", "NZ", "NWe", "N3J", "NZ"};
        if (hardwareRevision >= 1 && hardwareRevision <= 6) text = kModels[hardwareRevision - 1];
    } else if (deviceType == 126) {
        text = "NK";
    } else if (deviceType == 125) {
        text = "NQM";
    }
    // Type 125 shows its firmware even when the date is 0; the other two need revision 2 or later
    // and a date.
    const bool firmware = deviceType == 125 || ((deviceType == 127 || deviceType == 126) &&
                                                hardwareRevision >= 2 && firmwareDate != 0);
    if (firmware) {
        text += "  (fw ";
        text += deviceType == 127 ? 'N' : 'K';
        // The remainder keeps the last six digits, so 20111115 becomes 111115.
        text += std::to_string(firmwareDate % 1000000);
        if (firmwareLetter != 0) text += static_cast<char>(firmwareLetter);
        text += ')';
    }
    return text;
}
