#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "logreader/log/LogFrame.h"

// Event frames: byte 8 event class, byte 9 change source (lower four bits), byte 10 event type,
// byte 11 payload kind (1 bytes, 2 text), bytes 12..13 payload length (LE), payload from byte 14.

enum EventClass : std::uint8_t { kClassError = 1, kClassWarning = 2, kClassInfo = 3 };

enum EventType : std::uint8_t {
    kEventStartup = 1,
    kEventHartMsg = 3,
    kEventConfChange = 5,
    kEventDiagnostic = 6,
    kEventAlarmFlags = 7,
    kEventHartError = 9,
    kEventRtc = 10,
    kEventBoot = 11,
    kEventLabSample = 13,
};

inline constexpr int kEventPayloadAt = 14;
inline constexpr int kEventCategoryCount = 11;

// Names of the codes; an unknown class or source is "???".
std::string_view EventClassName(int code);
std::string_view ChangeSourceName(int code);
// Appends the event type's name, or its number and a blank when it has none.
void AppendEventTypeName(std::string& out, int code);

// The colour group of an event frame, 0 to 10.
int EventCategory(const LogFrame& f);
