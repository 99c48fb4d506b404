#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct LiveDeviceData;

// What each HART command takes from the live device data and where its answer goes.

// Appends the request data bytes of `command` (the bytes after the byte count), taken from
// the live data. False for a command the catalogue does not know, or a value that does not fit
// its request byte; nothing is sent then.
bool BuildRequestData(int command, const LiveDeviceData& live, std::vector<std::uint8_t>& data);

// Stores the answer data bytes of `command` (those after the two status bytes) into the live
// data. Returns 0, or the result the answer itself yields (1006 for an overflowing answer of
// command 184). Short answers store what they hold and leave the rest as it was.
int StoreAnswerData(int command, std::span<const std::uint8_t> data, LiveDeviceData& live);
