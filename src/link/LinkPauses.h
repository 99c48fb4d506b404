#pragma once

#include <cstdint>
#include <string_view>

namespace platform {
class Clock;
}

// The pauses of the link, below both the port module and the frame code that wait them.

// The pause after an answer: 500 ms after 3, 12, 15 and 204, 1000 ms after 18, 20 and 22,
// otherwise 300 ms.
int PauseAfterAnswerMs(std::string_view cmdText);
// Waits without letting window events run.
void WaitMs(platform::Clock& clock, std::int32_t ms);
