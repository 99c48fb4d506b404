// Firmware files: any bytes as the Intel HEX file the firmware update is to program.

#include <QByteArray>

#include "shell/Flash.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Flash::IsWellFormedIntelHex(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
