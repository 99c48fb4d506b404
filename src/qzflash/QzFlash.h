#pragma once

// The STM32 boot-loader client as a shared library: libQzFlash.so exports these six functions
// with C linkage. Results: 0 done; -1 no port; -7 the HEX file cannot be opened; -8 the HEX file
// is not usable; -9 outside the address window (or a null buffer); -10 a missing or wrong answer;
// 246 the boot loader answered NACK; 251 an answer of the wrong length or kind; 254 no answer.

#include <cstdint>

#define QZFLASH_EXPORT __attribute__((visibility("default")))

extern "C" {

// Called before each 256-byte block: kind (1 write, 2 read), the bytes still to do including
// this block, the call's whole length, and 0. Its result is ignored.
typedef int (*FlashProgress)(int kind, int remaining, int total, int zero);

// Opens serial port `port`, resets the transmitter into its boot loader and checks that it
// answers. A port left open by an earlier connection is closed first; on failure no port stays open.
QZFLASH_EXPORT std::int32_t QzFlashDllConnect(std::int32_t port);
// Resets the transmitter out of the boot loader and closes the port; -1 when none is open.
QZFLASH_EXPORT std::int32_t QzFlashDllDisconnect(void);
// Mass erase of flash bank 1.
QZFLASH_EXPORT std::int32_t QzFlashDllErase(void);
// Reads `length` bytes of flash from `start` into `buffer`; both multiples of 256 inside
// 0x08000000 to 0x0803FFFF.
QZFLASH_EXPORT std::int32_t QzFlashDllRead(std::uint32_t start, std::uint32_t length, std::uint8_t* buffer,
                                           FlashProgress progress);
// Writes `length` bytes from `buffer` to flash at `start`, with the same window as the read.
QZFLASH_EXPORT std::int32_t QzFlashDllWrite(std::uint32_t start, std::uint32_t length,
                                            const std::uint8_t* buffer, FlashProgress progress);
// Reads an Intel HEX file into `image` (0x80000 bytes mirroring 0x08000000 to 0x0807FFFF,
// unprogrammed bytes 0xFF) and gives the size to program: the used part rounded up to 1 KiB.
QZFLASH_EXPORT std::int32_t QzFlashDllFile2Mem(const char* path, std::uint8_t* image, std::uint32_t* size);
}

namespace platform {
class Clock;
class SerialPorts;
}  // namespace platform

namespace qzflash {

// The functions open ports through `ports` and wait on `clock` from now on (the calling
// program's own seams; until this is called, the system's port mapping and clock). Both must
// outlive the calls; no call may be running.
QZFLASH_EXPORT void UseServices(const platform::SerialPorts& ports, platform::Clock& clock);

}  // namespace qzflash
