#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct LiveDeviceData;

// What each HART command takes from the live device data and where its answer goes.

// The request data of one frame never exceed this many bytes.
inline constexpr std::size_t kMaxRequestData = 33;

// Appends the request data bytes of `command` (the bytes after the byte count), taken from
// the live data; a command with no request data of its own appends nothing. False for a
// number that is no command byte (outside 0 to 255), for a value that does not fit its request
// byte or bytes, and for request data longer than kMaxRequestData. Nothing is appended then.
// Commands 150 and 151 take their request from the memory transfer block, 204 from its
// selected-value request.
bool BuildRequestData(int command, const LiveDeviceData& live, std::vector<std::uint8_t>& data);

// Stores the answer data bytes of `command` (those after the two status bytes) into the live
// data. Returns 0, or the result the answer itself yields (1006 for an overflowing answer of
// command 184). Short answers store what they hold and leave the rest as it was. The answer of
// 151 goes into the memory transfer block, that of 204 into the selected values.
int StoreAnswerData(int command, std::span<const std::uint8_t> data, LiveDeviceData& live);

// Commands 150 and 151: the first `frameLength` bytes of the memory transfer block are the
// request data. False when they exceed the block or kMaxRequestData; nothing is appended then.
bool BuildMemoryRequestData(std::span<const std::uint8_t> frameData, int frameLength,
                            std::vector<std::uint8_t>& data);

