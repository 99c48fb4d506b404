#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "link/HartResult.h"

class LinkContext;

// The byte level of the HART master: request and answer frames, their check bytes, and sending and receiving
// on the modem's port.

// XOR of `count` bytes from `first`, 0 to 255.
int XorChecksum(std::span<const std::uint8_t> frame, int first, int count);
// XOR of the bytes `first` to `end` - 1, or -1 when `end` lies past a 256-byte frame.
int FrameChecksum(std::span<const std::uint8_t> frame, int first, int end);

// Trims and other commands that must be applied at most once per call.
bool IsNeverRepeated(int command);

// Where a frame lies in the received bytes and whether its length and check byte hold.
struct CheckedFrame {
    HartResult code = hart::TOO_FEW_CHARS;
    int d = 0;  // index of the delimiter
    int k = 0;  // index of the check byte
};
inline bool IsLongDelimiter(std::uint8_t b) {
    return b == 0x86 || b == 0x81;
}
inline bool IsBurstDelimiter(std::uint8_t b) {
    return b == 0x81 || b == 0x01;
}
inline bool IsKnownDelimiter(std::uint8_t b) {
    return b == 0x86 || b == 0x81 || b == 0x06 || b == 0x01;
}

// Finds the frame whose preambles begin at or after `from` (the first frame of a read: 0)
// and checks its length and check byte: code 0 or 1005.
CheckedFrame CheckFrame(std::span<const std::uint8_t> rx, int rxCount, int from);

// Module-level send and receive on the port ComPort, through the serial port layer.
// Purges, raises DTR and RTS, sends TxFrame bytes 0 to L (the frame and the byte after it),
// drops RTS.
void SendRequest(LinkContext& ctx, int L);
// Reads up to 255 bytes, pauses for the command, then checks the first frame:
// 0, 1001, 1002 or 1005, with where that frame lies.
CheckedFrame ReceiveResponse(LinkContext& ctx);
