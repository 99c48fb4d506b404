#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// One frame of the transmitter's event and data logs, as it arrives and as a log file holds it:
//   0 type (0x0B current, 0x0A older), 1 kind (1 event, 2 data), 2 length with the check byte,
//   3 sub-second (0x0B: 5 ms units; 0x0A: tenths in the upper nibble), 4..7 runtime (u32 LE),
//   8..length-2 payload, length-1 the 8-bit sum of all earlier bytes.
// A frame is at most 255 bytes and sits in a 256-byte slot; slot bytes past its end are not part
// of it (the queue and the conversion leave them zero).

inline constexpr std::size_t kFrameSlotSize = 256;
using LogFrame = std::array<std::uint8_t, kFrameSlotSize>;

inline constexpr std::uint8_t kFrameTypeCurrent = 0x0B;
inline constexpr std::uint8_t kFrameTypeOld = 0x0A;
inline constexpr std::uint8_t kFrameKindEvent = 1;
inline constexpr std::uint8_t kFrameKindData = 2;

// Header bytes before the payload, and the smallest frame that holds a whole header.
inline constexpr int kFrameHeaderSize = 8;
inline constexpr int kFrameMinLength = kFrameHeaderSize + 1;

// Sub-second units of a current frame per second (5 ms each).
inline constexpr int kSubSecondUnits = 200;

// Bit 7 of a data frame's byte 8 marks packed samples.
inline constexpr std::uint8_t kPackedSamplesFlag = 0x80;

// Number of bits of an older frame's item mask that name items.
inline constexpr int kOldItemBits = 27;
inline constexpr std::uint8_t kNoItem = 255;

inline int FrameLength(const LogFrame& f) {
    return f[2];
}
// Payload byte `i` of the frame, or 0 where the payload has ended (at the check byte).
inline std::uint8_t PayloadByte(const LogFrame& f, int i) {
    return i < FrameLength(f) - 1 ? f[i] : 0;
}

std::uint32_t FrameRuntime(const LogFrame& f);
void SetFrameRuntime(LogFrame& f, std::uint32_t runtime);

// A whole, well-formed frame starts at `position` and ends before `end`. A frame longer than the
// bytes available is not valid yet: it may become valid when the rest arrives.
bool IsValidFrame(std::span<const std::uint8_t> bytes, std::size_t position, std::size_t end);

// Writes the check byte at length - 1; returns the length.
int SetFrameChecksum(LogFrame& f);

// The frame's time in milliseconds of runtime.
std::int64_t RecordTimeKey(const LogFrame& f);

// Turns an older frame into the current form in place; current frames are left as they are.
// Returns false for a frame that must be dropped: its values do not fit its length, or the
// converted frame would not fit a slot.
bool ConvertOldFrame(LogFrame& f, bool deviceType126);

// Item number of each bit of an older frame's item mask (also the short logging configuration's
// mask), kNoItem where the bit names none; one map for device type 126, one for all others.
const std::array<std::uint8_t, kOldItemBits>& OldItemMap(bool deviceType126);

// The reverse: the mask bit of an item, kNoItem when it has none.
std::uint8_t OldItemBit(int item, bool deviceType126);
