#pragma once

#include <array>
#include <cstdint>
#include <string>

// The state the HART master, its frame code and the serial port layer share.
struct HartLinkState {
    std::array<std::uint8_t, 256> TxFrame{};
    std::array<std::uint8_t, 256> RxFrame{};
    // 1: short frames (polling with command 0); 2: long frames with the unique address.
    std::int16_t AddrMode = 0;
    // The running command as decimal text; selects the pause and the wait before a 204 read.
    std::string CmdText;
    std::int16_t InitPort = 0;
    std::int16_t ParsePos = 0;
    float FloatResult = 0;
    // Bytes the last read returned (-1 after a failed read).
    std::int16_t RxCount = 0;
    // Milliseconds WaitMs waits; other windows set it before calling WaitMs too.
    std::int32_t WaitMsCount = 0;
};
